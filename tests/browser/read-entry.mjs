// The readers bundled for a page of their own, without the dispatch's separately loaded modules.
import { readDocx } from "../../web/read/docx.ts";
import { readHtml } from "../../web/read/html.ts";
import { readOdt } from "../../web/read/odt.ts";
import { readRtf } from "../../web/read/rtf.ts";
import { toMarkdown } from "../../web/read/toMarkdown.ts";

const imported = ({ body, lost, images }) => ({ text: toMarkdown(body), lost: [...lost].sort(), images: [...images.keys()] });

window.readers = {
  docx: async (bytes) => imported(await readDocx(new Uint8Array(bytes))),
  html: async (bytes) => imported(readHtml(new Uint8Array(bytes))),
  odt: async (bytes) => imported(await readOdt(new Uint8Array(bytes))),
  rtf: async (bytes) => imported(await readRtf(new Uint8Array(bytes))),
};
