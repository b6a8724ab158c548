import { describe, expect, it } from "vitest";
import { fittedSize, largestDisplaySide } from "./photo";

describe("photo size", () => {
  it.each([
    [6000, 4000, 3024, { width: 3024, height: 2016 }],
    [4000, 6000, 3024, { width: 2016, height: 3024 }],
    [1200, 800, 3024, { width: 1200, height: 800 }],
    [12000, 3000, 5120, { width: 3840, height: 960 }],
    [10000, 1, 100, { width: 100, height: 1 }],
  ])("%i x %i within %i px is %j", (width, height, side, expected) => {
    expect(fittedSize(width, height, side)).toEqual(expected);
  });

  it("takes the largest display's long side in device pixels", () => {
    expect(largestDisplaySide([
      { width: 1512, height: 982, scaleFactor: 2 },
      { width: 2560, height: 1440, scaleFactor: 1 },
    ])).toBe(3024);
    expect(largestDisplaySide([])).toBe(3840);
  });
});
