// One layout from text to answer, as the worker and the in-page fallback run it.
import { parseBlocks } from "../document";
import type { FontRecord } from "../fonts";
import { breakStarts, pageLayout, type LayoutEngine, type LayoutOptions } from "./functions";
import type { LayoutAnswer } from "./protocol";

const themesOf = (themes: LayoutOptions["imageThemes"]) =>
  themes ? { separate: themes.separate ?? false, light: themes.light, dark: themes.dark } : null;

/// Lays the text out with fonts already resolved: the block model with pictures, the page layout
/// and the forced breaks.
export async function answerOf(
  engine: LayoutEngine,
  text: string,
  options: LayoutOptions,
  fonts: Record<string, FontRecord> | undefined,
): Promise<LayoutAnswer> {
  const model = parseBlocks(text, { images: true, file: options.file, date: options.date, imageThemes: themesOf(options.imageThemes) });
  const laid = await pageLayout(engine, model, text, { ...options, fonts });
  return { ...laid, forced: breakStarts(model, { styles: options.styles }) };
}

/// A failure's message, else its text.
export function messageOf(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    const message = (error as { message: string }).message;
    if (message) return message;
  }
  return String(error);
}
