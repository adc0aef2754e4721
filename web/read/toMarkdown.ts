// An imported body as Markdown of the dialect: the body rewritten, converted with our rules on
// turndown, and tidied.
import TurndownService from "turndown";
import { writeSpanSettings, type Settings } from "../document";
import { escapeText } from "./escape";
import { cellPipe, emptyMarker, rewriteBody } from "./rewrite";
import { safeHref } from "./safety";

const isBlank = (text: string) => text.trim() === "";
const single = (text: string | null) => (text ?? "").replace(/\s+/g, " ").trim();

function pictureForm(img: Element, title: string | null): string {
  const alt = single(img.getAttribute("alt")).replace(/[\\[\]]/g, "\\$&");
  let source = img.getAttribute("src") ?? "";
  if (/[\s()<>]/.test(source)) source = "<" + source.replace(/</g, "%3C").replace(/>/g, "%3E") + ">";
  const shown = single(title);
  const titlePart = shown === "" ? "" : ` "${shown.replace(/["\\]/g, "\\$&")}"`;
  return `![${alt}](${source}${titlePart})`;
}

const alignmentOf = (cell: Element) =>
  (cell.getAttribute("align") ?? /text-align\s*:\s*(\w+)/i.exec(cell.getAttribute("style") ?? "")?.[1] ?? "").toLowerCase();
const separators: Record<string, string> = { left: ":---", right: "---:", center: ":---:" };

function ancestorIs(node: Node, tags: RegExp): boolean {
  for (let parent = node.parentElement; parent; parent = parent.parentElement) if (tags.test(parent.tagName)) return true;
  return false;
}

function converter(): TurndownService {
  const service = new TurndownService({
    headingStyle: "atx",
    hr: "---",
    bulletListMarker: "-",
    codeBlockStyle: "fenced",
    fence: "```",
    emDelimiter: "*",
    strongDelimiter: "**",
    linkStyle: "inlined",
    br: "",
  });
  service.escape = escapeText;
  service.addRule("strikethrough", {
    filter: (node) => /^(DEL|S|STRIKE)$/.test(node.nodeName),
    replacement: (content) => (isBlank(content) ? content : `~~${content}~~`),
  });
  service.addRule("plainUnderline", { filter: ["u"], replacement: (content) => content });
  service.addRule("underline", {
    filter: (node) => node.nodeName === "U" && !ancestorIs(node, /^(A|H[1-6])$/) && node.querySelector("a") === null,
    replacement: (content) => (isBlank(content) ? content : `<u>${content}</u>`),
  });
  service.addRule("listItem", {
    filter: "li",
    replacement: (content, node) => {
      const parent = node.parentElement;
      let marker = "- ";
      if (parent?.tagName === "OL") {
        const index = [...parent.children].indexOf(node as Element);
        marker = `${(Number(parent.getAttribute("start")) || 1) + index}. `;
      }
      const body = content
        .replace(/^\n+/, "")
        .replace(/\n+$/, "\n")
        .replace(/\n(?=.)/g, "\n" + " ".repeat(marker.length));
      return marker + body + (node.nextSibling && !body.endsWith("\n") ? "\n" : "");
    },
  });
  service.addRule("fencedCode", {
    filter: (node) => node.nodeName === "PRE" && node.firstChild?.nodeName === "CODE",
    replacement: (_, node) => {
      const code = node.firstChild as Element;
      const text = code.textContent ?? "";
      const longest = Math.max(0, ...[...text.matchAll(/`+/g)].map((run) => run[0].length));
      const fence = "`".repeat(Math.max(3, longest + 1));
      const language = /(?:^|\s)language-(\S+)/.exec(code.getAttribute("class") ?? "")?.[1] ?? "";
      return `\n\n${fence}${language}\n${text.replace(/\n$/, "")}\n${fence}\n\n`;
    },
  });
  service.addRule("checkbox", {
    filter: (node) => node.nodeName === "INPUT" && (node.getAttribute("type") ?? "").toLowerCase() === "checkbox",
    replacement: (_, node) => ((node as Element).hasAttribute("checked") ? "[x] " : "[ ] "),
  });
  service.addRule("picture", {
    filter: "img",
    replacement: (_, node) => pictureForm(node as Element, (node as Element).getAttribute("title")),
  });
  service.addRule("figure", {
    filter: (node) => node.nodeName === "FIGURE" && node.querySelector("img") !== null,
    replacement: (_, node) => {
      const figure = node as Element;
      const img = figure.querySelector("img")!;
      const settings: string[] = [];
      const wrap = img.getAttribute("data-wrap");
      if (wrap === "left" || wrap === "right") settings.push(`align:${wrap} wrap:text`);
      const width = img.getAttribute("data-width") ?? "";
      if (/^\d+$/.test(width)) settings.push(`width:${width}`);
      const isTop = figure.parentElement?.tagName === "BODY";
      const comment = isTop && settings.length > 0 ? `<!-- ${settings.join(" ")} -->\n` : "";
      const caption = single(figure.querySelector("figcaption")?.textContent ?? null);
      return "\n\n" + comment + pictureForm(img, caption !== "" ? caption : img.getAttribute("title")) + "\n\n";
    },
  });
  service.addRule("colourSpan", {
    filter: (node) => node.nodeType === 1 && (node as Element).hasAttribute("data-span"),
    replacement: (content, node) => {
      if (isBlank(content)) return content;
      return `[${content}]${writeSpanSettings(JSON.parse((node as Element).getAttribute("data-span")!) as Settings)}`;
    },
  });
  service.addRule("link", {
    filter: "a",
    replacement: (content, node) => {
      const href = safeHref((node as Element).getAttribute("href"));
      if (href === null || isBlank(content)) return content;
      const title = single((node as Element).getAttribute("title"));
      const destination = /[\s<>]/.test(href) ? `<${href.replace(/[<>]/g, encodeURIComponent)}>` : href.replace(/[()]/g, "\\$&");
      return `[${content}](${destination}${title ? ` "${title.replace(/["\\]/g, "\\$&")}"` : ""})`;
    },
  });
  service.addRule("tableSection", { filter: ["thead", "tbody", "tfoot"], replacement: (content) => content });
  service.addRule("tableCell", {
    filter: ["th", "td"],
    replacement: (content) => " " + content.replace(/\s*\n\s*/g, " ").trim() + " |",
  });
  service.addRule("tableRow", {
    filter: "tr",
    replacement: (content, node) => {
      const table = (node as Element).closest("table");
      const isFirst = table?.querySelector("tr") === node;
      const line = "|" + content + "\n";
      if (!isFirst) return line;
      const cells = [...(node as Element).children].filter((cell) => cell.tagName === "TH" || cell.tagName === "TD");
      return line + "|" + cells.map((cell) => ` ${separators[alignmentOf(cell)] ?? "---"} |`).join("") + "\n";
    },
  });
  service.addRule("table", {
    filter: "table",
    replacement: (content, node) => {
      // A table that stands in the middle or at the right says so in its settings comment.
      const place = (node as Element).getAttribute("data-align");
      const isTop = (node as Element).parentElement?.tagName === "BODY";
      const comment = isTop && (place === "center" || place === "right") ? `<!-- align:${place} -->\n` : "";
      return "\n\n" + comment + content + "\n\n";
    },
  });
  return service;
}

let service: TurndownService | null = null;

const taskBox = /^([ ]*)((?:[-*+]|\d+[.)]) )?([☐☑☒✓✔])[ \t\u00a0]*/gm;

function tidy(markdown: string): string {
  let text = markdown
    .replace(
      taskBox,
      (_, indent: string, marker: string | undefined, box: string) => `${indent}${marker ?? "- "}${box === "☐" ? "[ ] " : "[x] "}`,
    )
    .replace(/^[ \t]+$/gm, "")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
  text = text.replace(/\s*\uE000$/, "");
  text = text.replace(/^(?:\uE000\n\n)+/, (run) => "\n\n".repeat(run.length / 3));
  text = text
    .replace(/\uE000\n\n/g, "\n\n")
    .replaceAll(emptyMarker, "")
    .replaceAll(cellPipe, "\\|");
  return text.trim() === "" ? "" : text.replace(/\s+$/, "") + "\n";
}

/// The Markdown of an imported body; the body is rewritten in place. Ends with one newline, or
/// is empty when nothing but white space results.
export function toMarkdown(body: HTMLElement): string {
  rewriteBody(body);
  service ??= converter();
  return tidy(service.turndown(body));
}
