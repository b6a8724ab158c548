import { cachedBackdrop, colorText, context2d, mixRgb, scaleRgb, sceneHash as h, seededSequence } from "../helpers";
import type { Rgb, SceneDefinition } from "../types";

const HALF_WIDTHS = [0.05, 0.082, 0.1, 0.112, 0.118, 0.12, 0.117, 0.11, 0.1, 0.088, 0.075, 0.061, 0.048, 0.036, 0.027, 0.022];
const JOINTS = HALF_WIDTHS.length;
const PADS = [
  [0.045, 0.12, 0.13], [0.13, 0.03, 0.085], [0.125, 0.2, 0.06], [0.94, 0.86, 0.15],
  [0.85, 0.97, 0.1], [0.985, 0.66, 0.075], [0.62, 0.02, 0.06], [0.3, 0.97, 0.07],
] as const;

interface Fish {
  joints: { x: number; y: number }[];
  length: number;
  heading: number;
  speed: number;
  seed: number;
  spots: [number, number, number][];
}

function spawn(count: number, aspect: number, next: () => number): Fish[] {
  return Array.from({ length: count }, (_, i) => {
    const length = 0.15 + 0.11 * next();
    const heading = next() * 2 * Math.PI;
    const x = ((i + 0.5) / count) * aspect;
    const y = 0.2 + 0.6 * next();
    const joints = Array.from({ length: JOINTS }, (_, k) => ({
      x: x - (Math.cos(heading) * length * k) / (JOINTS - 1),
      y: y - (Math.sin(heading) * length * k) / (JOINTS - 1),
    }));
    const spots = Array.from({ length: 4 }, () => [2 + Math.floor(next() * 9), next() - 0.5, 0.35 + 0.4 * next()] as [number, number, number]);
    return { joints, length, heading, speed: 0.032 + 0.024 * next(), seed: next() * 10, spots };
  });
}

function step(fish: Fish[], t: number, dt: number, aspect: number) {
  for (const f of fish) {
    const head = f.joints[0]!;
    let turn = 0.28 * Math.sin(0.23 * t + f.seed) + 0.16 * Math.sin(0.61 * t + 2 * f.seed);
    if (head.x < 0.12 || head.x > aspect - 0.12 || head.y < 0.12 || head.y > 0.88) {
      turn += 1.1 * Math.sin(Math.atan2(0.5 - head.y, aspect / 2 - head.x) - f.heading);
    }
    for (const other of fish) {
      if (other === f) continue;
      const o = other.joints[0]!;
      const distance = Math.hypot(head.x - o.x, head.y - o.y);
      // The bearing away from the other fish, so the two veer apart.
      if (distance < 0.18) turn += 5 * (0.18 - distance) * Math.sin(Math.atan2(head.y - o.y, head.x - o.x) - f.heading);
    }
    f.heading += turn * dt;
    const speed = f.speed * (1 + 0.35 * Math.sin(0.5 * t + f.seed));
    head.x += Math.cos(f.heading) * speed * dt;
    head.y += Math.sin(f.heading) * speed * dt;
    const segment = f.length / (JOINTS - 1);
    const swing = 0.22 * Math.sin(3.1 * t + f.seed);
    f.joints[1] = { x: head.x - Math.cos(f.heading + swing) * segment, y: head.y - Math.sin(f.heading + swing) * segment };
    for (let k = 2; k < JOINTS; k++) {
      const a = f.joints[k - 1]!;
      const b = f.joints[k]!;
      const d = Math.hypot(b.x - a.x, b.y - a.y) || 1;
      f.joints[k] = { x: a.x + ((b.x - a.x) / d) * segment, y: a.y + ((b.y - a.y) / d) * segment };
    }
  }
}

// A pond seen from above: nine koi, ripples and lily pads.
export const startKoi: SceneDefinition["start"] = (canvas, options) => {
  const ctx = context2d(canvas);
  if (!ctx) return null;
  const c = options.palette.colors as Rgb[];
  let fish: Fish[] = [];
  let aspect = 0;
  let lastTime = 0;
  const backdrop = cachedBackdrop((b, W, H) => {
    const pond = b.createRadialGradient(W / 2, H / 2, 0, W / 2, H / 2, Math.hypot(W, H) / 2);
    pond.addColorStop(0, colorText(c[1]!));
    pond.addColorStop(1, colorText(c[0]!));
    b.fillStyle = pond;
    b.fillRect(0, 0, W, H);
    const next = seededSequence(3, 11);
    for (let i = 0; i < 90; i++) {
      b.fillStyle = colorText(i % 2 ? c[1]! : c[0]!, 0.18);
      b.beginPath();
      b.ellipse(next() * W, next() * H, (0.004 + 0.012 * next()) * H, (0.002 + 0.006 * next()) * H, next() * Math.PI, 0, 2 * Math.PI);
      b.fill();
    }
  });

  const outline = (f: Fish, H: number, dx: number, dy: number) => {
    const left: [number, number][] = [];
    const right: [number, number][] = [];
    f.joints.forEach((j, k) => {
      const a = f.joints[Math.max(0, k - 1)]!;
      const b = f.joints[Math.min(JOINTS - 1, k + 1)]!;
      const angle = Math.atan2(b.y - a.y, b.x - a.x);
      const w = HALF_WIDTHS[k]! * f.length;
      left.push([(j.x - Math.sin(angle) * w) * H + dx, (j.y + Math.cos(angle) * w) * H + dy]);
      right.push([(j.x + Math.sin(angle) * w) * H + dx, (j.y - Math.cos(angle) * w) * H + dy]);
    });
    const points = [...left, ...right.reverse()];
    ctx.beginPath();
    ctx.moveTo(points[0]![0], points[0]![1]);
    for (let i = 1; i < points.length; i++) {
      const [x0, y0] = points[i - 1]!;
      const [x1, y1] = points[i]!;
      ctx.quadraticCurveTo(x0, y0, (x0 + x1) / 2, (y0 + y1) / 2);
    }
    ctx.closePath();
  };

  const fin = (f: Fish, k: number, H: number, size: number, sway: number, tail = false) => {
    const j = f.joints[k]!;
    const p = f.joints[k - 1]!;
    const angle = Math.atan2(j.y - p.y, j.x - p.x);
    const sides = tail ? [0] : [-1, 1];
    for (const side of sides) {
      ctx.save();
      ctx.translate(j.x * H, j.y * H);
      ctx.rotate(angle + (tail ? sway : side * (1.1 + sway)));
      ctx.beginPath();
      ctx.ellipse(size * H * 0.6, 0, size * H, size * H * (tail ? 0.55 : 0.35), 0, 0, 2 * Math.PI);
      ctx.fill();
      ctx.restore();
    }
  };

  return {
    draw({ time: t, width: W, height: H, still }) {
      const ratio = W / H;
      if (Math.abs(ratio - aspect) > 0.01) {
        aspect = ratio;
        fish = spawn(9, aspect, seededSequence(9, 17));
        for (let s = 0; s < 160; s++) step(fish, t - (160 - s) / 30, 1 / 30, aspect);
        lastTime = t;
      }
      const dt = Math.min(0.1, Math.max(0, t - lastTime));
      lastTime = t;
      if (!still && dt > 0) step(fish, t, dt, aspect);

      backdrop(ctx, W, H);
      // Ripples: four centres, renewed every 7 s.
      ctx.lineWidth = Math.max(1, 0.002 * H);
      for (let i = 0; i < 4; i++) {
        const slot = Math.floor((t + i * 1.75) / 7);
        const age = (t + i * 1.75) / 7 - slot;
        const x = h(slot * 4.1 + i) * W;
        const y = h(slot * 7.3 + i + 0.5) * H;
        for (let ring = 0; ring < 3; ring++) {
          const r = (age * 0.12 + ring * 0.025) * H;
          ctx.strokeStyle = `rgb(255 255 255 / ${0.22 * (1 - age) * (1 - ring * 0.25)})`;
          ctx.beginPath();
          ctx.arc(x, y, r, 0, 2 * Math.PI);
          ctx.stroke();
        }
      }
      const shadow = colorText(scaleRgb(c[0]!, 0.6), 0.42);
      for (const f of fish) {
        ctx.fillStyle = shadow;
        outline(f, H, 0.012 * H, 0.022 * H);
        ctx.fill();
      }
      fish.forEach((f, index) => {
        const kind = index % 4;
        const body = kind === 2 ? c[3]! : kind === 3 ? c[4]! : c[2]!;
        const sway = 0.3 * Math.sin(2.4 * t + f.seed);
        ctx.fillStyle = colorText(mixRgb(body, [1, 1, 1], 0.1), 0.75);
        fin(f, 4, H, 0.05 * f.length * 2.2, sway);
        fin(f, 9, H, 0.035 * f.length * 2.2, -sway);
        fin(f, 15, H, 0.09 * f.length * 2.2, 0.5 * sway, true);
        ctx.fillStyle = colorText(body);
        outline(f, H, 0, 0);
        ctx.fill();
        ctx.save();
        ctx.clip();
        if (kind !== 3) {
          f.spots.forEach(([joint, side, size], s) => {
            const j = f.joints[joint]!;
            const colour = kind === 0 ? c[3]! : kind === 1 ? (s % 2 ? c[4]! : c[3]!) : c[2]!;
            ctx.fillStyle = colorText(colour, kind === 2 ? 0.35 : 0.95);
            ctx.beginPath();
            const r = HALF_WIDTHS[joint]! * f.length * size * H;
            ctx.arc((j.x + side * 0.02 * f.length) * H, (j.y + side * 0.04 * f.length) * H, r, 0, 2 * Math.PI);
            ctx.fill();
          });
        }
        ctx.restore();
        ctx.lineCap = "round";
        ctx.strokeStyle = colorText(scaleRgb(body, 0.7), 0.6);
        ctx.lineWidth = 0.012 * f.length * H;
        ctx.beginPath();
        for (let k = 3; k <= 11; k++) {
          const j = f.joints[k]!;
          if (k === 3) ctx.moveTo(j.x * H, j.y * H);
          else ctx.lineTo(j.x * H, j.y * H);
        }
        ctx.stroke();
        ctx.strokeStyle = "rgb(255 255 255 / 0.28)";
        ctx.lineWidth = 0.02 * f.length * H;
        ctx.beginPath();
        for (let k = 1; k <= 6; k++) {
          const j = f.joints[k]!;
          if (k === 1) ctx.moveTo(j.x * H, j.y * H - 0.01 * f.length * H);
          else ctx.lineTo(j.x * H, j.y * H - 0.01 * f.length * H);
        }
        ctx.stroke();
        const head = f.joints[0]!;
        const neck = f.joints[1]!;
        const angle = Math.atan2(head.y - neck.y, head.x - neck.x);
        ctx.fillStyle = "#15181c";
        for (const side of [-1, 1]) {
          const w = 0.055 * f.length;
          ctx.beginPath();
          ctx.arc((neck.x + (head.x - neck.x) * 0.3 - Math.sin(angle) * w * side) * H, (neck.y + (head.y - neck.y) * 0.3 + Math.cos(angle) * w * side) * H, 0.012 * f.length * H + 0.6, 0, 2 * Math.PI);
          ctx.fill();
        }
      });
      PADS.forEach(([px, py, size], i) => {
        const driftX = still ? 0 : Math.sin(0.05 * t + i) * 0.004 * H;
        const driftY = still ? 0 : Math.cos(0.04 * t + 2 * i) * 0.004 * H;
        const x = px * W + driftX;
        const y = py * H + driftY;
        const r = (size * H) / 2;
        const notch = i * 1.3;
        ctx.fillStyle = "rgb(0 0 0 / 0.25)";
        ctx.beginPath();
        ctx.arc(x + 0.01 * H, y + 0.015 * H, r, notch + 0.35, notch + 2 * Math.PI - 0.35);
        ctx.lineTo(x + 0.01 * H, y + 0.015 * H);
        ctx.fill();
        ctx.fillStyle = colorText(c[5]!);
        ctx.beginPath();
        ctx.arc(x, y, r, notch + 0.35, notch + 2 * Math.PI - 0.35);
        ctx.lineTo(x, y);
        ctx.fill();
        ctx.strokeStyle = colorText(scaleRgb(c[5]!, 0.75));
        ctx.lineWidth = Math.max(1, 0.0025 * H);
        for (let v = 1; v < 8; v++) {
          const a = notch + 0.35 + (v / 8) * (2 * Math.PI - 0.7);
          ctx.beginPath();
          ctx.moveTo(x, y);
          ctx.lineTo(x + Math.cos(a) * r * 0.85, y + Math.sin(a) * r * 0.85);
          ctx.stroke();
        }
        if (i === 2 || i === 4) {
          ([[9, 0.62, 0.9], [8, 0.78, 0.65], [6, 0.92, 0.4]] as const).forEach(([petals, light, reach], ring) => {
            ctx.fillStyle = colorText(mixRgb(c[3]!, [1, 1, 1], light));
            for (let k = 0; k < petals; k++) {
              const a = (k / petals) * 2 * Math.PI + ring * 0.3;
              ctx.beginPath();
              ctx.ellipse(x + Math.cos(a) * r * 0.35 * reach, y + Math.sin(a) * r * 0.35 * reach, r * 0.32 * reach, r * 0.13 * reach + 0.5, a, 0, 2 * Math.PI);
              ctx.fill();
            }
          });
          ctx.fillStyle = "#f4c542";
          ctx.beginPath();
          ctx.arc(x, y, r * 0.09, 0, 2 * Math.PI);
          ctx.fill();
        }
      });
    },
  };
};
