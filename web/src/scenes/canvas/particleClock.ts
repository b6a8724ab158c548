import { cachedBackdrop, clockDigits, colorText, context2d, drift, ROUNDED_FONT, seededSequence } from "../helpers";
import type { SceneDefinition } from "../types";

const PARTICLES = 6500;
const SPECKS = 150;
const PICTURE_WIDTH = 520;
const PICTURE_HEIGHT = 170;

/** Target points of every particle for a clock text, in picture units around its centre. */
function targetsFor(text: string, next: () => number): Float32Array | null {
  const canvas = document.createElement("canvas");
  canvas.width = PICTURE_WIDTH;
  canvas.height = PICTURE_HEIGHT;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return null;
  const chars = [...text];
  const units = chars.map((ch) => (ch === ":" ? 0.45 : 1));
  const total = units.reduce((a, b) => a + b, 0);
  const size = Math.min(158, 508 / (total * 0.62));
  const targets = new Float32Array(PARTICLES * 2);
  let x = (PICTURE_WIDTH - total * 0.62 * size) / 2;
  let assigned = 0;
  chars.forEach((ch, index) => {
    const advance = units[index]! * 0.62 * size;
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
    ctx.fillStyle = "#fff";
    ctx.font = `700 ${size}px ${ROUNDED_FONT}`;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(ch, x + advance / 2, PICTURE_HEIGHT / 2);
    x += advance;
    const data = ctx.getImageData(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT).data;
    const lit: number[] = [];
    for (let i = 0; i < PICTURE_WIDTH * PICTURE_HEIGHT; i++) if (data[i * 4]! > 128) lit.push(i);
    const share = index === chars.length - 1 ? PARTICLES - assigned : Math.round((PARTICLES * units[index]!) / total);
    for (let k = 0; k < share && assigned < PARTICLES; k++, assigned++) {
      const pixel = lit.length ? lit[Math.floor(next() * lit.length)]! : Math.floor(PICTURE_HEIGHT / 2) * PICTURE_WIDTH;
      targets[assigned * 2] = ((pixel % PICTURE_WIDTH) + next() - 260) / 400;
      targets[assigned * 2 + 1] = (Math.floor(pixel / PICTURE_WIDTH) + next() - 85) / 400;
    }
  });
  return targets;
}

// 6500 particles springing into the digits of the time.
export const startParticleClock: SceneDefinition["start"] = (canvas, options) => {
  const ctx = context2d(canvas);
  if (!ctx) return null;
  const colors = options.palette.colors;
  const bands = colors.slice(1).map((c) => colorText(c, 0.92));
  const next = seededSequence(1, 53);
  const position = new Float32Array(PARTICLES * 2);
  const velocity = new Float32Array(PARTICLES * 2);
  const random = Float32Array.from({ length: PARTICLES }, () => next());
  const spread = Float32Array.from({ length: PARTICLES }, () => (next() - 0.5) * 0.35);
  const specks = Array.from({ length: SPECKS }, () => [0.25 + 0.85 * next(), next() * 2 * Math.PI, next()] as const);
  let targets: Float32Array | null = null;
  let text = "";
  let minutes = "";
  let lastTime: number | null = null;
  const backdrop = cachedBackdrop((b, W, H) => {
    b.fillStyle = colorText(colors[0]!);
    b.fillRect(0, 0, W, H);
    const radius = 0.8 * Math.min(H, W / 1.55);
    const glow = b.createRadialGradient(W / 2, H / 2, 0, W / 2, H / 2, radius);
    glow.addColorStop(0, colorText(colors[2] ?? colors[1]!, 0.16));
    glow.addColorStop(1, colorText(colors[2] ?? colors[1]!, 0));
    b.fillStyle = glow;
    b.fillRect(0, 0, W, H);
  });

  return {
    draw({ time: t, now, width: W, height: H, still }) {
      const digits = clockDigits(now, options.hour12);
      const nextText = [digits.hours, digits.minutes, ...(options.seconds ? [digits.seconds] : [])].join(":");
      if (nextText !== text) {
        const first = targets === null;
        targets = targetsFor(nextText, next) ?? targets;
        if (targets && (first || still)) position.set(targets);
        else if (targets && digits.minutes !== minutes) {
          for (let i = 0; i < PARTICLES; i++) {
            const angle = next() * 2 * Math.PI;
            const speed = 0.4 + 1.5 * next();
            velocity[i * 2] = Math.cos(angle) * speed;
            velocity[i * 2 + 1] = Math.sin(angle) * speed;
          }
        }
        text = nextText;
        minutes = digits.minutes;
      }
      if (!targets) return;
      const dt = lastTime === null ? 0 : Math.min(0.05, Math.max(0, t - lastTime));
      lastTime = t;
      if (!still && dt > 0) {
        const damping = Math.exp(-4.2 * dt);
        for (let i = 0; i < PARTICLES; i++) {
          const spring = 9 + 16 * random[i]!;
          for (let axis = 0; axis < 2; axis++) {
            const at = i * 2 + axis;
            const wobble = 0.05 * Math.sin(1.7 * t + i * 0.37 + axis * 1.3);
            velocity[at] = (velocity[at]! + ((targets[at]! - position[at]!) * spring + wobble) * dt) * damping;
            position[at]! += velocity[at]! * dt;
          }
        }
      }

      backdrop(ctx, W, H);
      const E = Math.min(H, W / 1.55);
      const [dx, dy] = drift(t, 0.03 * H);
      const cx = W / 2 + dx;
      const cy = H / 2 + dy;
      ctx.globalCompositeOperation = "lighter";
      const unit = Math.max(0.9, E / 400);
      for (let band = 0; band < bands.length; band++) {
        ctx.fillStyle = bands[band]!;
        for (let i = 0; i < PARTICLES; i++) {
          const x = position[i * 2]!;
          const b = Math.min(bands.length - 1, Math.max(0, Math.floor(((x + 0.6) / 1.2 + spread[i]!) * bands.length)));
          if (b !== band) continue;
          // Whole-pixel squares: additive blending of fractional ones is
          // several times slower in a software canvas.
          const side = Math.max(1, Math.round(unit * (0.7 + 0.9 * random[i]!)));
          ctx.fillRect(Math.round(cx + x * E - side / 2), Math.round(cy + position[i * 2 + 1]! * E - side / 2), side, side);
        }
      }
      ctx.fillStyle = colorText(colors[1]!);
      specks.forEach(([radius, start, speed], index) => {
        const angle = start + 0.018 * (speed + 0.3) * t;
        ctx.globalAlpha = still ? 0.56 : 0.8 * (0.45 + 0.4 * Math.sin(0.7 * t + index));
        const r = radius * E;
        ctx.fillRect(cx + Math.cos(angle) * r, cy + 0.6 * Math.sin(angle) * r, 1.5 * unit, 1.5 * unit);
      });
      ctx.globalAlpha = 1;
      ctx.globalCompositeOperation = "source-over";
    },
  };
};
