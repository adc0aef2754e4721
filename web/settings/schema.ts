// The tables of the user's settings: every app and editor view setting with its row
// description and its default. Rows are leaves carrying their descriptor under `_`.
import { editorFactory as lookEditorFactory, factoryStyles, getPath, isSettingsObject, params } from "../document";
import { presetNames } from "./presets";

/// How a settings row is shown and edited.
export interface Descriptor {
  kind?: "check" | "color" | "text";
  words?: readonly string[];
  min?: number;
  max?: number;
  step?: number;
  typedStep?: number;
  shiftStep?: number;
  decimals?: number;
  unit?: string;
  /// The row shows only while the experimental switch is on.
  experimental?: boolean;
  /// The row shows only on macOS.
  mac?: boolean;
}

/// A schema node: a leaf with its descriptor under `_`, or a record of nodes.
export type SchemaNode = { _: Descriptor } | { [key: string]: SchemaNode };

/// A plain settings record.
export type Record_ = Record<string, unknown>;

const check: Descriptor = { kind: "check" };
const color: Descriptor = { kind: "color" };
const text: Descriptor = { kind: "text" };
const words = (...list: string[]): Descriptor => ({ words: list });
const percent: Descriptor = { min: 0, max: 100, step: 1, shiftStep: 10, decimals: 0, unit: "%" };
const fineContrast: Descriptor = { ...percent, step: 5, typedStep: 1 };
const px = (min: number, max: number, step: number, shiftStep: number, typedStep?: number): Descriptor => ({
  min,
  max,
  step,
  shiftStep,
  decimals: 0,
  unit: "px",
  ...(typedStep === undefined ? {} : { typedStep }),
});

/// The preset names of the appearance families.
export const presetWords = {
  tones: presetNames("tones"),
  topBars: presetNames("topBars"),
  palette: presetNames("palette"),
};

const leaf = (descriptor: Descriptor) => ({ _: descriptor });
const each = (names: string[], descriptor: Descriptor) => Object.fromEntries(names.map((name) => [name, leaf(descriptor)]));
const themed = (node: SchemaNode) => ({ light: node, dark: node });

/// The app settings, stored under `app.settings` where they differ from `appDefaults`.
export const appSchema: SchemaNode = {
  appearance: {
    theme: leaf(words("auto", "light", "dark")),
    accent: leaf({ kind: "color", words: ["system", "none"] }),
    tones: themed(leaf({ words: presetWords.tones })),
    tone: themed({
      tint: leaf(color),
      ...each(["primaryBrightness", "secondaryBrightness", "tertiaryBrightness", "labelContrast"], percent),
      scrollbarContrast: leaf(fineContrast),
      flatInputs: leaf(check),
    }),
    topBars: themed(leaf({ words: presetWords.topBars })),
    topBar: themed({
      buttons: leaf(words("soft", "contrast", "color", "colorful", "accent", "accentful", "minimal")),
      ...each(["iconsContrast", "gradient", "handleContrast"], percent),
      asSidebars: leaf(words("never", "withSidebars", "always", "exceptTitleBar")),
      scrollShadows: leaf(words("insteadOfBorders", "always", "never")),
      borderContrast: leaf(fineContrast),
      ...each(["sidebarTopsRound", "flatHandles"], check),
    }),
    palette: themed(leaf({ words: presetWords.palette })),
    colors: themed(each(["sidebarsLeft", "files", "headings", "blocks", "styles", "marks", "views", "note", "sidebarsRight"], color)),
    language: leaf(words("auto", "de", "en", "ja")),
  },
  functionality: {
    files: {
      autosave: leaf(check),
      copies: leaf(check),
      interval: leaf({ min: 0.01, max: 240, step: 1, typedStep: 0.01, shiftStep: 5, decimals: 2, unit: "m" }),
      copy: { date: leaf(check), format: leaf(text) },
    },
    formats: each(["textpack", "textbundle", "pdf", "docx", "odt", "rtf", "txt", "html"], check),
    views: each(["markdown", "page"], check),
    editor: {
      newParagraph: leaf(check),
      spelling: { check: leaf(check), correct: leaf({ kind: "check", mac: true }) },
      underline: leaf(check),
      code: leaf(check),
      copy: { markdown: leaf(check) },
      selection: { wide: leaf(check) },
      highlight: { transparent: leaf(check) },
    },
    content: { images: { separate: leaf(check), light: leaf(text), dark: leaf(text) } },
    centeredLayout: each(["auto", "follow", "theme"], check),
    sidebars: {
      outline: {
        search: leaf(check),
        displace: leaf({ words: ["none", "tooltip", "space", "border", "gap"], experimental: true }),
      },
      ...each(["stacked", "separate"], check),
    },
    window: {
      view: leaf(words("text", "markdown", "page")),
      note: leaf(check),
      noteToolbar: leaf(words("hidden", "shown")),
    },
  },
  about: { updates: leaf(check) },
};

const both = <T>(value: T) => ({ light: value, dark: value });

/// The app settings' defaults; values "none" of the own overrides are simply absent.
export const appDefaults: Readonly<Record_> = deepFreeze({
  appearance: {
    theme: "auto",
    accent: "system",
    tones: both("original"),
    topBars: both("original"),
    palette: both("original"),
    language: "auto",
  },
  functionality: {
    files: { autosave: false, copies: false, interval: 5, copy: { date: false, format: "* - YYMMDD - HHmmss" } },
    formats: { textpack: true, textbundle: false, pdf: true, docx: true, odt: true, rtf: true, txt: true, html: true },
    views: { markdown: true, page: true },
    editor: {
      newParagraph: true,
      spelling: { check: true, correct: true },
      underline: false,
      code: true,
      copy: { markdown: false },
      selection: { wide: false },
      highlight: { transparent: false },
    },
    content: { images: { separate: false, light: "*", dark: "*.dark" } },
    centeredLayout: { auto: true, follow: true, theme: false },
    sidebars: { outline: { search: false, displace: "none" }, stacked: false, separate: false },
    window: { view: "text", note: true, noteToolbar: "shown" },
  },
  about: { updates: false },
});

const gap = (max: number) => px(0, max, 2, 10, 1);
const margin = { top: leaf(px(0, 200, 1, 10)), side: leaf(px(0, 200, 1, 10)) };
const themeWords = words("auto", "light", "dark");

// The Markdown view's look takes the style parameters of the text font, letter spacing and line height.
const markdownLook = Object.fromEntries(
  ["font.family", "font.weight", "font.size", "letter.spacing", "line.height"].map((key) => [key, params[key]]),
);
const lookNodes = nest(markdownLook);

/// The editor view settings, stored under `editor.settings` and `editor.defaults`.
export const editorSchema: SchemaNode = {
  text: {
    theme: leaf(themeWords),
    flush: { margin, handle: { gap: leaf(gap(100)) } },
    centered: {
      offset: leaf(px(-5000, 5000, 10, 100, 1)),
      width: leaf(px(400, 5000, 10, 100, 1)),
      margin,
      handle: { gap: leaf(gap(100)) },
      theme: leaf(themeWords),
      guidelines: leaf(check),
    },
  },
  markdown: { ...lookNodes, highlight: leaf(check), comments: leaf(words("hidden", "shown")) },
  page: {
    handle: { gap: leaf(gap(100)) },
    theme: leaf(words("light", "dark")),
    separator: leaf(words("none", "dashed", "full")),
    gap: leaf(px(8, 64, 4, 16, 1)),
    zoom: leaf({ words: ["editor", "width", "height"], min: 25, max: 400, unit: "%" }),
  },
};

/// The factory editor view settings.
export const editorFactory: Readonly<Record_> = deepFreeze(JSON.parse(JSON.stringify(lookEditorFactory)) as Record_);

// Dotted keys to nested leaves.
function nest(flat: Record<string, unknown>): Record<string, SchemaNode> {
  const out: Record<string, Record<string, unknown>> = {};
  for (const [key, descriptor] of Object.entries(flat)) {
    const steps = key.split(".");
    let at: Record<string, unknown> = out;
    for (const step of steps.slice(0, -1)) at = (at[step] ??= {}) as Record<string, unknown>;
    at[steps[steps.length - 1]] = leaf(descriptor as Descriptor);
  }
  return out as Record<string, SchemaNode>;
}

/// The leaf paths of a schema, in table order.
export function schemaPaths(node: SchemaNode, prefix = ""): string[] {
  if ("_" in node && isSettingsObject(node._)) return [prefix];
  return Object.entries(node).flatMap(([key, child]) => schemaPaths(child as SchemaNode, prefix ? `${prefix}.${key}` : key));
}

/// The window-layout keys of the format sidebar's layout section.
export const layoutKeys: readonly string[] = Object.freeze([
  ...schemaPaths(editorSchema)
    .filter((path) => !path.startsWith("markdown"))
    .map((path) => `editor.${path}`),
  "page.size",
  "page.orientation",
  "page.margin.top",
  "page.margin.bottom",
  "page.margin.left",
  "page.margin.right",
]);

/// The factory value of a layout key.
export function factoryOf(key: string): unknown {
  if (key.startsWith("editor.")) return getPath(editorFactory, key.slice("editor.".length));
  return getPath(factoryStyles, key);
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object") {
    for (const child of Object.values(value)) deepFreeze(child);
    Object.freeze(value);
  }
  return value;
}
