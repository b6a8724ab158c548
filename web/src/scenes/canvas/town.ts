import { colorText, context2d, hexToRgb, mixRgb, paletteHour, sceneHash as h, smoothstep } from "../helpers";
import type { Rgb, SceneDefinition } from "../types";

const ROWS = 216;
const STREET = 190;
const RAIL = 133;
const CAR_COLOURS = ["#e86a6a", "#6ab7e8", "#f2c14e", "#e8e8f0", "#7dd0a4"];

// Sky keys: hour, top, bottom, far buildings, near buildings.
const KEYS: ReadonlyArray<readonly [number, Rgb, Rgb, Rgb, Rgb]> = (
  [
    [0, "#0b1030", "#2b2a5e", "#1d2150", "#12142f"],
    [4.8, "#0f1638", "#3b3470", "#23265a", "#141735"],
    [6.3, "#4d5c9c", "#f7a88b", "#6a6296", "#3a355f"],
    [9, "#58a9e0", "#cdeaf2", "#86add0", "#4c6590"],
    [15.5, "#4f9fdb", "#d8ecec", "#86add0", "#4c6590"],
    [18, "#4b3b7e", "#ff9464", "#6f4a82", "#37284f"],
    [19.8, "#151742", "#6a3f80", "#2c2760", "#181636"],
    [24, "#0b1030", "#2b2a5e", "#1d2150", "#12142f"],
  ] as const
).map(([hour, ...colours]) => [hour, ...(colours.map(hexToRgb) as [Rgb, Rgb, Rgb, Rgb])] as const);

/** Sky, far and near colours at an hour, between the two keys around it. */
export function townColours(hour: number): [Rgb, Rgb, Rgb, Rgb] {
  const at = ((hour % 24) + 24) % 24;
  let k = 0;
  while (k < KEYS.length - 2 && KEYS[k + 1]![0] <= at) k++;
  const [h0, ...a] = KEYS[k]!;
  const [h1, ...b] = KEYS[k + 1]!;
  const f = (at - h0) / (h1 - h0);
  return [0, 1, 2, 3].map((i) => mixRgb(a[i]!, b[i]!, f)) as [Rgb, Rgb, Rgb, Rgb];
}

/** How much it is night: 1 at night, 0 by day. */
export function nightFactor(hour: number): number {
  return 1 - smoothstep(5.6, 7.6, hour) + smoothstep(16.6, 18.9, hour);
}

interface Building {
  x: number;
  width: number;
  height: number;
  roof: number;
  seed: number;
}

function skyline(width: number, seed: number, minWidth: number, spanWidth: number, minHeight: number, spanHeight: number, maxGap: number) {
  const list: Building[] = [];
  let x = -4;
  let i = 0;
  while (x < width + 4) {
    const w = Math.round(minWidth + spanWidth * h(seed + i * 3.1));
    list.push({ x, width: w, height: Math.round(minHeight + spanHeight * h(seed + i * 5.7)), roof: Math.floor(h(seed + i * 9.3) * 4), seed: seed + i });
    x += w + Math.floor(maxGap * h(seed + i * 2.3));
    i++;
  }
  return list;
}

// A pixel-art town drawn at 216 rows and scaled up; its light follows the hour.
export const startTown: SceneDefinition["start"] = (canvas, options) => {
  const ctx = context2d(canvas);
  if (!ctx) return null;
  const picture = document.createElement("canvas");
  const p = context2d(picture);
  if (!p) return null;
  const c = options.palette.colors as Rgb[];
  let layout: { width: number; far: Building[]; near: Building[] } | null = null;

  const rect = (x: number, y: number, w: number, hgt: number, style: string) => {
    p.fillStyle = style;
    p.fillRect(Math.round(x), Math.round(y), w, hgt);
  };

  return {
    draw({ time: t, now, width: W, height: H, still }) {
      const width = Math.ceil((ROWS * W) / H);
      if (picture.width !== width || picture.height !== ROWS) {
        picture.width = width;
        picture.height = ROWS;
      }
      if (layout?.width !== width) {
        layout = { width, far: skyline(width, 11, 18, 15, 72, 62, 3), near: skyline(width, 47, 26, 21, 30, 60, 8) };
      }
      const hour = paletteHour(options.palette, now);
      const N = Math.min(1, Math.max(0, nightFactor(hour)));
      const [top, bottom, far, near] = townColours(hour);

      // Sky in 18 bands with dithered borders.
      const band = STREET / 18;
      for (let k = 0; k < 18; k++) rect(0, Math.floor(k * band), width, Math.ceil(band) + 1, colorText(mixRgb(top, bottom, k / 17)));
      for (let k = 1; k < 18; k++) {
        p.fillStyle = colorText(mixRgb(top, bottom, k / 17));
        const y = Math.floor(k * band) - 1;
        for (let x = k % 2; x < width; x += 2) p.fillRect(x, y, 1, 1);
      }
      if (N > 0.4) {
        const stars = Math.floor(width / 4);
        for (let i = 0; i < stars; i++) {
          const y = Math.floor(h(i * 1.7) ** 2 * 120);
          const twinkle = 0.4 + 0.6 * Math.abs(Math.sin(t * (0.5 + h(i)) + i));
          rect(Math.floor(h(i * 3.3) * width), y, 1, 1, `rgb(255 255 255 / ${(N - 0.4) * 1.6 * twinkle})`);
        }
        const since = t % 23;
        if (since < 0.9 && !still) {
          const sx = h(Math.floor(t / 23)) * width * 0.7 + since * 90;
          for (let k = 0; k < 8; k++) rect(sx - k * 2, 20 + since * 30 - k, 1, 1, `rgb(255 255 255 / ${0.9 - k * 0.1})`);
        }
      }
      const sunUp = hour >= 5.6 && hour <= 18.8;
      const progress = sunUp ? (hour - 5.6) / 13.2 : (((hour - 18.8) % 24) + 24) % 24 / 10.8;
      const bodyX = progress * width;
      const bodyY = 150 - 125 * Math.sin(Math.PI * Math.min(1, Math.max(0, progress)));
      p.beginPath();
      if (sunUp) {
        p.fillStyle = "rgb(255 224 150 / 0.25)";
        p.arc(bodyX, bodyY, 18, 0, 2 * Math.PI);
        p.fill();
        p.fillStyle = "#ffe08a";
        p.beginPath();
        p.arc(bodyX, bodyY, 12, 0, 2 * Math.PI);
        p.fill();
      } else {
        p.fillStyle = "#e8ecf5";
        p.arc(bodyX, bodyY, 10, 0, 2 * Math.PI);
        p.fill();
        for (const [dx, dy, r] of [[-3, -2, 2], [3, 2, 1.5], [0, 4, 1]] as const) {
          p.fillStyle = "#c2c8d8";
          p.beginPath();
          p.arc(bodyX + dx, bodyY + dy, r, 0, 2 * Math.PI);
          p.fill();
        }
      }
      for (let i = 0; i < 6; i++) {
        const speed = 0.7 + h(i + 0.4);
        const x = ((h(i) * width + speed * t) % (width + 60)) - 40;
        const y = 18 + h(i + 0.8) * 60;
        const style = `rgb(255 255 255 / ${Math.max(0, 0.34 - 0.24 * N)})`;
        rect(x, y, 30, 4, style);
        rect(x + 6, y - 3, 16, 3, style);
        rect(x + 4, y + 4, 22, 2, style);
      }

      const windowStyle = (seed: number, lit: boolean) => {
        if (lit) {
          const kind = h(seed + 0.77);
          return colorText(kind < 0.1 ? c[3]! : kind < 0.2 ? c[2]! : c[1]!);
        }
        return N > 0.5 ? "rgb(10 12 30 / 0.55)" : "rgb(255 255 255 / 0.22)";
      };
      const isLit = (seed: number) => {
        const slotLength = 14 + 40 * h(seed + 0.31);
        return N > 0.15 && h(seed * 1.37 + Math.floor(t / slotLength) * 7.1) < 0.12 + 0.4 * N;
      };
      const farStyle = colorText(far);
      for (const b of layout.far) {
        rect(b.x, STREET - b.height, b.width, b.height, farStyle);
        for (let y = STREET - b.height + 4; y < STREET - 6; y += 5) {
          for (let x = b.x + 3; x < b.x + b.width - 3; x += 4) {
            const seed = b.seed * 131 + x * 7 + y;
            rect(x, y, 2, 2, windowStyle(seed, isLit(seed)));
          }
        }
      }
      // Elevated railway and its train.
      rect(0, RAIL, width, 3, colorText(mixRgb(far, near, 0.5)));
      for (let x = 10; x < width; x += 62) rect(x, RAIL + 3, 3, STREET - RAIL - 3, colorText(mixRgb(far, near, 0.5)));
      const run = Math.floor(t / 34);
      const along = (t % 34) / 34;
      const trainLength = 5 * 24;
      const trainX = run % 2 === 0 ? along * (width + trainLength) - trainLength : width - along * (width + trainLength);
      for (let car = 0; car < 5; car++) {
        const x = trainX + car * 24;
        rect(x, RAIL - 9, 22, 9, "#c9ced8");
        for (let k = 0; k < 4; k++) rect(x + 2 + k * 5, RAIL - 7, 3, 3, N > 0.4 ? colorText(c[1]!) : "#5b6578");
      }
      const nearStyle = colorText(near);
      const catRoofs = layout.near.filter((b) => b.roof === 0);
      layout.near.forEach((b, index) => {
        const topY = STREET - b.height;
        rect(b.x, topY, b.width, b.height, nearStyle);
        if (b.roof === 1) {
          rect(b.x + 5, topY - 8, 8, 6, nearStyle);
          rect(b.x + 6, topY - 2, 1, 2, nearStyle);
          rect(b.x + 11, topY - 2, 1, 2, nearStyle);
        } else if (b.roof === 2) {
          rect(b.x + Math.floor(b.width / 2), topY - 14, 1, 14, nearStyle);
          if (N > 0.4 && Math.floor(t * 1.5) % 2 === 0) rect(b.x + Math.floor(b.width / 2) - 1, topY - 16, 3, 2, "#ff3b3b");
        } else if (b.roof === 3) {
          rect(b.x + 4, topY - 6, b.width - 8, 6, nearStyle);
        }
        for (let y = topY + 5; y < STREET - 6; y += 8) {
          for (let x = b.x + 4; x < b.x + b.width - 4; x += 6) {
            const seed = b.seed * 173 + x * 11 + y;
            rect(x, y, 3, 4, windowStyle(seed, isLit(seed)));
          }
        }
        if (index % 3 === 0 && b.height > 34) {
          const lit = Math.sin(2 * t + b.x) > -0.92;
          if (lit) rect(b.x + 3, topY + 2, Math.min(16, b.width - 6), 3, colorText(h(b.x) < 0.5 ? c[2]! : c[3]!, 0.35 + 0.65 * N));
        }
      });
      // The cat walks a flat roof, rests and walks back in a 40 s cycle; another roof every 80 s.
      if (catRoofs.length) {
        const roof = catRoofs[Math.floor(t / 80) % catRoofs.length]!;
        const phase = (t % 40) / 40;
        const walk = phase < 0.4 ? phase / 0.4 : phase < 0.5 ? 1 : phase < 0.9 ? 1 - (phase - 0.5) / 0.4 : 0;
        const catX = roof.x + 2 + walk * (roof.width - 10);
        const catY = STREET - roof.height - 4;
        const catStyle = "#0c0d14";
        rect(catX, catY, 6, 3, catStyle);
        rect(catX + (phase < 0.5 ? 5 : -1), catY - 2, 2, 2, catStyle);
        rect(catX + (phase < 0.5 ? -2 : 7), catY - 1, 2, 1, catStyle);
        rect(catX, catY + 3, 1, 1, catStyle);
        rect(catX + 5, catY + 3, 1, 1, catStyle);
      }
      // Street, lamps and cars.
      rect(0, STREET, width, ROWS - STREET, "#1c1e27");
      rect(0, STREET, width, 2, "#3a3d4a");
      for (let x = 0; x < width; x += 16) rect(x + ((t * 0) | 0), 203, 8, 1, "#8d8f99");
      for (let x = 20; x < width; x += 74) {
        rect(x, STREET - 22, 1, 22, "#4a4d5a");
        rect(x - 2, STREET - 23, 5, 2, N > 0.4 ? "#ffe3a0" : "#6b6f7c");
        if (N > 0.4) {
          p.fillStyle = `rgb(255 227 160 / ${0.18 * N})`;
          p.beginPath();
          p.moveTo(x - 1, STREET - 21);
          p.lineTo(x + 12, ROWS);
          p.lineTo(x - 14, ROWS);
          p.fill();
        }
      }
      for (let i = 0; i < 7; i++) {
        const lane = i % 2;
        const speed = 19 + 17 * h(i + 0.6);
        const loop = width + 40;
        const offset = (h(i) * loop + speed * t) % loop;
        const x = lane === 0 ? offset - 20 : width + 20 - offset;
        const y = lane === 0 ? 207 : 196;
        rect(x, y, 16, 5, CAR_COLOURS[i % CAR_COLOURS.length]!);
        rect(x + 3, y - 3, 9, 3, CAR_COLOURS[i % CAR_COLOURS.length]!);
        rect(x + 2, y + 5, 3, 2, "#111");
        rect(x + 11, y + 5, 3, 2, "#111");
        const front = lane === 0 ? x + 15 : x;
        const back = lane === 0 ? x : x + 15;
        rect(front, y + 1, 1, 2, N > 0.3 ? "#fff6c8" : "#d8d8d0");
        rect(back, y + 1, 1, 2, "#ff4a4a");
      }
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(picture, 0, 0, width, ROWS, 0, 0, (width * H) / ROWS, H);
    },
  };
};
