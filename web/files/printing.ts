import { familiesOf, paperLooks, type Looks } from "../document";
import type { PaperRecord } from "../document/style/paper";
import { fontUrl } from "../fonts/embedded";
import { printFamily } from "../fonts/fonts";
import type { Platform } from "../platform/types";
import { say } from "../words/words.svelte";
import { printDocument, type PictureReader, type PrintOptions } from "../write";

/// What printing a window's document reads.
export interface PrintSources {
  platform: Pick<Platform, "printPage" | "tell">;
  /// The editor's text, or null before an editor holds one.
  text(): string | null;
  /// The print's name: the document's name without its extension, taken as it is.
  name(): string;
  looks(): Looks;
  page(): { margin?: Record<string, unknown> | null } | null;
  paper(): PaperRecord;
  pictures?: PictureReader;
  /// The placeholder values and picture themes of the document.
  values?: PrintOptions["values"];
  /// The bytes of an embedded font file by name; the program's own files by default.
  faces?: (name: string) => Promise<Uint8Array | null>;
}

// An embedded face the page cannot fetch leaves the print in the stacks' other families.
const embeddedFace = async (name: string): Promise<Uint8Array | null> => {
  const address = fontUrl(name);
  if (!address) return null;
  const reply = await fetch(address);
  return reply.ok ? new Uint8Array(await reply.arrayBuffer()) : null;
};

/// Prints the document through the print page; a failure is told with its text.
export async function printWindow(sources: PrintSources): Promise<void> {
  const name = sources.name();
  try {
    const text = sources.text();
    if (text === null) return;
    const looks = paperLooks(sources.looks());
    const stacks = Object.fromEntries(Object.entries(familiesOf(looks)).map(([role, family]) => [role, printFamily(family)]));
    const job = await printDocument({
      text,
      name,
      stacks,
      looks,
      page: sources.page() as never,
      paper: sources.paper(),
      pictures: sources.pictures,
      values: sources.values,
      faces: sources.faces ?? embeddedFace,
      language: typeof document !== "undefined" ? document.documentElement.lang || undefined : undefined,
    });
    await sources.platform.printPage(job);
  } catch (failure) {
    const text = failure instanceof Error ? failure.message : String(failure);
    await sources.platform.tell(say("messages.print", { name }), text);
  }
}
