import { colorText, diagonalGradient, RAMP_ALT, sceneHash as h } from "../helpers";
import { asciiScene, TextLayers } from "./common";

// The classic spinning torus with a depth buffer, over faint stars.
export const startDonut = asciiScene(({ palette }) => {
  const starStyle = colorText(palette.colors[1]!, 0.22);
  return ({ ctx, grid, frame }) => {
    const t = frame.time;
    const R = grid.rows;
    const C = grid.columns;
    const K = (5 * R * 0.4) / 3;
    const KX = (K * grid.cellHeight) / grid.advance;
    const A = 0.6 * t;
    const B = 0.31 * t;
    const depth = new Float32Array(R * C);
    const glyph = new Int8Array(R * C).fill(-1);
    const d = 1.6 / R;
    const [sinA, cosA, sinB, cosB] = [Math.sin(A), Math.cos(A), Math.sin(B), Math.cos(B)];
    for (let theta = 0; theta < 2 * Math.PI; theta += 2 * d) {
      const [st, ct] = [Math.sin(theta), Math.cos(theta)];
      for (let phi = 0; phi < 2 * Math.PI; phi += d) {
        const [sp, cp] = [Math.sin(phi), Math.cos(phi)];
        const circleX = 2 + ct;
        const circleY = st;
        const x = circleX * (cosB * cp + sinA * sinB * sp) - circleY * cosA * sinB;
        const y = circleX * (sinB * cp - sinA * cosB * sp) + circleY * cosA * cosB;
        const z = 5 + cosA * circleX * sp + circleY * sinA;
        const ooz = 1 / z;
        const column = Math.floor(C / 2 + KX * ooz * x);
        const row = Math.floor(R / 2 - K * ooz * y);
        if (row < 0 || row >= R || column < 0 || column >= C) continue;
        const L = cp * ct * sinB - cosA * ct * sp - sinA * st + cosB * (cosA * st - ct * sinA * sp);
        const at = row * C + column;
        if (ooz > depth[at]!) {
          depth[at] = ooz;
          glyph[at] = Math.min(11, Math.max(0, Math.floor(8 * L)));
        }
      }
    }
    const layers = new TextLayers(2, R, C);
    for (let row = 0; row < R; row++) {
      for (let column = 0; column < C; column++) {
        const g = glyph[row * C + column]!;
        if (g >= 0) {
          layers.put(1, row, column, RAMP_ALT[g]!);
          continue;
        }
        const s = h(row * 91.7 + column * 13.3);
        if (s > 0.985) layers.put(0, row, column, h(s + Math.floor(2 * t)) > 0.5 ? "+" : "*");
        else if (s > 0.94) layers.put(0, row, column, ".");
      }
    }
    layers.draw(ctx, grid, [starStyle, diagonalGradient(ctx, frame.width, frame.height, palette.colors.slice(1, 4))]);
  };
});
