// The font choices of a family row: the system font, the families the document uses, then the
// listed families by kind.
import { getPath, pathsOf, systemMonospaceFamily } from "../../../document";
import { defaultMonospace, defaultSans } from "../../../fonts";
import type { Family } from "../../../platform/types";
import { say } from "../../../words";
import type { Choice, Choices } from "../../settings/controls/choices";
import type { StyleGroup } from "./model";

type Kind = "serif" | "sans" | "monospace" | "symbol" | "other";

const byName = (a: string, b: string) => a.localeCompare(b, undefined, { sensitivity: "base" });

/// The kind a family is listed under; the embedded text family is sans, an unlisted one other.
export function kindOf(family: string, fonts: readonly Family[]): Kind {
  const listed = fonts.find((font) => font.family === family);
  if (!listed) return family === defaultSans ? "sans" : family === defaultMonospace ? "monospace" : "other";
  if (listed.isMonospace) return "monospace";
  return (["serif", "sans", "monospace", "symbol"] as const).find((kind) => kind === listed.kind) ?? "other";
}

/// The families the settings name.
export const usedFamilies = (settings: unknown): string[] =>
  pathsOf(settings)
    .filter((path) => path.endsWith("font.family"))
    .map((path) => getPath(settings, path))
    .filter((family): family is string => typeof family === "string" && family !== "");

export function familyChoices(options: {
  group: StyleGroup;
  current: string | null;
  fonts: readonly Family[];
  systemFont: string | null;
  settings: unknown;
}): Choices {
  const { group, current, fonts, systemFont, settings } = options;
  const listed = [...new Set([...fonts.map((font) => font.family), defaultSans, defaultMonospace])];
  const choice = (family: string): Choice => ({ value: family, name: family });
  const isCode = group.key === "code.block" || group.key === "code.inline";
  if (isCode) {
    const monospace = listed.filter((family) => kindOf(family, fonts) === "monospace").sort(byName);
    const first = current && !monospace.includes(current) ? [current] : [];
    return [...first, ...monospace].map(choice);
  }
  const isMarkdown = group.isMarkdown === true;
  const system: Choice = isMarkdown
    ? { value: systemMonospaceFamily, name: say("format.fonts.monospace") }
    : { value: "", name: systemFont ? say("format.fonts.named", { name: systemFont }) : say("format.fonts.system") };
  const used = [...new Set([...usedFamilies(settings), ...(current && !listed.includes(current) ? [current] : [])])]
    .filter((family) => family !== systemMonospaceFamily)
    .sort(byName);
  const kinds: Kind[] = isMarkdown ? ["monospace", "serif", "sans", "symbol", "other"] : ["serif", "sans", "monospace", "symbol", "other"];
  const groups = kinds
    .map((kind) => ({
      title: say(`format.fonts.groups.${kind}`),
      items: listed
        .filter((family) => kindOf(family, fonts) === kind)
        .sort(byName)
        .map(choice),
    }))
    .filter((entry) => entry.items.length > 0);
  return [system, ...(used.length > 0 ? [{ title: say("format.fonts.groups.used"), items: used.map(choice) }] : []), ...groups];
}
