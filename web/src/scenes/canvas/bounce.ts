import { colorText, context2d, sceneHash as h } from "../helpers";
import type { SceneDefinition } from "../types";

const MARK_LEFT = "M60 76H204C206 220 224 346 264 444C140 380 68 250 60 76Z";
const MARK_RIGHT = "M452 76H312C308 170 290 250 242.8 306.4C252.3 356.7 265.2 402.8 282 444C382 376 444 250 452 76Z";
const CYCLE = 210;
const CELEBRATION = 3.2;

/** Folds an unfolded position back and forth into [0, range]; also the fold count. */
export function fold(value: number, range: number): [number, number] {
  if (range <= 0) return [0, 0];
  const k = Math.floor(value / range);
  const rest = value - k * range;
  return [k % 2 === 0 ? rest : range - rest, k];
}

/** Where the mark stands at a time, with its fold counts. */
export function bouncePosition(t: number, freeX: number, freeY: number) {
  const [x, kx] = fold((t / CYCLE) * 22 * freeX, freeX);
  const [y, ky] = fold((t / CYCLE) * 35 * freeY, freeY);
  return { x, y, kx, ky };
}

// A mark bouncing off the walls, reaching a corner every 210 s with confetti.
export const startBounce: SceneDefinition["start"] = (canvas, options) => {
  const ctx = context2d(canvas);
  if (!ctx) return null;
  const colors = options.palette.colors;
  const marks = colors.slice(1).map((c) => colorText(c));
  const background = colorText(colors[0]!);
  const left = new Path2D(MARK_LEFT);
  const right = new Path2D(MARK_RIGHT);
  return {
    draw({ time: t, width: W, height: H, still }) {
      const markWidth = 0.2 * Math.min(W, H);
      const scale = markWidth / 392;
      const markHeight = 368 * scale;
      const freeX = W - markWidth;
      const freeY = H - markHeight;
      ctx.globalAlpha = 1;
      ctx.fillStyle = background;
      ctx.fillRect(0, 0, W, H);
      const drawMark = (x: number, y: number, colour: string, alpha: number) => {
        ctx.save();
        ctx.globalAlpha = alpha;
        ctx.translate(x - 60 * scale, y - 76 * scale);
        ctx.scale(scale, scale);
        ctx.fillStyle = "#fff";
        ctx.globalAlpha = alpha * 0.94;
        ctx.fill(left);
        ctx.globalAlpha = alpha;
        ctx.fillStyle = colour;
        ctx.fill(right);
        ctx.restore();
      };
      const now = bouncePosition(t, freeX, freeY);
      const colour = marks[(now.kx + now.ky) % marks.length]!;
      const cx = now.x + markWidth / 2;
      const cy = now.y + markHeight / 2;
      const glow = ctx.createRadialGradient(cx, cy, 0, cx, cy, 1.5 * markWidth);
      glow.addColorStop(0, colorText(colors[1 + ((now.kx + now.ky) % marks.length)]!, 0.2));
      glow.addColorStop(1, colorText(colors[1 + ((now.kx + now.ky) % marks.length)]!, 0));
      ctx.fillStyle = glow;
      ctx.fillRect(0, 0, W, H);
      if (!still) {
        for (let k = 14; k >= 1; k--) {
          const then = bouncePosition(t - 0.035 * k, freeX, freeY);
          drawMark(then.x, then.y, marks[(then.kx + then.ky) % marks.length]!, 0.035);
        }
      }
      drawMark(now.x, now.y, colour, 1);

      const hits = Math.floor(t / CYCLE);
      const since = t - hits * CYCLE;
      if (still || hits < 1 || since >= CELEBRATION) return;
      const corner = bouncePosition(hits * CYCLE, freeX, freeY);
      const fromLeft = corner.x < freeX / 2;
      const fromTop = corner.y < freeY / 2;
      const originX = fromLeft ? 0 : W;
      const originY = fromTop ? 0 : H;
      ctx.globalAlpha = Math.min(1, 1.4 * (CELEBRATION - since));
      const reach = 1 - Math.exp(-2.4 * since);
      const piece = Math.max(3, 0.018 * H);
      for (let i = 0; i < 170; i++) {
        const angle = h(i) * (Math.PI / 2);
        const distance = 0.95 * H * (0.25 + h(i + 0.2)) * reach;
        const x = originX + (fromLeft ? 1 : -1) * Math.cos(angle) * distance;
        const y = originY + (fromTop ? 1 : -1) * Math.sin(angle) * distance + 0.09 * H * since * since;
        ctx.save();
        ctx.translate(x, y);
        ctx.rotate(since * (3 + 6 * h(i + 0.5)) + h(i + 0.9) * 6);
        ctx.fillStyle = marks[i % marks.length]!;
        ctx.fillRect(-piece / 2, -piece / 4, piece, piece / 2);
        ctx.restore();
      }
      ctx.globalAlpha = 1;
    },
  };
};
