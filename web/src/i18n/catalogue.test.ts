import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { i18n, NAMESPACES } from "./setup";

const SRC = join(__dirname, "..");
const LANGUAGES = ["en", "zh-Hans"] as const;

type Table = { [key: string]: string | Table };

function table(language: string, namespace: string): Table {
  return (i18n.getResourceBundle(language, namespace) ?? {}) as Table;
}

/** Leaf keys of a table, dotted. */
function leaves(value: Table, prefix = ""): string[] {
  return Object.entries(value).flatMap(([name, child]) =>
    typeof child === "string" ? [prefix + name] : leaves(child, `${prefix}${name}.`),
  );
}

/** Message keys as the backend sends them (plural forms folded into one key). */
function messageKeys(language: string, namespace: string): string[] {
  return [...new Set(leaves(table(language, namespace)).map((key) => key.replace(/_(one|other)$/, "")))].sort();
}

function lookup(language: string, fullKey: string): string | undefined {
  const [namespace, path] = fullKey.split(":", 2) as [string, string];
  let node: string | Table | undefined = table(language, namespace);
  for (const part of path.split(".")) node = typeof node === "object" ? node[part] : undefined;
  return typeof node === "string" ? node : undefined;
}

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]!).sort();
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.ts$/.test(name) ? [path] : [];
  });
}

const CORE_KEYS = [
  "clamshell.authorizationFailed", "clamshell.failed", "clamshell.notAuthorized", "clamshell.on", "clamshell.onUntil",
  "history.clickBlocked", "history.displayConnected", "history.displayRemoved", "history.mouseMoved", "history.unlocked",
  "lock.cleanupFailed", "lock.extendFailed", "lock.historyNotSaved", "lock.inputUnavailable", "lock.interrupted",
  "lock.noDisplay", "lock.notFinished", "lock.shieldsFailed", "lock.shieldsIncomplete", "lock.targetMissing",
  "method.anyKey", "method.appQuit", "method.biometrics", "method.noPassword", "method.password", "method.previewEnded",
  "method.recoveryCode", "method.systemLock",
  "password.setInApp", "password.tooShort", "password.wait", "password.wrong",
  "plugin.biometrics", "plugin.clamshell", "plugin.curtain", "plugin.password", "plugin.sleepGuard",
  "settings.locked", "settings.saveFailed",
  "shortcut.inUse", "shortcut.notReplaced", "shortcut.unsupported",
  "unlock.biometricFailed", "unlock.reconnect", "unlock.recoveryOff", "unlock.recoveryWrong",
].sort();

const EDITION_KEYS = [
  "bluetooth.notSaved", "hotspot.wrong", "plugin.displayCurtains", "plugin.displayGate", "plugin.hotspot",
  "window.all", "window.allLocked", "window.autoLocked", "window.chooseOwnTheme", "window.enterPassword",
  "window.locked", "window.untitled",
].sort();

describe("message catalogue", () => {
  it.each(LANGUAGES)("holds every backend and edition message key in %s", (language) => {
    expect(messageKeys(language, "backend")).toEqual(CORE_KEYS);
    expect(messageKeys(language, "apexBackend")).toEqual(EDITION_KEYS);
  });

  it("gives plural keys both English forms and only the other form in Chinese", () => {
    expect(lookup("en", "backend:password.wait_one")).toBeDefined();
    expect(lookup("en", "backend:password.wait_other")).toBeDefined();
    for (const namespace of NAMESPACES) {
      expect(leaves(table("zh-Hans", namespace)).filter((key) => key.endsWith("_one"))).toEqual([]);
    }
  });

  it("uses the same placeholders in both languages", () => {
    for (const namespace of NAMESPACES) {
      for (const key of leaves(table("en", namespace))) {
        const chineseKey = key.replace(/_one$/, "_other");
        const english = lookup("en", `${namespace}:${key}`)!;
        const chinese = lookup("zh-Hans", `${namespace}:${chineseKey}`);
        expect(chinese, `${namespace}:${chineseKey}`).toBeDefined();
        expect(placeholders(chinese!), `${namespace}:${key}`).toEqual(placeholders(english));
      }
    }
  });

  it("holds no markup and no nesting in any text", () => {
    for (const language of LANGUAGES) {
      for (const namespace of NAMESPACES) {
        for (const key of leaves(table(language, namespace))) {
          const text = lookup(language, `${namespace}:${key}`)!;
          expect(text, `${language} ${namespace}:${key}`).not.toMatch(/<[a-z/!]|\$t\(/i);
        }
      }
    }
  });

  it("has every key used in the source in both languages", () => {
    const used = new Map<string, string>();
    for (const file of sourceFiles(SRC)) {
      for (const match of readFileSync(file, "utf8").matchAll(/["'`]((?:app|backend|apex|apexBackend):[A-Za-z0-9_.]+)["'`]/g)) {
        used.set(match[1]!, relative(SRC, file));
      }
    }
    expect(used.size).toBeGreaterThan(0);
    for (const [key, file] of used) {
      for (const language of LANGUAGES) {
        const found = lookup(language, key) ?? lookup(language, `${key}_other`);
        expect(found, `${key} (${file}) in ${language}`).toBeDefined();
      }
    }
  });

  it("is never rendered as markup", () => {
    for (const file of sourceFiles(SRC)) {
      const source = readFileSync(file, "utf8");
      expect(source, relative(SRC, file)).not.toMatch(/dangerouslySetInnerHTML|\.innerHTML\s*=|<Trans[\s>]/);
    }
  });
});
