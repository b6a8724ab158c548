// Message values (`Text`, `TextOrWords`) as the views handle them: the
// front end's own error type, the error normaliser and the translator.
import type { i18n as I18n } from "i18next";
import type { Text, TextOrWords } from "../models/records";

/** An error thrown by the front end that carries a message key to translate. */
export class TextError extends Error {
  readonly text: Text;
  constructor(text: Text) {
    super(text.key);
    this.name = "TextError";
    this.text = text;
  }
}

export function isText(value: unknown): value is Text {
  return typeof value === "object" && value !== null && typeof (value as { key?: unknown }).key === "string";
}

/** What a view keeps of a failure: a `Text` to translate, or final words. */
export type NormalizedError = TextOrWords;

/** Turns anything a command or an action throws into a value `translateText` can show. */
export function normalizeError(error: unknown): NormalizedError {
  if (error instanceof TextError) return error.text;
  if (isText(error)) return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

type Interpolated = Record<string, string | number>;

/**
 * Translates a `Text` (or returns plain words unchanged). Parameters that are
 * themselves `Text` values are translated first. The parameters are handed to
 * the translator only as interpolation values, so a parameter name can never
 * act as a translator option (such as `lng` or `defaultValue`).
 */
export function translateText(i18n: I18n, value: TextOrWords | null | undefined): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "string") return value;
  if (!isText(value)) return String(value);

  const replace: Interpolated = {};
  for (const [name, param] of Object.entries(value.params ?? {})) {
    if (typeof param === "number" || typeof param === "string") replace[name] = param;
    else if (isText(param)) replace[name] = translateText(i18n, param);
    else replace[name] = JSON.stringify(param);
  }
  const options: { replace: Interpolated; count?: number } = { replace };
  if (typeof replace.count === "number") options.count = replace.count;
  return String(i18n.t(value.key, options));
}
