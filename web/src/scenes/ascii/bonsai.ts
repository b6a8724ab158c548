import { colorText, seededSequence } from "../helpers";
import { asciiScene } from "./common";

type Part = "trunk" | "branch" | "leaf";
type Kind = "trunk" | "left" | "right" | "dying" | "dead";

export interface BonsaiCell {
  column: number;
  row: number;
  glyph: string;
  part: Part;
}

const GROW_SECONDS = 34;
const TREE_SECONDS = 56;
const MAX_CELLS = 5000;

const POT = [
  ":_____________/ \\_____________:",
  " \\                           / ",
  "  \\_________________________/  ",
  "   (_)                   (_)   ",
];

function glyphOf(kind: Kind, life: number, dx: number, dy: number): string {
  if (life < 4 || kind === "dying" || kind === "dead") return "&";
  if (kind === "trunk") return dy === 0 ? "/~" : dx < 0 ? "\\|" : dx === 0 ? "/|\\" : "|/";
  if (kind === "left") return dy > 0 ? "\\" : dy === 0 ? "\\_" : dx < 0 ? "\\|" : dx === 0 ? "/|" : "/";
  return dy > 0 ? "/" : dy === 0 ? "_/" : dx < 0 ? "\\|" : dx === 0 ? "/|" : "/";
}

/** The cells of tree `number` on a grid, in the order they grow. */
export function growBonsai(number: number, rows: number, columns: number): BonsaiCell[] {
  const next = seededSequence(number + 1, 97);
  const i = (k: number) => Math.floor(next() * k);
  const bottom = rows - 5;
  const cells: BonsaiCell[] = [];
  let branches = i(2);
  let shoots = 5;

  const grow = (startRow: number, startColumn: number, kind: Kind, startLife: number) => {
    let row = startRow;
    let column = startColumn;
    let life = startLife;
    while (life > 0 && cells.length < MAX_CELLS) {
      life--;
      const age = startLife - life;
      let dx: number;
      let dy: number;
      if (kind === "trunk") {
        dy = age <= 2 || life < 4 ? 0 : i(10) > 2 ? -1 : 0;
        dx = [-2, -1, -1, -1, 0, 0, 1, 1, 1, 2][i(10)]!;
      } else if (kind === "left" || kind === "right") {
        dy = [-1, -1, 0, 0, 0, 0, 0, 0, 1, 1][i(10)]!;
        dx = [-2, -2, -1, -1, -1, -1, 0, 0, 0, 1][i(10)]! * (kind === "right" ? -1 : 1);
      } else if (kind === "dying") {
        dy = [-1, -1, 0, 0, 0, 0, 0, 0, 0, 1][i(10)]!;
        dx = [-3, -2, -2, -1, -1, -1, 0, 0, 0, 1, 1, 1, 2, 2, 3][i(15)]!;
      } else {
        dy = [-1, -1, -1, 0, 0, 0, 0, 1, 1, 1][i(10)]!;
        dx = i(3) - 1;
      }
      if (dy > 0 && row > bottom - 2) dy--;

      if (life < 3) grow(row, column, "dead", life);
      else if (kind !== "dying" && kind !== "dead" && life < 7) grow(row, column, "dying", life);
      else if (kind === "trunk" && (i(3) === 0 || life % 5 === 0)) {
        if (i(8) === 0 && life > 7) {
          shoots = 10;
          grow(row, column, "trunk", life + i(5) - 2);
        } else if (shoots <= 0) {
          shoots = 10;
          branches++;
          grow(row, column, branches % 2 === 1 ? "left" : "right", life + 5);
        }
      }
      shoots--;
      row += dy;
      column += dx;
      const glyph = glyphOf(kind, life, dx, dy);
      if (row >= 1 && row <= bottom && column >= 0 && column + glyph.length <= columns && cells.length < MAX_CELLS) {
        cells.push({ column, row, glyph, part: glyph === "&" ? "leaf" : kind === "trunk" ? "trunk" : "branch" });
      }
    }
  };

  grow(bottom, Math.floor(columns / 2), "trunk", Math.max(14, Math.min(34, Math.round(0.66 * rows))));
  return cells;
}

/** How much of the current tree shows at a scene time. */
export function bonsaiProgress(time: number): { tree: number; progress: number } {
  const tree = Math.floor(time / TREE_SECONDS);
  return { tree, progress: Math.min(1, (time - tree * TREE_SECONDS) / GROW_SECONDS) };
}

// A bonsai growing over 34 s in its pot, standing until a new one begins at 56 s.
export const startBonsai = asciiScene(({ palette }) => {
  const [c0, c1, c2, c3, c4, c5] = palette.colors.map((c) => colorText(c));
  let cached: { key: string; cells: BonsaiCell[] } | null = null;
  return ({ ctx, grid, frame }) => {
    const { tree, progress } = bonsaiProgress(frame.time);
    const key = `${tree}:${grid.rows}x${grid.columns}`;
    if (cached?.key !== key) cached = { key, cells: growBonsai(tree, grid.rows, grid.columns) };
    const shown = Math.floor(progress * cached.cells.length);
    ctx.textAlign = "left";
    for (let n = 0; n < shown; n++) {
      const cell = cached.cells[n]!;
      const x = grid.left + cell.column * grid.advance;
      const y = (cell.row + 0.5) * grid.cellHeight;
      ctx.fillStyle = c0!;
      ctx.fillRect(x, cell.row * grid.cellHeight, cell.glyph.length * grid.advance, grid.cellHeight);
      ctx.fillStyle =
        cell.part === "trunk" ? c1! : cell.part === "branch" ? c2! : (7 * cell.column + 3 * cell.row) % 5 < 2 ? c4! : c3!;
      ctx.fillText(cell.glyph, x, y);
    }
    ctx.fillStyle = c5!;
    const potColumn = Math.floor((grid.columns - POT[0]!.length) / 2);
    POT.forEach((line, k) => ctx.fillText(line, grid.left + potColumn * grid.advance, (grid.rows - 4 + k + 0.5) * grid.cellHeight));
  };
});
