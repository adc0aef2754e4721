// The layout section's rows: how the text or the pages are laid out, and the paper of the document.
import { getPath, page as pageModel } from "../../../document";
import { changeFormat, isLandscape, matchPaper, paperLabel, swapPaper, type PaperRecord } from "../../../document/style/paper";
import { editorSchema, type Descriptor } from "../../../settings/schema";
import type { LayoutParam } from "../../../settings/settings.svelte";
import type { RunningAction, RunningEdit } from "../../../settings/running";
import { zoomSteps, zoomWords } from "../../../editor/zoom";
import { say } from "../../../words";
import type { Choice, ChoiceGroup } from "../../settings/controls/choices";
import type { ParamRow } from "../../settings/controls/param";
import { nameOf } from "../../settings/rows";

type Place = "header" | "footer";
type Side = "width" | "height";

/// What the rows read: the window's view and layout and the settings store's layout values.
export interface LayoutSource {
  isPage: boolean;
  layout: "centered" | "flush";
  textThemeKey: string;
  isGuidelines: boolean;
  isUserShown: boolean;
  params: Readonly<Record<string, LayoutParam>>;
  paper: PaperRecord;
  defaultPaper: PaperRecord;
  /// The page settings with their factory values.
  page: unknown;
  running: {
    header: boolean;
    footer: boolean;
    firstPage: boolean;
    isPlaced: Record<Place, boolean>;
    factory: Record<Place, unknown>;
  };
  /// The page view's percentage and the pinch's while one runs.
  zoomPercent: number;
  pinch: number | null;
}

/// What the rows change.
export interface LayoutActions {
  toggleCentered(): void;
  toggleGuidelines(): void;
  setLayout(key: string, value: unknown): void;
  setPageSetting(key: string, value: unknown): void;
  setPaper(paper: PaperRecord): void;
  resetLayoutToFactory(key: string): void;
  redefineLayoutDefault(key: string): void;
  editRunning(action: RunningAction, edit: RunningEdit): void;
}

/// A titled group of the page view, or the one untitled group of the text views.
export interface LayoutGroup {
  name: string;
  title: string;
  icon: string | null;
  rows: ParamRow[];
}

const places: readonly Place[] = ["header", "footer"];
const sideKeys: Record<string, Side> = { "page.size.width": "width", "page.size.height": "height" };
const runningMargin = /^page\.(header|footer)\.margin$/;
const paperWords = ["a3", "a4", "a5", "b5", "letter", "legal", "tabloid", "executive"];

const viewKeys = [
  "editor.layout",
  "editor.page.zoom",
  "editor.page.separator",
  "editor.page.gap",
  "editor.page.handle.gap",
  "editor.page.theme",
];
const paperKeys = ["page.size", "page.orientation", "page.size.width", "page.size.height", "page.margin", "page.header", "page.footer"];

// A row belongs to a group listing its key or a leading part of it.
const isIn = (keys: readonly string[], key: string) => keys.some((listed) => key === listed || key.startsWith(`${listed}.`));

const same = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

/// The text layout's key prefix: "editor.text.centered" or "editor.text.flush".
const textKey = (source: LayoutSource, field: string) => `editor.text.${source.layout}.${field}`;

/// The paper turned to an orientation.
export function orientedPaper(paper: PaperRecord, orientation: string): PaperRecord {
  return (orientation === "landscape") === isLandscape(paper) ? paper : swapPaper(paper);
}

/// The paper with one side set: the paper word with the same two sides in either order, else custom.
export function paperWithSide(paper: PaperRecord, side: Side, value: number): PaperRecord {
  const width = side === "width" ? value : paper.width;
  const height = side === "height" ? value : paper.height;
  const match = matchPaper(width, height, 0);
  return match.format === "custom" ? { format: "custom", width, height } : match;
}

/// The paper chosen by a word in the current orientation; custom keeps the sides.
export const paperForWord = (paper: PaperRecord, word: string): PaperRecord => changeFormat(paper, word);

/// The default paper's side in the current orientation.
const defaultSide = (source: LayoutSource, side: Side) =>
  orientedPaper(source.defaultPaper, isLandscape(source.paper) ? "landscape" : "portrait")[side];

/// The zoom choices: the words, then the percentages with a current number outside them in its place.
export function zoomChoices(value: unknown): (Choice | ChoiceGroup)[] {
  const percents = [...zoomSteps];
  if (typeof value === "number" && !percents.includes(value)) percents.push(value);
  percents.sort((a, b) => a - b);
  return [
    { title: "", items: zoomWords.map((word) => ({ value: word, name: nameOf(`editor.page.zoom.${word}`) })) },
    { title: "", items: percents.map((percent) => ({ value: String(percent), name: `${Math.round(percent)}%` })) },
  ];
}

/// A layout value as the revert tooltips name it.
export function valueText(key: string, value: unknown): string {
  if (key === "page.size") return paperLabel(String(value), (word) => nameOf(`page.${word}`));
  if (key === "editor.page.zoom") return typeof value === "number" ? `${Math.round(value)}%` : nameOf(`${key}.${String(value)}`);
  if (typeof value === "string") return nameOf(`${key}.${value}`);
  return key.startsWith("page.") ? `${String(value)} pt` : `${String(value)} px`;
}

/// The keys whose user default differs from the factory value, among those the view offers.
export function userParams(source: LayoutSource): string[] {
  const keys = source.isPage
    ? [
        "editor.page.zoom",
        "editor.page.theme",
        "page.size",
        "page.orientation",
        "editor.page.handle.gap",
        "page.margin.top",
        "page.margin.bottom",
        "page.margin.left",
        "page.margin.right",
        "editor.page.separator",
        ...(source.params["editor.page.separator"]?.value === "full" ? ["editor.page.gap"] : []),
      ]
    : [
        source.textThemeKey,
        textKey(source, "margin.top"),
        textKey(source, "margin.side"),
        textKey(source, "handle.gap"),
        ...(source.layout === "centered" ? ["editor.text.centered.offset", "editor.text.centered.width"] : []),
      ];
  return keys.filter((key) => {
    const param = source.params[key];
    return param !== undefined && !same(param.default, param.factory);
  });
}

const runningPlace = (key: string) => runningMargin.exec(key)?.[1] as Place | undefined;
// The key whose defaults a row's menu and user-defaults revert act on: the sides follow the paper.
const paramKey = (key: string) => (key in sideKeys ? "page.size" : key);

/// Whether a row's value differs from where it would go back to.
export function isChanged(source: LayoutSource, key: string): boolean {
  const place = runningPlace(key);
  if (place) return !same(getPath(source.page, `${place}.margin`), source.running.factory[place]);
  const side = sideKeys[key];
  if (side) return source.paper.format === "custom" && source.paper[side] !== defaultSide(source, side);
  const param = source.params[key];
  return param !== undefined && !same(param.value, param.default);
}

/// The value a row's revert button puts back, as its tooltip names it.
export function revertValue(source: LayoutSource, key: string): string {
  if (source.isUserShown) return valueText(key, source.params[paramKey(key)]?.factory);
  const place = runningPlace(key);
  if (place) return valueText(key, source.running.factory[place]);
  const side = sideKeys[key];
  if (side) return valueText(key, defaultSide(source, side));
  return valueText(key, source.params[key]?.default);
}

/// Puts a row back: to the user's default, or in user-defaults mode to the factory value.
export function revert(source: LayoutSource, actions: LayoutActions, key: string): void {
  if (source.isUserShown) return actions.resetLayoutToFactory(paramKey(key));
  const side = sideKeys[key];
  if (key === "page.size") actions.setPaper(orientedPaper(source.defaultPaper, isLandscape(source.paper) ? "landscape" : "portrait"));
  else if (key === "page.orientation") actions.setPaper(orientedPaper(source.paper, String(source.params[key]?.default)));
  else if (side) actions.setPaper(paperWithSide(source.paper, side, defaultSide(source, side)));
  else if (key.startsWith("page.")) actions.setPageSetting(key, null);
  else actions.setLayout(key, null);
}

/// What a right click on a row's revert button offers, or null where it offers nothing.
export function defaultChoice(source: LayoutSource, actions: LayoutActions, key: string) {
  if (runningPlace(key)) return null;
  const own = paramKey(key);
  const param = source.params[own];
  if (!param) return null;
  return {
    canRedefine: !same(param.value, param.default),
    canReset: !same(param.value, param.factory) || !same(param.default, param.factory),
    redefine: () => actions.redefineLayoutDefault(own),
    reset: () => actions.resetLayoutToFactory(own),
  };
}

/// Whether a row shows its revert button (never a check's).
export const hasRevert = (source: LayoutSource, row: ParamRow): boolean =>
  row.type !== "check" && (source.isUserShown || isChanged(source, row.key));

const pageDescriptor = (key: string): Descriptor => {
  const side = sideKeys[key];
  if (side) {
    const range = pageModel["page.size"]?.[side];
    return { unit: "pt", step: 1, shiftStep: 10, decimals: 0, min: range?.min, max: range?.max };
  }
  return (pageModel[key] ?? {}) as Descriptor;
};
const descriptorOf = (key: string): Descriptor =>
  key.startsWith("editor.") ? ((getPath(editorSchema, `${key.slice(7)}._`) ?? {}) as Descriptor) : pageDescriptor(key);

const steps = (name: string): [string, string] => [say(`format.steps.${name}.previous`), say(`format.steps.${name}.next`)];

/// The rows of the section in their order, before the user-defaults filter.
function allRows(source: LayoutSource, actions: LayoutActions): ParamRow[] {
  const value = (key: string) => source.params[key]?.value;
  const row = (type: ParamRow["type"], key: string, props: Record<string, unknown>, on: ParamRow["on"], title?: string): ParamRow => ({
    type,
    key,
    name: nameOf(key),
    title: title ?? say(`format.${key}`),
    props,
    on,
  });
  const number = (key: string, current: unknown, set: (next: number) => void, title?: string) =>
    row("number", key, { description: descriptorOf(key), value: current }, { set: set as (...values: never[]) => void }, title);
  const setting = (key: string, title?: string) => number(key, value(key), (next) => actions.setLayout(key, next), title);
  const check = (key: string, isChecked: boolean, toggle: () => void, title: string, name = nameOf(key)) => ({
    ...row("check", key, { isChecked }, { toggle }, title),
    name,
  });
  const isCentered = source.layout === "centered";
  const centered = check(
    "editor.layout",
    isCentered,
    actions.toggleCentered,
    say(source.isPage ? "format.editor.page.layout" : "format.editor.layout"),
    say("format.centered"),
  );

  if (!source.isPage) {
    const themeKey = source.textThemeKey;
    return [
      centered,
      setting(textKey(source, "margin.top"), say("format.editor.text.margin.top")),
      setting(textKey(source, "margin.side"), say("format.editor.text.margin.side")),
      setting(textKey(source, "handle.gap"), say("format.editor.text.handle.gap")),
      ...(isCentered
        ? [
            setting("editor.text.centered.offset"),
            setting("editor.text.centered.width"),
            check(
              "editor.text.centered.guidelines",
              source.isGuidelines,
              actions.toggleGuidelines,
              say("format.editor.text.centered.guidelines"),
            ),
          ]
        : []),
      row(
        "align",
        themeKey,
        {
          value: value(themeKey),
          choices: ["auto", "light", "dark"].map((word) => ({ value: word, name: nameOf(`${themeKey}.${word}`), icon: `theme-${word}` })),
        },
        { set: ((next: string) => actions.setLayout(themeKey, next)) as (...values: never[]) => void },
        say("format.editor.text.theme"),
      ),
    ];
  }

  const zoom = value("editor.page.zoom");
  const paper = source.paper;
  const words = (key: string, list: readonly string[]) => list.map((word) => ({ value: word, name: nameOf(`${key}.${word}`) }));
  const rows: ParamRow[] = [
    centered,
    {
      ...row(
        "list",
        "editor.page.zoom",
        { value: String(zoom), choices: zoomChoices(zoom), stepTitles: steps("zoom") },
        {
          set: ((next: string) => actions.setLayout("editor.page.zoom", /^\d/.test(next) ? Number(next) : next)) as (
            ...values: never[]
          ) => void,
        },
        say("format.editor.page.zoom", { percent: Math.round(source.pinch ?? source.zoomPercent) }),
      ),
      icon: "zoom",
    },
    {
      ...row(
        "list",
        "editor.page.separator",
        {
          value: value("editor.page.separator"),
          choices: words("editor.page.separator", ["none", "dashed", "full"]),
          stepTitles: steps("separator"),
        },
        { set: ((next: string) => actions.setLayout("editor.page.separator", next)) as (...values: never[]) => void },
        say("format.editor.page.separator"),
      ),
      icon: "page-separator",
    },
    ...(value("editor.page.separator") === "full" ? [setting("editor.page.gap", say("format.editor.page.gap"))] : []),
    setting("editor.page.handle.gap", say("format.editor.page.handle.gap")),
    {
      ...row(
        "list",
        "page.size",
        {
          value: paper.format,
          choices: [
            { title: "", items: words("page.size", paperWords) },
            { title: "", items: words("page.size", ["custom"]) },
          ],
          stepTitles: steps("format"),
        },
        { set: ((word: string) => actions.setPaper(paperForWord(paper, word))) as (...values: never[]) => void },
      ),
      icon: "paper-format",
    },
    row(
      "align",
      "page.orientation",
      {
        value: isLandscape(paper) ? "landscape" : "portrait",
        choices: ["portrait", "landscape"].map((word) => ({ value: word, name: nameOf(`page.orientation.${word}`), icon: `page-${word}` })),
      },
      {
        set: ((word: string) => {
          if ((word === "landscape") !== isLandscape(paper)) actions.setPaper(swapPaper(paper));
        }) as (...values: never[]) => void,
      },
    ),
    ...(["width", "height"] as const).map((side) =>
      number(`page.size.${side}`, paper[side], (next) => actions.setPaper(paperWithSide(paper, side, next))),
    ),
    ...["top", "bottom", "left", "right"].map((edge) => setting(`page.margin.${edge}`)),
  ];
  for (const place of places) {
    const has = source.running[place];
    rows.push(
      check(
        `page.${place}.content`,
        has,
        () => actions.editRunning(has ? "delete" : "add", { place }),
        say(`format.page.${place}.content`),
      ),
    );
    if (source.running.isPlaced[place]) {
      const key = `page.${place}.margin`;
      rows.push(number(key, getPath(source.page, `${place}.margin`), (next) => actions.setPageSetting(key, next)));
    }
  }
  const { header, footer, firstPage } = source.running;
  if (header || footer || firstPage) {
    rows.push(
      check("page.header.first", firstPage, () => actions.editRunning("firstPage", { place: "header" }), say("format.page.header.first")),
    );
  }
  rows.push(
    row(
      "align",
      "editor.page.theme",
      {
        value: value("editor.page.theme"),
        choices: ["light", "dark"].map((word) => ({ value: word, name: nameOf(`editor.page.theme.${word}`), icon: `theme-${word}` })),
      },
      { set: ((next: string) => actions.setLayout("editor.page.theme", next)) as (...values: never[]) => void },
      say("format.editor.page.theme"),
    ),
  );
  return rows;
}

/// The section's groups with their rows; in user-defaults mode only the user parameters show.
export function layoutGroups(source: LayoutSource, actions: LayoutActions): LayoutGroup[] {
  const shown = source.isUserShown ? new Set(userParams(source)) : null;
  const rows = allRows(source, actions).filter((row) => shown === null || shown.has(row.key));
  if (!source.isPage) return [{ name: "layout", title: "", icon: null, rows }];
  return [
    { name: "view", title: say("format.view"), icon: "view", rows: rows.filter((row) => isIn(viewKeys, row.key)) },
    { name: "paper", title: say("format.paper"), icon: "view-page", rows: rows.filter((row) => isIn(paperKeys, row.key)) },
  ];
}
