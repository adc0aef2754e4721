import type { Catalogue, WordNode } from "./catalogueSet";

/// The node at a dotted path below a catalogue, or undefined.
export function nodeAt(catalogue: Catalogue | undefined, path: string): WordNode | undefined {
  let node: WordNode | undefined = catalogue;
  for (const part of path.split(".")) {
    if (node === undefined || node === null || typeof node !== "object") return undefined;
    node = Object.prototype.hasOwnProperty.call(node, part) ? node[part] : undefined;
  }
  return node ?? undefined;
}

/// A node's text: the node itself when it is one, else its own name under "".
export function textOf(node: WordNode | undefined): string | undefined {
  if (typeof node === "string") return node;
  if (node && typeof node === "object" && typeof node[""] === "string") return node[""];
  return undefined;
}

/// Placeholder values; a missing or null value leaves the placeholder as written.
export type WordValues = Readonly<Record<string, string | number | null | undefined>>;

/// Fills every `{name}` in one pass, so a value holding "{app}" or another
/// placeholder's name is shown as it is and never filled again.
export function fillPlaceholders(text: string, values: WordValues, app: string): string {
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => {
    const value = Object.prototype.hasOwnProperty.call(values, name) ? values[name] : undefined;
    if (value !== undefined && value !== null) return String(value);
    return name === "app" ? app : whole;
  });
}

/// The language that a list of locale tags asks for among the given codes,
/// by whole tag first and then by the part before "-" or "_"; "en" when none.
export function matchLanguage(tags: readonly string[], codes: readonly string[]): string {
  for (const raw of tags) {
    const tag = raw.toLowerCase();
    const prefix = tag.split(/[-_]/, 1)[0];
    const found = codes.find((code) => code.toLowerCase() === tag) ?? codes.find((code) => code.toLowerCase() === prefix);
    if (found) return found;
  }
  return "en";
}

/// A label without its access-key mark: the first "&" before a non-blank character goes.
export function withoutAccessKey(label: string): string {
  return label.replace(/&(?=\S)/, "");
}
