// The square code on the stop-error disguise: laid out like a small QR code,
// filled from a fixed seed so it looks the same on every display and lock.

export const STOP_CODE_SIZE = 25;
const FINDER = 7;
const SEED = 0x9e3779b9;

/** A 32-bit xorshift generator (13, 17, 5). */
export function xorshift32(seed: number): () => number {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state;
  };
}

/** Whether (row, col) lies in one of the three 8 x 8 finder corners. */
function finderCorner(row: number, col: number): { row: number; col: number } | null {
  const last = STOP_CODE_SIZE - 1;
  const top = row <= FINDER;
  const left = col <= FINDER;
  const bottom = row >= last - FINDER;
  const right = col >= last - FINDER;
  if (top && left) return { row, col };
  if (top && right) return { row, col: last - col };
  if (bottom && left) return { row: last - row, col };
  return null;
}

function finderDark(row: number, col: number): boolean {
  if (row >= FINDER || col >= FINDER) return false; // the light separator
  const ring = Math.min(row, col, FINDER - 1 - row, FINDER - 1 - col);
  return ring !== 1;
}

/** The modules row by row; true is dark. */
export function stopCodeModules(seed: number = SEED): boolean[][] {
  const next = xorshift32(seed);
  const rows: boolean[][] = [];
  for (let row = 0; row < STOP_CODE_SIZE; row++) {
    const line: boolean[] = [];
    for (let col = 0; col < STOP_CODE_SIZE; col++) {
      const corner = finderCorner(row, col);
      if (corner) line.push(finderDark(corner.row, corner.col));
      else if (row === 6) line.push(col % 2 === 0);
      else if (col === 6) line.push(row % 2 === 0);
      else line.push(next() >>> 31 === 1);
    }
    rows.push(line);
  }
  return rows;
}
