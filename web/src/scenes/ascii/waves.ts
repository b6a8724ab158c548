import { diagonalGradient, RAMP } from "../helpers";
import { asciiScene, TextLayers } from "./common";

// Interfering sine waves written in the brightness ramp.
export const startWaves = asciiScene(() => ({ ctx, grid, frame, palette }) => {
  const t = frame.time;
  const layers = new TextLayers(1, grid.rows, grid.columns);
  for (let row = 0; row < grid.rows; row++) {
    const y = row / grid.rows;
    for (let column = 0; column < grid.columns; column++) {
      const x = (column * grid.advance) / frame.height;
      const v =
        Math.sin(3.1 * x + 0.42 * t + 1.3 * Math.sin(4.3 * y - 0.3 * t)) +
        Math.sin(5.2 * y - 0.5 * t + 1.6 * Math.sin(2.4 * x + 0.22 * t)) +
        Math.sin(2.2 * (x + y) + 0.27 * t + 2 * Math.sin(1.3 * x - 2.1 * y));
      const index = Math.min(11, Math.floor(((v / 3 + 1) / 2) ** 1.5 * 12));
      layers.put(0, row, column, RAMP[Math.max(0, index)]!);
    }
  }
  layers.draw(ctx, grid, [diagonalGradient(ctx, frame.width, frame.height, palette.colors.slice(1, 4))]);
});
