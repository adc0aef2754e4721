// The key:value pair text shared by the document settings line, block
// comments and colour spans: `font:{ size:12 } color:"#ff0000"`.

/// One read pair: a dotted key and its raw value as written (quotes kept), or null for an empty group.
export type Pair = [key: string, raw: string | null];

/// One pair to write: a dotted key and its written value, or null for an empty group.
export type WrittenPair = [key: string, value: string | null];

type Token = { kind: "string" | "run" | "open" | "close" | "colon" | "other"; text: string };

const isSpace = (ch: string) => /\s/.test(ch);

// Cuts the text into tokens; null when a quoted string is left open.
function tokenize(text: string): Token[] | null {
  const tokens: Token[] = [];
  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (isSpace(ch)) {
      i++;
    } else if (ch === '"') {
      let j = i + 1;
      while (j < text.length && text[j] !== '"') j += text[j] === "\\" ? 2 : 1;
      if (j >= text.length) return null;
      tokens.push({ kind: "string", text: text.slice(i, j + 1) });
      i = j + 1;
    } else if (ch === "{" || ch === "}" || ch === ":") {
      tokens.push({ kind: ch === "{" ? "open" : ch === "}" ? "close" : "colon", text: ch });
      i++;
    } else {
      let j = i;
      while (j < text.length && !isSpace(text[j]) && !'{}:"'.includes(text[j])) j++;
      if (j === i) {
        tokens.push({ kind: "other", text: ch });
        i++;
      } else {
        tokens.push({ kind: "run", text: text.slice(i, j) });
        i = j;
      }
    }
  }
  return tokens;
}

/// Reads pair text into its pairs, or null when the text is not pair text; a blank text gives no pairs.
export function readPairs(text: string): Pair[] | null {
  const tokens = tokenize(text);
  if (!tokens) return null;
  const pairs: Pair[] = [];
  let at = 0;
  // Reads pairs until a closing brace (inside a group) or the end (at the top).
  const readList = (prefix: string, inGroup: boolean): boolean => {
    let count = 0;
    for (;;) {
      const token = tokens[at];
      if (!token) return !inGroup;
      if (token.kind === "close") {
        if (!inGroup) return false;
        if (count === 0) pairs.push([prefix.slice(0, -1), null]);
        at++;
        return true;
      }
      const colon = tokens[at + 1];
      const value = tokens[at + 2];
      if (token.kind !== "run" || token.text.includes(".") || colon?.kind !== "colon" || !value) return false;
      const key = prefix + token.text;
      at += 3;
      if (value.kind === "open") {
        if (!readList(key + ".", true)) return false;
      } else if (value.kind === "string" || value.kind === "run") {
        pairs.push([key, value.text]);
      } else {
        return false;
      }
      count++;
    }
  };
  return readList("", false) ? pairs : null;
}

/// Decodes a raw pair value: quoted values as JSON strings (null when that fails), others as they stand.
export function decodePairValue(raw: string): string | null {
  if (!raw.startsWith('"')) return raw;
  try {
    const value: unknown = JSON.parse(raw);
    return typeof value === "string" ? value : null;
  } catch {
    return null;
  }
}

type Entry = { name: string; value: string } | { name: string; children: Entry[] };

function groupIn(list: Entry[], name: string): Entry[] {
  for (const entry of list) if (entry.name === name && "children" in entry) return entry.children;
  const children: Entry[] = [];
  list.push({ name, children });
  return children;
}

function writeEntry(entry: Entry): string {
  if ("value" in entry) return `${entry.name}:${entry.value}`;
  if (entry.children.length === 0) return `${entry.name}:{ }`;
  return `${entry.name}:{ ${entry.children.map(writeEntry).join(" ")} }`;
}

/// Writes pairs as top-level entries, grouping keys by their dots in order of first appearance.
export function writePairs(pairs: readonly WrittenPair[]): string[] {
  const top: Entry[] = [];
  for (const [key, value] of pairs) {
    const names = key.split(".");
    let list = top;
    const last = value === null ? names.length : names.length - 1;
    for (let i = 0; i < last; i++) list = groupIn(list, names[i]);
    if (value !== null) list.push({ name: names[names.length - 1], value });
  }
  return top.map(writeEntry);
}
