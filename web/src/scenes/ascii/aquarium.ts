import { colorText, sceneHash as h } from "../helpers";
import { asciiScene, TextLayers } from "./common";

// Each fish: lines swimming right, lines swimming left.
const FISH: ReadonlyArray<readonly [readonly string[], readonly string[]]> = [
  [["><>"], ["<><"]],
  [["><(('>"], ["<'))><"]],
  [["><((((o>"], ["<o))))><"]],
  [[" /\\ ", ">=o>", " \\/ "], [" /\\ ", "<o=<", " \\/ "]],
  [["  _/|__  ", "><_____o>", "   \\|    "], ["  __|\\_  ", "<o_____><", "    |/   "]],
];

// Water (c1), weed (c2), sand (c3) and fish from c4 on.
export const startAquarium = asciiScene(({ palette }) => {
  const c = palette.colors;
  const fishColours = c.slice(4).map((colour) => colorText(colour));
  const styles = [colorText(c[1]!, 0.8), colorText(c[3]!), colorText(c[2]!), colorText(c[1]!, 0.75), ...fishColours];
  const FISH_LAYER = 4;
  return ({ ctx, grid, frame }) => {
    const t = frame.time;
    const R = grid.rows;
    const C = grid.columns;
    const layers = new TextLayers(styles.length, R, C);
    for (let column = 0; column < C; column++) {
      const v = Math.sin(0.45 * column + 1.8 * t) + Math.sin(0.17 * column - t);
      layers.put(0, 0, column, v > 0.9 ? "^" : v > -0.4 ? "~" : "-");
      const s = h(3.1 * column);
      layers.put(1, R - 1, column, s > 0.9 ? "o" : s > 0.72 ? "." : s > 0.5 ? "_" : ",");
    }
    for (let i = 0; i < 14; i++) {
      const column = Math.floor(h(i + 0.2) * C);
      const height = 2 + Math.floor(h(i + 0.5) * 0.28 * R);
      for (let k = 0; k < height; k++) {
        const sway = Math.floor(1.3 * t + 0.7 * i + 0.5 * k) % 2 !== 0;
        layers.put(2, R - 2 - k, sway ? column + 1 : column, sway ? "(" : ")");
      }
    }
    for (let i = 0; i < 26; i++) {
      const f = (((t * (0.04 + 0.05 * h(i + 0.4)) + h(i)) % 1) + 1) % 1;
      const row = Math.round((1 - f) * (R - 2));
      const column = Math.round(h(i + 0.8) * C + 1.5 * Math.sin(1.2 * t + i));
      layers.put(3, row, column, f > 2 / 3 ? "O" : f > 1 / 3 ? "o" : ".");
    }
    const put = (lines: readonly string[], row: number, column: number, layer: number) =>
      lines.forEach((line, k) => {
        for (let j = 0; j < line.length; j++) if (line[j] !== " ") layers.put(layer, row + k, column + j, line[j]!);
      });
    for (let i = 0; i < 16; i++) {
      const kind = Math.min(4, Math.floor(h(i + 0.1) ** 1.7 * 5));
      const right = h(i + 0.3) > 0.5;
      const picture = FISH[kind]![right ? 0 : 1];
      const w = picture[0]!.length;
      const loop = C + 2 * w;
      const p = ((((t * (3 + 7 * h(i + 0.5))) / (1 + 0.35 * kind) + h(i + 0.7) * loop) % loop) + loop) % loop;
      const column = right ? Math.round(p - w) : Math.round(C + w - p);
      const row = Math.round(2 + h(i + 0.9) * (R - 6 - picture.length) + 1.2 * Math.sin(0.6 * t + 1.7 * i));
      put(picture, row, column, FISH_LAYER + (i % fishColours.length));
    }
    const P = C + 14;
    const v = ((1.6 * t) % (2 * P)) - 7;
    const crabColumn = v < P ? Math.round(v) : Math.round(2 * P - v - 14);
    put([Math.floor(3 * t) % 2 === 0 ? "V(o_o)V" : "v(o_o)v"], R - 2, crabColumn, FISH_LAYER);
    layers.draw(ctx, grid, styles);
  };
});
