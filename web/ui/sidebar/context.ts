// What a sidebar gives the components inside it.
import { getContext, setContext } from "svelte";

/// The sidebar's search: on while the window store has a non-blank search text for it.
export type SidebarSearch = () => { isOn: boolean; query: string };

const key = Symbol("sidebar");

/// Provides a sidebar's search to its content.
export function provideSidebar(search: SidebarSearch): void {
  setContext(key, search);
}

/// The search of the sidebar around, or one that is always off.
export function sidebarSearch(): SidebarSearch {
  return getContext<SidebarSearch | undefined>(key) ?? (() => ({ isOn: false, query: "" }));
}
