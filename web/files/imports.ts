// The one road from the files controller to the readers of foreign formats.
import type { Importer } from "./files";

/// Converts a foreign file with the readers, loaded the first time one is opened; pictures come
/// back as the pairs the image store is made of.
export const importFile: Importer = async (bytes, name, onPage) => {
  const { importDocument } = await import("../read");
  const result = await importDocument(bytes, name, onPage);
  return { ...result, images: [...result.images] };
};
