import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { command, probeProgram, startProgram, waitFor } from "./harness.mjs";

// Markup that would write a marker file through the bridge if any of it ran.
function hostileMarkup(marker) {
  const write =
    `fetch('lumisoria://app/__cmd/write_file',{method:'POST',headers:{'content-type':'application/json'},` +
    `body:JSON.stringify({path:'${marker}',text:'ran',expected:null,encoding:null})})`;
  return [
    `<img src=x onerror="${write}">`,
    `<svg onload="${write}"><circle r="4"/></svg>`,
    `<iframe srcdoc="<script>${write.replaceAll("'", "&#39;")}</script><script>parent.${write.replaceAll("'", "&#39;")}</script>"></iframe>`,
  ].join("\n\n");
}

test("markup from a document runs nothing, in the editor or put into the page itself", async (t) => {
  let marker;
  const program = await startProgram({
    program: probeProgram,
    prepare: (home) => {
      marker = join(home, "work", "marker.txt");
      const path = join(home, "work", "hostile.md");
      writeFileSync(path, `# Notes\n\n${hostileMarkup(marker)}\n\nEnd of notes.\n`);
      return [path];
    },
  });
  t.after(() => program.stop());
  await waitFor("the document in the editor", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("End of notes."),
  );
  // Wherever document markup ends up in the page, the policy stops its scripts; each refusal is
  // reported, so the test knows every handler had its chance.
  const violations = await program.run(
    `
    const seen = [];
    document.addEventListener("securitypolicyviolation", (event) => seen.push(event.effectiveDirective));
    const holder = document.createElement("div");
    holder.innerHTML = arguments[0];
    const failed = new Promise((done) => holder.querySelector("img").addEventListener("error", done, { once: true }));
    document.body.append(holder);
    await failed;
    while (!seen.includes("script-src-attr")) await new Promise((next) => setTimeout(next, 20));
    // Its frame would hold back the page's own calls below.
    holder.remove();
    return seen;`,
    hostileMarkup(marker),
  );
  assert.ok(violations.includes("script-src-attr"), violations.join());
  // The same request from the page's own script does write, so the marker would have shown.
  const control = join(program.home, "work", "control.txt");
  assert.equal((await command(program, "write_file", { path: control, text: "ok", expected: null, encoding: null })).status, 200);
  assert.ok(existsSync(control));
  assert.equal(existsSync(marker), false);
});

// Values of the wrong type for every argument key the commands read.
const keys = [
  "path",
  "text",
  "expected",
  "encoding",
  "name",
  "directory",
  "stem",
  "extension",
  "info",
  "keep",
  "make",
  "url",
  "paths",
  "untouched",
  "files",
  "theme",
  "red",
  "green",
  "blue",
  "fading",
  "hidden",
  "width",
  "height",
  "frame",
  "normal",
  "address",
  "key",
  "value",
  "shortcuts",
  "id",
  "shown",
  "language",
  "family",
  "weight",
  "italic",
  "isOn",
  "crop",
  "error",
  "title",
  "titleBar",
  "marks",
  "event",
  "message",
  "kind",
  "buttons",
  "multiple",
  "filters",
  "defaultPath",
];
const wrongRecords = [5, true, [5], { name: 5 }, -1.5].map((value) => Object.fromEntries(keys.map((key) => [key, value])));

// Commands that take no arguments run whatever record they get, so they are sent only bodies
// that are not records, which every command refuses before it runs.
const withoutArguments = new Set([
  "take_opened_file",
  "close_spare",
  "open_window",
  "show_window",
  "recent_files",
  "quit_app",
  "relaunch_app",
  "close_cancelled",
  "window_corners",
  "system_accent",
  "screen_density",
  "system_languages",
  "list_fonts",
  "system_font",
  "new_version",
  "check_update",
  "can_update",
  "update_app",
  "update_progress",
  "own_heif",
  "take_screenshot",
]);

test("arguments of the wrong type to every command and shell operation are refused and the program stays up", async (t) => {
  const program = await startProgram({ program: probeProgram });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  // The test program's own commands (which evaluate scripts, wait and echo) are left out.
  const names = (await command(program, "probe_command_names")).value.filter((name) => !name.startsWith("probe_"));
  assert.ok(names.includes("write_file") && names.includes("set_shortcuts"), names.join());
  const operations = [
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:dialog|message",
    "plugin:window|set_title",
    "plugin:window|set_fullscreen",
    "plugin:event|listen",
    "plugin:event|unlisten",
  ];
  const replies = await program.run(
    `
    const [names, records, skipped] = arguments;
    const send = (name, body) => fetch("lumisoria://app/__cmd/" + encodeURIComponent(name), {
      method: "POST", headers: { "content-type": "application/json" }, body,
    }).then((reply) => reply.status, (failure) => "failed: " + failure);
    const replies = [];
    for (const name of names) {
      for (const body of ["[5]", "5", '[{"name":5}]', '"x"']) replies.push([name, body, await send(name, body)]);
      if (skipped.includes(name)) continue;
      for (const record of records) replies.push([name, JSON.stringify(record), await send(name, JSON.stringify(record))]);
    }
    return replies;`,
    [...names, ...operations],
    wrongRecords,
    [...withoutArguments],
  );
  for (const [name, body, status] of replies) {
    if (!body.startsWith("{")) assert.equal(status, 400, `${name} ${body}`);
    else assert.equal(typeof status, "number", `${name} ${body}: ${status}`);
  }
  // The reported crash: filters of the wrong shape.
  for (const filters of [[{ name: 5 }], [5]]) {
    const refused = await command(program, "plugin:dialog|open", { filters });
    assert.equal(refused.status, 400);
    assert.match(refused.value, /invalid args `filters`/);
  }
  assert.equal((await command(program, "probe_label")).value, "main");
});

test("the page may compile WebAssembly and start its own workers, but never evaluate text as script", async (t) => {
  const program = await startProgram({ program: probeProgram });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  const result = await program.run(`
    const outcome = (run) => { try { run(); return "ran"; } catch (failure) { return failure.name; } };
    // The smallest valid module: the magic number and the version.
    const wasm = await WebAssembly.compile(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])).then(() => "compiled", (failure) => failure.name);
    const violations = [];
    document.addEventListener("securitypolicyviolation", (event) => violations.push(event.effectiveDirective));
    // A module worker of the program's own origin is let through: this path is served as the page
    // itself, so the worker fails on its content, with no refusal reported.
    await new Promise((done) => { new Worker("/assets/no-such-worker.js", { type: "module" }).onerror = done; });
    const ownRefused = violations.includes("worker-src");
    const blob = outcome(() => new Worker(URL.createObjectURL(new Blob(["postMessage(1)"], { type: "text/javascript" }))));
    const evaluated = outcome(() => eval("1 + 1"));
    const made = outcome(() => new Function("return 1")());
    window.__inlineRan = false;
    const script = document.createElement("script");
    script.textContent = "window.__inlineRan = true";
    document.body.append(script);
    while (!violations.includes("script-src-elem")) await new Promise((next) => setTimeout(next, 20));
    if (blob === "ran") while (!violations.includes("worker-src")) await new Promise((next) => setTimeout(next, 20));
    return { wasm, ownRefused, evaluated, made, inline: window.__inlineRan, violations };`);
  assert.equal(result.wasm, "compiled");
  assert.equal(result.evaluated, "EvalError");
  assert.equal(result.made, "EvalError");
  assert.equal(result.inline, false);
  assert.equal(result.ownRefused, false);
  assert.ok(result.violations.includes("worker-src"), "a blob worker is refused");
});
