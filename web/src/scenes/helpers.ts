// Drawing helpers shared by the scenes.
import type { Palette, Rgb } from "./types";

/** "#rrggbb" as red, green, blue fractions. */
export function hexToRgb(hex: string): Rgb {
  const value = Number.parseInt(hex.replace(/^#/, ""), 16);
  return [((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255];
}

const channel = (fraction: number) => Math.min(255, Math.max(0, Math.round(fraction * 255)));

/** A colour in the CSS form rgb(R G B / a). */
export function colorText(color: Rgb, alpha = 1): string {
  return `rgb(${channel(color[0])} ${channel(color[1])} ${channel(color[2])} / ${alpha})`;
}

/** Repeatable pseudo-random number in [0, 1) from any number. */
export function sceneHash(x: number): number {
  const v = Math.sin(x * 127.1 + 11.7) * 43758.5453;
  return v - Math.floor(v);
}

/** The seeded mulberry32 sequence: numbers in [0, 1). */
export function seededSequence(seed: number, constant: number): () => number {
  let state = (Math.imul(seed, 2654435761) + constant) >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let z = Math.imul(state ^ (state >>> 15), state | 1);
    z = (z + Math.imul(z ^ (z >>> 7), z | 61)) ^ z;
    return ((z ^ (z >>> 14)) >>> 0) / 4294967296;
  };
}

export const RAMP = " .,:;-=+*#%@";
export const RAMP_ALT = ".,-~:;=!*#$@";
export const RAIN_GLYPHS = "ｦｱｳｴｵｶｷｹｺｻｼｽｾｿﾀﾂﾃﾅﾆﾇﾈﾊﾋﾎﾏﾐﾑﾒﾓﾔﾕﾗﾘﾜ0123456789Z:=*+-<>";

// No Courier New: WebKitGTK draws fontconfig's thin Nimbus Mono for it.
export const MONO_FONT = 'ui-monospace, "SF Mono", Menlo, Consolas, "Cascadia Mono", monospace';
export const ROUNDED_FONT =
  'ui-rounded, "SF Pro Rounded", system-ui, -apple-system, "Segoe UI", "PingFang SC", "Microsoft YaHei", sans-serif';

/** A 2D context without transparency. */
export function context2d(canvas: HTMLCanvasElement | OffscreenCanvas): CanvasRenderingContext2D | null {
  return (canvas as HTMLCanvasElement).getContext("2d", { alpha: false }) as CanvasRenderingContext2D | null;
}

export interface CharacterGrid {
  rows: number;
  columns: number;
  cellHeight: number;
  advance: number;
  left: number;
  font: string;
}

/** The character grid of a canvas; sets the context's font and alignment. */
export function characterGrid(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  layoutHeight: number,
): CharacterGrid {
  // Off-screen canvases (posters, the character form's source) have no layout.
  const rows = Math.min(50, Math.max(22, Math.round((layoutHeight > 0 ? layoutHeight : height) / 10)));
  const cellHeight = height / rows;
  const font = `500 ${0.9 * cellHeight}px ${MONO_FONT}`;
  ctx.font = font;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  const advance = ctx.measureText("M").width || 0.6 * cellHeight;
  const columns = Math.ceil(width / advance);
  return { rows, columns, cellHeight, advance, left: (width - columns * advance) / 2, font };
}

/** Top-left to bottom-right gradient through colours at equal spacing. */
export function diagonalGradient(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  colors: readonly Rgb[],
): CanvasGradient {
  const gradient = ctx.createLinearGradient(0, 0, width, height);
  colors.forEach((color, i) => gradient.addColorStop(colors.length > 1 ? i / (colors.length - 1) : 0, colorText(color)));
  return gradient;
}

export interface ClockDigits {
  hours: string;
  minutes: string;
  seconds: string;
}

export function clockDigits(now: Date, hour12: boolean): ClockDigits {
  const h = now.getHours();
  const pad = (n: number) => String(n).padStart(2, "0");
  return {
    hours: hour12 ? String(h % 12 === 0 ? 12 : h % 12) : pad(h),
    minutes: pad(now.getMinutes()),
    seconds: pad(now.getSeconds()),
  };
}

/** Slow offset against screen burn-in. */
export function drift(t: number, amplitude: number): [number, number] {
  return [Math.sin(t / 97) * amplitude, Math.cos(t / 71) * amplitude];
}

/** The palette's fixed hour, or the local time in hours. */
export function paletteHour(palette: Palette, now: Date): number {
  return palette.hour ?? now.getHours() + now.getMinutes() / 60;
}

/** A picture drawn once per size into a private canvas and copied into each frame. */
export function cachedBackdrop(paint: (ctx: CanvasRenderingContext2D, width: number, height: number) => void) {
  let canvas: HTMLCanvasElement | null = null;
  let key = "";
  return (target: CanvasRenderingContext2D, width: number, height: number) => {
    if (!canvas || key !== `${width}x${height}`) {
      canvas ??= document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      const ctx = context2d(canvas);
      if (ctx) paint(ctx, width, height);
      key = `${width}x${height}`;
    }
    target.drawImage(canvas, 0, 0);
  };
}

export const smoothstep = (a: number, b: number, x: number) => {
  const t = Math.min(1, Math.max(0, (x - a) / (b - a)));
  return t * t * (3 - 2 * t);
};

export const mixRgb = (a: Rgb, b: Rgb, t: number): Rgb => [
  a[0] + (b[0] - a[0]) * t,
  a[1] + (b[1] - a[1]) * t,
  a[2] + (b[2] - a[2]) * t,
];

export const scaleRgb = (a: Rgb, k: number): Rgb => [a[0] * k, a[1] * k, a[2] * k];
