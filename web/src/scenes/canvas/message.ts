import { cachedBackdrop, colorText, context2d, mixRgb } from "../helpers";
import type { SceneDefinition } from "../types";

const DOT_ROWS = 84;
const TEXT_TOP = 22;
const PICTURE_HEIGHT = 40;
const MAX_PICTURE_WIDTH = 16_384;
const FONT = '600 35.2px system-ui, -apple-system, "PingFang SC", "Microsoft YaHei", sans-serif';

/** The message as dot coverage: one value per picture pixel, 40 rows high. */
function renderMessage(text: string): { width: number; coverage: Float32Array } | null {
  const canvas = document.createElement("canvas");
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return null;
  ctx.font = FONT;
  // A message longer than the editor allows (a hand-edited settings file)
  // is cut at a width every browser can hold in one canvas.
  const width = Math.min(MAX_PICTURE_WIDTH, Math.max(1, Math.ceil(ctx.measureText(text).width) + 2));
  canvas.width = width;
  canvas.height = PICTURE_HEIGHT;
  ctx.font = FONT;
  ctx.fillStyle = "#fff";
  ctx.textBaseline = "middle";
  ctx.fillText(text, 1, PICTURE_HEIGHT / 2);
  const data = ctx.getImageData(0, 0, width, PICTURE_HEIGHT).data;
  const coverage = new Float32Array(width * PICTURE_HEIGHT);
  for (let i = 0; i < coverage.length; i++) coverage[i] = data[i * 4 + 3]! / 255;
  return { width, coverage };
}

/** The first column of the text: centred when it fits, else scrolling left at 24 dots a second. */
export function messageOffset(textWidth: number, columns: number, t: number, still: boolean): number {
  if (textWidth < 0.92 * columns) return Math.floor((columns - textWidth) / 2);
  if (still) return 4;
  const span = textWidth + columns;
  return columns - ((((Math.floor(24 * t + 0.8 * columns)) % span) + span) % span);
}

// A dot-matrix sign showing the message, with chaser lights round its border.
export const startMessage: SceneDefinition["start"] = (canvas, options) => {
  const ctx = context2d(canvas);
  if (!ctx) return null;
  const [c0, c1, c2, c3] = options.palette.colors;
  const picture = renderMessage(options.message);
  const backdrop = cachedBackdrop((b, W, H) => {
    const p = H / DOT_ROWS;
    b.fillStyle = colorText(c0!);
    b.fillRect(0, 0, W, H);
    b.fillStyle = colorText(c1!);
    b.beginPath();
    for (let row = 0; row < DOT_ROWS; row++) {
      for (let column = 0; column < Math.ceil(W / p); column++) {
        b.moveTo((column + 0.5) * p + 0.3 * p, (row + 0.5) * p);
        b.arc((column + 0.5) * p, (row + 0.5) * p, 0.3 * p, 0, 2 * Math.PI);
      }
    }
    b.fill();
  });
  const dot = (column: number, row: number, p: number, radius: number) => {
    ctx.beginPath();
    ctx.arc((column + 0.5) * p, (row + 0.5) * p, radius, 0, 2 * Math.PI);
    ctx.fill();
  };
  return {
    draw({ time: t, width: W, height: H, still }) {
      const p = H / DOT_ROWS;
      const columns = Math.ceil(W / p);
      backdrop(ctx, W, H);
      const tint = (column: number) => mixRgb(c2!, c3!, columns > 1 ? column / (columns - 1) : 0);
      if (picture) {
        const offset = messageOffset(picture.width, columns, t, still);
        for (let x = 0; x < picture.width; x++) {
          const column = offset + x;
          if (column < 0 || column >= columns) continue;
          const f = still ? 1 : 0.86 + 0.14 * Math.sin(0.16 * column - 2.1 * t);
          const colour = tint(column);
          for (let y = 0; y < PICTURE_HEIGHT; y++) {
            const coverage = picture.coverage[y * picture.width + x]!;
            if (coverage <= 0.42) continue;
            ctx.fillStyle = colorText(colour, 0.1 * f);
            dot(column, TEXT_TOP + y, p, 0.95 * p);
            ctx.fillStyle = colorText(colour, Math.min(1, 0.35 + coverage) * f);
            dot(column, TEXT_TOP + y, p, 0.4 * p);
          }
        }
      }
      const count = 2 * (columns + DOT_ROWS) - 4;
      for (let i = 0; i < count; i++) {
        const u = ((((i - (still ? 0 : 18 * t)) % 48) + 48) % 48);
        if (u < 24) continue;
        let column: number;
        let row: number;
        if (i < columns) [column, row] = [i, 0];
        else if (i < columns + DOT_ROWS - 1) [column, row] = [columns - 1, i - columns + 1];
        else if (i < 2 * columns + DOT_ROWS - 2) [column, row] = [columns - 1 - (i - columns - DOT_ROWS + 2), DOT_ROWS - 1];
        else [column, row] = [0, DOT_ROWS - 1 - (i - 2 * columns - DOT_ROWS + 3)];
        ctx.fillStyle = colorText(i % 2 === 0 ? c2! : c3!, ((u - 24) / 24) * 0.85);
        dot(column, row, p, 0.36 * p);
      }
    },
  };
};
