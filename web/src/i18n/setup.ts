// The one translation instance of the page, with every text table built in.
import i18next, { type ResourceKey } from "i18next";
import { initReactI18next } from "react-i18next";
import { preferredLanguages, resolveLanguage, SYSTEM_LANGUAGE } from "./language";

export const NAMESPACES = ["app", "backend", "apex", "apexBackend"] as const;

type ResourceModules = Record<string, { default: ResourceKey } | ResourceKey>;

// A namespace is one file ("locales/en/app.json") or a folder of files, one
// per view ("locales/en/app/general.json"), merged into one table.
const coreResources = import.meta.glob(["./locales/*/*.json", "./locales/*/*/*.json"], {
  eager: true,
}) as ResourceModules;
const editionResources = import.meta.glob(["../apex/locales/*/*.json", "../apex/locales/*/*/*.json"], {
  eager: true,
}) as ResourceModules;

/** Language and namespace of a resource file: the two parts of its path after "locales". */
export function resourceName(path: string): { language: string; namespace: string } {
  const parts = path.replace(/\.json$/, "").split("/");
  const at = parts.lastIndexOf("locales");
  return { language: parts[at + 1] ?? "", namespace: parts[at + 2] ?? "" };
}

function contents(module: { default: ResourceKey } | ResourceKey): ResourceKey {
  return typeof module === "object" && module !== null && "default" in module
    ? (module as { default: ResourceKey }).default
    : module;
}

export const i18n = i18next.createInstance();
void i18n.use(initReactI18next).init({
  fallbackLng: "en",
  defaultNS: "app",
  ns: [...NAMESPACES],
  resources: {},
  initAsync: false,
  interpolation: { escapeValue: false },
  // A key the tables lack shows as written, namespace included.
  appendNamespaceToMissingKey: true,
});

function addResources(modules: ResourceModules): void {
  for (const [path, module] of Object.entries(modules)) {
    const { language, namespace } = resourceName(path);
    i18n.addResourceBundle(language, namespace, contents(module), true, true);
  }
}
addResources(coreResources);
addResources(editionResources);

/** Languages with core texts, sorted. */
export const AVAILABLE_LANGUAGES: readonly string[] = [
  ...new Set(Object.keys(coreResources).map((path) => resourceName(path).language)),
].sort();

/** The language a setting stands for on this system. */
export function resolveSetting(setting: string): string {
  return resolveLanguage(setting, preferredLanguages(), AVAILABLE_LANGUAGES);
}

/** Switches the instance and the document to the language a setting resolves to. */
export function applyLanguageSetting(setting: string): string {
  const resolved = resolveSetting(setting);
  if (i18n.language !== resolved) void i18n.changeLanguage(resolved);
  if (typeof document !== "undefined") document.documentElement.lang = resolved;
  return resolved;
}

applyLanguageSetting(SYSTEM_LANGUAGE);
