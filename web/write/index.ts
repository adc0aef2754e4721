/// The writers of other formats and what they share: body markup, the HTML export, flat
/// paragraphs, plain text, picture shadows and the print page.
export { bodyHtml, wrapsText, type BodyOptions } from "./html/body";
export { default as htmlDocument, exportSheet, keptHeadHtml, type HtmlOptions, type KeptHead } from "./html/document";
export * from "./html/css";
export { escapeHtml, safeHref, safeColor } from "./html/escape";
export { paragraphsOf, type FlatItem, type FlatParagraphs, type FlatListItem, type Numbering } from "./html/flat";
export { default as plainText, plainTextOf } from "./html/plain";
export * from "./html/pictures";
export * from "./shadows/shadows";
export { printDocument, printSheet, type PrintOptions, type PrintJob } from "./print/printPage";
