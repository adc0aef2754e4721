// The makers' Shot menu in the real makers' build: its submenus follow the scenario files, and
// Preview opens a window whose page takes the preview scene.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import JSON5 from "json5";
import { command, englishLocale, probeProgram, startProgram, waitFor } from "../e2e/harness.mjs";

const root = resolve(import.meta.dirname, "../..");
const makersProbe = join(root, "build-makers", "lumisoria_probe");
const index = JSON5.parse(readFileSync(join(root, "src", "config", "shot", "index.json5"), "utf8"));

async function started(t, program = makersProbe) {
  const started = await startProgram({ program, env: englishLocale });
  t.after(() => started.stop());
  await waitFor("the page", () => started.run("return document.querySelector('.cm-content') !== null"), { timeout: 60000 });
  return started;
}

// The group and scenario paths the index lists in place, a row counting as one scenario.
function pathsOf(list, prefix = null, found = { groups: new Set(), scenarios: new Set() }) {
  for (const item of list ?? []) {
    if (typeof item !== "object" || item === null) continue;
    const path = item.name ? (prefix ? `${prefix}.${item.name}` : item.name) : prefix;
    if (Array.isArray(item.scenarios) && !item.row) {
      if (item.name) found.groups.add(path);
      pathsOf(item.scenarios, path, found);
    } else if (item.name) {
      found.scenarios.add(path);
    }
  }
  return found;
}

function idsBelow(items, into = []) {
  for (const item of items ?? []) {
    if (typeof item !== "object") continue;
    into.push(item.id);
    idsBelow(item.items, into);
  }
  return into;
}

const menuNamed = (tree, id) => tree.find((item) => item.id === id);
const windows = async (program) => (await command(program, "probe_windows")).value;
const inWindow = async (program, label, script) => (await command(program, "probe_eval", { label, script })).value;

test("the Shot menu lists the scenario folder’s groups and scenarios, and the Dev menu offers recording", async (t) => {
  const program = await started(t);
  const expected = pathsOf(index.scenarios);
  assert.ok(expected.scenarios.size > 0, "the scenario folder lists scenarios");
  let scenarios;
  await waitFor("the scenario items", async () => {
    const tree = (await command(program, "probe_menu_tree")).value;
    scenarios = menuNamed(menuNamed(tree, "shot").items, "scenarios");
    return scenarios.items.length > 2;
  });
  assert.equal(scenarios.items[0].id, "takeAll");
  assert.equal(scenarios.items[1], "-");
  const ids = idsBelow(scenarios.items);
  assert.deepEqual(
    new Set(ids.filter((id) => id.startsWith("scenarios:"))),
    new Set([...expected.groups].map((path) => `scenarios:${path}`)),
  );
  assert.deepEqual(
    new Set(ids.filter((id) => id.startsWith("scenario:"))),
    new Set([...expected.scenarios].map((path) => `scenario:${path}`)),
  );
  // Every group's submenu is titled with its name and leads with its Take All.
  for (const group of scenarios.items.slice(2).filter((item) => item.items)) {
    assert.equal(group.items[0].label, "Take All");
    assert.ok(expected.groups.has(group.items[0].id.slice("scenarios:".length)));
  }
  const first = ids.find((id) => id.startsWith("scenario:"));
  const items = (list) => list.flatMap((item) => (typeof item === "object" ? [item, ...items(item.items ?? [])] : []));
  assert.equal(items(scenarios.items).find((item) => item.id === first).accel, "<Primary><Shift><Alt>1");

  const tree = (await command(program, "probe_menu_tree")).value;
  assert.deepEqual(
    menuNamed(tree, "dev").items.map((item) => [item.id, item.label]),
    [["recordEvents", "Start Recording Events"]],
  );
});

test("Preview opens a window with the preview scene, and a second preview replaces it", async (t) => {
  const program = await started(t);
  await command(program, "probe_choose", { id: "preview" });
  let first;
  await waitFor("the preview window", async () => {
    first = (await windows(program)).labels.find((label) => label !== "main");
    return first !== undefined && (await inWindow(program, first, "document.querySelector('.cm-content') !== null")) === true;
  });
  // The page took the scene from session storage once and removed it.
  assert.equal(await inWindow(program, first, "sessionStorage.getItem('develop.opened')"), "1");
  assert.equal(await inWindow(program, first, "sessionStorage.getItem('develop.scene')"), null);
  const width = index.defaults?.windowSize?.[0] ?? 1440;
  await waitFor("the scene's width", async () => (await inWindow(program, first, "window.innerWidth")) === width);

  await command(program, "probe_choose", { id: "preview" });
  await waitFor("the first preview to close", async () => {
    const { labels } = await windows(program);
    return !labels.includes(first) && labels.length === 2;
  });
  assert.ok((await windows(program)).labels.includes("main"), "an ordinary window stays");
});

test("an ordinary build has neither a Shot nor a Dev menu", async (t) => {
  const program = await started(t, probeProgram);
  const labels = idsBelow((await command(program, "probe_menu_tree")).value);
  assert.ok(labels.includes("file"));
  assert.ok(!labels.includes("shot") && !labels.includes("dev") && !labels.includes("preview"));
});
