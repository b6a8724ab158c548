import { describe, expect, it } from "vitest";
import { withProgram } from "./whitelist";

describe("withProgram", () => {
  it.each([
    [["claude"], "  Cursor ", ["claude", "cursor"]],
    [["claude"], "CLAUDE", ["claude"]],
    [["claude"], "   ", ["claude"]],
    [[], "python3", ["python3"]],
  ])("%j + %j gives %j", (list, typed, expected) => {
    expect(withProgram(list, typed)).toEqual(expected);
  });
});
