// The formatted view in the real program: lists draw the markers a Markdown reader sees, and the
// head and comments take no room.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startOnFile, waitFor } from "./harness.mjs";
import { drawnMarkers, expectedMarkers, listsText } from "../fixtures/lists.mjs";

test("mixed nested lists draw the markers cmark-gfm reads, each line's text at its hang", async (t) => {
  const program = await startOnFile(t, "lists.md", listsText);
  const expected = expectedMarkers(listsText);
  // The parse and the decorations may reach the lower lists after the first drawing.
  let drawn;
  await waitFor("the last list drawn", async () => {
    drawn = await program.run(`return (${drawnMarkers})()`);
    return drawn.lines.length === expected.length && drawn.lines.at(-1) === expected.at(-1);
  }).catch(() => {});
  assert.deepEqual(drawn.faults, []);
  assert.deepEqual(drawn.lines, expected);
});

test("the frontmatter, the settings line and comments take no room", async (t) => {
  const head = "---\ntitle: Report\nauthor: Ana\n---\n\n<!-- lumisoria v1 text.font.size=12 -->\n\n";
  const body = "First paragraph.\n\n<!-- a note\nover two lines -->\n\nSecond paragraph.\n\n<!-- another -->\n\nThird.\n\nFourth.\n";
  const program = await startOnFile(t, "report.md", head + body);
  const shownRows = () =>
    program.run(`
    const content = document.querySelector('.cm-content')?.getBoundingClientRect().top ?? 0;
    return [...document.querySelectorAll('.cm-content .cm-line')]
      .filter((line) => line.getBoundingClientRect().height > 0)
      // Where the text starts: block spacing is drawn as the line's top border.
      .map((line) => [line.innerText, Math.round(line.getBoundingClientRect().top + parseFloat(getComputedStyle(line).borderTopWidth) - content), line.classList.contains("cm-block")]);
  `);
  const paragraphs = ["First paragraph.", "Second paragraph.", "Third.", "Fourth."];
  // The head and comments collapse once the parse has reached them.
  let rows;
  // Block classes, which carry the spacing, follow in idle time.
  await waitFor("the head collapsed and the blocks spaced", async () => {
    rows = await shownRows();
    return JSON.stringify(rows.map(([text]) => text)) === JSON.stringify(paragraphs) && rows.every(([, , isBlock]) => isBlock);
  }).catch(() => {});
  assert.deepEqual(
    rows.map(([text]) => text),
    paragraphs,
  );
  // Nothing above the first paragraph but the content's own padding, and a comment between two
  // paragraphs leaves the gap that plain text would.
  const tops = rows.map(([, top]) => top);
  assert.ok(tops[0] < 10, `the first paragraph starts ${tops[0]} px down`);
  const plain = tops[3] - tops[2];
  assert.ok(
    tops.slice(1).every((top, i) => Math.abs(top - tops[i] - plain) <= 1),
    `rows at ${tops}`,
  );
});
