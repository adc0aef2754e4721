// The DOCX export bundled for a page of its own: the dispatch with the writer linked in.
import { resolve } from "../../web/document/index.ts";
import { exportText } from "../../web/write/export.ts";
import { write } from "../../web/write/docx/index.ts";

window.exporter = {
  docx: async (text) => {
    const started = performance.now();
    const bytes = await exportText(text, "docx", "long", { styles: resolve() }, { writer: async () => write });
    return { time: performance.now() - started, size: bytes.length };
  },
};
