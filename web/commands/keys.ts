/// Key names to the character shown and used in editor keymap keys.
export const keySymbols: Readonly<Record<string, string>> = Object.freeze({
  Equal: "=",
  Minus: "-",
  Comma: ",",
  Period: ".",
  Slash: "/",
  Backslash: "\\",
  Semicolon: ";",
  Quote: "'",
  BracketLeft: "[",
  BracketRight: "]",
  Backquote: "`",
});

/// The named keys a combination may end with, besides letters, digits, F-keys and symbols.
export const namedKeys: readonly string[] = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Enter", "Tab", "Space"];

const arrows: Readonly<Record<string, string>> = { ArrowUp: "↑", ArrowDown: "↓", ArrowLeft: "←", ArrowRight: "→" };

/// What `combinationOf` reads of a key event.
export interface KeyPress {
  readonly code: string;
  readonly altKey: boolean;
  readonly ctrlKey: boolean;
  readonly shiftKey: boolean;
}

/// The key name of a physical key code, or null for keys no combination uses.
function keyOfCode(code: string): string | null {
  if (/^Key[A-Z]$/.test(code)) return code.slice(3);
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  // The numpad's plus sits where Shift and Equal type "+".
  if (code === "NumpadAdd") return "Equal";
  // F1 to F35, the function keys the native menu can bind as well.
  if (code in keySymbols || namedKeys.includes(code) || /^F(?:[1-9]|[12][0-9]|3[0-5])$/.test(code)) return code;
  return null;
}

/// The combination of a key press from its physical key, so layouts do not move shortcuts; the
/// Meta key takes no part. Null for keys without a key name (Escape, lone modifiers, …).
export function combinationOf(event: KeyPress): string | null {
  const key = keyOfCode(event.code);
  if (key === null) return null;
  const parts: string[] = [];
  if (event.altKey) parts.push("Alt");
  if (event.ctrlKey) parts.push("Mod");
  if (event.shiftKey) parts.push("Shift");
  parts.push(key);
  return parts.join("+");
}

/// The editor keymap form: Mod+Shift+Z is Mod-Shift-z, Mod+Equal is Mod-=.
export function keymapKey(combination: string): string {
  const parts = combination.split("+");
  const key = parts.pop() ?? "";
  const shown = keySymbols[key] ?? (/^[A-Z]$/.test(key) ? key.toLowerCase() : key);
  return [...parts, shown].join("-");
}

/// The text shown for a combination: Alt+Mod+ArrowUp is Alt+Ctrl+↑, Mod+Equal is Ctrl+=.
export function displayCombination(combination: string): string {
  return combination
    .split("+")
    .filter((part) => part !== "")
    .map((part) => (part === "Mod" ? "Ctrl" : (arrows[part] ?? keySymbols[part] ?? part)))
    .join("+");
}
