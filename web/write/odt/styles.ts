import { points, textOf } from "../../document/looks/derived";
import type { Look, Looks } from "../../document/looks/types";
import type { Faces } from "./faces";
import { attr, hex, paragraphProps, pt, textProps, type ParagraphFlags } from "./xml";

/// One indent step of a quote, in points.
export const quoteIndent = 28.8;

/// The list roles with their paragraph style names.
export const listStyles: Readonly<Record<string, string>> = {
  "list.number": "Numbered_20_List",
  "list.bullet": "Bulleted_20_List",
  "list.task": "Task_20_List",
};

const display = (name: string) => name.replace(/_20_/g, " ");

/// Whether a look starts a new page.
export const breaks = (look: Look | undefined) => look?.break?.before === "page";

/// A paragraph style element.
export function paragraphStyle(
  name: string,
  parts: { parent?: string; next?: string; paragraph?: string; text?: string; extra?: string; isAutomatic?: boolean },
): string {
  const shown = !parts.isAutomatic && name.includes("_20_") ? attr("style:display-name", display(name)) : "";
  return (
    `<style:style${attr("style:name", name)}${shown} style:family="paragraph"${attr("style:parent-style-name", parts.parent)}` +
    `${attr("style:next-style-name", parts.next)}${parts.extra ?? ""}>` +
    (parts.paragraph ? `<style:paragraph-properties${parts.paragraph}/>` : "") +
    (parts.text ? `<style:text-properties${parts.text}/>` : "") +
    "</style:style>"
  );
}

/// A text style element.
export function textStyle(name: string, text: string, isAutomatic = false): string {
  const shown = !isAutomatic && name.includes("_20_") ? attr("style:display-name", display(name)) : "";
  return `<style:style${attr("style:name", name)}${shown} style:family="text"><style:text-properties${text}/></style:style>`;
}

const bold = (look: Look) => attr("fo:font-weight", (look.font?.weight ?? 400) >= 600 ? "bold" : "normal");
const face = (faces: Faces, role: string) => attr("style:font-name", faces.of(role));
const breakOf = (look: Look): ParagraphFlags["breakBefore"] => (breaks(look) ? "page" : null);

/// The common styles of `styles.xml`, in their fixed order.
export function commonStyles(looks: Looks, faces: Faces): string {
  const text = looks.text;
  const out: string[] = [];
  out.push(
    '<style:default-style style:family="paragraph"><style:paragraph-properties fo:margin-top="0in" fo:margin-bottom="0.08in"/>' +
      `<style:text-properties${face(faces, "text")}${textProps(text)} fo:language="en" fo:country="US"/></style:default-style>`,
    paragraphStyle("Standard", {}),
    '<style:style style:name="Frame" style:family="graphic"/>',
    paragraphStyle("Text_20_body", {
      parent: "Standard",
      paragraph: paragraphProps(text, { breakBefore: breakOf(text) }),
      text: textProps(text),
    }),
    paragraphStyle("Heading", {
      parent: "Standard",
      next: "Text_20_body",
      paragraph: ' fo:margin-top="0.17in" fo:margin-bottom="0.08in" fo:keep-with-next="always"',
      text: ' fo:font-weight="bold"',
    }),
  );
  for (let level = 1; level <= 6; level++) {
    const look = looks[`heading.${level}`];
    out.push(
      paragraphStyle(`Heading_20_${level}`, {
        parent: "Heading",
        next: "Text_20_body",
        extra: attr("style:default-outline-level", level),
        paragraph: paragraphProps(look, { breakBefore: breakOf(look), keepWithNext: true }),
        text: face(faces, `heading.${level}`) + textProps(look) + bold(look),
      }),
    );
  }
  const quote = looks.quote;
  out.push(
    paragraphStyle("Quotations", {
      parent: "Standard",
      paragraph: paragraphProps(quote, { extra: quoteIndent, breakBefore: breakOf(quote) }),
      text: face(faces, "quote") + textProps({ ...quote, color: quote.color ?? "#595959" }),
    }),
  );
  const code = looks["code.block"];
  out.push(
    paragraphStyle("Preformatted_20_Text", {
      parent: "Standard",
      paragraph: paragraphProps(code, { align: "start" }),
      text: face(faces, "code.block") + textProps(code),
    }),
    paragraphStyle("Horizontal_20_Line", {
      parent: "Standard",
      next: "Text_20_body",
      paragraph: ' fo:margin-bottom="0.1in" fo:border-bottom="0.75pt solid #808080" fo:padding="0in"',
      text: ' fo:font-size="6pt"',
    }),
  );
  const image = looks.image;
  const imageLook = textOf("image", image);
  out.push(
    paragraphStyle("Image", {
      parent: "Standard",
      paragraph: paragraphProps(
        { ...imageLook, margin: { ...imageLook.margin, left: 0, right: 0 }, indent: {}, line: { height: 1.2 } },
        { keepWithNext: true, breakBefore: breakOf(image) },
      ),
    }),
    paragraphStyle("Caption", { parent: "Standard" }),
    figureStyle("Figure", imageLook, faces),
    paragraphStyle("List_20_Contents", { parent: "Standard", paragraph: ' fo:margin-bottom="0.03in"' }),
  );
  for (const [role, name] of Object.entries(listStyles)) {
    const look = looks[role];
    out.push(
      paragraphStyle(name, {
        parent: "List_20_Contents",
        paragraph: paragraphProps(look, { top: 0, bottom: points(look).gap, breakBefore: breakOf(look) }),
        text: face(faces, role) + textProps(look),
      }),
    );
  }
  const table = looks.table;
  out.push(
    paragraphStyle("Table_20_Contents", {
      parent: "Standard",
      paragraph: paragraphProps(table, { align: "start", top: 0, bottom: 0 }),
      text: face(faces, "table") + textProps(table),
    }),
    paragraphStyle("Table_20_Heading", {
      parent: "Table_20_Contents",
      text: attr("fo:font-weight", (looks.table.header?.font?.weight ?? 700) >= 600 ? "bold" : "normal"),
    }),
  );
  const running = looks.running;
  out.push(
    paragraphStyle("Header_20_and_20_Footer", {
      parent: "Standard",
      paragraph:
        ' fo:margin-top="0pt" fo:margin-bottom="0pt" fo:margin-left="0pt" fo:margin-right="0pt" fo:text-indent="0pt" fo:text-align="start"',
      text: face(faces, "running") + textProps(running),
    }),
  );
  for (const name of ["Header", "Footer"]) {
    out.push(paragraphStyle(name, { parent: "Header_20_and_20_Footer" }));
    out.push(paragraphStyle(`${name}_Center`, { parent: name, paragraph: ' fo:text-align="center"' }));
    out.push(paragraphStyle(`${name}_Right`, { parent: name, paragraph: ' fo:text-align="end"' }));
  }
  const inline = looks["code.inline"];
  out.push(
    textStyle("Source_20_Text", face(faces, "code.inline") + (hex(inline?.color) ? attr("fo:color", hex(inline?.color)) : "")),
    textStyle(
      "Internet_20_link",
      ' fo:color="#000080" style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"',
    ),
    textStyle(
      "Visited_20_Internet_20_Link",
      ' fo:color="#800000" style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"',
    ),
  );
  return out.join("");
}

/// The caption style over a picture: the caption look with a top margin of 0.4 of its size.
export function figureStyle(name: string, look: Look, faces: Faces, isAutomatic = false): string {
  const size = look.sizePt ?? 11;
  return paragraphStyle(name, {
    parent: "Caption",
    isAutomatic,
    paragraph: paragraphProps({ ...look, margin: { ...look.margin, left: 0, right: 0 }, indent: {} }, { top: size * 0.4 }),
    text: face(faces, "image") + textProps(look),
  });
}

/// Page size and margins, and the header and footer room, in points.
export interface PageFrame {
  width: number;
  height: number;
  margin: { top: number; bottom: number; left: number; right: number };
  header: number;
  footer: number;
}

/// The page layout "pm1" with its header and footer room.
export function pageLayout(frame: PageFrame, hasHeader: boolean, hasFooter: boolean): string {
  const top = hasHeader ? frame.header : frame.margin.top;
  const bottom = hasFooter ? frame.footer : frame.margin.bottom;
  const room = (margin: number, at: number) => pt(Math.max(0, margin - at - 8));
  return (
    '<style:page-layout style:name="pm1">' +
    `<style:page-layout-properties${attr("fo:page-width", pt(frame.width))}${attr("fo:page-height", pt(frame.height))}` +
    `${attr("style:print-orientation", frame.width > frame.height ? "landscape" : "portrait")}` +
    `${attr("fo:margin-top", pt(top))}${attr("fo:margin-bottom", pt(bottom))}${attr("fo:margin-left", pt(frame.margin.left))}${attr("fo:margin-right", pt(frame.margin.right))}/>` +
    (hasHeader
      ? `<style:header-style><style:header-footer-properties${attr("fo:min-height", room(frame.margin.top, frame.header))} fo:margin-bottom="8pt" style:dynamic-spacing="false"/></style:header-style>`
      : "<style:header-style/>") +
    (hasFooter
      ? `<style:footer-style><style:header-footer-properties${attr("fo:min-height", room(frame.margin.bottom, frame.footer))} fo:margin-top="8pt" style:dynamic-spacing="false"/></style:footer-style>`
      : "<style:footer-style/>") +
    "</style:page-layout>"
  );
}
