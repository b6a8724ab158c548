// A coarse world map drawn by us: continent outlines filled white, then
// large lakes and inland seas in black, 2 pixels a degree.
type Outline = readonly number[];

const CONTINENTS: readonly Outline[] = [
  // North America
  [-168, 66, -162, 70, -140, 70, -125, 70, -95, 72, -80, 73, -62, 60, -55, 52, -66, 45, -70, 41, -76, 35, -81, 31,
    -80, 25, -82, 28, -84, 30, -90, 29, -97, 27, -97, 21, -94, 18, -88, 21, -87, 16, -83, 10, -78, 8, -80, 7, -85, 11,
    -92, 14, -105, 20, -110, 24, -112, 31, -117, 32, -124, 40, -124, 48, -132, 55, -140, 60, -152, 60, -165, 62],
  // Greenland
  [-73, 78, -60, 82, -30, 83, -20, 75, -22, 70, -42, 60, -50, 64, -55, 70, -70, 76],
  // South America
  [-78, 8, -72, 12, -62, 10, -50, 0, -35, -5, -38, -13, -40, -22, -48, -26, -58, -35, -65, -42, -68, -52, -72, -54,
    -75, -48, -73, -37, -71, -28, -70, -18, -76, -14, -81, -5, -80, 1],
  // Eurasia
  [-10, 36, -9, 43, -2, 44, -5, 48, 2, 51, 8, 54, 8, 57, 5, 62, 15, 69, 28, 71, 40, 67, 60, 69, 70, 73, 80, 73,
    100, 78, 113, 74, 140, 72, 160, 70, 180, 68, 180, 65, 170, 60, 163, 58, 156, 51, 142, 53, 140, 47, 135, 43,
    129, 35, 122, 40, 121, 31, 118, 24, 108, 21, 106, 10, 103, 1, 100, 7, 98, 16, 94, 17, 90, 22, 80, 15, 77, 8,
    72, 20, 66, 25, 58, 23, 59, 22, 52, 16, 44, 12, 43, 15, 35, 28, 34, 31, 36, 36, 27, 37, 26, 40, 23, 36, 20, 40,
    14, 41, 16, 38, 12, 44, 8, 44, 3, 43, 0, 38, -6, 36],
  // Africa
  [-17, 21, -10, 30, -6, 36, 10, 37, 11, 33, 20, 31, 32, 31, 34, 28, 43, 12, 51, 12, 40, -2, 40, -15, 35, -24,
    32, -29, 20, -35, 18, -30, 12, -18, 13, -6, 9, 4, 5, 6, -8, 4, -13, 8, -17, 14],
  // Australia
  [114, -22, 122, -18, 130, -12, 137, -12, 142, -11, 146, -19, 153, -26, 150, -37, 141, -38, 133, -32, 123, -34, 115, -34],
  // Antarctica
  [-180, -70, -120, -73, -60, -65, 0, -70, 60, -67, 120, -66, 180, -70, 180, -90, -180, -90],
  // Great Britain, Japan, Madagascar, Borneo, Sumatra, New Guinea, New Zealand
  [-5, 50, 1, 51, 2, 53, -2, 56, -3, 58, -6, 58, -5, 55, -3, 54],
  [130, 31, 135, 34, 140, 35, 142, 40, 141, 45, 140, 42, 136, 36, 130, 33],
  [44, -25, 47, -25, 50, -15, 49, -12, 44, -16],
  [109, 2, 118, 7, 119, 0, 116, -4, 110, -3],
  [95, 5, 106, -6, 102, -4, 98, 0],
  [131, -1, 141, -3, 150, -10, 141, -9, 135, -4],
  [172, -34, 178, -38, 174, -42, 167, -46, 171, -41],
];

const WATERS: readonly Outline[] = [
  // Caspian Sea, Black Sea, Baltic Sea, Great Lakes, Hudson Bay
  [47, 45, 53, 47, 54, 41, 53, 37, 49, 38, 47, 42],
  [28, 42, 33, 45, 41, 42, 37, 41, 29, 41],
  [10, 54, 21, 55, 30, 60, 22, 65, 17, 62, 19, 58, 14, 55],
  [-92, 47, -84, 47, -76, 44, -83, 41, -88, 42],
  [-95, 60, -85, 64, -78, 62, -79, 52, -90, 57],
];

export const MASK_WIDTH = 720;
export const MASK_HEIGHT = 360;

let mask: Uint8Array | null = null;

function fill(ctx: CanvasRenderingContext2D, outline: Outline) {
  ctx.beginPath();
  for (let k = 0; k < outline.length; k += 2) {
    const x = (outline[k]! + 180) * 2;
    const y = (90 - outline[k + 1]!) * 2;
    if (k === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
  ctx.closePath();
  ctx.fill();
}

/** One byte per mask pixel, 1 for land; drawn once per page. */
export function landMask(): Uint8Array | null {
  if (mask) return mask;
  const canvas = document.createElement("canvas");
  canvas.width = MASK_WIDTH;
  canvas.height = MASK_HEIGHT;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return null;
  ctx.fillStyle = "#000";
  ctx.fillRect(0, 0, MASK_WIDTH, MASK_HEIGHT);
  ctx.fillStyle = "#fff";
  CONTINENTS.forEach((outline) => fill(ctx, outline));
  ctx.fillStyle = "#000";
  WATERS.forEach((outline) => fill(ctx, outline));
  const data = ctx.getImageData(0, 0, MASK_WIDTH, MASK_HEIGHT).data;
  mask = new Uint8Array(MASK_WIDTH * MASK_HEIGHT);
  for (let i = 0; i < mask.length; i++) mask[i] = data[i * 4]! > 127 ? 1 : 0;
  return mask;
}

/** Whether a longitude and latitude (degrees) are land. */
export function isLand(map: Uint8Array, longitude: number, latitude: number): boolean {
  const lon = ((((longitude + 180) % 360) + 360) % 360);
  const x = Math.min(MASK_WIDTH - 1, Math.floor(lon * 2));
  const y = Math.min(MASK_HEIGHT - 1, Math.max(0, Math.floor((90 - latitude) * 2)));
  return map[y * MASK_WIDTH + x] === 1;
}
