import { describe, expect, it } from "vitest";
import { bonsaiProgress, growBonsai } from "./ascii/bonsai";
import { pipesProgress } from "./ascii/pipes";
import { bouncePosition, fold } from "./canvas/bounce";
import { messageOffset } from "./canvas/message";
import { nightFactor, townColours } from "./canvas/town";
import { hexToRgb } from "./helpers";

describe("scene timing", () => {
  it.each([
    // 34 s of growth from each 56 s start: at 90 s the second tree is already whole.
    [44, { tree: 0, progress: 1 }],
    [55.9, { tree: 0, progress: 1 }],
    [56, { tree: 1, progress: 0 }],
    [67.9, { tree: 1, progress: 11.9 / 34 }],
    [90, { tree: 1, progress: 1 }],
  ])("grows the bonsai at %s s", (t, expected) => {
    const got = bonsaiProgress(t);
    expect(got.tree).toBe(expected.tree);
    expect(got.progress).toBeCloseTo(expected.progress, 9);
  });

  it.each([
    [39, { run: 0, steps: 1014 }],
    [40, { run: 1, steps: 0 }],
    [41, { run: 1, steps: 26 }],
  ])("counts the pipes' steps at %s s", (t, expected) => {
    expect(pipesProgress(t)).toEqual(expected);
  });

  it("folds positions back and forth and meets a corner every 210 s", () => {
    expect([fold(25, 10), fold(35, 10), fold(0, 10)]).toEqual([[5, 2], [5, 3], [0, 0]]);
    for (const n of [1, 2, 3]) {
      const at = bouncePosition(210 * n, 800, 500);
      expect(at.x).toBeCloseTo(0, 6);
      expect(at.y).toBeCloseTo(n % 2 ? 500 : 0, 6);
    }
    expect(bouncePosition(100, 800, 500).x).not.toBeCloseTo(0, 0);
  });

  it("centres a message that fits, scrolls one that does not, and parks it at column 4 when still", () => {
    expect(messageOffset(50, 150, 7, false)).toBe(50);
    expect(messageOffset(300, 150, 0, false)).toBe(150 - 120);
    expect(messageOffset(300, 150, 1, false)).toBe(150 - 144);
    expect(messageOffset(300, 150, 9, true)).toBe(4);
  });
});

describe("bonsai tree", () => {
  it("is the same tree for the same number and stays inside the grid above the pot", () => {
    const cells = growBonsai(0, 40, 120);
    expect(growBonsai(0, 40, 120)).toEqual(cells);
    expect(growBonsai(1, 40, 120)).not.toEqual(cells);
    expect(cells.length).toBeGreaterThan(50);
    expect(cells.length).toBeLessThanOrEqual(5000);
    for (const cell of cells) {
      expect(cell.row).toBeGreaterThanOrEqual(1);
      expect(cell.row).toBeLessThanOrEqual(35);
      expect(cell.column).toBeGreaterThanOrEqual(0);
      expect(cell.column + cell.glyph.length).toBeLessThanOrEqual(120);
    }
    expect(new Set(cells.map((c) => c.part))).toEqual(new Set(["trunk", "branch", "leaf"]));
  });
});

describe("town light", () => {
  it.each([
    [0, 1],
    [12, 0],
    [23, 1],
  ])("is night by %s h: %s", (hour, night) => {
    expect(nightFactor(hour)).toBeCloseTo(night, 6);
  });

  it("takes the key colours at a key hour and blends between keys", () => {
    expect(townColours(9)[0]).toEqual(hexToRgb("#58a9e0"));
    const mid = townColours(12.25)[1];
    const [a, b] = [hexToRgb("#cdeaf2"), hexToRgb("#d8ecec")];
    mid.forEach((v, i) => expect(v).toBeCloseTo((a[i]! + b[i]!) / 2, 6));
  });
});
