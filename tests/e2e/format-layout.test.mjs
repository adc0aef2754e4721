// The format sidebar's layout and variables sections in the real program: a page margin and a
// new variable changed there reach the saved file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { editorOn, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

async function openFormat(program) {
  await waitFor("the format button", () => program.run("return document.querySelector('.toolbar .button.format') !== null"));
  await program.run("document.querySelector('.toolbar .button.format').click()");

  await waitFor("the format sidebar", () =>
    program.run("return document.querySelector('.sidebar.format.shown .section.layout .param') !== null"),
  );
}

// Focuses a field of the sidebar with its text selected, so that typing replaces it.
async function focusField(program, selector) {
  await waitFor(selector, () => program.run("return document.querySelector(arguments[0]) !== null", selector), { timeout: 60000 });
  await program.run("const field = document.querySelector(arguments[0]); field.focus(); field.select();", selector);
  await waitFor(`${selector} focused`, () =>
    program.run("return document.activeElement === document.querySelector(arguments[0])", selector),
  );
}

test("a top margin changed in the page view's layout section is saved in the settings line", { timeout: 180000 }, async (t) => {
  const program = await editorOn(t, "notes.md", "# Field Notes\n\nThe river rose again.\n", "The river rose again.");
  const path = join(program.home, "work", "notes.md");
  xdotool("key", "ctrl+equal");
  await openFormat(program);
  const field = ".sidebar.format .group.paper .param[data-key='page.margin.top'] input";
  await focusField(program, field);
  xdotool("type", "--delay", "20", "100");
  xdotool("key", "Return");
  await waitFor("the revert button of the changed margin", () =>
    program.run("return document.querySelector(\".sidebar.format .param[data-key='page.margin.top'] .revert\") !== null"),
  );
  xdotool("key", "ctrl+s");
  await waitFor("the saved settings line", () => readFileSync(path, "utf8").includes("margin:{ top:100 }"), { timeout: 60000 });
  const saved = readFileSync(path, "utf8");
  assert.match(saved, /<!-- lumisoria v1\b[\s\S]*?page:\{ margin:\{ top:100 \} \}[\s\S]*?-->/);
  assert.ok(saved.includes("# Field Notes\n\nThe river rose again.\n"), saved);
});

test("a variable added as “my title” is saved as my-title with its value quoted", { timeout: 180000 }, async (t) => {
  const program = await editorOn(t, "notes.md", "# Field Notes\n\nThe river rose again.\n", "The river rose again.");
  const path = join(program.home, "work", "notes.md");
  await openFormat(program);
  await focusField(program, ".sidebar.format .section.variables .adding input");
  xdotool("type", "--delay", "20", "my title");
  xdotool("key", "Return");
  // The new field's value takes the focus.
  const value = ".sidebar.format .section.variables .variable:not(.adding) .value input";
  await waitFor("the new field's value focused", () =>
    program.run("return document.activeElement === document.querySelector(arguments[0])", value),
  );
  assert.equal(await program.run("return document.querySelector('.sidebar.format .section.variables .name input').value"), "my-title");
  xdotool("type", "--delay", "20", "Notes: draft #2");
  xdotool("key", "Return");
  await waitFor("the value taken", () => program.run("return document.querySelector(arguments[0])?.value === 'Notes: draft #2'", value));
  xdotool("key", "ctrl+s");
  await waitFor("the saved frontmatter", () => readFileSync(path, "utf8").startsWith("---\n"), { timeout: 60000 });
  assert.equal(readFileSync(path, "utf8"), '---\nmy-title: "Notes: draft #2"\n---\n# Field Notes\n\nThe river rose again.\n');
});
