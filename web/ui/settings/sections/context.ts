// What the settings sidebars give their sections and groups, and what these pass on to their rows.
import { getContext, setContext, tick } from "svelte";

/// A narrowed search: on while the sidebar's search is, with the query only where no title above matched.
export type SectionSearch = () => { isOn: boolean; query: string | null };

/// A registered section or group that the sidebar can fold or open.
export interface Foldable {
  name: string;
  title: string;
  isVisible(): boolean;
  isOpen(): boolean;
  foldTo(isFolded: boolean): void;
}

/// Starts an element's fold in or out; answers how long it runs, in milliseconds.
export type FoldMotion = (element: HTMLElement) => number;

/// What a sidebar offers its sections.
export interface SectionsSidebar {
  /// The motions rows enter and leave their group with.
  open?: FoldMotion;
  close?: FoldMotion;
  /// The motions a changed group label cross-fades with: the new one in, the old one out.
  openLabel?: FoldMotion;
  closeLabel?: FoldMotion;
  sections: Foldable[];
  foldGroups: Foldable[];
  foldsKey: string;
  groupsKey: string;
  openAtOnce(run: () => void): void;
  isInstant(): boolean;
}

const searchKey = Symbol("section-search");
const sidebarKey = Symbol("sections-sidebar");
const groupsKey = Symbol("section-groups");
const foldListKey = Symbol("fold-list");

export const provideSectionSearch = (search: SectionSearch) => setContext(searchKey, search);
/// The search of the section or group around, or one that is off.
export const sectionSearch = (): SectionSearch =>
  getContext<SectionSearch | undefined>(searchKey) ?? (() => ({ isOn: false, query: null }));

export const provideSectionsSidebar = (sidebar: SectionsSidebar) => setContext(sidebarKey, sidebar);
export const sectionsSidebar = (): SectionsSidebar | undefined => getContext<SectionsSidebar | undefined>(sidebarKey);

/// The groups of the section around, which register themselves while mounted.
export const provideSectionGroups = (list: Foldable[]) => setContext(groupsKey, list);
export const sectionGroups = (): Foldable[] | undefined => getContext<Foldable[] | undefined>(groupsKey);

/// Registers an entry in a list while the component is mounted; returns the unregister.
export function register(list: Foldable[] | undefined, entry: Foldable): () => void {
  list?.push(entry);
  return () => {
    const at = list?.indexOf(entry) ?? -1;
    if (at >= 0) list!.splice(at, 1);
  };
}

/// The enter and leave motions of the fold list around a row.
export interface FoldList {
  enter: FoldMotion;
  leave: FoldMotion;
}
export const provideFoldList = (list: FoldList) => setContext(foldListKey, list);
export const foldListAround = (): FoldList | undefined => getContext<FoldList | undefined>(foldListKey);

/// Runs a change with the sidebar's instant flag on for one render, so that what it opens shows at
/// once instead of folding in.
export async function openAtOnce(setInstant: (isOn: boolean) => void, run: () => void): Promise<void> {
  setInstant(true);
  run();
  await tick();
  setInstant(false);
}
