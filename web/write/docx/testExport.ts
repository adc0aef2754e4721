// Exports made in tests: a Markdown text written as DOCX with the options its settings line gives.
import { unzipSync, strFromU8 } from "fflate";
import parseBlocks from "../../document/blocks/blocks";
import { paperLooks } from "../../document/looks/derived";
import { resolve } from "../../document/looks/looks";
import { getPath } from "../../document/style/model";
import { paperOf } from "../../document/style/paper";
import { readSettingsLine } from "../../document/settings/settingsLine";
import { findSettingsLineIn } from "../../document/settings/settingsLinePlace";
import { pictureOf } from "../../pictures";
import type { ExportOptions, ExportPicture } from "../options";
import { write } from "./index";

/// The export options a text's settings line gives, with pictures read from the given bytes.
export function optionsOf(text: string, pictures: Record<string, Uint8Array> = {}, extra: ExportOptions = {}): ExportOptions {
  const found = findSettingsLineIn(text);
  const settings = found ? readSettingsLine(found.text)?.settings : undefined;
  const map = new Map<string, ExportPicture | null>();
  for (const [path, bytes] of Object.entries(pictures)) {
    const picture = pictureOf(bytes);
    map.set(
      path,
      picture
        ? { kind: picture.kind, type: picture.type, extension: picture.extension, width: picture.width, height: picture.height, bytes }
        : null,
    );
  }
  return {
    styles: paperLooks(resolve(settings)),
    paper: paperOf(getPath(settings, "page") as never),
    page: (getPath(settings, "page") as Record<string, unknown>) ?? null,
    pictures: map,
    file: "test.md",
    date: "26/12/2026",
    ...extra,
  };
}

/// The DOCX bytes of a text.
export async function docxOf(text: string, pictures: Record<string, Uint8Array> = {}, extra: ExportOptions = {}): Promise<Uint8Array> {
  const model = parseBlocks(text, { images: true, file: "test.md", date: "26/12/2026" });
  const bytes = await write(model, "test", text, optionsOf(text, pictures, extra));
  return typeof bytes === "string" ? new TextEncoder().encode(bytes) : bytes;
}

/// The parts of a package as texts (pictures as their lengths).
export function partsOf(bytes: Uint8Array): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, data] of Object.entries(unzipSync(bytes)))
    out[name] = /\.(xml|rels)$/.test(name) ? strFromU8(data) : `${data.length} bytes`;
  return out;
}
