// The items of a menu and the keyboard's way through them.

/// One menu row.
export type MenuItem = {
  title: string;
  icon?: string;
  hasCheck?: boolean;
  isChecked?: boolean;
  shortcut?: string;
  detail?: string;
  tooltip?: string;
  isOn?: boolean;
  isDisabled?: boolean;
  isHidden?: boolean;
  tone?: string;
  /// A colour drawn before the title, as a colour list shows its choices.
  swatch?: { color: string; kind: "fill" | "ring" | "none" };
  onClick?: () => void;
  [key: string]: unknown;
};

/// A section: its items and an optional title.
export type MenuSection = { title?: string; items: MenuItem[] };

/// What a menu is given: items and sections in any order.
export type MenuEntry = MenuItem | MenuSection;

const isSection = (entry: MenuEntry): entry is MenuSection => Array.isArray((entry as MenuSection).items);

/// The sections of a menu: each entry with items is one, and consecutive plain items form one.
export function sectionsOf(entries: readonly MenuEntry[]): MenuSection[] {
  const out: MenuSection[] = [];
  let plain: MenuSection | null = null;
  for (const entry of entries) {
    if (isSection(entry)) {
      plain = null;
      out.push(entry);
    } else {
      if (!plain) out.push((plain = { items: [] }));
      plain.items.push(entry);
    }
  }
  return out;
}

/// The next highlighted index of a flat list for a key, or the same when the key moves nothing.
/// From no highlight (-1), Down takes the first usable item and Up the last.
export function moveHighlight(items: readonly MenuItem[], current: number, key: string): number {
  const usable = items.flatMap((item, i) => (item.isDisabled || item.isHidden ? [] : [i]));
  if (usable.length === 0) return -1;
  switch (key) {
    case "ArrowDown":
      return usable.find((i) => i > current) ?? (current < 0 ? usable[0] : current);
    case "ArrowUp":
      if (current < 0) return usable[usable.length - 1];
      return [...usable].reverse().find((i) => i < current) ?? current;
    case "Home":
      return usable[0];
    case "End":
      return usable[usable.length - 1];
    default:
      return current;
  }
}
