// Staging for a picture folds a sidebar by names: sections plainly, groups as section.group.
import { flushSync } from "svelte";
import type { Foldable } from "./context";

/// The groups a section registered.
export const groupsOf = (section: Foldable): Foldable[] => (section as Foldable & { groups?: Foldable[] }).groups ?? [];

/// Opens and folds the named sections and groups; answers the names it found nowhere. A group's
/// point may stand for the "-" of its name (`functionality.files` is `functionality-files`), or
/// part its section from its name within that section.
export function foldForShot(sections: readonly Foldable[], { open = [], close = [] }: { open?: string[]; close?: string[] }): string[] {
  const sectionOf = (name: string) => sections.find((section) => section.name === name.split(".")[0]);
  const find = (name: string): Foldable | undefined => {
    const at = name.indexOf(".");
    if (at < 0) return sections.find((section) => section.name === name);
    const own = sectionOf(name);
    return (
      sections.flatMap(groupsOf).find((group) => group.name.split(" ").includes(name.replaceAll(".", "-"))) ??
      (own ? groupsOf(own).find((group) => group.name.split(" ").includes(name.slice(at + 1))) : undefined)
    );
  };
  const missing: string[] = [];
  for (const [names, isFolded] of [
    [open, false],
    [close, true],
  ] as const)
    for (const name of names) {
      let found = find(name);
      // A group to open in a folded section is built only once its section opens.
      const own = sectionOf(name);
      if (!found && !isFolded && name.includes(".") && own && !own.isOpen()) {
        own.foldTo(false);
        flushSync();
        found = find(name);
      }
      if (found) found.foldTo(isFolded);
      else missing.push(name);
    }
  return missing;
}
