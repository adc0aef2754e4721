// The items of the block menu: what applies to a picture, a running row, a table row or a table
// column in the state the menu request describes, grouped into the menu's sections.
import { say } from "../../words";
import { shortcutLabel } from "../../commands/shortcuts.svelte";
import type { MenuSection } from "../kit/menuModel";

/// One block menu item: the edit id it sends and how it shows.
export type BlockMenuItem = {
  id: string;
  icon: string;
  title: string;
  isOn?: boolean;
  isDisabled?: boolean;
  shortcut?: string;
};

/// A menu request: its kind, where it opens and the flags of its kind.
export type BlockMenuRequest = { kind: string; at: { x: number; y: number } };

type Flags = Readonly<Record<string, unknown>>;

/// The running row's placeholders, in the menu's order.
export const runningPlaceholders = Object.freeze([
  "page.number",
  "page.count",
  "file.modified",
  "file.name",
  "title",
  "author",
  "page.heading",
]);

const item = (id: string, icon: string, extra: Partial<BlockMenuItem> = {}): BlockMenuItem => ({
  id,
  icon,
  title: say("tableMenu." + id),
  ...extra,
});

const sides = ["Left", "Center", "Right"] as const;
const alignIcons = { Left: "align-left", Center: "align-center", Right: "align-right" } as const;

// Align items on for the current alignment; `none` is sent instead when choosing the current one.
function alignItems(align: unknown, none?: string): BlockMenuItem[] {
  return sides.map((side) => {
    const isOn = align === side.toLowerCase();
    return { ...item("align" + side, alignIcons[side], { isOn }), ...(isOn && none ? { id: none } : {}) };
  });
}

function imageItems(menu: Flags): BlockMenuItem[][] {
  const groups: BlockMenuItem[][] = [];
  if (menu.isOwn) {
    const isSide = menu.align === "left" || menu.align === "right";
    groups.push([...alignItems(menu.align), item("wrapText", "image-wrap", { isOn: Boolean(menu.wrap), isDisabled: !isSide })]);
    groups.push([item("fitWidth", "image-full"), ...(menu.hasWidth ? [item("originalSize", "image")] : [])]);
  }
  groups.push([...(menu.canShrink ? [item("shrink", "image-shrink")] : []), item("replace", "folder")]);
  groups.push([item("delete", "close")]);
  return groups;
}

function runningItems(menu: Flags): BlockMenuItem[][] {
  const variables = runningPlaceholders.map((name) => ({
    id: "variable:" + name,
    icon: "braces",
    title: say("tableMenu.variable." + name),
  }));
  return [
    variables,
    [item("columnLeft", "column-left"), item("columnRight", "column-right")],
    alignItems(menu.align),
    [item("firstPage", "page-first", { isOn: Boolean(menu.isFirstPage) })],
    Number(menu.columns) > 1 ? [item("deleteColumn", "close")] : [],
  ];
}

function rowItems(menu: Flags): BlockMenuItem[][] {
  const row = Number(menu.row) || 0;
  const isHeader = row < (Number(menu.headers) || 0);
  const isFirst = row === 0;
  const groups: BlockMenuItem[][] = [
    [
      ...(isHeader ? [] : [item("rowAbove", "row-above")]),
      item("rowBelow", "row-below", { shortcut: shortcutLabel("rowBelow") }),
      isHeader ? item("removeHeader", "table-headless") : item("makeHeader", "table"),
    ],
  ];
  if (isFirst) {
    groups.push([...(menu.isFit ? [] : [item("fitContent", "table-fit")]), ...(menu.hasFit ? [item("fullWidth", "table-full")] : [])]);
    const places = sides.map((side) => {
      const isOn = menu.place === side.toLowerCase();
      return { ...item("place" + side, "table-" + side.toLowerCase(), { isOn }), ...(isOn ? { id: "placeNone" } : {}) };
    });
    const borders = menu.isBorderless
      ? { id: "borders", icon: "table", title: say("tableMenu.borders.show") }
      : { id: "borders", icon: "table-borderless", title: say("tableMenu.borders.hide") };
    groups.push([...places, borders]);
  }
  groups.push([...(isHeader ? [] : [item("deleteRow", "close")]), ...(isFirst ? [item("deleteTable", "close")] : [])]);
  return groups;
}

function columnItems(menu: Flags): BlockMenuItem[][] {
  return [
    [item("columnLeft", "column-left"), item("columnRight", "column-right", { shortcut: shortcutLabel("columnRight") })],
    alignItems(menu.align, "alignNone"),
    [...(menu.isColumnFit ? [] : [item("fitColumn", "table-fit")]), ...(menu.canFill ? [item("fillColumn", "table-full")] : [])],
    [Number(menu.columns) > 1 ? item("deleteColumn", "close") : item("deleteTable", "close")],
  ];
}

/// The sections of the block menu for a request; empty groups are left out.
export function blockMenuItems(request: BlockMenuRequest): (MenuSection & { items: BlockMenuItem[] })[] {
  const menu = request as Flags;
  const groups =
    menu.kind === "image"
      ? imageItems(menu)
      : menu.kind === "running"
        ? runningItems(menu)
        : menu.kind === "row"
          ? rowItems(menu)
          : columnItems(menu);
  return groups.filter((group) => group.length > 0).map((items) => ({ items }));
}
