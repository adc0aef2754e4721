// Test helper: a document as `cmark-gfm` reads it, from its XML output, reduced to the parts the
// block model is compared on.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

/// One element of cmark's XML tree.
export type XmlNode = { name: string; attrs: Record<string, string>; children: XmlNode[]; text: string };

const decode = (text: string) =>
  text.replace(/&(?:#x([0-9a-f]+)|#([0-9]+)|(lt|gt|amp|quot|apos));/gi, (_, hex, dec, name) =>
    hex
      ? String.fromCodePoint(parseInt(hex, 16))
      : dec
        ? String.fromCodePoint(Number(dec))
        : { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" }[name as "lt"]!,
  );

/// The XML of cmark-gfm (CommonMark, or with the GFM extensions) parsed into a tree.
export async function cmarkTree(markdown: string, gfm: boolean): Promise<XmlNode> {
  const extensions = gfm ? ["-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tasklist"] : [];
  const child = run("cmark-gfm", [...extensions, "-t", "xml"], { encoding: "utf8", maxBuffer: 64 << 20 });
  child.child.stdin!.end(markdown);
  const xml = (await child).stdout;
  const root: XmlNode = { name: "", attrs: {}, children: [], text: "" };
  const stack = [root];
  const body = xml.slice(xml.indexOf("<document"));
  for (const match of body.matchAll(/<(\/?)([a-z_]+)((?:\s+[a-z:_]+="[^"]*")*)\s*(\/?)>|([^<]+)/g)) {
    const [, closing, name, attrText, selfClosing, text] = match;
    const top = stack[stack.length - 1];
    if (text !== undefined) {
      top.text += decode(text);
    } else if (closing) {
      stack.pop();
    } else {
      const attrs: Record<string, string> = {};
      for (const [, key, value] of (attrText ?? "").matchAll(/([a-z:_]+)="([^"]*)"/g)) attrs[key] = decode(value);
      const node: XmlNode = { name, attrs, children: [], text: "" };
      top.children.push(node);
      if (!selfClosing) stack.push(node);
    }
  }
  return root.children[0];
}

/// cmark's trees of many texts, a few read at a time.
export async function cmarkTrees(texts: readonly string[], gfm: boolean): Promise<XmlNode[]> {
  const out: XmlNode[] = new Array(texts.length);
  let next = 0;
  const worker = async () => {
    for (let i = next++; i < texts.length; i = next++) out[i] = await cmarkTree(texts[i], gfm);
  };
  await Promise.all(Array.from({ length: 8 }, worker));
  return out;
}

/// The plain text of an inline element the way the block model gives it: soft and hard breaks as line ends, pictures as their alternative text.
export function inlineText(node: XmlNode, html: (tag: string) => string): string {
  switch (node.name) {
    case "text":
    case "code":
      return node.text;
    case "softbreak":
    case "linebreak":
      return "\n";
    case "html_inline":
      return html(node.text);
    default:
      return node.children.map((child) => inlineText(child, html)).join("");
  }
}
