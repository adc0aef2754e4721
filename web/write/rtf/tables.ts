import { blockRoles, inlines } from "../../document/looks/looks";
import { inkColor, markColor } from "../html/css";
import { escapeRtf } from "./escape";

/// The font table: the text font, the code font, one slot per role with a font of its own, and
/// the own faces.
export class Fonts {
  private readonly entries: string[] = [];
  private readonly byRole = new Map<string, number>();

  constructor(names: Readonly<Record<string, string | null>>) {
    const named = (role: string) => {
      const family = names[role];
      return typeof family === "string" && family !== "" ? family : null;
    };
    // Code fonts are modern and fixed-pitch, so that a reader without the family sets code in a monospace face.
    const entry = (family: string, kind: string, fallback: string) =>
      `{\\f${this.entries.length}\\${kind}\\fcharset0${kind === "fmodern" ? "\\fprq1" : ""} ${escapeRtf(family.replace(/;/g, ""))}{\\*\\falt ${fallback}};}`;
    const text = named("text");
    this.entries.push(text ? entry(text, "fnil", "Helvetica") : entry("Helvetica", "fswiss", "Arial"));
    const code = named("code.block");
    this.entries.push(entry(code ?? "Courier New", "fmodern", "Courier New"));
    this.byRole.set("text", 0).set("code.block", 1).set("code.inline", 1);
    for (const role of [...blockRoles.filter((r) => r !== "text" && r !== "code.block"), ...inlines]) {
      const family = named(role);
      const against = role === "code.inline" ? code : text;
      if (!family || family === against) continue;
      this.byRole.set(role, this.entries.length);
      this.entries.push(role === "code.inline" ? entry(family, "fmodern", "Courier New") : entry(family, "fnil", "Helvetica"));
    }
    for (const key of Object.keys(names)) {
      const family = named(key);
      if (!key.startsWith("own ") || !family) continue;
      this.byRole.set(key, this.entries.length);
      this.entries.push(key.startsWith("own code.") ? entry(family, "fmodern", "Courier New") : entry(family, "fnil", "Helvetica"));
    }
  }

  /// The font number of a role (the text's when it has no slot; the code font for code).
  of(role: string): number {
    return this.byRole.get(role) ?? (role.startsWith("code.") ? 1 : 0);
  }

  /// Whether a role or own face key has a slot of its own.
  has(role: string): boolean {
    return this.byRole.has(role);
  }

  rtf(): string {
    return `{\\fonttbl${this.entries.join("")}}`;
  }
}

/// The colour table: automatic, black, link blue, quote grey, then each colour in order of first use.
export class Colors {
  private readonly colors: [number, number, number][] = [
    [0, 0, 0],
    [5, 99, 193],
    [110, 110, 110],
  ];

  /// The index of a document colour (a named colour's paper shade, a highlight for backgrounds); null for none.
  of(value: string | null | undefined, isHighlight = false): number | null {
    const color = value ? (isHighlight ? markColor(value) : inkColor(value)) : null;
    if (!color) return null;
    let digits = color.slice(1);
    if (digits.length <= 4) digits = [...digits.slice(0, 3)].map((d) => d + d).join("");
    const rgb: [number, number, number] = [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16)) as [number, number, number];
    const found = this.colors.findIndex((known) => known.every((part, at) => part === rgb[at]));
    if (found >= 0) return found + 1;
    this.colors.push(rgb);
    return this.colors.length;
  }

  rtf(): string {
    return `{\\colortbl;${this.colors.map(([r, g, b]) => `\\red${r}\\green${g}\\blue${b};`).join("")}}`;
  }
}
