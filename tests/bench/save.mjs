// Saving figures in the real program for 1, 10 and 50 MB Markdown documents: from Ctrl+S to the
// file written, split into the page's part (key to the write request sent) and the rest; and how
// long a main-thread command waits while a write of that size is under way.
// Reports the figures; asserts nothing. Run with: scripts/bench save [sizes in MB...]
import { execFileSync } from "node:child_process";
import { statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { probeProgram, startProgram, visibleWindows, waitFor } from "../e2e/harness.mjs";
import { document1mb } from "./document.mjs";

const sizes = process.argv.slice(2).map(Number).filter(Boolean);
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const one = document1mb();
const rows = [];

for (const size of sizes.length ? sizes : [1, 10, 50]) {
  const text = Array.from({ length: size }, () => one).join("\n\n");
  let path;
  const program = await startProgram({
    program: probeProgram,
    env: { LANGUAGE: "en", LANG: "C.UTF-8" },
    prepare: (home) => {
      path = join(home, "work", "long.md");
      writeFileSync(path, text);
      return [path];
    },
  });
  try {
    await waitFor("the text", () => program.run("return document.querySelector('.cm-content')?.innerText.includes('Paragraph 1 has')"), {
      timeout: 300000,
      every: 200,
    });
    await waitFor("the window", () => visibleWindows("long.md").length === 1, { timeout: 60000 });
    const [id] = visibleWindows("long.md");
    xdotool("windowfocus", "--sync", id);
    xdotool("mousemove", "--window", id, "500", "300", "click", "1");
    xdotool("key", "ctrl+Home");
    xdotool("type", "X");
    await waitFor("the typed letter", () => program.run("return document.querySelector('.cm-line')?.textContent.startsWith('X')"), {
      timeout: 120000,
      every: 100,
    });
    const before = statSync(path).mtimeMs;
    // Ctrl+S reaches the page as the menu's "save" event; the write request's arguments are
    // written as JSON just before it is sent.
    await program.run(`window.__times = {};
      const hear = window.__lumisoriaEvent;
      window.__lumisoriaEvent = (name, payload) => {
        if (name === "menu" && payload === "save") window.__times.menu = performance.now();
        return hear(name, payload);
      };
      const stringify = JSON.stringify;
      JSON.stringify = function (value, ...rest) {
        if (!(value && typeof value.text === "string" && value.text.length > 100000)) return stringify.call(this, value, ...rest);
        window.__times.encoding = performance.now();
        const written = stringify.call(this, value, ...rest);
        window.__times.sent = performance.now();
        return written;
      };`);
    const pressed = Date.now();
    xdotool("key", "ctrl+s");
    await waitFor(
      "the file written",
      () => {
        const now = statSync(path);
        return now.mtimeMs !== before && now.size > text.length;
      },
      { timeout: 300000, every: 10 },
    );
    const written = Date.now() - pressed;
    const page = await program.run(`const { menu, encoding, sent } = window.__times;
      return { prepared: encoding - menu, encoded: sent - encoding, sent: sent - menu };`);

    // A main-thread command while a write of the same size runs, sent from the page.
    const waited = await program.run(
      `
      const [path, size] = arguments;
      const text = "y".repeat(size * 1000000);
      const ask = () => fetch("lumisoria://app/__cmd/probe_label", { method: "POST", headers: { "content-type": "application/json" }, body: "{}" });
      await ask();
      let done = false;
      const writing = fetch("lumisoria://app/__cmd/write_file", {
        method: "POST", headers: { "content-type": "application/json" },
        body: JSON.stringify({ path, text, expected: null, encoding: null }),
      }).then(() => { done = true; });
      let worst = 0;
      while (!done) {
        const start = performance.now();
        await ask();
        worst = Math.max(worst, performance.now() - start);
      }
      await writing;
      return worst;`,
      join(program.home, "work", "other.md"),
      size,
    );
    rows.push({ size, written, page, waited });
  } finally {
    await program.stop();
  }
}

console.log(
  "size    Ctrl+S to file written   menu event to arguments   arguments as JSON   menu event to request   main-thread command during a write (worst)",
);
for (const { size, written, page, waited } of rows) {
  const cell = (value) => (typeof value !== "number" || Number.isNaN(value) ? "?" : `${Math.round(value)} ms`);
  console.log(
    `${String(size).padStart(3)} MB  ${cell(written).padStart(22)}   ${cell(page.prepared).padStart(23)}   ${cell(page.encoded).padStart(17)}   ${cell(page.sent).padStart(21)}   ${cell(waited).padStart(10)}`,
  );
}
