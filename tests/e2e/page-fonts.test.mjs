// The screen set in the paper's faces, in the real program: code blocks are drawn in the embedded
// code face in the formatted view as in the page view, and the page view follows the caret to
// the end of a long document.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { editorOn, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const view = "document.querySelector('.cm-content').cmTile.root.view";
const root = resolve(import.meta.dirname, "../..");
const codeFace = readFileSync(join(root, "node_modules/source-code-pro/TTF/SourceCodePro-Regular.ttf")).toString("base64");

async function toPages(program) {
  xdotool("key", "ctrl+equal");
  await waitFor("the page view", () => program.run("return document.querySelector('.editor.page:not(.pages-waiting)') !== null"));
  await waitFor("the pages laid out", () => program.run("return document.querySelectorAll('.cm-page-break').length > 0"), {
    timeout: 60000,
  });
}

// The code line's text box on screen, and beside it the same text set in Source Code Pro
// (registered here from its own file) and in the system's monospace face, at the line's size and
// on its background: the three boxes in the screenshot's pixels.
async function codeBoxes(program, text) {
  return program.run(
    `const [text, face] = arguments;
     for (const old of document.querySelectorAll(".glyph-probe")) old.remove();
     const view = ${view};
     const line = [...view.contentDOM.querySelectorAll(".cm-line")].find((element) => element.textContent === text);
     const range = document.createRange();
     range.selectNodeContents(line);
     const box = range.getBoundingClientRect();
     // The text's own element, which may set a size of its own inside the line.
     let inner = line;
     while (inner.children.length === 1 && inner.textContent === inner.children[0].textContent) inner = inner.children[0];
     const style = getComputedStyle(inner);
     const reference = new FontFace("Reference Code", Uint8Array.from(atob(face), (ch) => ch.charCodeAt(0)).buffer);
     const probe = (family, top) => {
       const holder = document.createElement("div");
       holder.className = "glyph-probe";
       const span = document.createElement("span");
       span.textContent = text;
       holder.append(span);
       Object.assign(holder.style, { position: "fixed", left: box.left + "px", top: top + (box.top % 1) + "px", zIndex: "100000",
         margin: "0", padding: "0", whiteSpace: "pre", lineHeight: "normal", background: getComputedStyle(line).backgroundColor, color: style.color,
         fontFamily: family, fontWeight: style.fontWeight, fontSize: parseFloat(style.fontSize) * view.scaleX + "px",
         letterSpacing: style.letterSpacing });
       document.body.append(holder);
       return span.getBoundingClientRect();
     };
     const crop = (rect) => [rect.left, rect.top, box.width, box.height].map((value) => Math.round(value * devicePixelRatio));
     return reference.load().then(() => {
       document.fonts.add(reference);
       const boxes = { line: crop(box), code: crop(probe("'Reference Code'", 400)), system: crop(probe("'DejaVu Sans Mono'", 480)) };
       return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(boxes))));
     });`,
    text,
    codeFace,
  );
}

// Which pixels of each box are ink, from one screenshot of the window.
async function inkOf(program, boxes) {
  const png = Buffer.from(await program.client.takeScreenshot(), "base64");
  const masks = {};
  for (const [name, [left, top, width, height]] of Object.entries(boxes)) {
    const rgb = execFileSync("convert", ["png:-", "-crop", `${width}x${height}+${left}+${top}`, "-depth", "8", "rgb:-"], { input: png });
    masks[name] = Array.from({ length: rgb.length / 3 }, (_, at) => rgb[at * 3] + rgb[at * 3 + 1] + rgb[at * 3 + 2] < 300);
  }
  return masks;
}

const differing = (a, b) => a.reduce((count, ink, at) => count + (ink !== b[at] ? 1 : 0), 0);
const inked = (mask) => mask.filter(Boolean).length;

// The line's glyphs are Source Code Pro's: nearly the same ink, far nearer than the system face's.
function assertCodeFace(masks, where) {
  const [toCode, toSystem] = [differing(masks.line, masks.code), differing(masks.line, masks.system)];
  assert.ok(inked(masks.line) > 100, `${where}: the line is drawn`);
  assert.ok(
    toCode < inked(masks.line) * 0.1 && toCode * 3 < toSystem,
    `${where}: ${JSON.stringify({ toCode, toSystem, ink: inked(masks.line) })}`,
  );
}

// With Skia painting on the CPU the pixels can lag the page by a few frames (a view just switched
// to, a probe just added): the boxes are measured and shot again until the line shows the code face.
function drawnInCodeFace(program, text, where) {
  return waitFor(
    `the ${where} drawn in the code face`,
    async () => {
      const boxes = await codeBoxes(program, text);
      assertCodeFace(await inkOf(program, boxes), where);
      return boxes;
    },
    { every: 250 },
  );
}

test("a code block is drawn in Source Code Pro in the formatted view as in the page view", async (t) => {
  const code = "const width = measure(line, face) + 42; // same on paper";
  const program = await editorOn(t, "code.md", `Some words before the code.\n\n\`\`\`\n${code}\n\`\`\`\n`, "Some words");
  await waitFor("the code face loaded", () =>
    program.run(
      "return [...document.fonts].some((face) => face.family.replace(/[\"']/g, '') === 'Source Code Pro' && face.status === 'loaded')",
    ),
  );
  await program.run("return document.fonts.ready.then(() => true)");
  const formattedBoxes = await drawnInCodeFace(program, code, "formatted view");

  await program.run("for (const old of document.querySelectorAll('.glyph-probe')) old.remove(); return true;");
  await toPages(program);
  await program.run("return document.fonts.ready.then(() => true)");
  const pagedBoxes = await drawnInCodeFace(program, code, "page view");
  // Drawn at the same size there, the line's glyphs take the same box as in the formatted view.
  assert.deepEqual(pagedBoxes.line.slice(2), formattedBoxes.line.slice(2));
});

test("Ctrl+End in the page view of a 300-page document shows the caret on the last page", async (t) => {
  const words = (count, seed) =>
    Array.from({ length: count }, (_, at) => ["alpha", "beta", "gamma", "delta", "epsilon", "zeta"][(at + seed) % 6]).join(" ");
  const text =
    Array.from(
      { length: 2400 },
      (_, at) => (at % 40 === 0 ? `## Section ${at / 40 + 1}\n\n` : "") + `Paragraph ${at} ${words(40 + (at % 5) * 9, at)}.`,
    ).join("\n\n") + "\n\nThe very last words.\n";
  const program = await editorOn(t, "long.md", text, "Paragraph 0");
  await toPages(program);
  // Every page laid out: the worker's breaks reach the document's last part.
  await waitFor(
    "the whole document paginated",
    () => program.run(`return document.querySelector('.editor.page') !== null && !document.querySelector('.editor.pages-waiting')`),
    { timeout: 120000 },
  );
  xdotool("key", "ctrl+End");
  await waitFor(
    "the caret shown on the last page",
    () =>
      program.run(
        `const view = ${view};
         const head = view.state.selection.main.head;
         // The document's last words hold the caret (the blank line after them takes none).
         if (head < view.state.doc.toString().lastIndexOf("The very last words.")) return false;
         const caret = view.coordsAtPos(head);
         const frame = view.scrollDOM.getBoundingClientRect();
         if (!caret || caret.top < frame.top || caret.bottom > frame.bottom) return false;
         // No page break lies between the caret and the document's end.
         const breaks = [...document.querySelectorAll('.cm-page-break:not(.end)')].map((element) => element.getBoundingClientRect().top);
         return breaks.length > 0 && breaks.every((top) => top < caret.top);`,
      ),
    { timeout: 60000 },
  );
});
