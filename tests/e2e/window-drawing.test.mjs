// How the real program's windows draw where WebKit paints on the CPU: without the compositor,
// whose layer tiles and threads cost every web process about 90 MB.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { englishLocale, startOnFile, visibleWindows, waitFor } from "./harness.mjs";

// The web processes started for a home, found by the home in their environment.
function webProcesses(home) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      if (readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`HOME=${home}/work`)) found.push(entry);
    } catch {
      // Gone meanwhile.
    }
  }
  return found;
}

function threadNames(pid) {
  return readdirSync(`/proc/${pid}/task`).flatMap((task) => {
    try {
      return [readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim()];
    } catch {
      return [];
    }
  });
}

test("where WebKit paints on the CPU, a window's web process runs no compositor and the page still shows and takes keys", async (t) => {
  const program = await startOnFile(t, "drawn.md", "# Drawn\n\nSome text.\n", { ...englishLocale, WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1" });
  await waitFor("the text drawn", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("Some text."),
  );
  await waitFor("the window's web process", () => webProcesses(program.home).length === 1);
  const [web] = webProcesses(program.home);
  // The compositor's threads are named after it (the name is cut to 15 characters).
  const names = threadNames(web);
  assert.ok(names.length > 1, names.join(", "));
  assert.deepEqual(
    names.filter((name) => /Compositor/i.test(name)),
    [],
  );
  await waitFor("the window", () => visibleWindows("drawn.md").length === 1);
  execFileSync("xdotool", ["windowfocus", "--sync", visibleWindows("drawn.md")[0]]);
  await program.run("document.querySelector('.cm-content').focus()");
  await waitFor("the editor focused", () => program.run("return document.activeElement?.classList.contains('cm-content') === true"));
  execFileSync("xdotool", ["type", "--delay", "20", "x"]);
  await waitFor("the key in the text", async () =>
    (await program.run("return document.querySelector('.cm-content').innerText")).includes("x"),
  );
});
