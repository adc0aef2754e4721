import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { probeProgram, startProgram, visibleWindows, waitFor } from "./harness.mjs";

async function started(t) {
  const program = await startProgram({ program: probeProgram });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  return program;
}

// Starts a dialog from the page without waiting; its answer lands in window.__answer.
function ask(program, operation, args) {
  return program.run(
    `window.__answer = undefined;
     fetch("lumisoria://app/__cmd/" + encodeURIComponent("plugin:dialog|" + arguments[0]), {
       method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(arguments[1]),
     }).then((r) => r.json()).then((v) => { window.__answer = { value: v }; });`,
    operation, args,
  );
}

function press(windowName, key) {
  const [id] = visibleWindows(windowName);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", key]);
}

test("a message dialog answers with the label of the pressed button, or null when closed", async (t) => {
  const program = await started(t);
  const buttons = { yes: "Save", no: "Don’t Save", cancel: "Cancel" };
  await ask(program, "message", { title: "Save “Notes”?", message: "Your changes will be lost.", kind: "warning", buttons });
  await waitFor("the dialog", () => visibleWindows("Save “Notes”?").length === 1);
  // The page stays responsive while the dialog is open: no nested main loop holds the bridge.
  assert.equal(await program.run("return 6 * 7"), 42);
  press("Save “Notes”?", "Return");
  const pressed = await waitFor("the answer", () => program.run("return window.__answer"));
  assert.deepEqual(pressed, { value: "Save" });

  await ask(program, "message", { title: "Close?", kind: "error", buttons: { ok: "Close Anyway", cancel: "Cancel" } });
  await waitFor("the dialog", () => visibleWindows("Close?").length === 1);
  press("Close?", "Escape");
  assert.deepEqual(await waitFor("the answer", () => program.run("return window.__answer")), { value: null });
});
