import { clockDigits, colorText, context2d, drift, ROUNDED_FONT, scaleRgb } from "../helpers";
import type { Rgb, SceneDefinition } from "../types";

const FLIP_SECONDS = 0.62;

interface Group {
  shown: string;
  previous: string;
  changedAt: number;
}

const clamp1 = (c: Rgb): Rgb => [Math.min(1, c[0]), Math.min(1, c[1]), Math.min(1, c[2])];

function roundedRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number) {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, r);
}

// Split-flap cards for hours, minutes and (optionally) seconds.
export const startFlipClock: SceneDefinition["start"] = (canvas, options) => {
  const ctx = context2d(canvas);
  if (!ctx) return null;
  const [c0, c1, c2, c3] = options.palette.colors as Rgb[];
  const groups: Group[] = [];
  let lastKey = "";

  const face = (x: number, y: number, g: number, digits: string, half: "top" | "bottom", shade: number, squeeze: number) => {
    const h = 1.06 * g;
    const hinge = y + h / 2;
    ctx.save();
    ctx.translate(0, hinge);
    ctx.scale(1, Math.max(0.0001, squeeze));
    ctx.translate(0, -hinge);
    ctx.beginPath();
    ctx.rect(x - 1, half === "top" ? y - 1 : hinge, g + 2, h / 2 + 1);
    ctx.clip();
    const gradient = ctx.createLinearGradient(0, y, 0, y + h);
    gradient.addColorStop(0, colorText(clamp1(scaleRgb(c1!, 1.14))));
    gradient.addColorStop(0.5, colorText(c1!));
    gradient.addColorStop(1, colorText(scaleRgb(c1!, 0.84)));
    ctx.fillStyle = gradient;
    roundedRect(ctx, x, y, g, h, 0.09 * g);
    ctx.fill();
    ctx.fillStyle = colorText(c2!);
    ctx.font = `700 ${(digits.length === 1 ? 0.86 : 0.78) * g}px ${ROUNDED_FONT}`;
    ctx.textAlign = "center";
    ctx.textBaseline = "alphabetic";
    const zero = ctx.measureText("0");
    const middle = (zero.actualBoundingBoxAscent - zero.actualBoundingBoxDescent) / 2;
    ctx.fillText(digits, x + g / 2, hinge + middle, 0.9 * g);
    if (shade > 0) {
      ctx.fillStyle = `rgb(0 0 0 / ${shade})`;
      ctx.fillRect(x, y, g, h);
    }
    ctx.restore();
  };

  return {
    draw({ time: t, now, width: W, height: H, still }) {
      const digits = clockDigits(now, options.hour12);
      const values = options.seconds ? [digits.hours, digits.minutes, digits.seconds] : [digits.hours, digits.minutes];
      values.forEach((value, i) => {
        const group = groups[i];
        if (!group) groups[i] = { shown: value, previous: value, changedAt: -Infinity };
        else if (group.shown !== value) groups[i] = { shown: value, previous: group.shown, changedAt: t };
      });
      const [dx, dy] = still ? [0, 0] : drift(t, 0.025 * H);
      const flipping = groups.some((g) => t - g.changedAt < 1);
      const key = `${values.join(":")}|${W}x${H}|${Math.round(dx)},${Math.round(dy)}`;
      if (key === lastKey && !flipping) return;
      lastKey = key;

      ctx.fillStyle = colorText(c0!);
      ctx.fillRect(0, 0, W, H);
      const glow = ctx.createRadialGradient(W / 2, 0.45 * H, 0, W / 2, 0.45 * H, 0.6 * W);
      glow.addColorStop(0, colorText(c3!, 0.28));
      glow.addColorStop(1, colorText(c3!, 0));
      ctx.fillStyle = glow;
      ctx.fillRect(0, 0, W, H);

      const count = values.length;
      const n = count + 0.09 * (count - 1);
      const g = Math.min((0.78 * W) / n, (0.62 * H) / 1.06);
      const h = 1.06 * g;
      const rowWidth = g + (count - 1) * 1.09 * g;
      const top = (H - h) / 2 + dy;
      groups.slice(0, count).forEach((group, i) => {
        const x = (W - rowWidth) / 2 + i * 1.09 * g + dx;
        ctx.save();
        ctx.shadowColor = "rgb(0 0 0 / 0.45)";
        ctx.shadowBlur = 0.1 * g;
        ctx.shadowOffsetY = 0.035 * g;
        ctx.fillStyle = colorText(c1!);
        roundedRect(ctx, x, top, g, h, 0.09 * g);
        ctx.fill();
        ctx.restore();

        const u = still ? 1 : Math.min(1, Math.max(0, (t - group.changedAt) / FLIP_SECONDS));
        const e = u * u * (3 - 2 * u);
        const a = e * Math.PI;
        face(x, top, g, group.shown, "top", (1 - e) * 0.35, 1);
        if (u < 1) face(x, top, g, group.previous, "bottom", Math.max(0, e - 0.5) * 0.5, 1);
        else face(x, top, g, group.shown, "bottom", 0, 1);
        if (u < 1) {
          if (a < Math.PI / 2) face(x, top, g, group.previous, "top", 0.4 * Math.sin(a), Math.cos(a));
          else face(x, top, g, group.shown, "bottom", 0.3 * Math.sin(a), -Math.cos(a));
        }
        ctx.fillStyle = colorText(c0!, 0.9);
        ctx.fillRect(x, top + h / 2 - 0.006 * g, g, 0.012 * g);
        ctx.fillStyle = colorText(c3!);
        for (const side of [x - 0.013 * g, x + g - 0.013 * g]) {
          roundedRect(ctx, side, top + h / 2 - 0.055 * g, 0.026 * g, 0.11 * g, 0.013 * g);
          ctx.fill();
        }
      });
    },
  };
};
