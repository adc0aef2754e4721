// The page view in the real program: the document laid out on sheets with its running header and
// page numbers, and typing there saved as in the other views.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const settingsLine =
  '<!-- lumisoria v1\npage:{ header:{ content:"| {{title}} |\\n|---|" } footer:{ content:"| {{page.number}} / {{page.count}} |\\n|:-:|" } }\n-->\n\n';
const body =
  "# Field Notes\n\n" +
  Array.from(
    { length: 90 },
    (_, at) =>
      `Entry ${at + 1}: the river rose again overnight and the path by the mill stayed under water until noon, so the count waited.`,
  ).join("\n\n") +
  "\n";

// The running rows drawn on the sheets, in document order: place and text.
const runningRows = (program) =>
  program.run(`return [...document.querySelectorAll('.cm-running')].map((row) => [row.dataset.place, row.innerText.trim()]);`);

async function inPageView(program) {
  const [id] = await waitFor("the window", () => (visibleWindows("notes.md").length === 1 ? visibleWindows("notes.md") : null));
  xdotool("windowfocus", "--sync", id);
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+equal");
  return id;
}

test("the page view shows the sheets with the running header and the page numbers", async (t) => {
  const program = await startOnFile(t, "notes.md", settingsLine + body);
  await waitFor("the text", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("Entry 1:"),
  );
  await inPageView(program);
  // Only the sheets on screen are drawn: the last page's footer first, then the first page's rows.
  const toOffset = (where) =>
    program.run(`const view = document.querySelector('.cm-content').cmTile.root.view;
      view.dispatch({ selection: { anchor: ${where} }, scrollIntoView: true });`);
  await waitFor("the first footer", async () => (await runningRows(program)).some(([place]) => place === "footer"), { timeout: 60000 });
  let pages = 0;
  await toOffset("view.state.doc.length");
  await waitFor(
    "the last page's footer",
    async () => {
      const last = (await runningRows(program)).find(([place, text]) => place === "footer" && /^(\d+) \/ \1$/.test(text));
      pages = last ? Number(last[1].split(" / ")[0]) : 0;
      return pages >= 3;
    },
    { timeout: 60000 },
  ).catch(() => {});
  assert.ok(pages >= 3, `${pages} pages: ${JSON.stringify(await runningRows(program))}`);
  const lastRows = await runningRows(program);
  assert.ok(
    lastRows.filter(([place]) => place === "header").every(([, text]) => text === "Field Notes"),
    `rows ${JSON.stringify(lastRows)}`,
  );
  await toOffset("0");
  let rows = [];
  await waitFor("the first page's rows", async () => {
    rows = await runningRows(program);
    return rows.some(([place, text]) => place === "footer" && text === `1 / ${pages}`);
  }).catch(() => {});
  assert.deepEqual(rows.slice(0, 2), [
    ["header", "Field Notes"],
    ["footer", `1 / ${pages}`],
  ]);
  if (process.env.LUMISORIA_SHOTS) {
    const shot = async (name) =>
      writeFileSync(join(process.env.LUMISORIA_SHOTS, name), Buffer.from(await program.client.takeScreenshot(), "base64"));
    await program.run("for (const element of document.querySelectorAll('*')) if (element.scrollTop > 0) element.scrollTop = 0;");
    await shot("pages-top.png");
  }
  // Sheets are drawn as page breaks between them.
  const breaks = await program.run("return document.querySelectorAll('.cm-page-break').length");
  assert.ok(breaks >= 1, `${breaks} page breaks`);
});

test("a document typed in the page view saves as in the other views", async (t) => {
  const program = await startOnFile(t, "notes.md", settingsLine + body);
  const path = join(program.home, "work", "notes.md");
  await waitFor("the text", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("Entry 1:"),
  );
  await inPageView(program);
  await waitFor("the pages", async () => (await program.run("return document.querySelectorAll('.cm-running.footer').length")) >= 1, {
    timeout: 60000,
  });
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+End");
  xdotool("key", "Return");
  xdotool("type", "--delay", "20", "Last entry typed on the sheet.");
  await waitFor("the typed text", async () =>
    (await program.run("return document.querySelector('.cm-content').innerText")).includes("Last entry typed on the sheet."),
  );
  xdotool("key", "ctrl+s");
  await waitFor("the saved file", () => readFileSync(path, "utf8").includes("Last entry typed on the sheet."));
  assert.equal(readFileSync(path, "utf8"), settingsLine + body + "\nLast entry typed on the sheet.\n");
});
