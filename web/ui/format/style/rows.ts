// The rows of a style group: one control per parameter, in the order a reader scans them.
import { colorNames, getPath, highlightVar, inkVar, params } from "../../../document";
import { lookupWord, say } from "../../../words";
import { textOf } from "../../../words/lookup";
import type { ParamRow } from "../../settings/controls/param";
import type { Choices } from "../../settings/controls/choices";
import {
  isInherited,
  isOverridden,
  paramsOf,
  set,
  specOf,
  valuesOf,
  zeroTest,
  type StyleGroup,
  type StyleSource,
  type StyleWriter,
} from "./model";

/// A row that knows its group and parameter, for the revert buttons.
export type StyleRow = ParamRow & { group: StyleGroup; param: string };

/// What the rows need beyond the group: the writers, the font choices and the Markdown view's own switches.
export interface RowNeeds {
  source: StyleSource;
  writer: StyleWriter & { setImageText(field: "alt" | "title", text: string): void; setPreviewing(isOn: boolean): void };
  familyChoices(group: StyleGroup, current: string | null): Choices;
  weightsOf(family: string | null): readonly number[];
  markdown: { isCommentsShown: boolean; toggleComments(): void; highlight: unknown; setHighlight(value: boolean): void };
  /// Previews a colour while the picker drags; a later set ends the preview.
  preview(group: StyleGroup, param: string, value: string): void;
  endPreview(group: StyleGroup, param: string): void;
}

const word = (key: string): string | null => textOf(lookupWord(key)) ?? null;

/// The name of a parameter in a group: the group's own name for it, else the parameter's.
export function paramName(group: StyleGroup, param: string): string {
  const role = group.cell ? `table.${group.cell}` : group.key;
  return word(`groups.${role}.${param}`) ?? word(`params.${param}`) ?? word(`params.${param.replace(/^\w+\./, "")}`) ?? param;
}

/// The name of a group.
export const groupName = (group: StyleGroup): string =>
  group.isSpan ? say("format.span") : (word(`groups.${group.cell ? `table.${group.cell}` : group.key}`) ?? group.key);

const whatText = (group: StyleGroup) => say(group.what.key, group.what.values ?? {});

function titleOf(needs: RowNeeds, group: StyleGroup, param: string, values: Record<string, unknown>): string {
  const value = values[param];
  const of = param.startsWith("caption.") ? say("format.what.caption") : whatText(group);
  const text = Number(getPath(needs.source.applied, "text.font.size") ?? 11);
  const factor = group.key === "text" ? 1 : Number(values["font.size"] ?? 1);
  const size = group.key === "text" ? text : text * factor;
  const isInline = group.section === "style" && ["bold", "italic", "strikethrough", "code.inline", "link"].includes(group.key);
  const points = (figure: number, decimals: number) => say("format.params.points", { points: figure.toFixed(decimals) });
  if (param === "font.size") {
    if (group.key === "text") return say("format.params.font.size.text");
    if (isInline) return say("format.params.font.size.inline", { of });
    return say("format.params.font.size", { of, points: points(size, 1) });
  }
  if (param === "letter.spacing") return say("format.params.letter.spacing", { points: points((size * Number(value ?? 0)) / 100, 2) });
  if (param === "marker.size") return say(`format.params.marker.size.${group.key === "list.task" ? "task" : "bullet"}`);
  if (param === "align") return say("format.params.align", { of, what: of });
  if (/^(primary|secondary)\./.test(param)) return say(`format.params.${param.split(".")[0]}`);
  const bare = param.replace(/^(caption|header)\./, "");
  return say(`format.params.${bare}`, { of, what: of, space: points(text * Number(value ?? 0), 1) });
}

const isChoiceWords = (param: string) => ["border.style", "shadow", "marker.symbol"].includes(param);
const order = (param: string): number => {
  const spec = params[param.replace(/^(caption|header)\./, "")] ?? {};
  const isMarker = param.startsWith("marker.") ? 0.5 : 0;
  if (spec.kind === "family") return 0 + isMarker;
  if (spec.kind === "color") return 1 + isMarker;
  if (spec.kind === "weight") return 2 + isMarker;
  if (param === "break.before" || param === "wrap") return 5;
  if (param.startsWith("theme.")) return 6;
  if (param === "highlight") return 7;
  return 3 + isMarker;
};

const namedColors = (keys: readonly string[]) => keys.map((key) => ({ key, name: word(`colors.${key}`) ?? key }));
const defaultShades = { light: { primary: "#1d1d1f", secondary: "#999999" }, dark: { primary: "#f5f5f7", secondary: "#777777" } };

/// The rows of a group, given its shown parameters.
export function rowsOf(needs: RowNeeds, group: StyleGroup, shownParams: readonly string[]): StyleRow[] {
  const { source, writer } = needs;
  // Every row reads the same resolved look.
  const values = valuesOf(group, source);
  const isZero = zeroTest(source, group, values);
  const write = (param: string) => (value: unknown) => set(source, writer, group, param, value);
  const base = (param: string, type: ParamRow["type"], props: Record<string, unknown>, on: ParamRow["on"] = {}): StyleRow => ({
    type,
    key: `${group.id}:${param}`,
    name: paramName(group, param),
    title: titleOf(needs, group, param, values),
    props,
    on,
    isInherited: isInherited(source, group, param) || isOverridden(source, group, param),
    isZero: isZero(param),
    group,
    param,
  });
  const rows: StyleRow[] = [];
  const sorted = [...shownParams].sort((a, b) => order(a) - order(b));
  for (const param of sorted) {
    const spec = specOf(group, param);
    const value = values[param] ?? null;
    if (param === "highlight") {
      rows.push(
        base(
          param,
          "check",
          { isChecked: needs.markdown.highlight !== false },
          { toggle: () => needs.markdown.setHighlight(needs.markdown.highlight === false) },
        ),
      );
      rows[rows.length - 1].name = word("editor.markdown.highlight") ?? param;
      rows[rows.length - 1].title = say("format.markdown.highlight");
      continue;
    }
    if (!spec) continue;
    if (spec.kind === "family") {
      rows.push({
        ...base(
          param,
          "list",
          {
            value: value ?? "",
            choices: needs.familyChoices(group, (value as string | null) ?? null),
            stepTitles: [say("format.steps.font.previous"), say("format.steps.font.next")],
          },
          { set: write(param) },
        ),
        name: undefined,
        icon: "font",
        title: say("format.params.font.family", { of: whatText(group) }),
      });
    } else if (spec.kind === "color") {
      rows.push(colorRow(needs, group, param, value, base));
    } else if (spec.kind === "weight") {
      const family = (values["font.family"] as string | null) ?? null;
      const weights = [...new Set([...needs.weightsOf(family), ...(typeof value === "number" ? [value] : [])])].sort((a, b) => a - b);
      rows.push(
        base(
          param,
          "list",
          {
            value,
            choices: weights.map((weight) => ({ value: weight, name: String(weight) })),
            align: "right",
            isFullWidth: false,
            stepTitles: [say("format.steps.weight.previous"), say("format.steps.weight.next")],
            stepIcons: ["decrease", "increase"],
          },
          { set: write(param) },
        ),
      );
    } else if (param === "break.before") {
      rows.push(base(param, "check", { isChecked: value === "page" }, { toggle: () => write(param)(value === "page" ? "auto" : "page") }));
    } else if (param === "wrap") {
      const align = values.align;
      rows.push(
        base(
          param,
          "check",
          { isChecked: value === "text", isDisabled: align !== "left" && align !== "right" },
          { toggle: () => write(param)(value === "text" ? null : "text") },
        ),
      );
    } else if (param === "theme.separate") {
      const words = ["default", "custom", "none"];
      rows.push(
        base(
          param,
          "list",
          { value: value ?? "default", choices: words.map((w) => ({ value: w, name: word(`params.theme.separate.${w}`) ?? w })) },
          { set: (next: never) => write(param)(next === "default" ? null : next) },
        ),
      );
    } else if (param === "theme.light" || param === "theme.dark") {
      const pattern = getPath(source.app, `functionality.content.images.${param.slice(6)}`);
      rows.push(base(param, "entry", { value, placeholder: String(pattern ?? "") }, { set: (text: never) => write(param)(text || null) }));
    } else if (param === "align") {
      const isTable = group.key === "table" || group.isColumn;
      const words = group.isColumn || group.key === "image" || group.key === "table" ? ["left", "center", "right"] : (spec.words ?? []);
      const iconOf = (w: string) => (isTable && !group.isColumn ? `table-${w}` : `align-${w}`);
      rows.push({
        ...base(
          param,
          "align",
          { value: value ?? "left", choices: words.map((w) => ({ value: w, name: word(`params.align.${w}`) ?? w, icon: iconOf(w) })) },
          { set: write(param) },
        ),
        title:
          group.isOwn && (group.key === "table" || group.key === "image")
            ? say("format.params.align.place")
            : group.key === "table" || group.key === "image"
              ? say("format.params.align.places")
              : say("format.params.align", { of: whatText(group), what: whatText(group) }),
      });
    } else if (isChoiceWords(param) || spec.words) {
      const words = spec.words ?? [];
      const steps = param === "marker.symbol" ? "bullet" : "choice";
      rows.push(
        base(
          param,
          "list",
          {
            value,
            choices: words.map((w) => ({ value: w, name: word(`params.${param}.${w}`) ?? w })),
            stepTitles: [say(`format.steps.${steps}.previous`), say(`format.steps.${steps}.next`)],
          },
          { set: write(param) },
        ),
      );
    } else {
      rows.push(base(param, "number", { description: spec, value }, { set: write(param) }));
    }
  }
  if (group.isOwn && source.selection.own?.alt !== undefined) rows.splice(imageTextsAt(rows), 0, ...imageTextRows(needs, group));
  if (group.isMarkdown && group.section === "style")
    rows.push({
      type: "check",
      key: "markdown:comments",
      name: word("editor.markdown.comments") ?? "comments",
      title: say("format.markdown.comments"),
      props: { isChecked: !needs.markdown.isCommentsShown },
      on: { toggle: () => needs.markdown.toggleComments() },
      group,
      param: "comments",
    });
  return rows;
}

const imageTextsAt = (rows: StyleRow[]) => {
  const at = rows.findIndex((row) => order(row.param) >= 5);
  return at < 0 ? rows.length : at;
};

// Line breaks would end the picture's paragraph; the editor escapes brackets and quotes.
const oneLine = (text: string) => text.replace(/\s*[\r\n]+\s*/g, " ");

function imageTextRows(needs: RowNeeds, group: StyleGroup): StyleRow[] {
  const own = needs.source.selection.own!;
  const entry = (param: "alt" | "title", label: string): StyleRow => ({
    type: "entry",
    key: `image:${param}`,
    name: say(`format.image.${label}`),
    title: say(`format.image.${label}.title`),
    props: { value: own[param] ?? "", placeholder: say("format.image.none") },
    on: { set: (text: never) => needs.writer.setImageText(param, oneLine(text as string)) },
    group,
    param,
  });
  return [entry("alt", "alt"), entry("title", own.isInlineImage ? "title" : "caption")];
}

function colorRow(
  needs: RowNeeds,
  group: StyleGroup,
  param: string,
  value: unknown,
  base: (param: string, type: ParamRow["type"], props: Record<string, unknown>, on?: ParamRow["on"]) => StyleRow,
): StyleRow {
  const shade = /^(primary|secondary)\.(light|dark)$/.exec(param);
  const on = {
    set: (key: never, hex: never) => {
      needs.endPreview(group, param);
      set(needs.source, needs.writer, group, param, key ?? hex ?? null);
    },
    preview: (hex: never) => needs.preview(group, param, hex),
  };
  if (shade) {
    const [, tone, theme] = shade as unknown as [string, "primary" | "secondary", "light" | "dark"];
    const fallback = defaultShades[theme][tone];
    return base(
      param,
      "color",
      { value: value ?? fallback, colors: [{ key: fallback, name: fallback }], swatch: (key: string) => key },
      {
        ...on,
        set: (key: never, hex: never) => set(needs.source, needs.writer, group, param, (key ?? hex) === fallback ? null : (key ?? hex)),
      },
    );
  }
  const isBackground = param.endsWith("background.color");
  const isLink = group.key === "link";
  const named = namedColors(colorNames);
  const props: Record<string, unknown> = isBackground
    ? {
        value: value ?? null,
        colors: [{ key: null, name: say("toolbar.colors.none") }, ...named],
        separator: 1,
        swatch: (key: string) => highlightVar(key),
      }
    : {
        value: value ?? (isLink ? null : "primary"),
        colors: isLink ? [{ key: null, name: say("format.link") }, ...named] : named,
        separator: isLink ? 3 : 2,
        swatch: (key: string) => inkVar(key),
        rings: ["primary", "secondary"],
        noneName: say("format.link"),
        noneSwatch: "var(--color--text--link)",
      };
  return { ...base(param, "color", props, on), icon: isBackground ? "highlight" : undefined };
}
