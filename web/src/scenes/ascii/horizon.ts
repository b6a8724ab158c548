import { colorText } from "../helpers";
import { asciiScene, starAt, TextLayers } from "./common";

const tri = (z: number) => 1 - Math.abs(2 * (z - Math.floor(z)) - 1);

// A striped sun over mountains and a grid plain rushing towards the viewer.
export const startHorizon = asciiScene(({ palette }) => {
  const c = palette.colors;
  const styles = [colorText(c[1]!, 0.65), colorText(c[2]!), colorText(c[3]!), colorText(c[4]!), colorText(c[5]!)];
  return ({ ctx, grid, frame }) => {
    const t = frame.time;
    const R = grid.rows;
    const C = grid.columns;
    const H = Math.round(0.58 * R);
    const S = 0.3 * R;
    const sunRow = H - 0.42 * S;
    const layers = new TextLayers(5, R, C);
    const mountainHeight = (column: number) => {
      const u = column / C;
      return (
        0.17 * R * (0.3 + 0.7 * Math.min(1, Math.abs(column - C / 2) / (0.3 * C))) *
        Math.max(tri(3.2 * u + 0.3), 0.7 * tri(5.7 * u + 0.1), 0.42 * tri(12.3 * u + 0.6))
      );
    };
    const heights = Array.from({ length: C + 2 }, (_, i) => mountainHeight(i - 1));
    const isMountain = (row: number, column: number) =>
      row < H && column >= -1 && column <= C && H - row - 0.5 < heights[column + 1]!;
    for (let row = 0; row < R; row++) {
      for (let column = 0; column < C; column++) {
        const x = ((column + 0.5 - C / 2) * grid.advance) / grid.cellHeight;
        if (row < H) {
          if (isMountain(row, column)) {
            const left = isMountain(row, column - 1);
            const right = isMountain(row, column + 1);
            if (!left && !right) layers.put(3, row, column, "^");
            else if (!left) layers.put(3, row, column, "/");
            else if (!right) layers.put(3, row, column, "\\");
            continue;
          }
          // A flat top above three mountain cells.
          if (isMountain(row + 1, column - 1) && isMountain(row + 1, column) && isMountain(row + 1, column + 1)) {
            layers.put(3, row, column, "_");
            continue;
          }
          const a = row + 0.5 - sunRow;
          if (Math.hypot(a, x) < S) {
            if (a > 0 && (((1.6 * a + 0.5 * t) % 3) + 3) % 3 < 0.5 + (1.2 * a) / S) continue;
            if (a < -S / 2) layers.put(1, row, column, "@");
            else if (a < 0) layers.put(1, row, column, "#");
            else layers.put(2, row, column, "=");
            continue;
          }
          const star = starAt(row, column, t, 0.955);
          if (star) layers.put(0, row, column, star);
          continue;
        }
        const e = row - H;
        if (e === 0) {
          layers.put(2, row, column, "=");
          continue;
        }
        const Y = (z: number) => (R / z) * 1.1 + 1.3 * t;
        const n = Math.floor(Y(e + 0.08)) - Math.floor(Y(e + 1.08));
        if (n > 3) layers.put(4, row, column, "-");
        else if (n > 1) {
          if (column % 2 === 0) layers.put(4, row, column, "-");
        } else if (n === 1) layers.put(4, row, column, "=");
        else {
          const k = R / (e + 0.6);
          const l = (x / R) * k * 4.6;
          const spread = Math.abs(x) / (e + 0.5);
          if (Math.abs(l - Math.round(l)) < 0.012 * k + 0.035 && spread <= 3) {
            layers.put(4, row, column, spread < 0.3 ? "|" : x < 0 ? "/" : "\\");
          }
        }
      }
    }
    layers.draw(ctx, grid, styles);
  };
});
