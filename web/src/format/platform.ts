// Which system the web view runs on, by its user agent: key names and the
// biometrics wording depend on it.

export type KeyPlatform = "mac" | "windows" | "other";

export function keyPlatform(userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent): KeyPlatform {
  if (userAgent.includes("Mac")) return "mac";
  if (userAgent.includes("Windows")) return "windows";
  return "other";
}
