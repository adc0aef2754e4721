// The pictures an import finds, each stored once however often it appears.
import type { Asset } from "../platform/types";
import { hashOf } from "./png";
import { ImageStore, sameBytes } from "./store";

/// Collects imported pictures under free "assets/" paths; equal bytes share the first one's path.
export function readImages(): { add(bytes: Uint8Array, name: string): string; entries(): Asset[] } {
  const store = new ImageStore();
  const paths = new Map<string, string[]>();
  return {
    add(bytes, name) {
      // Equal fingerprints are compared in full: two pictures that merely share a hash stay two.
      const key = `${bytes.length} ${hashOf(bytes)}`;
      const same = paths.get(key) ?? [];
      const known = same.find((path) => sameBytes(store.get(path)!, bytes));
      if (known !== undefined) return known;
      const path = store.add(bytes, name);
      paths.set(key, [...same, path]);
      return path;
    },
    entries: () => store.entries(),
  };
}
