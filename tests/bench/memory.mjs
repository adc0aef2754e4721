// Memory figures, without the driver: the proportional set size (PSS) of all the program's
// processes with one window holding a 21k-word document, and after a second window with another,
// beside a bare web view showing the same text in a textarea, in the same run. Reports the figures;
// asserts nothing. Run with: scripts/bench memory
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { documentOfWords } from "./document.mjs";
import { bare, launch, makeHome, printTable, program, pss, ratio, referencePage, stop } from "./screen.mjs";

const text = documentOfWords(21000);
const mb = (value) => `${value.toFixed(0)} MB`;
// Memory settles a while after the last frame (collections, caches): measured after a pause.
const pause = () => new Promise((done) => setTimeout(done, 3000));

const home = makeHome();
try {
  const reference = launch([bare, referencePage(home.work, text)], home.env);
  await pause();
  const bareView = pss(reference.pid);
  await stop(reference.pid);

  const first = join(home.work, "first.md");
  const second = join(home.work, "second.md");
  writeFileSync(first, text);
  writeFileSync(second, text);
  const shown = launch([program, first], home.env);
  await pause();
  const one = pss(shown.pid);
  // A second start hands its document to the running program, which opens a second window.
  launch([program, second], home.env);
  await pause();
  const two = pss(shown.pid);
  await stop(shown.pid);

  printTable(
    "PSS of all processes, 21k-word document",
    ["case", "PSS", "against the bare web view", "processes (MB)"],
    [
      ["bare web view (reference)", mb(bareView.total), "1.00 ×", bareView.parts.join(", ")],
      ["Lumisoria, one window", mb(one.total), ratio(one.total, bareView.total), one.parts.join(", ")],
      ["Lumisoria, two windows", mb(two.total), ratio(two.total, bareView.total), two.parts.join(", ")],
      ["the second window's share", mb(two.total - one.total), `${ratio(two.total - one.total, one.total)} of one window`, ""],
    ],
  );
} finally {
  home.remove();
}
