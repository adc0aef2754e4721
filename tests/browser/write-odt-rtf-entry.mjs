// The ODT and RTF writers bundled for a page of their own, with the model they start from.
import parseBlocks from "../../web/document/blocks/blocks.ts";
import { write as odt } from "../../web/write/odt/index.ts";
import { write as rtf } from "../../web/write/rtf/index.ts";

const writers = { odt, rtf };

window.writeDocument = async (kind, text, options) => {
  const pictures = new Map((options.pictures ?? []).map(([path, picture]) => [path, { ...picture, bytes: new Uint8Array(picture.bytes) }]));
  const out = await writers[kind](parseBlocks(text, { images: true }), "report", text, { ...options, pictures });
  return [...(typeof out === "string" ? new TextEncoder().encode(out) : out)];
};
