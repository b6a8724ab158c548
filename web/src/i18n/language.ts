// Choosing the interface language from the setting and the system's list.

export const FALLBACK_LANGUAGE = "en";
export const SYSTEM_LANGUAGE = "system";

interface ExpandedTag {
  language: string;
  script: string | undefined;
}

/** The likely full form of a tag (language, script, region), or null when it cannot be parsed. */
function expand(tag: string): ExpandedTag | null {
  try {
    const locale = new Intl.Locale(tag).maximize();
    return { language: locale.language, script: locale.script };
  } catch {
    return null;
  }
}

/**
 * Resolves a language setting ("system" or a tag) against the system's
 * preferred languages and the languages the front end has texts for.
 */
export function resolveLanguage(
  setting: string,
  preferred: readonly string[],
  available: readonly string[],
): string {
  if (available.includes(setting)) return setting;
  const candidates = available.map((tag) => ({ tag, expanded: expand(tag) }));
  for (const wanted of preferred) {
    const want = expand(wanted);
    if (!want) continue;
    const sameLanguage = candidates.filter((c) => c.expanded?.language === want.language);
    const match = sameLanguage.find((c) => c.expanded?.script === want.script) ?? sameLanguage[0];
    if (match) return match.tag;
  }
  return FALLBACK_LANGUAGE;
}

/** The browser's preferred languages, most wanted first. */
export function preferredLanguages(): readonly string[] {
  if (typeof navigator === "undefined") return [];
  if (navigator.languages && navigator.languages.length > 0) return navigator.languages;
  return navigator.language ? [navigator.language] : [];
}

/** A language's own name for itself, falling back to the tag. */
export function languageDisplayName(tag: string): string {
  try {
    return new Intl.DisplayNames([tag], { type: "language" }).of(tag) ?? tag;
  } catch {
    return tag;
  }
}
