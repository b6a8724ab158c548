// Cover themes of locked windows, in the order the page offers them.

export const WINDOW_THEMES = [
  { value: "frosted_obsidian", labelKey: "app:curtain.dots" },
  { value: "transparent_watch", labelKey: "app:curtain.clear" },
  // The window cover draws the drapes scene for this theme.
  { value: "shader_aurora", labelKey: "app:curtain.silk" },
  { value: "shader_cyber_grid", labelKey: "app:curtain.grid" },
  { value: "stealth_black", labelKey: "app:curtain.black" },
] as const;

export const SHARED_THEME = "shared";

/** The select's value for an item's theme: "shared" when it has none. */
export function themeSelectValue(theme: string | null | undefined): string {
  return theme ? theme : SHARED_THEME;
}

/** The theme a select value stands for: null for the default. */
export function themeFromSelect(value: string): string | null {
  return value === SHARED_THEME ? null : value;
}
