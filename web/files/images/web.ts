// The pictures a web page links on web servers, downloaded into the document's image store.
import { picturePaths } from "../../document/blocks/blocks";
import { heicOrTiffOf, pictureOf, type ImageStore } from "../../pictures";

const workers = 6;

// The name a downloaded picture is stored by: the last segment of the address's path.
function stemOf(address: string): string {
  try {
    const segments = new URL(address).pathname.split("/").filter((segment) => segment !== "");
    const last = decodeURIComponent(segments.at(-1) ?? "");
    const dot = last.lastIndexOf(".");
    return (dot > 0 ? last.slice(0, dot) : last) || "image";
  } catch {
    return "image";
  }
}

/// Downloads the web pictures of a text (six at a time) into the store; the map goes from each
/// address, decoded as picture links are, to its store path.
export async function keepWebPictures(
  text: string,
  fetch: (address: string) => Promise<Uint8Array>,
  store: ImageStore,
): Promise<Map<string, string>> {
  const queue = [...new Set(picturePaths(text).filter((path) => /^https?:\/\//i.test(path)))];
  const kept = new Map<string, string>();
  const work = async () => {
    for (let address = queue.shift(); address !== undefined; address = queue.shift()) {
      let bytes: Uint8Array;
      try {
        bytes = await fetch(encodeURI(address));
      } catch {
        // What cannot be fetched stays linked to the web.
        continue;
      }
      const extension = pictureOf(bytes)?.extension ?? heicOrTiffOf(bytes);
      if (!extension) continue;
      kept.set(address, store.add(bytes, `${stemOf(address)}.${extension}`));
    }
  };
  await Promise.all(Array.from({ length: workers }, work));
  return kept;
}
