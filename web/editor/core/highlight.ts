// The classes syntax tags get in the formatted and in the Markdown view.
import { syntaxHighlighting } from "@codemirror/language";
import type { Extension } from "@codemirror/state";
import { tagHighlighter, tags as t } from "@lezer/highlight";
import { underlineTag } from "../../document";

const headings = [t.heading1, t.heading2, t.heading3, t.heading4, t.heading5, t.heading6];

/// The formatted view's highlight classes; links get theirs from the drawing, which knows
/// whether a bracketed text is one.
export function formattedHighlight(): Extension {
  return syntaxHighlighting(
    tagHighlighter([
      ...headings.map((tag, i) => ({ tag, class: `cm-heading cm-heading--${i + 1}` })),
      { tag: t.strong, class: "cm-strong" },
      { tag: t.emphasis, class: "cm-emphasis" },
      { tag: t.strikethrough, class: "cm-strikethrough" },
      { tag: underlineTag, class: "cm-underline" },
      { tag: t.url, class: "cm-url" },
      { tag: t.monospace, class: "cm-monospace" },
      { tag: [t.processingInstruction, t.meta, t.contentSeparator], class: "cm-mark" },
      { tag: t.quote, class: "cm-quote" },
    ]),
  );
}

/// The Markdown view's highlight classes.
export function markdownHighlight(): Extension {
  return syntaxHighlighting(
    tagHighlighter([
      { tag: [t.heading, ...headings], class: "cm-md-heading" },
      { tag: t.strong, class: "cm-md-strong" },
      { tag: t.emphasis, class: "cm-md-emphasis" },
      { tag: t.strikethrough, class: "cm-md-strike" },
      { tag: underlineTag, class: "cm-md-underline" },
      { tag: [t.link, t.url], class: "cm-md-link" },
      { tag: [t.processingInstruction, t.meta, t.contentSeparator], class: "cm-md-mark" },
      { tag: t.quote, class: "cm-md-quote" },
      { tag: [t.comment, t.blockComment, t.lineComment], class: "cm-md-comment" },
    ]),
  );
}
