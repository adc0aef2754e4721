// Making a document's TextPack or TextBundle on save: its text with the pictures it uses.
import type { Made } from "../../platform/types";
import { stemOf, themeVariantPaths, type ImageThemes } from "../formats";
import type { ImageStore } from "../pictures";
import type { Convert } from "../saving";

/// A converter for the bundle formats that hands every other format on to `next`. The pictures
/// are those the text uses, with the light and dark variants of its pictures.
export function bundleConvert(themes: () => ImageThemes, next?: Convert): Convert {
  return async (text, format, name, properties, images: ImageStore): Promise<Made> => {
    if (format !== "textpack" && format !== "textbundle") {
      if (!next) throw { kind: "io", message: `No converter for “${format}” is loaded.` };
      return next(text, format, name, properties, images);
    }
    const used = images.inUse(text, themeVariantPaths(text, themes()));
    // Loaded on first use: most windows never pack a bundle.
    const { bundleInfo, writeTextpack } = await import("./textpack");
    if (format === "textbundle") return { bundle: { info: bundleInfo, text, images: used } };
    return writeTextpack(text, used, stemOf(name));
  };
}
