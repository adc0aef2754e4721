// The offer to shrink pictures wider than the page shows before they are added.
import { typeOf, type PictureRecord } from "../../pictures";
import type { ImageSizeQuestion } from "../../platform/types";

/// What the offer needs: the text column in CSS pixels, the window's storage and the questions.
export interface ShrinkNeeds {
  column: number;
  storage: { getItem(key: string): string | null; setItem(key: string, value: string): void } | null;
  ask(question: ImageSizeQuestion): Promise<number | null>;
  tell(title: string, text: string): Promise<void>;
  say(key: string, values?: Record<string, string | number>): string;
}

const scales = [1, 2, 3];
const key = "images.shrink";

function readChoice(storage: ShrinkNeeds["storage"]): number {
  let stored: string | null = null;
  try {
    stored = storage?.getItem(key) ?? null;
  } catch {
    stored = null;
  }
  const value = Math.round(Number(stored ?? 1));
  return Number.isNaN(value) ? 0 : Math.min(3, Math.max(0, value));
}

/// The pictures, some shrunk after asking, or null when the user cancelled (or, asked, nothing
/// could be made smaller).
export async function offerShrink(pictures: PictureRecord[], isAsked: boolean, needs: ShrinkNeeds): Promise<PictureRecord[] | null> {
  const { imageSize, shrinkImage } = await import("../../pictures/shrink");
  const column = Math.round(needs.column);
  const measured = await Promise.all(
    pictures.map(async (picture) => {
      const type = typeOf(picture.name);
      return { ...picture, type, size: await imageSize(picture.bytes, type) };
    }),
  );
  const choice = readChoice(needs.storage);
  const threshold = column * (choice === 3 ? 3 : scales[choice]);
  const large = measured.filter((picture) => picture.size && picture.size.width > (isAsked ? column : threshold));
  const { say } = needs;
  if (large.length === 0) {
    if (!isAsked) return pictures;
    const first = measured[0];
    await needs.tell(
      say("messages.shrink.cannot", { name: first.name }),
      say(first.size ? "messages.shrink.narrow" : "messages.shrink.kind"),
    );
    return null;
  }
  const one = large.length === 1 ? large[0] : null;
  const chosen = await needs.ask({
    title: one ? say("messages.shrink.title", { name: one.name }) : say("messages.shrink.many", { count: large.length }),
    text: one ? say("messages.shrink.one", { width: one.size!.width, height: one.size!.height }) : say("messages.shrink.several"),
    options: [...scales.map((scale) => say("messages.shrink.option", { scale, width: scale * column })), say("messages.shrink.original")],
    selected: choice,
  });
  if (chosen === null) return null;
  try {
    needs.storage?.setItem(key, String(chosen));
  } catch {
    // A window without storage asks again next time.
  }
  if (chosen === 3) return pictures;
  const width = column * scales[chosen];
  try {
    return await Promise.all(
      measured.map(async (picture, index) => {
        if (!picture.size || picture.size.width <= width) return pictures[index];
        const shrunk = await shrinkImage({ name: picture.name, bytes: picture.bytes, type: picture.type }, width);
        return { ...pictures[index], ...shrunk, path: undefined };
      }),
    );
  } catch (error) {
    const problem = error instanceof Error ? error.message : String(error);
    await needs.tell(say("messages.shrink.failed"), say("messages.shrink.asIs", { problem }));
    return pictures;
  }
}
