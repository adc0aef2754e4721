// The editor's one style sheet: rules read the look properties (with the factory values as
// fallbacks) and the classes the decorations put on lines and spans, so a change of style only
// changes properties.
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { markerPicture } from "../../document";

// CodeMirror's own left padding of a line, which the hang adds to.
const linePadding = "6px";
const base = "var(--base-size, 11pt)";
const factor = (name: string, fallback: number) => `calc(var(${name}, ${fallback}) * ${base})`;
const space = (name: string, fallback: number) => `${factor(name, fallback)} solid transparent`;

// The factory bullet shapes stand in until the looks are written.
const factoryShapes = [0, 1, 2].map((level) => {
  const picture = markerPicture({ marker: { symbol: "disc", size: 1.5 } }, level);
  return { ...picture, url: `url("data:image/svg+xml,${encodeURIComponent(picture.svg("black"))}")` };
});

/// The rules every view that collapses lines needs.
export const collapsedLineTheme: Extension = EditorView.baseTheme({
  ".cm-line.cm-collapsed-line": { height: "0", padding: "0", border: "0", overflow: "hidden" },
});

type Rules = Record<string, Record<string, string>>;

// The formatted view's fonts, and the Markdown view's look.
const viewFonts: Rules = {
  "&.cm-text .cm-scroller": {
    fontFamily: "var(--text--font-family, system-ui, sans-serif)",
    fontSize: "var(--text--font-size, 15px)",
    fontWeight: "var(--text--font-weight, 400)",
    lineHeight: "var(--text--line-height, 1.6)",
    letterSpacing: "calc(var(--text--letter-spacing, 0) * 1em)",
    color: "var(--text--color, var(--color--text--primary, inherit))",
    "--around-bold": "var(--text--bold, 650)",
  },
  "&.cm-markdown .cm-scroller": {
    fontFamily: "var(--markdown--font-family, var(--font--monospace, monospace))",
    fontSize: `calc(var(--markdown--font-size, 0.9) * ${base})`,
    fontWeight: "var(--markdown--font-weight, 400)",
    lineHeight: "var(--markdown--line-height, 1.55)",
    letterSpacing: "calc(var(--markdown--letter-spacing, 0) * 1em)",
    color: "var(--color--text--primary, inherit)",
  },
};

// Role name to its property prefix.
const prefix = (role: string) => `--${role.replace(/\./g, "-")}--`;

// Space above a block's first line and below its last, in the role's margins.
function blockSpacing(selector: string, role: string, top: number, bottom: number): Rules {
  const p = prefix(role);
  return {
    [`${selector}.cm-block-first`]: { borderTop: space(`${p}margin-top`, top) },
    [`${selector}.cm-block-last`]: { borderBottom: space(`${p}margin-bottom`, bottom) },
  };
}

// A role's font and colour on its lines, each over what surrounds it.
function roleFont(role: string, size: number, weight: string, height: string, bold: string): Record<string, string> {
  const p = prefix(role);
  return {
    fontFamily: `var(${p}font-family, inherit)`,
    fontSize: `calc(var(${p}font-size, ${size}) * 1em)`,
    fontWeight: `var(${p}font-weight, ${weight})`,
    lineHeight: `var(${p}line-height, ${height})`,
    letterSpacing: `calc(var(${p}letter-spacing, 0) * 1em)`,
    color: `var(${p}color, inherit)`,
    "--around-bold": `var(${p}bold, ${bold})`,
  };
}

const headingSizes = [1.6, 1.3, 1.15, 1.05, 1, 1];

function blocks(): Rules {
  const rules: Rules = {
    ...blockSpacing(".cm-block--paragraph", "text", 0.45, 0.45),
    ".cm-block--paragraph": {
      textAlign: "var(--text--align, left)",
      marginLeft: factor("--text--margin-left", 0),
      marginRight: factor("--text--margin-right", 0),
    },
    // A paragraph with its own settings carries its own text properties.
    ".cm-block--paragraph.cm-own-text": {
      fontFamily: "var(--text--font-family, inherit)",
      fontSize: "var(--text--font-size, inherit)",
      fontWeight: "var(--text--font-weight, inherit)",
      lineHeight: "var(--text--line-height, inherit)",
      letterSpacing: "calc(var(--text--letter-spacing, 0) * 1em)",
      color: "var(--text--color, inherit)",
      "--around-bold": "var(--text--bold, 650)",
    },
    ".cm-block--paragraph.cm-block-first": { borderTop: space("--text--margin-top", 0.45), textIndent: factor("--text--indent-first", 0) },
    ".cm-new-block, .cm-empty-paragraph": {
      borderTop: space("--text--margin-top", 0.45),
      borderBottom: space("--text--margin-bottom", 0.45),
    },
    ".cm-new-line": { borderBottom: space("--text--margin-bottom", 0.45) },
    ...blockSpacing(".cm-block--quote", "quote", 0.45, 0.45),
    ...blockSpacing(".cm-block--code", "code.block", 0.45, 0.45),
    ...blockSpacing(".cm-block--table", "table", 0.45, 0.45),
    ...blockSpacing(".cm-image-line", "image", 0.9, 0.9),
    // A block picture stands where its alignment puts it, over the paragraph's text alignment.
    ".cm-line.cm-image-block:not(.cm-image-wrap)": { textAlign: "var(--image--align, center)" },
    // The first line of the document stands at the margin, whatever block it starts.
    "& .cm-content > .cm-line.cm-line:first-child, & .cm-content > .cm-line.cm-line.cm-first-line": { borderTopWidth: "0" },
  };
  headingSizes.forEach((size, i) => {
    const role = `heading.${i + 1}`;
    const line = `.cm-block--heading.cm-block--level-${i + 1}`;
    Object.assign(rules, blockSpacing(line, role, 1.2, 0.45));
    rules[line] = { ...roleFont(role, size, "650", "1.3", "650"), textAlign: `var(${prefix(role)}align, inherit)` };
  });
  for (const kind of ["bullet", "number", "task"]) {
    const role = `list.${kind}`;
    const p = prefix(role);
    const line = `.cm-block--listItem.cm-list--${kind}`;
    const half = `calc(var(${p}gap, 0.2) * ${base} / 2)`;
    Object.assign(rules, {
      [line]: { ...roleFont(role, 1, "inherit", "inherit", "var(--around-bold)") },
      // Items of one list are half a gap apart on each side; only the list's ends take its margins.
      [`${line}.cm-block-first`]: { borderTop: space(`${p}margin-top`, 0.45) },
      [`${line}.cm-block-last`]: { borderBottom: space(`${p}margin-bottom`, 0.45) },
      [`${line}.cm-block-first.cm-after--listItem`]: { borderTop: `${half} solid transparent` },
      [`${line}.cm-block-last.cm-before--listItem`]: { borderBottom: `${half} solid transparent` },
      [`${line}.cm-nested-item.cm-block-first, ${line}.cm-item-paragraph`]: {
        borderTop: `calc(var(${p}gap, 0.2) * ${base}) solid transparent`,
      },
    });
  }
  return rules;
}

function markers(): Rules {
  const rules: Rules = {
    ".cm-line.cm-hanging": { paddingLeft: `calc(${linePadding} + var(--hang))`, textIndent: "calc(-1 * var(--hang))" },
    // Widths match what the hang was measured with; inline blocks would otherwise inherit the negative indent.
    ".cm-bullet, .cm-number, .cm-list-indent": { textIndent: "0" },
    ".cm-bullet": {
      display: "inline-block",
      width: "calc(var(--list-bullet--marker-room, 0.9) * 1em)",
      fontFamily: "var(--list-bullet--font-family, inherit)",
      textAlign: "center",
    },
    ".cm-number": {
      display: "inline-block",
      width: "var(--number)",
      whiteSpace: "pre",
      fontFamily: "var(--list-number--font-family, inherit)",
      color: "var(--list-number--marker-color, inherit)",
    },
    ".cm-task-checkbox": {
      // Form controls take a font of their own; the box is sized in the text's em.
      font: "inherit",
      appearance: "none",
      boxSizing: "border-box",
      width: "calc(var(--list-task--marker-size, 1) * 1em)",
      height: "calc(var(--list-task--marker-size, 1) * 1em)",
      margin: "0 0.2em 0 0",
      padding: "0",
      verticalAlign: "-0.15em",
      border: "1.5px solid var(--list-task--marker-color, currentcolor)",
      borderRadius: "50%",
      background: "transparent",
    },
    ".cm-task-checkbox:checked": {
      background: "var(--list-task--marker-color, currentcolor)",
      boxShadow: "inset 0 0 0 0.15em var(--color--background--primary, #fff)",
    },
    // A copy of the ancestors' markers that only takes their room.
    ".cm-list-indent": { visibility: "hidden", whiteSpace: "pre" },
  };
  factoryShapes.forEach((shape, i) => {
    const n = i + 1;
    rules[`.cm-bullet--${n}::before`] = {
      content: '""',
      display: "inline-block",
      width: `calc(var(--list-bullet--marker-width-${n}, ${shape.width}) * 1em)`,
      height: `calc(var(--list-bullet--marker-height-${n}, ${shape.height}) * 1em)`,
      verticalAlign: `calc(var(--list-bullet--marker-raise-${n}, ${shape.raise}) * 1em)`,
      backgroundColor: "var(--list-bullet--marker-color, currentcolor)",
      maskImage: `var(--list-bullet--marker-shape-${n}, ${shape.url})`,
      maskRepeat: "no-repeat",
      maskSize: "100% 100%",
      WebkitMaskImage: `var(--list-bullet--marker-shape-${n}, ${shape.url})`,
      WebkitMaskRepeat: "no-repeat",
      WebkitMaskSize: "100% 100%",
    };
  });
  return rules;
}

// Code blocks: a filled band with round ends, in the code font.
const fill = "var(--color--fill, rgb(127 127 127 / 0.1))";
const radius = "var(--radius--control, 6px)";
const codeRules: Rules = {
  ".cm-block--code": {
    fontFamily: "var(--code-block--font-family, var(--font--monospace, monospace))",
    fontSize: "calc(var(--code-block--font-size, 0.9) * 1em)",
    fontWeight: "var(--code-block--font-weight, 400)",
    lineHeight: "var(--code-block--line-height, 1.75)",
    color: "var(--code-block--color, inherit)",
    backgroundColor: fill,
    backgroundClip: "padding-box",
    paddingLeft: "1em",
    paddingRight: "1em",
  },
  ".cm-block--code.cm-block-first": { paddingTop: "0.727273em", borderTopLeftRadius: radius, borderTopRightRadius: radius },
  ".cm-block--code.cm-block-last": { paddingBottom: "0.727273em", borderBottomLeftRadius: radius, borderBottomRightRadius: radius },
  // Collapsed fences take no room: the lines inside them take the block's ends.
  ".cm-block--code.cm-block-first.cm-collapsed-line + .cm-line.cm-block--code": {
    borderTop: space("--code-block--margin-top", 0.45),
    paddingTop: "0.727273em",
    borderTopLeftRadius: radius,
    borderTopRightRadius: radius,
  },
  ".cm-line.cm-block--code:has(+ .cm-block--code.cm-block-last.cm-collapsed-line)": {
    borderBottom: space("--code-block--margin-bottom", 0.45),
    paddingBottom: "0.727273em",
    borderBottomLeftRadius: radius,
    borderBottomRightRadius: radius,
  },
};

const quoteRules: Rules = {
  ".cm-quote-line": {
    paddingLeft: "calc(1rem + var(--quote-level, 1) * 0.75rem)",
    color: "var(--quote--color, var(--color--text--secondary, #6e6e73))",
    fontFamily: "var(--quote--font-family, inherit)",
    fontStyle: "normal",
    backgroundImage: "repeating-linear-gradient(to right, var(--color--border--primary, #d2d2d7) 0 3px, transparent 3px 0.75rem)",
    backgroundSize: "calc(var(--quote-level, 1) * 0.75rem) 100%",
    backgroundRepeat: "no-repeat",
    backgroundPosition: "6px 0",
  },
  ".cm-rule-line": {
    backgroundImage: "linear-gradient(var(--color--border--primary, #d2d2d7), var(--color--border--primary, #d2d2d7))",
    backgroundSize: "100% 1px",
    backgroundPosition: "center",
    backgroundRepeat: "no-repeat",
  },
};

// Inline marks take their role's values over the surrounding block's.
const inlineRules: Rules = {
  ".cm-strong": {
    fontWeight: "var(--bold--font-weight, var(--around-bold, 650))",
    fontFamily: "var(--bold--font-family, inherit)",
    color: "var(--bold--color, inherit)",
  },
  ".cm-emphasis": { fontStyle: "italic", fontFamily: "var(--italic--font-family, inherit)", color: "var(--italic--color, inherit)" },
  ".cm-strikethrough": { textDecoration: "line-through", color: "var(--strikethrough--color, inherit)" },
  ".cm-underline": { textDecoration: "underline" },
  ".cm-link": { color: "var(--link--color, var(--color--text--link, #0066cc))", fontFamily: "var(--link--font-family, inherit)" },
  ".cm-monospace": {
    fontFamily: "var(--code-inline--font-family, var(--font--monospace, monospace))",
    fontSize: "calc(var(--code-inline--font-size, 0.9) * 1em)",
    color: "var(--code-inline--color, inherit)",
  },
  ".cm-mark": { color: "var(--color--text--secondary, #6e6e73)" },
  // A placeholder's value reads as text on a faint ground; a missing one stays as typed, dotted underneath.
  ".cm-variable": { backgroundColor: "var(--color--fill--secondary, rgba(120, 120, 128, 0.14))", borderRadius: "3px", padding: "0 2px" },
  ".cm-variable.missing": {
    backgroundColor: "transparent",
    color: "var(--color--text--secondary, #6e6e73)",
    textDecoration: "underline dotted",
  },
  // Colour spans: their own text colour, else the one that reads on their highlight.
  ".cm-span": {
    color: "var(--span--color, var(--span--highlight-text, inherit))",
    backgroundColor: "var(--span--background, transparent)",
    borderRadius: "2px",
  },
  ".highlight-transparent & .cm-span": {
    color: "var(--span--color, inherit)",
    backgroundColor: "color-mix(in srgb, var(--span--tint, transparent) 35%, transparent)",
  },
  ".cm-table-header, .cm-table-header .cm-table-cell": {
    fontFamily: "var(--table-header--font-family, inherit)",
    fontWeight: "var(--table-header--font-weight, var(--text--bold, 650))",
    color: "var(--table-header--color, inherit)",
    // Unset without a header spacing of its own, so the row's spacing is inherited.
    letterSpacing: "calc(var(--table-header--letter-spacing) * 1em)",
  },
};

// Only with highlighting does the Markdown view show marks by kind.
const markdownRules: Rules = {
  ".markdown-highlighted &.cm-markdown .cm-md-heading, .markdown-highlighted &.cm-markdown .cm-md-strong": {
    fontWeight: "var(--markdown--bold, 650)",
  },
  ".markdown-highlighted &.cm-markdown .cm-md-emphasis": { fontStyle: "italic" },
  ".markdown-highlighted &.cm-markdown .cm-md-strike": { textDecoration: "line-through" },
  ".markdown-highlighted &.cm-markdown .cm-md-underline": { textDecoration: "underline" },
  ".markdown-highlighted &.cm-markdown .cm-md-link": { color: "var(--color--text--link, #0066cc)" },
  ".markdown-highlighted &.cm-markdown .cm-md-mark, .markdown-highlighted &.cm-markdown .cm-md-quote, .markdown-highlighted &.cm-markdown .cm-md-comment":
    {
      color: "var(--color--text--secondary, #6e6e73)",
    },
};

const frameRules: Rules = {
  "&.cm-text .cm-content": { paddingBottom: "50vh" },
  // The centred layout's column, and the flush layout's side margins.
  ".centered &.cm-text .cm-content": {
    flexGrow: "0",
    width: "calc(var(--text-width, 800px) + 2rem)",
    maxWidth: "calc(100% - 2 * var(--centered-margin-side, 40px))",
    margin: "0 auto",
  },
  ".flush &.cm-text .cm-content": {
    paddingLeft: "var(--flush-margin-side, 24px)",
    paddingRight: "var(--flush-margin-side, 24px)",
  },
  ".cm-line.cm-quote-line.cm-hanging": { paddingLeft: "calc(1rem + var(--quote-level, 1) * 0.75rem + var(--hang))" },
  "& ::selection": {
    backgroundColor: "var(--color--selection--background, Highlight)",
    color: "var(--color--selection--text, HighlightText)",
  },
};

// One module for every state: a view mounts each module it has not seen and never takes one out.
let sheet: Extension | null = null;

/// The editor's style sheet; themes draw over it.
export function styleSheet(): Extension {
  sheet ??= [
    collapsedLineTheme,
    EditorView.baseTheme({
      ...viewFonts,
      ...frameRules,
      ...blocks(),
      ...codeRules,
      ...quoteRules,
      ...inlineRules,
      ...markers(),
      ...markdownRules,
    }),
  ];
  return sheet;
}
