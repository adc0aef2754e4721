// The export dispatch bundled for a page of its own, with a writer that hands back what it got.
import { exportText } from "../../web/write/export.ts";
import { ImageStore } from "../../web/pictures/store.ts";

window.exporter = {
  // The pictures a format's writer receives, as their kind, sniffed size and twin size.
  pictures: async (text, format, entries) => {
    let seen = null;
    const writer = async () => (_model, _name, _text, options) => {
      seen = options.pictures;
      return "";
    };
    const images = new ImageStore(entries.map(([path, bytes]) => [path, new Uint8Array(bytes)]));
    await exportText(text, format, "pictures", { images }, { writer });
    return Object.fromEntries(
      [...seen].map(([path, picture]) => [
        path,
        {
          kind: picture.kind,
          width: picture.width,
          height: picture.height,
          png: picture.png ? [picture.png.width, picture.png.height] : null,
        },
      ]),
    );
  },
};
