import { say } from "../words";
import { ioError } from "./fileError";
import { documentExtensions } from "./fileDialogs";
import { extensionOf } from "./paths";
import { createPdfPrinter, type PrintPage } from "./printFrame";
import { DialogSlot, imageSizeMembers } from "./questions";
import type { Fetch } from "./shell";
import type { FileMembers } from "./types";

/// What the browser's file members use of the page.
export interface FilePage extends PrintPage {
  confirm?: (text: string) => boolean;
  alert?: (text: string) => void;
  fetch?: Fetch;
}

/// What a browser accepts in the document picker besides the given extensions.
export const documentAccept = [...documentExtensions.map((extension) => "." + extension), "text/markdown", "text/plain"];

function pageDocument(page: FilePage) {
  const document = page.document;
  if (!document?.createElement || !document.body) throw new Error("This page has no document to show files in.");
  return { document: document as Pick<Document, "createElement">, body: document.body };
}

// Resolves with the chosen files, or none when the picker was cancelled: without the input's
// `cancel` event the promise would never settle.
function chooseFiles(page: FilePage, accept: string, multiple: boolean): Promise<File[]> {
  const { document, body } = pageDocument(page);
  return new Promise((done) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.multiple = multiple;
    input.hidden = true;
    const finish = (files: File[]) => {
      input.remove();
      done(files);
    };
    input.addEventListener("change", () => finish([...(input.files ?? [])]), { once: true });
    input.addEventListener("cancel", () => finish([]), { once: true });
    body.append(input);
    input.click();
  });
}

async function bytesOf(file: Blob): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}

/// UTF-8 text as a browser reads a picked document: a byte-order mark stays, bad bytes become U+FFFD.
export function decodeUtf8(bytes: Uint8Array): string {
  return new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes);
}

function download(page: FilePage, data: BlobPart, type: string, name: string): void {
  const { document } = pageDocument(page);
  if (!page.URL) throw new Error("This page cannot download files.");
  const address = page.URL.createObjectURL(new Blob([data], { type }));
  const link = document.createElement("a");
  link.href = address;
  link.download = name;
  link.click();
  page.URL.revokeObjectURL(address);
}

const refuse = (message: string) => async (): Promise<never> => {
  throw ioError(message);
};

/// The file members and questions of the browser platform: file inputs, downloads and the
/// browser's own confirmation and alert, refusing what needs paths.
export function browserFileMembers(page: FilePage): FileMembers {
  const cannotWrite = refuse("A browser cannot write files.");
  const cannotRead = refuse("A browser cannot read files by path.");

  const tell = async (title: string, text: string) => page.alert?.(title + "\n\n" + text);
  return {
    readFile: cannotRead,
    readBytes: cannotRead,
    readBundle: refuse("A browser cannot read folders."),
    writeFile: cannotWrite,
    keepCopy: cannotWrite,
    writeBytes: cannotWrite,
    writeBundle: cannotWrite,
    heldBeside: async () => [],
    writeBeside: async () => undefined,

    async fetchUrl(url) {
      if (!page.fetch) throw new Error("This page cannot fetch addresses.");
      const reply = await page.fetch(url, {});
      if (!reply.ok) throw new Error(String(reply.status));
      return bytesOf(await reply.blob());
    },

    async pickFile(extensions = []) {
      const given = extensions.map((extension) => extension.toLowerCase());
      const accept = [...documentAccept, ...given.map((extension) => "." + extension)].join(",");
      const [file] = await chooseFiles(page, accept, false);
      if (!file) return null;
      const bytes = await bytesOf(file);
      if (given.includes(extensionOf(file.name))) return { path: null, name: file.name, bytes };
      return { path: null, name: file.name, text: decodeUtf8(bytes), modified: null };
    },

    pickPath: async () => null,

    async pickImages() {
      const files = await chooseFiles(page, "image/*,.heic", true);
      return Promise.all(files.map(async (file) => ({ name: file.name, bytes: await bytesOf(file) })));
    },

    async saveAs(text, name) {
      download(page, text, "text/markdown", name);
      return { path: null, name, modified: null };
    },

    async saveWithFormat(_title, _directory, stem, _formats, extension, make) {
      const name = stem + "." + extension;
      const made = await make(extension, name);
      if ("bundle" in made) throw ioError("A browser cannot save folders.");
      download(page, made as BlobPart, "application/octet-stream", name);
      return { path: null, name, modified: null, extension };
    },

    printPdf: createPdfPrinter(page),
    fontFile: async (family) => {
      throw new Error(say("messages.fonts.browser", { family }));
    },
    instanceFont: async () => {
      throw new Error(say("messages.fonts.variable"));
    },
    ownHeif: async () => null,

    askToSave: async (name) => (page.confirm?.(say("messages.save.browser", { name })) ? "discard" : "cancel"),
    askToOverwrite: async () => false,
    askToReplaceFile: async () => false,
    askToReload: async () => false,
    askToReplace: async () => "cancel",
    askToConvert: async () => false,
    askToClose: async () => false,
    askToBundle: async () => "markdown",
    tell,
    ...imageSizeMembers(new DialogSlot(), tell),
    writeClipboard: async () => undefined,
  };
}
