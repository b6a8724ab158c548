import { colorText, seededSequence } from "../helpers";
import { asciiScene } from "./common";

const CORNERS = ["┃┏┃┓", "┛━┓━", "┃┗┃┛", "┗━┏━"];
const STRAIGHT = "┃━┃━";
const STEP_ROW = [-1, 0, 1, 0];
const STEP_COLUMN = [0, 1, 0, -1];
const RUN_SECONDS = 40;
const STEPS_PER_SECOND = 26;

interface Pipe {
  row: number;
  column: number;
  direction: number;
  colour: number;
}

interface Run {
  number: number;
  key: string;
  steps: number;
  next: () => number;
  pipes: Pipe[];
  cells: Map<number, [string, number]>;
}

// Pipes growing across the screen, cleared every 40 s; computed one step at a time.
export const startPipes = asciiScene(({ palette }) => {
  const pipeColours = palette.colors.slice(1);
  const styles = pipeColours.map((c) => colorText(c));
  let run: Run | null = null;

  const begin = (number: number, rows: number, columns: number): Run => {
    const next = seededSequence(number + 1, 131);
    const pipes = Array.from({ length: 6 }, (_, i) => ({
      row: Math.floor(next() * rows),
      column: Math.floor(next() * columns),
      direction: Math.floor(next() * 4),
      colour: i % pipeColours.length,
    }));
    return { number, key: `${rows}x${columns}`, steps: 0, next, pipes, cells: new Map() };
  };

  const step = (r: Run, rows: number, columns: number) => {
    for (const pipe of r.pipes) {
      let glyph: string;
      const old = pipe.direction;
      if (r.next() < 0.13) {
        pipe.direction = (old + (r.next() < 0.5 ? 1 : 3)) % 4;
        glyph = CORNERS[old]![pipe.direction]!;
      } else {
        glyph = STRAIGHT[old]!;
      }
      r.cells.set(pipe.row * columns + pipe.column, [glyph, pipe.colour]);
      pipe.row += STEP_ROW[pipe.direction]!;
      pipe.column += STEP_COLUMN[pipe.direction]!;
      if (pipe.row < 0 || pipe.row >= rows || pipe.column < 0 || pipe.column >= columns) {
        pipe.row = (pipe.row + rows) % rows;
        pipe.column = (pipe.column + columns) % columns;
        pipe.colour = Math.floor(r.next() * pipeColours.length);
      }
    }
    r.steps++;
  };

  return ({ ctx, grid, frame }) => {
    const { rows, columns } = grid;
    const number = Math.floor(frame.time / RUN_SECONDS);
    const target = Math.floor((frame.time - number * RUN_SECONDS) * STEPS_PER_SECOND);
    if (!run || run.number !== number || run.key !== `${rows}x${columns}` || target < run.steps) {
      run = begin(number, rows, columns);
    }
    while (run.steps < target) step(run, rows, columns);

    const lines = styles.map(() => Array.from({ length: rows }, () => new Array<string>(columns).fill(" ")));
    for (const [at, [glyph, colour]] of run.cells) lines[colour]![Math.floor(at / columns)]![at % columns] = glyph;
    ctx.textAlign = "left";
    lines.forEach((rowsOfColour, colour) => {
      ctx.fillStyle = styles[colour]!;
      rowsOfColour.forEach((cells, row) => {
        const text = cells.join("");
        if (!text.trim()) return;
        // Stretched vertically so the box-drawing glyphs join.
        ctx.save();
        ctx.translate(0, (row + 0.5) * grid.cellHeight);
        ctx.scale(1, 1.16);
        ctx.fillText(text, grid.left, 0);
        ctx.restore();
      });
    });
  };
});

/** The run a scene time belongs to, and the steps grown in it. */
export function pipesProgress(time: number): { run: number; steps: number } {
  const run = Math.floor(time / RUN_SECONDS);
  return { run, steps: Math.floor((time - run * RUN_SECONDS) * STEPS_PER_SECOND) };
}
