// Colour spans of an imported body: colours read from attributes and inline styles, matched to
// the named colours, and spans marked with the settings the span writer takes.
import { namedColors } from "../document";

const imported = namedColors.filter((color) => color.name !== "primary" && color.name !== "secondary");
const names = new Set(imported.map((color) => color.name));

type Channels = [number, number, number];

const hex = (channels: Channels) => "#" + channels.map((c) => c.toString(16).padStart(2, "0")).join("");

function channelsOf(value: string): Channels | null {
  let match = /^#?([0-9a-f]{6})$/.exec(value);
  if (match) return [0, 2, 4].map((at) => parseInt(match![1].slice(at, at + 2), 16)) as Channels;
  match = /^#([0-9a-f]{3})$/.exec(value);
  if (match) return [...match[1]].map((digit) => parseInt(digit + digit, 16)) as Channels;
  if (value === "black") return [0, 0, 0];
  if (value === "white") return [255, 255, 255];
  match = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)(?:\s*[\s,/]\s*([\d.]+%?))?\s*\)$/.exec(value);
  if (!match) return null;
  if (match[4] !== undefined && parseFloat(match[4]) === 0) return null;
  return [match[1], match[2], match[3]].map((c) => Math.min(255, Math.round(parseFloat(c)))) as Channels;
}

const blend = (channels: Channels) => channels.map((c) => Math.round(255 - (255 - c) * 0.35)) as Channels;

/// A colour value read as a text colour or a background: a named colour, "#" and six digits, or
/// null for none (near-black text and near-white backgrounds count as none).
export function readColour(raw: string | null | undefined, as: "text" | "background"): string | null {
  const value = (raw ?? "").trim().toLowerCase();
  if (value === "") return null;
  if (names.has(value)) return value;
  const channels = channelsOf(value);
  if (!channels) return null;
  if (as === "text" && Math.max(...channels) < 48) return null;
  if (as === "background" && Math.min(...channels) > 247) return null;
  const digits = hex(channels);
  const named = imported.find((color) =>
    as === "text" ? color.light === digits : color.highlight.light === digits || hex(blend(channelsOf(color.highlight.light)!)) === digits,
  );
  return named ? named.name : digits;
}

function styleValue(element: Element, property: RegExp): string | null {
  for (const declaration of (element.getAttribute("style") ?? "").split(";")) {
    const colon = declaration.indexOf(":");
    if (colon > 0 && property.test(declaration.slice(0, colon).trim().toLowerCase())) {
      return declaration
        .slice(colon + 1)
        .replace(/!important/i, "")
        .trim();
    }
  }
  return null;
}

interface Look {
  color?: string;
  background?: string;
}

const formatting = new Set(["STRONG", "B", "EM", "I", "S", "DEL", "STRIKE", "A"]);

/// Marks the colour spans of a body with `data-span`, lifts them out of formatting they alone
/// fill, and joins neighbouring spans with the same settings.
export function markColourSpans(body: HTMLElement): void {
  for (const element of body.querySelectorAll("span, font, mark")) {
    if (element.closest("pre, code")) continue;
    let color = readColour(element.getAttribute("data-color") ?? styleValue(element, /^color$/) ?? element.getAttribute("color"), "text");
    const background = readColour(
      element.getAttribute("data-background") ??
        styleValue(element, /^background(-color)?$/) ??
        (element.tagName === "MARK" ? "yellow" : null),
      "background",
    );
    const look: Look = JSON.parse(element.parentElement?.closest("[data-look]")?.getAttribute("data-look") ?? "{}");
    const shown = background ?? look.background;
    // White on a blue highlight is the highlight's own text colour, not a colour of its own.
    const highlightText = imported.find((named) => named.name === shown)?.highlight.text;
    if (color && typeof highlightText === "string" && highlightText === color) color = null;
    const settings: { color?: string; background?: { color: string } } = {};
    if (color && color !== look.color) settings.color = color;
    if (background && background !== look.background) settings.background = { color: background };
    if (!settings.color && !settings.background) continue;
    element.setAttribute("data-span", JSON.stringify(settings));
    element.setAttribute("data-look", JSON.stringify({ ...look, ...(color ? { color } : {}), ...(background ? { background } : {}) }));
  }
  const spans = [...body.querySelectorAll("[data-span]")];
  for (const span of spans) {
    let parent = span.parentElement;
    while (parent && parent !== body && formatting.has(parent.tagName) && parent.childNodes.length === 1) {
      // The span takes the formatting element's place and the element takes the span's content.
      parent.replaceWith(span);
      parent.replaceChildren(...span.childNodes);
      span.append(parent);
      parent = span.parentElement;
    }
  }
  for (const span of spans) {
    if (!span.isConnected) continue;
    for (;;) {
      let next = span.nextSibling;
      let space: ChildNode | null = null;
      if (next?.nodeType === 3 && /^\s*$/.test(next.textContent ?? "")) {
        space = next;
        next = next.nextSibling;
      }
      if (next?.nodeType !== 1 || (next as Element).getAttribute("data-span") !== span.getAttribute("data-span")) break;
      if (space) span.append(space);
      span.append(...next!.childNodes);
      next!.remove();
    }
  }
  for (const element of body.querySelectorAll("[data-look]")) element.removeAttribute("data-look");
}
