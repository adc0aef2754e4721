import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { command, probeProgram, programWindows, startProgram, visibleWindows, waitFor } from "./harness.mjs";

async function started(t) {
  const program = await startProgram({ program: probeProgram });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  return program;
}

test("raw bodies and headers arrive unchanged, raw replies come back as bytes", async (t) => {
  const program = await started(t);
  const result = await program.run(`
    const body = new Uint8Array(1024 * 1024);
    for (let i = 0; i < body.length; i++) body[i] = (i * 7 + 3) & 255;
    let sum = 0n;
    for (const byte of body) sum = (sum * 31n + BigInt(byte)) & 0xffffffffffffffffn;
    const path = encodeURIComponent("/tmp/a b/ü.bin");
    const raw = await fetch("lumisoria://app/__cmd/probe_raw", {
      method: "POST", headers: { "content-type": "application/octet-stream", path, expected: "0" }, body,
    }).then((r) => r.json());
    const echoed = await fetch("lumisoria://app/__cmd/probe_echo", {
      method: "POST", headers: { "content-type": "application/octet-stream" }, body: body.subarray(0, 300000),
    }).then((r) => r.arrayBuffer());
    const same = echoed.byteLength === 300000 && new Uint8Array(echoed).every((b, i) => b === body[i]);
    return { raw, sum: sum.toString(), path, same, isBuffer: echoed instanceof ArrayBuffer };`);
  assert.equal(result.raw.size, 1024 * 1024);
  assert.equal(BigInt(result.raw.sum).toString(), result.sum);
  assert.equal(result.raw.path, result.path);
  assert.equal(result.raw.expected, "0");
  assert.ok(result.isBuffer && result.same);
});

test("replies to concurrent asynchronous commands reach their own promises, out of order", async (t) => {
  const program = await started(t);
  const result = await program.run(`
    const finished = [];
    const send = (ms, value) => fetch("lumisoria://app/__cmd/probe_wait", {
      method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ ms, value }),
    }).then((r) => r.json()).then((v) => { finished.push(v); return v; });
    const values = await Promise.all([send(600, "slow"), send(10, "fast"), send(300, { middle: 1 })]);
    return { values, finished };`);
  assert.deepEqual(result.values, ["slow", "fast", { middle: 1 }]);
  assert.deepEqual(result.finished, ["fast", { middle: 1 }, "slow"]);
});

test("failures arrive as JSON values: Error strings, FileError objects and the bridge's texts", async (t) => {
  const program = await started(t);
  assert.deepEqual(await command(program, "probe_fail", { file: true }), {
    status: 400,
    type: "application/json",
    value: { kind: "changed" },
  });
  assert.deepEqual((await command(program, "probe_fail", { file: false })).value, "plain failure");
  assert.deepEqual((await command(program, "probe_failx")).value, "Command probe_failx not found");
  assert.deepEqual((await command(program, "probe_fail", {})).value, "command probe_fail missing required key file");
  assert.deepEqual((await command(program, "probe_label")).value, "main");
});

test("frames other than the page's own top frame cannot run commands", async (t) => {
  const program = await started(t);
  const before = (await command(program, "plugin:window|title")).value;
  const result = await program.run(`
    const attack = (frame) => frame.contentWindow.fetch("lumisoria://app/__cmd/plugin%3Awindow%7Cset_title", {
      method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ title: "taken over" }),
    }).then((reply) => reply.status, (failure) => String(failure));
    const loaded = (frame) => new Promise((done) => { frame.addEventListener("load", done, { once: true }); document.body.append(frame); });
    // Frames of the page's own origin, made by a script: a blank one and a blob one.
    const blank = document.createElement("iframe");
    await loaded(blank);
    const blob = document.createElement("iframe");
    blob.src = URL.createObjectURL(new Blob(["<p>blob</p>"], { type: "text/html" }));
    await loaded(blob);
    // A frame of another origin is not even made, and its script would not run.
    const violations = [];
    document.addEventListener("securitypolicyviolation", (event) => violations.push(event.effectiveDirective));
    const data = document.createElement("iframe");
    data.src = "data:text/html," + encodeURIComponent("<script>parent.postMessage('ran', '*')<" + "/script>");
    document.body.append(data);
    while (!violations.includes("frame-src")) await new Promise((next) => setTimeout(next, 20));
    const result = { blank: await attack(blank), blob: await attack(blob), violations };
    for (const frame of [blank, blob, data]) frame.remove();
    return result;`);
  assert.equal(result.blank, 403);
  assert.equal(result.blob, 403);
  assert.ok(result.violations.includes("frame-src"));
  assert.equal((await command(program, "plugin:window|title")).value, before);
  assert.equal(visibleWindows("taken over").length, 0);
});

test("a frame of the page's own origin reaches the bridge neither itself nor through its parent, and never sees the key", async (t) => {
  const program = await started(t);
  const marker = join(program.home, "work", "marker.txt");
  await program.run(`
    const frame = document.createElement("iframe");
    frame.id = "attack";
    frame.srcdoc = "<p>inside</p>";
    await new Promise((done) => { frame.addEventListener("load", done, { once: true }); document.body.append(frame); });`);
  await program.client.switchToFrame(await program.client.findElement("css selector", "#attack"));
  const inside = await program.run(
    `const [marker] = arguments;
     const body = JSON.stringify({ path: marker, text: "ran", expected: null, encoding: null });
     const send = (call) => call("lumisoria://app/__cmd/write_file", { method: "POST", headers: { "content-type": "application/json" }, body })
       .then((reply) => reply.status, (failure) => failure.name);
     // A hook on the page's own prototypes would see the key if the page's fetch still used them.
     const set = parent.Headers.prototype.set;
     parent.Headers.prototype.set = function (name, value) { parent.__seen = String(name) + " " + String(value); return set.call(this, name, value); };
     const parentFetch = parent.fetch;
     return { own: await send(fetch), parent: await send(parent.fetch), top: await send(top.fetch), unbound: await send(parentFetch) };`,
    marker,
  );
  await program.client.switchToParentFrame();
  assert.deepEqual(inside, { own: 403, parent: "TypeError", top: "TypeError", unbound: "TypeError" });
  assert.equal(existsSync(marker), false);
  // With the frame gone the page's own calls work again, and the hook it left never saw the key.
  await program.run("document.getElementById('attack').remove()");
  const control = join(program.home, "work", "control.txt");
  assert.equal((await command(program, "write_file", { path: control, text: "ok", expected: null, encoding: null })).status, 200);
  assert.ok(existsSync(control));
  assert.equal(await program.run("return window.__seen ?? null"), null);
});

test("a window sets its native title, and a close answered no keeps it while yes destroys it", async (t) => {
  const program = await started(t);
  assert.equal((await command(program, "plugin:window|set_title", { title: "Chapter One.md" })).status, 200);
  await waitFor("the native title", () => visibleWindows("Chapter One.md").length === 1);

  await program.run(`
    window.__asked = 0;
    window.__answer = false;
    window.__lumisoriaEvent = (name) => {
      if (name !== "close-requested") return;
      window.__asked++;
      const next = window.__answer ? "plugin:window|destroy" : "close_cancelled";
      fetch("lumisoria://app/__cmd/" + encodeURIComponent(next), { method: "POST", body: "{}" });
    };`);
  assert.equal((await command(program, "plugin:event|listen", { event: "close-requested" })).status, 200);
  await command(program, "plugin:window|close");
  await waitFor("the close request", () => program.run("return window.__asked === 1"));
  assert.equal(visibleWindows("Chapter One.md").length, 1, "a refused close keeps the window");

  await program.run("window.__answer = true;");
  await command(program, "plugin:window|close").catch(() => {});
  await waitFor("the window to go", () => visibleWindows("Chapter One.md").length === 0);
});

test("operations outside the grants are refused", async (t) => {
  const program = await started(t);
  assert.match((await command(program, "plugin:window|set_size", { width: 10, height: 10 })).value, /not allowed/);
  assert.match((await command(program, "plugin:event|emit", { event: "menu" })).value, /not allowed/);
  assert.match((await command(program, "plugin:updater|check")).value, /not allowed/);
});

test("keys typed while the Open dialog is shown never reach the document behind it", async (t) => {
  const program = await startProgram({
    program: probeProgram,
    prepare: (home) => {
      const path = join(home, "work", "notes.md");
      writeFileSync(path, "Start.\n");
      return [path];
    },
  });
  t.after(() => program.stop());
  const editorText = () => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
  await waitFor("the text in the editor", async () => (await editorText()).includes("Start."));
  await waitFor("the window", () => visibleWindows("notes.md").length === 1);
  const [document] = visibleWindows("notes.md");
  // The keys do reach the document while no dialog is open.
  execFileSync("xdotool", ["windowfocus", "--sync", document]);
  execFileSync("xdotool", ["mousemove", "--window", document, "500", "300", "click", "1"]);
  execFileSync("xdotool", ["key", "ctrl+End"]);
  execFileSync("xdotool", ["type", "--delay", "20", "Seen"]);
  await waitFor("the typed text", async () => (await editorText()).includes("Seen"));

  await program.run(`window.__answer = undefined;
    fetch("lumisoria://app/__cmd/" + encodeURIComponent("plugin:dialog|open"), {
      method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ multiple: false }),
    }).then((r) => r.json()).then((v) => { window.__answer = { value: v }; });`);
  await waitFor("the Open dialog", () => visibleWindows("Open").length === 1);
  execFileSync("xdotool", ["windowfocus", "--sync", document]);
  execFileSync("xdotool", ["type", "--delay", "20", "Lost"]);
  // The typed text went to the dialog's location field: the first Escape may only close that.
  const answer = await waitFor(
    "the answer",
    async () => {
      const [dialog] = visibleWindows("Open");
      if (dialog) {
        execFileSync("xdotool", ["windowfocus", "--sync", dialog]);
        execFileSync("xdotool", ["key", "Escape"]);
      }
      return program.run("return window.__answer");
    },
    { every: 300 },
  );
  assert.deepEqual(answer, { value: null });
  assert.ok(!(await editorText()).includes("Lost"), await editorText());
});

test("the window shows the program's icon", async (t) => {
  const program = await started(t);
  await program.run("return 1");
  const [id] = await waitFor("a window", () => {
    const found = programWindows();
    return found.length > 0 && found;
  });
  const icon = execFileSync("xprop", ["-id", id, "_NET_WM_ICON"], { encoding: "utf8" });
  assert.match(icon, /Icon \(32 x 32\):/);
  // xprop draws the picture; a blank one would be spaces only.
  const drawn = icon.slice(icon.indexOf("):") + 2).replace(/\s/g, "");
  assert.ok(drawn.length > 200, icon);
});

test("inner_position is where the page begins, below a shown menu bar", async (t) => {
  const program = await started(t);
  const [id] = await waitFor("a window", () => {
    const found = programWindows();
    return found.length > 0 && found;
  });
  const ask = async (operation) => (await command(program, `plugin:window|${operation}`)).value;
  // An Alt tap shows the menu bar above the page.
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "alt"]);
  const [inner, outer] = await waitFor("the menu bar", async () => {
    const sizes = [await ask("inner_size"), await ask("outer_size")];
    return sizes[0].height < sizes[1].height && sizes;
  });
  const [innerAt, outerAt] = [await ask("inner_position"), await ask("outer_position")];
  assert.equal(innerAt.x - outerAt.x, outer.width - inner.width);
  assert.equal(innerAt.y - outerAt.y, outer.height - inner.height);
});
