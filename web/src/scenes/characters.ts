// The character form of a scene: the scene drawn small, read back and
// written as coloured characters on the grid.
import { characterGrid, context2d, RAMP } from "./helpers";
import type { SceneDefinition, SceneInstance } from "./types";
import { releaseWebGl } from "./webgl";

const forms = new Map<string, SceneDefinition>();
const colorTexts = new Map<number, string>();

function glyphColor(r: number, g: number, b: number, f: number): string {
  const k = Math.min(3, (0.4 + 0.6 * f) / f) / 16;
  const q = (c: number) => Math.min(15, Math.round(c * k));
  const key = (q(r) << 8) | (q(g) << 4) | q(b);
  let text = colorTexts.get(key);
  if (!text) {
    text = `#${q(r).toString(16)}${q(g).toString(16)}${q(b).toString(16)}`;
    colorTexts.set(key, text);
  }
  return text;
}

export function characterForm(scene: SceneDefinition): SceneDefinition {
  const known = forms.get(scene.id);
  if (known) return known;
  const form: SceneDefinition = {
    ...scene,
    id: `${scene.id}+characters`,
    fps: Math.min(scene.fps, 24),
    maxScale: 2,
    start(canvas, options) {
      const ctx = context2d(canvas);
      if (!ctx) return null;
      const source = document.createElement("canvas");
      const inner = scene.start(source, options);
      // A scene may take a context before it gives up; browsers cap live ones.
      if (!inner) {
        releaseWebGl(source);
        return null;
      }
      const small = document.createElement("canvas");
      const smallCtx = small.getContext("2d", { alpha: false, willReadFrequently: true });
      if (!smallCtx) {
        inner.dispose?.();
        releaseWebGl(source);
        return null;
      }
      const instance: SceneInstance = {
        draw(frame) {
          const grid = characterGrid(ctx, frame.width, frame.height, canvas.clientHeight);
          const height = grid.rows * 6;
          const width = Math.max(1, Math.round((height * frame.width) / frame.height));
          if (source.width !== width || source.height !== height) {
            source.width = width;
            source.height = height;
          }
          inner.draw({ ...frame, width, height });
          if (small.width !== grid.columns || small.height !== grid.rows) {
            small.width = grid.columns;
            small.height = grid.rows;
          }
          smallCtx.drawImage(source, 0, 0, grid.columns, grid.rows);
          const pixels = smallCtx.getImageData(0, 0, grid.columns, grid.rows).data;
          ctx.fillStyle = "#04050a";
          ctx.fillRect(0, 0, frame.width, frame.height);
          ctx.font = grid.font;
          for (let row = 0; row < grid.rows; row++) {
            const y = (row + 0.5) * grid.cellHeight;
            for (let column = 0; column < grid.columns; column++) {
              const at = (row * grid.columns + column) * 4;
              const r = pixels[at]!;
              const g = pixels[at + 1]!;
              const b = pixels[at + 2]!;
              const f = Math.max(r, g, b) / 255;
              const index = Math.floor(f ** 0.8 * 11.99);
              if (index === 0) continue;
              ctx.fillStyle = glyphColor(r, g, b, f);
              ctx.fillText(RAMP[index]!, grid.left + column * grid.advance, y);
            }
          }
        },
        dispose() {
          try {
            inner.dispose?.();
          } finally {
            releaseWebGl(source);
          }
        },
      };
      return instance;
    },
  };
  forms.set(scene.id, form);
  return form;
}
