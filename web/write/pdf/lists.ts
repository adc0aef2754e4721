// Lists: measured marker columns, vector bullets, numbers and task checkboxes.
import { markerColumn, markerGlyph, markerPicture, type ListBlock } from "../../document";
import { within, type BuildContext } from "./context";
import type { PdfNode } from "./types";
import { sans, type RoleRecord } from "./roles";
import { colors } from "./runs";

const defaultAscent = 0.969;

// The width of a number's text in em, by the widths of its characters.
function numberWidth(text: string): number {
  let em = 0;
  for (const ch of text) em += ch === "1" ? 0.41 : ch === "." ? 0.29 : 0.62;
  return em * 11;
}

function escapeAttribute(value: string): string {
  return value.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`);
}

/// The task checkbox of a role as a drawing, followed by an invisible box character.
export function checkbox(isTicked: boolean, role: RoleRecord, context: BuildContext): PdfNode[] {
  const taskLook = context.looks["list.task"];
  const a = role.size * (taskLook?.marker?.size ?? 1.1);
  const ascent = role.font?.ascent ?? defaultAscent;
  const fill = escapeAttribute(context.checks.fill);
  const ring = escapeAttribute(context.checks.ring);
  const scale = (a * 0.7) / 16;
  const svg = isTicked
    ? `<svg xmlns="http://www.w3.org/2000/svg" width="${a}" height="${a}" viewBox="0 0 ${a} ${a}">` +
      `<circle cx="${a / 2}" cy="${a / 2}" r="${a / 2}" fill="${fill}"/>` +
      `<path d="M3.5 8.5l3 3 6-7" transform="translate(${a * 0.15} ${a * 0.15}) scale(${scale})" fill="none" stroke="#ffffff" ` +
      `stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/></svg>`
    : `<svg xmlns="http://www.w3.org/2000/svg" width="${a}" height="${a}" viewBox="0 0 ${a} ${a}">` +
      `<circle cx="${a / 2}" cy="${a / 2}" r="${(a - 1.125) / 2}" fill="none" stroke="${ring}" stroke-width="1.125"/></svg>`;
  context.used.add("Mono");
  return [
    { svg, width: a, height: a, relativePosition: { x: 0, y: role.size * (ascent - 0.35) - a / 2 } },
    {
      text: [{ text: isTicked ? "☑" : "☐", font: "Mono", opacity: 0 }],
      fontSize: role.size,
      lineHeight: role.lineHeight,
      font: role.family,
    },
  ];
}

function bulletMarker(role: RoleRecord, context: BuildContext, look: { marker?: RoleRecord["marker"] }): PdfNode[] {
  const picture = markerPicture({ marker: look.marker }, context.depth);
  const glyph = markerGlyph({ marker: look.marker }, context.depth);
  const color = look.marker?.color ?? role.color ?? colors.text;
  const ascent = role.font?.ascent ?? defaultAscent;
  const size = role.size;
  context.used.add(sans);
  return [
    {
      svg: picture.svg(color),
      width: size * picture.width,
      height: size * picture.height,
      relativePosition: { x: size * picture.lead, y: size * (ascent - picture.raise - picture.height) },
    },
    {
      text: [
        { text: glyph.symbol, fontSize: size / 2, opacity: 0, font: sans },
        { text: "\u00a0", font: role.family },
      ],
      fontSize: size,
      lineHeight: role.lineHeight,
      font: role.family,
    },
  ];
}

function lastNodeWithoutBottom(nodes: PdfNode[]): void {
  let node = nodes[nodes.length - 1];
  while (node) {
    if (Array.isArray(node.stack) && node.stack.length) node = node.stack[node.stack.length - 1];
    else if (Array.isArray(node.columns) && node.columns.length) node = node.columns[node.columns.length - 1];
    else break;
  }
  if (node) node.margin = [node.margin?.[0] ?? 0, node.margin?.[1] ?? 0, node.margin?.[2] ?? 0, 0];
}

/// The nodes of a list.
export function listNodes(block: ListBlock, context: BuildContext): PdfNode[] {
  const role = block.kind ? (context.roles[`list.${block.kind}`] ?? context.role) : context.role;
  const l = (x: number) => (context.pt(x) * role.size) / context.roles.text.size;
  const last = `${block.start + block.items.length - 1}.`;
  const f = numberWidth(last);
  const bulletLook = role.marker ? role : (context.roles["list.bullet"] ?? role);
  const p = markerColumn({ marker: bulletLook.marker }) * 11;
  const m = (block.isOrdered ? Math.max(9.9, f) : p) + 3.08;
  const h = block.isOrdered ? Math.max(7, f + 0.5) : p;
  const markerWidth = l(h);
  const gap = l(m - h);
  const checkGap = l(5.28);
  const inner = within(context, { role, depth: context.depth + 1, width: context.width - markerWidth - gap });
  const ordinalFont = (text: string) => (role.font && [...text].some((ch) => !role.font!.has(ch.codePointAt(0)!)) ? sans : role.family);
  const items = block.items.map((item, index) => {
    const content = context.nodesOf(item.blocks, inner);
    const body = content.length
      ? content
      : [{ text: "\u00a0", fontSize: role.size, lineHeight: role.lineHeight, margin: [0, 0, 0, role.gap] }];
    const box = item.task !== null ? checkbox(item.task, role, context) : null;
    const a = role.size * (context.looks["list.task"]?.marker?.size ?? 1.1);
    if (box && !block.isOrdered) {
      return {
        columns: [
          { width: a, stack: box },
          { width: "*", stack: body },
        ],
        columnGap: checkGap,
      };
    }
    let marker: PdfNode[];
    if (block.isOrdered) {
      const number = `${block.start + index}.`;
      context.used.add(ordinalFont(number));
      // The column is an estimate of the number's width: a wider number reaches left of it rather
      // than breaking before its dot.
      marker = [
        { text: number, alignment: "right", noWrap: true, font: ordinalFont(number), fontSize: role.size, lineHeight: role.lineHeight },
      ];
    } else marker = bulletMarker(role, context, bulletLook);
    const content2 = box
      ? [
          {
            columns: [
              { width: a, stack: box },
              { width: "*", stack: body },
            ],
            columnGap: checkGap,
          },
        ]
      : body;
    return {
      columns: [
        { width: markerWidth, stack: marker },
        { width: "*", stack: content2 },
      ],
      columnGap: gap,
    };
  });
  if (block.kind) {
    lastNodeWithoutBottom(items);
    return [
      {
        stack: items,
        font: role.family,
        fontSize: role.size,
        lineHeight: role.lineHeight,
        color: role.color ?? colors.text,
        margin: [0, role.marginTop, 0, role.marginBottom],
      },
    ];
  }
  return [{ stack: items, margin: [0, 0, 0, context.depth > 0 ? 0 : context.pt(8)] }];
}
