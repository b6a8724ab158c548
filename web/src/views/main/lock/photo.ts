// A chosen photo, read in the page and made no larger than the largest
// display (3840 pixels on its long side at most), so the snapshot that every
// view receives on every change stays small.

export const MAX_PHOTO_SIDE = 3840;

export class PhotoUnreadable extends Error {}

/** The size a photo is drawn at: its long side scaled down to `maxSide` (and 3840), never up. */
export function fittedSize(width: number, height: number, maxSide: number): { width: number; height: number } {
  const scale = Math.min(1, Math.min(maxSide, MAX_PHOTO_SIDE) / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** The long side of the largest display in device pixels (3840 when none is known). */
export function largestDisplaySide(displays: ReadonlyArray<{ width: number; height: number; scaleFactor: number }>): number {
  const sides = displays.map((d) => Math.max(d.width, d.height) * (d.scaleFactor > 0 ? d.scaleFactor : 1));
  return sides.length > 0 ? Math.max(...sides) : MAX_PHOTO_SIDE;
}

/** Reads an image file and re-encodes it as a JPEG data URL whose long side is at most `maxSide`. */
export async function readPhoto(file: Blob, maxSide: number): Promise<string> {
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    throw new PhotoUnreadable("not an image");
  }
  try {
    const size = fittedSize(bitmap.width, bitmap.height, maxSide);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d");
    if (!context) throw new PhotoUnreadable("no drawing context");
    context.drawImage(bitmap, 0, 0, size.width, size.height);
    return canvas.toDataURL("image/jpeg", 0.9);
  } finally {
    bitmap.close();
  }
}
