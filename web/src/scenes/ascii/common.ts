// What the character scenes share: the grid, the background fill, star
// cells and text layers drawn one line per row.
import { characterGrid, colorText, context2d, sceneHash, type CharacterGrid } from "../helpers";
import type { Palette, SceneDefinition, SceneFrame, SceneOptions } from "../types";

export interface AsciiFrame {
  ctx: CanvasRenderingContext2D;
  grid: CharacterGrid;
  frame: SceneFrame;
  palette: Palette;
  options: SceneOptions;
}

/** A character scene: each frame fills c0 and hands the grid to `draw`. */
export function asciiScene(
  make: (options: SceneOptions) => (scene: AsciiFrame) => void,
): SceneDefinition["start"] {
  return (canvas, options) => {
    const ctx = context2d(canvas);
    if (!ctx) return null;
    const draw = make(options);
    const background = colorText(options.palette.colors[0]!);
    return {
      draw(frame) {
        const grid = characterGrid(ctx, frame.width, frame.height, canvas.clientHeight);
        ctx.fillStyle = background;
        ctx.fillRect(0, 0, frame.width, frame.height);
        draw({ ctx, grid, frame, palette: options.palette, options });
      },
    };
  };
}

/** The twinkling star of a cell, or "" for none. */
export function starAt(row: number, column: number, t: number, faint = 0.95): string {
  const s = sceneHash(row * 71.3 + column * 9.7);
  if (s > 0.975) return sceneHash(s + Math.floor(2 * t)) > 0.5 ? "+" : ".";
  return s > faint ? "." : "";
}

/** One text line per row and layer; each cell's glyph goes into its layer's line. */
export class TextLayers {
  private readonly lines: string[][][];

  constructor(
    layers: number,
    private readonly rows: number,
    private readonly columns: number,
  ) {
    this.lines = Array.from({ length: layers }, () => Array.from({ length: rows }, () => new Array<string>(columns).fill(" ")));
  }

  put(layer: number, row: number, column: number, glyph: string): void {
    if (row < 0 || row >= this.rows || column < 0 || column >= this.columns) return;
    this.lines[layer]![row]![column] = glyph;
  }

  get(layer: number, row: number, column: number): string {
    return this.lines[layer]?.[row]?.[column] ?? " ";
  }

  /** Draws each layer's lines in its style (null: the layer is not drawn). */
  draw(ctx: CanvasRenderingContext2D, grid: CharacterGrid, styles: readonly (string | CanvasGradient | null)[]): void {
    ctx.textAlign = "left";
    this.lines.forEach((rows, layer) => {
      const style = styles[layer];
      if (!style) return;
      ctx.fillStyle = style;
      rows.forEach((cells, row) => {
        const text = cells.join("");
        if (text.trim()) ctx.fillText(text, grid.left, (row + 0.5) * grid.cellHeight);
      });
    });
  }
}
