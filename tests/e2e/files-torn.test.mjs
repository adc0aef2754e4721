import { test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { englishLocale, probeProgram, startProgram, visibleWindows, waitFor } from "./harness.mjs";

const digest = (text) => createHash("sha256").update(text).digest("hex");

test("a save in place cut off partway is offered back on the next start, and Put Back makes the file as it was", async (t) => {
  const oldText = "Old text of the notes.\n";
  const newText = "New text of the notes, somewhat longer.\n";
  let path;
  let kept;
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    prepare: (home) => {
      path = join(home, "work", "notes.md");
      kept = join(home, "data", "app.lumisoria.Lumisoria", "kept");
      mkdirSync(kept, { recursive: true });
      // What a save killed between its writes leaves: new text over the old, the old text kept with its record.
      writeFileSync(path, Buffer.concat([Buffer.from(newText.slice(0, 12)), Buffer.from(oldText.slice(12)), Buffer.alloc(4)]));
      writeFileSync(join(kept, "notes.md.a1b2c3"), oldText);
      writeFileSync(
        join(kept, "notes.md.a1b2c3.record"),
        `${digest(newText)}\n${Buffer.byteLength(newText)}\n${digest(oldText)}\n${Buffer.byteLength(oldText)}\n${path}`,
      );
      return [];
    },
  });
  t.after(() => program.stop());
  const question = "Saving “notes.md” was cut off, and the file may be damaged.";
  await waitFor("the question", () => visibleWindows(question).length === 1, { timeout: 30000 });
  execFileSync("xdotool", ["windowfocus", "--sync", visibleWindows(question)[0]]);
  execFileSync("xdotool", ["key", "Return"]);
  await waitFor("the old text back", () => readFileSync(path, "utf8") === oldText);
  await waitFor("the copy and its record gone", () => readdirSync(kept).length === 0);
  assert.equal(visibleWindows(question).length, 0);
});
