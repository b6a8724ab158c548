import { describe, expect, it } from "vitest";
import { fakeProgress, macRemainingMinutes } from "./fakeProgress";
import { STOP_CODE_SIZE, stopCodeModules, xorshift32 } from "./stopCode";
import { appendTerminalLine, initialTerminal, TERMINAL_LINES, TERMINAL_MAX_LINES, utcStamp } from "./terminalLog";

const LOCKED = 1_700_000_000_000;
const minutes = (m: number) => LOCKED + m * 60_000;

describe("fake progress", () => {
  it.each([
    // lock age in minutes, from, to, expected
    [0, 14, 97, 14],
    [12, 14, 97, 55.5],
    [24, 14, 97, 76.25],
    [12, 0, 100, 50],
    [24, 0, 100, 75],
    [-5, 0, 100, 0],
  ])("after %d minutes from %d to %d is %d", (age, from, to, expected) => {
    expect(fakeProgress(LOCKED, minutes(age), from, to)).toBeCloseTo(expected, 6);
  });

  it("treats no lock time as just locked and never reaches the end", () => {
    expect(fakeProgress(null, minutes(600), 9, 99)).toBe(9);
    expect(fakeProgress(LOCKED, minutes(600), 9, 99)).toBeLessThan(99);
  });

  it.each([
    [14, 36],
    [55.5, 19],
    [99.9, 1],
  ])("the update at %d%% has %d minutes left", (progress, left) => {
    expect(macRemainingMinutes(progress)).toBe(left);
  });
});

describe("stop code picture", () => {
  it("is the same every time and has its finder corners and timing lines", () => {
    const modules = stopCodeModules();
    expect(stopCodeModules()).toEqual(modules);
    expect(modules).toHaveLength(STOP_CODE_SIZE);
    const last = STOP_CODE_SIZE - 1;
    for (const [r0, c0, rowStep, colStep] of [
      [0, 0, 1, 1],
      [0, last, 1, -1],
      [last, 0, -1, 1],
    ] as const) {
      const at = (r: number, c: number) => modules[r0 + rowStep * r]![c0 + colStep * c];
      expect([at(0, 0), at(0, 6), at(6, 6), at(3, 3), at(2, 4)]).toEqual([true, true, true, true, true]);
      expect([at(1, 1), at(1, 5), at(5, 3), at(7, 7), at(0, 7), at(7, 0)]).toEqual([false, false, false, false, false, false]);
    }
    for (let i = 8; i < last - 7; i++) {
      expect(modules[6]![i]).toBe(i % 2 === 0);
      expect(modules[i]![6]).toBe(i % 2 === 0);
    }
    const free = modules.flatMap((line, r) => line.filter((_, c) => r > 8 && c > 8));
    const dark = free.filter(Boolean).length / free.length;
    expect(dark).toBeGreaterThan(0.3);
    expect(dark).toBeLessThan(0.7);
  });

  it("draws from a 13-17-5 xorshift", () => {
    const next = xorshift32(1);
    expect([next(), next()]).toEqual([270369, 67634689]);
  });
});

describe("terminal log", () => {
  it("starts with five lines, appends the sixth onward with a UTC stamp, and keeps at most nineteen", () => {
    let state = initialTerminal();
    expect(state.lines).toEqual(TERMINAL_LINES.slice(0, 5));
    state = appendTerminalLine(state, Date.UTC(2026, 0, 2, 3, 4, 5, 6));
    expect(state.lines.at(-1)).toBe(`[03:04:05.006] ${TERMINAL_LINES[5]}`);
    for (let i = 0; i < 40; i++) state = appendTerminalLine(state, LOCKED);
    expect(state.lines).toHaveLength(TERMINAL_MAX_LINES);
    expect(state.lines.at(-1)).toBe(utcStamp(LOCKED) + TERMINAL_LINES[(5 + 40) % 8]);
  });
});
