// A page's style sheets read as style values, for its settings line. The selectors are those the
// program's own HTML export writes; a foreign page rarely matches them.
import type { Settings } from "../document/style/model";
import { decodePage } from "./html";
import { formatUnits, styleSettings, type StyleValues } from "./styles";

// The export's inline code selector (its writer's `inlineSelectors`), under the prefix its inline rules take.
const inlineCode = ":root body :not(pre) > code";

const selectors: Record<string, readonly string[]> = {
  text: ["body", "body > p"],
  ...Object.fromEntries([1, 2, 3, 4, 5, 6].map((level) => [`heading.${level}`, [`h${level}`]])),
  "list.number": ["body > .number"],
  "list.bullet": ["body > .bullet"],
  "list.task": ["body > .task"],
  quote: ["body > blockquote"],
  table: ["body > table"],
  image: ["body > figure"],
  "code.block": ["code, pre", "pre"],
  "code.inline": [inlineCode],
};

const single = (text: string) => text.trim().replace(/\s+/g, " ");

// Every plain rule of the style sheets, selector → declarations, later ones winning. Rules nested
// in at-rules are left out.
function rulesOf(page: Document): Map<string, Map<string, string>> {
  const rules = new Map<string, Map<string, string>>();
  for (const style of Array.from(page.querySelectorAll("style"))) {
    const sheet = (style.textContent ?? "").replace(/\/\*[\s\S]*?\*\//g, "");
    let depth = 0;
    let start = 0;
    let selector = "";
    for (let at = 0; at < sheet.length; at++) {
      const character = sheet[at];
      if (character === "{") {
        if (depth === 0) {
          selector = single(sheet.slice(start, at));
          start = at + 1;
        }
        depth++;
      } else if (character === "}" && depth > 0) {
        depth--;
        if (depth === 0) {
          if (!selector.startsWith("@")) {
            const declarations = rules.get(selector) ?? new Map<string, string>();
            for (const declaration of sheet.slice(start, at).split(";")) {
              const colon = declaration.indexOf(":");
              if (colon > 0) declarations.set(declaration.slice(0, colon).trim().toLowerCase(), declaration.slice(colon + 1).trim());
            }
            rules.set(selector, declarations);
          }
          start = at + 1;
        }
      }
    }
  }
  return rules;
}

// A length in points (pt or px; "0" is 0), rounded to hundredths; undefined for anything else.
function points(value: string | undefined): number | undefined {
  if (value === undefined) return undefined;
  if (value.trim() === "0") return 0;
  const found = /^\s*(-?\d*\.?\d+)(pt|px)\s*$/i.exec(value);
  if (!found) return undefined;
  const result = Number(found[1]) * (found[2].toLowerCase() === "px" ? 0.75 : 1);
  return Math.round(result * 100) / 100;
}

const em = (value: string | undefined) => {
  const found = value === undefined ? null : /^\s*(-?\d*\.?\d+)em\s*$/i.exec(value);
  return found ? Number(found[1]) : undefined;
};

function marginsOf(value: string | undefined) {
  if (value === undefined) return {};
  const parts = value.trim().split(/\s+/).map(points);
  const [top, right = top, bottom = top, left = right] = parts;
  return { top, right, bottom, left };
}

function lookupOf(rules: Map<string, Map<string, string>>) {
  const declarationsOf = (group: string) => {
    const found = (selectors[group] ?? []).map((selector) => rules.get(selector)).filter((rule) => rule !== undefined);
    if (found.length === 0) return null;
    const merged = new Map<string, string>();
    for (const rule of found) for (const [key, value] of rule) merged.set(key, value);
    return merged;
  };
  const textSize = points(declarationsOf("text")?.get("font-size"));
  return (group: string): StyleValues | null => {
    const declarations = declarationsOf(group);
    if (!declarations) return group === "text" ? {} : null;
    const get = (key: string) => declarations.get(key);
    const factor = em(get("font-size"));
    const size =
      group === "code.inline" && factor !== undefined && textSize !== undefined
        ? Math.round(factor * textSize * 100) / 100
        : points(get("font-size"));
    const first = get("font-family")
      ?.split(",")[0]
      ?.trim()
      .replace(/^['"]|['"]$/g, "");
    const weight = Number(get("font-weight"));
    const spacing = em(get("letter-spacing"));
    const spacingSize = size ?? textSize;
    const line = get("line-height");
    const align = get("text-align");
    const gap = points(get("--between"));
    return {
      font: { family: first && first !== "ui-monospace" ? first : null, size, weight: weight > 0 ? weight : null },
      letter: {
        spacing: spacing !== undefined && spacingSize !== undefined ? Math.round(spacing * spacingSize * 100) / 100 : undefined,
      },
      line: { height: line !== undefined && /^\s*\d*\.?\d+\s*$/.test(line) ? Number(line) : undefined },
      margin: marginsOf(get("margin")),
      align: align === undefined ? undefined : align.trim().toLowerCase(),
      break: { before: get("break-before")?.trim() === "page" ? "page" : undefined },
      indent: { first: points(get("text-indent")) ?? 0 },
      gap,
    };
  };
}

/// The settings of a page's style sheets, or null when it cannot be read.
export function readHtmlSettings(bytes: Uint8Array): Settings | null {
  try {
    const page = new DOMParser().parseFromString(decodePage(bytes), "text/html");
    return styleSettings(lookupOf(rulesOf(page)), formatUnits.html);
  } catch {
    return null;
  }
}
