import { colorText, mixRgb, RAIN_GLYPHS, sceneHash as h } from "../helpers";
import { asciiScene } from "./common";

const GLYPHS = [...RAIN_GLYPHS];

// Falling code: columns of changing glyphs with fading trails.
export const startCodeRain = asciiScene(({ palette }) => {
  const [, c1, c2, c3] = palette.colors;
  const trail = Array.from({ length: 6 }, (_, i) => colorText(mixRgb(c1!, c2!, (i + 1) / 6), 0.25 + (0.75 * (i + 1)) / 6));
  const head = colorText(c3!);
  return ({ ctx, grid, frame }) => {
    const t = frame.time;
    const R = grid.rows;
    const width = 0.68 * grid.cellHeight;
    const columns = Math.ceil(frame.width / width);
    ctx.textAlign = "center";
    const byStyle = new Map<string, Array<[string, number, number]>>();
    for (let i = 0; i < columns; i++) {
      const L = Math.round(R * (0.25 + 0.45 * h(i + 0.3)));
      const P = ((t * (0.14 + 0.2 * h(i + 0.7)) + h(i)) % 1) * (R + L);
      for (let j = 0; j < L; j++) {
        const row = Math.floor(P) - j;
        if (row < 0 || row >= R) continue;
        const g = Math.floor(1.4 * t + 9 * h(7.1 * i + 3.7 * row));
        const glyph = GLYPHS[Math.floor(h(57.3 * i + 131.9 * row + 17.7 * g) * 52)]!;
        const style = j === 0 ? head : trail[Math.floor((1 - j / L) * 5)]!;
        let list = byStyle.get(style);
        if (!list) byStyle.set(style, (list = []));
        list.push([glyph, (i + 0.5) * width, (row + 0.5) * grid.cellHeight]);
      }
    }
    for (const [style, glyphs] of byStyle) {
      ctx.fillStyle = style;
      for (const [glyph, x, y] of glyphs) ctx.fillText(glyph, x, y);
    }
  };
});
