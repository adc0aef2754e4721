// What the PDF reader's tests share: the library's resources read from the installed package,
// and PDFs made by the document tools of the machine.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { resources } from "./library";

const packageFolder = join(process.cwd(), "node_modules/pdfjs-dist");

/// Reads the library's character maps and decoders from the installed package.
export function useInstalledResources(): void {
  resources.load = async (name) => {
    const folder = name.endsWith(".bcmap") ? "cmaps" : name.endsWith(".wasm") ? "wasm" : null;
    if (!folder || !/^[\w.-]+$/.test(name)) throw new Error("No " + name);
    return new Uint8Array(readFileSync(join(packageFolder, folder, name)));
  };
}

/// A scratch folder for a test's files.
export const scratch = (): string => mkdtempSync(join(tmpdir(), "pdf-read-"));

/// The PDF LibreOffice makes of a document file (tagged when asked; read with the given import
/// filter, else the one its name asks for).
export function officePdf(folder: string, file: string, isTagged = false, importFilter?: string): Uint8Array {
  const filter = isTagged ? 'pdf:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"}}' : "pdf";
  const out = join(folder, isTagged ? "tagged" : "plain");
  const reading = importFilter ? [`--infilter=${importFilter}`] : [];
  execFileSync(
    "soffice",
    [`-env:UserInstallation=file://${folder}/profile`, "--headless", ...reading, "--convert-to", filter, "--outdir", out, file],
    {
      stdio: "ignore",
      timeout: 120_000,
    },
  );
  const base = file.slice(file.lastIndexOf("/") + 1).replace(/\.[^.]+$/, "");
  return new Uint8Array(readFileSync(join(out, base + ".pdf")));
}

/// Writes bytes to a file of the folder and gives its path.
export function put(folder: string, name: string, bytes: Uint8Array | string): string {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

/// The words of a text.
export const wordsOf = (text: string): string[] => text.split(/[^\p{L}\p{N}]+/u).filter((word) => word !== "");

/// A PDF made by the layout engine the PDF writer uses: its content, creator and attached files.
export function enginePdf(
  content: unknown[],
  options: { creator?: string; files?: Record<string, Uint8Array | string>; isCompressed?: boolean; pageSize?: string } = {},
): Uint8Array {
  const files = Object.fromEntries(
    Object.entries(options.files ?? {}).map(([name, bytes]) => [
      name,
      Buffer.from(typeof bytes === "string" ? new TextEncoder().encode(bytes) : bytes).toString("base64"),
    ]),
  );
  const input = JSON.stringify({
    content,
    creator: options.creator ?? "Tests",
    files,
    isCompressed: options.isCompressed ?? true,
    pageSize: options.pageSize ?? "A4",
  });
  return new Uint8Array(
    execFileSync("node", [join(process.cwd(), "tests/fixtures/pdfread/engine-pdf.mjs")], { input, maxBuffer: 64 << 20 }),
  );
}
