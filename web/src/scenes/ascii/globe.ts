import { colorText } from "../helpers";
import { asciiScene, starAt, TextLayers } from "./common";
import { isLand, landMask } from "./landMask";

const TILT = 0.41;
const LAND = ":+*#%@";

// A turning globe lit from the upper left, with clouds and city lights at night.
export const startGlobe = asciiScene(({ palette }) => {
  const c = palette.colors;
  const styles = [colorText(c[1]!, 0.6), colorText(c[2]!), colorText(c[3]!), colorText(c[4]!)];
  const [cosT, sinT] = [Math.cos(TILT), Math.sin(TILT)];
  return ({ ctx, grid, frame }) => {
    const map = landMask();
    const t = frame.time;
    const R = grid.rows;
    const C = grid.columns;
    const F = 0.43 * R;
    const turn = (360 * t) / 80;
    const layers = new TextLayers(4, R, C);
    const xScale = grid.advance / grid.cellHeight / F;
    const toGlobe = (x: number, y: number): [number, number] | null => {
      const r2 = x * x + y * y;
      if (r2 >= 1) return null;
      const z = Math.sqrt(1 - r2);
      const worldY = y * cosT + z * sinT;
      const worldZ = -y * sinT + z * cosT;
      const latitude = (Math.asin(Math.max(-1, Math.min(1, worldY))) * 180) / Math.PI;
      const longitude = (Math.atan2(x, worldZ) * 180) / Math.PI - turn;
      return [latitude, longitude];
    };
    for (let row = 0; row < R; row++) {
      for (let column = 0; column < C; column++) {
        const x = (column + 0.5 - C / 2) * xScale;
        const y = (R / 2 - row - 0.5) / F;
        const here = toGlobe(x, y);
        if (!here) {
          const star = starAt(row, column, t);
          if (star) layers.put(0, row, column, star);
          continue;
        }
        const z = Math.sqrt(1 - x * x - y * y);
        const shine = Math.max(0, -0.5 * x + 0.4 * y + 0.77 * z);
        const [latitude, longitude] = here;
        let count = 0;
        if (map) {
          for (const [ox, oy] of [[-0.25, -0.25], [0.25, -0.25], [-0.25, 0.25], [0.25, 0.25]] as const) {
            const sample = toGlobe(x + ox * xScale, y + oy / F);
            if (sample && isLand(map, sample[1], sample[0])) count++;
          }
        }
        const g = 0.035 * longitude + 0.012 * t;
        const m = latitude;
        const w = Math.sin(3.1 * g + 2.2 * Math.sin(0.09 * m + g)) + Math.sin(0.13 * m - 1.7 * g) + 0.6 * Math.sin(7.3 * g + 0.21 * m);
        if (shine < 0.05) {
          if (count >= 3) layers.put(2, row, column, ".");
        } else if (w > 1.55) {
          layers.put(3, row, column, w > 1.9 ? "%" : "~");
        } else if (count >= 2) {
          const index = Math.max(0, Math.min(5, Math.floor(6 * shine) - (count < 4 ? 1 : 0)));
          layers.put(Math.abs(latitude) > 64 ? 3 : 2, row, column, LAND[index]!);
        } else if (shine > 0.93) {
          layers.put(1, row, column, "~");
        } else if ((row + column) % 2 === 0) {
          layers.put(1, row, column, count > 0 ? ":" : ".");
        }
      }
    }
    layers.draw(ctx, grid, styles);
  };
});
