import { describe, expect, it } from "vitest";
import { parseRoute } from "./route";

describe("parseRoute", () => {
  it.each([
    ["", { view: "main", hwId: "", targetKey: "", winId: 0 }],
    ["?view=tray", { view: "tray", hwId: "", targetKey: "", winId: 0 }],
    ["?view=shield&hwId=A%20B%2FC", { view: "shield", hwId: "A B/C", targetKey: "", winId: 0 }],
    ["?view=app-shield&targetKey=quick-win-7&winId=7", { view: "app-shield", hwId: "", targetKey: "quick-win-7", winId: 7 }],
    ["?view=Shield", { view: "main", hwId: "", targetKey: "", winId: 0 }],
  ])("reads %j", (search, route) => {
    expect(parseRoute(search)).toEqual(route);
  });
});
