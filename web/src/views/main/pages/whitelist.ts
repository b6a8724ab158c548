/** The whitelist with a typed name added: trimmed, lower case, once. */
export function withProgram(list: readonly string[], typed: string): string[] {
  const name = typed.trim().toLowerCase();
  return name === "" || list.includes(name) ? [...list] : [...list, name];
}
