// The icon set: every line icon of the interface, read once from its SVG file.
import { readIcon, type IconPath } from "./iconGeometry";

const files = import.meta.glob<string>("./icons/svg/*.svg", { query: "?raw", import: "default", eager: true });

const sources = new Map<string, string>(Object.entries(files).map(([path, text]) => [path.replace(/^.*\/|\.svg$/g, ""), text]));
const read = new Map<string, IconPath[]>();

/// The names of every icon in the set.
export const iconNames: readonly string[] = Object.freeze([...sources.keys()].sort());

/// The paths of a named icon, read once; null for a name outside the set.
export function iconPaths(name: string): IconPath[] | null {
  let paths = read.get(name);
  if (paths) return paths;
  const source = sources.get(name);
  if (source === undefined) return null;
  paths = readIcon(source);
  read.set(name, paths);
  return paths;
}
