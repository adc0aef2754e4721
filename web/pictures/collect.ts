// The pictures an import finds, each stored once however often it appears.
import type { Asset } from "../platform/types";
import { hashOf } from "./png";
import { ImageStore } from "./store";

/// Collects imported pictures; equal bytes share the first one's path.
export function readImages(): { add(bytes: Uint8Array, name: string): string; entries(): Asset[] } {
  const store = new ImageStore();
  const paths = new Map<string, string>();
  return {
    add(bytes, name) {
      const key = `${bytes.length} ${hashOf(bytes)}`;
      const known = paths.get(key);
      if (known !== undefined) return known;
      const path = store.add(bytes, name);
      paths.set(key, path);
      return path;
    },
    entries: () => store.entries(),
  };
}
