import { describe, expect, it } from "vitest";
import type { ExtensionPage } from "../../extension/types";
import { assemblePages, choosePage, CORE_PAGES } from "./pages";

const page = (id: string, group: ExtensionPage["group"], after?: string): ExtensionPage => ({
  id,
  labelKey: `x:${id}`,
  descriptionKey: `x:${id}`,
  icon: null,
  group,
  after,
  render: () => null,
});

const ids = (extra: ExtensionPage[] = []) => assemblePages(CORE_PAGES, extra).map((p) => p.id);

describe("assemblePages", () => {
  it("gives the core pages in order without an extension", () => {
    expect(ids()).toEqual(["shield", "auto-lock", "unlock", "agents", "history", "general"]);
  });

  it("inserts after the named page, appends otherwise, and orders by group", () => {
    expect(ids([page("windows", "lock", "shield")])).toEqual([
      "shield", "windows", "auto-lock", "unlock", "agents", "history", "general",
    ]);
    // Appended at the end, then moved up into its group.
    expect(ids([page("extra", "activity", "nowhere"), page("late", "lock")])).toEqual([
      "shield", "auto-lock", "unlock", "late", "agents", "history", "extra", "general",
    ]);
    // A page inserted after an earlier extension page follows it.
    expect(ids([page("a", "lock", "shield"), page("b", "lock", "a")]).slice(0, 3)).toEqual(["shield", "a", "b"]);
  });

  it("chooses the first page for an unknown or missing id", () => {
    const pages = assemblePages(CORE_PAGES);
    expect(choosePage(pages, "history").id).toBe("history");
    expect(choosePage(pages, "nope").id).toBe("shield");
    expect(choosePage(pages, null).id).toBe("shield");
  });
});
