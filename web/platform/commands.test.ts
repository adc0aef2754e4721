// Every command the page can send has a native handler, or its feature is listed as not built.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { commandMembers } from "./app";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");

function filesUnder(folder: string, keep: (path: string) => boolean): string[] {
  return readdirSync(folder).flatMap((entry) => {
    const path = join(folder, entry);
    return statSync(path).isDirectory() ? filesUnder(path, keep) : keep(path) ? [path] : [];
  });
}

const namesIn = (text: string, pattern: RegExp, prefix = "") => [...text.matchAll(pattern)].map((found) => prefix + found[1]);

// What the page sends: the one-command members, and every literal name given to the shell.
function pageCommands(): Map<string, string> {
  const sent = new Map<string, string>(commandMembers.map(([member, name]) => [name, `web/platform/app.ts (${member})`]));
  const sources = filesUnder(join(root, "web"), (path) => /\.(ts|svelte)$/.test(path) && !/\.test\.ts$|[\\/]fake[A-Z]\w*\.ts$/.test(path));
  for (const file of sources) {
    const text = readFileSync(file, "utf8");
    const names = [
      ...namesIn(text, /\binvoke(?:<[^(]*?>)?\(\s*"([^"]+)"\s*[,)]/g),
      ...namesIn(text, /\.window(?:<[^(]*?>)?\(\s*"([^"]+)"\s*[,)]/g, "plugin:window|"),
    ];
    for (const name of names) if (!sent.has(name)) sent.set(name, relative(root, file));
  }
  return sent;
}

// What the native side answers: registered commands and the shell's own operations.
function nativeCommands(): Set<string> {
  const src = join(root, "src");
  const handled = new Set<string>();
  for (const file of filesUnder(src, (path) => path.endsWith(".cc"))) {
    for (const name of namesIn(readFileSync(file, "utf8"), /\badd_(?:sync|async|deferred)\(\s*"([^"]+)"/g)) handled.add(name);
  }
  // The shell's own operations sit in the same table, registered by their full names.
  const operations = readFileSync(join(src, "lib", "bridge", "shell_operations.cc"), "utf8");
  for (const name of namesIn(operations, /"(plugin:[a-z]+\|[a-z_]+)"/g)) handled.add(name);
  return handled;
}

function notBuilt(): string[] {
  return readFileSync(join(here, "commandsNotBuilt.txt"), "utf8")
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("#"));
}

describe("the commands between the page and the program", () => {
  const sent = pageCommands();
  const handled = nativeCommands();
  const waiting = notBuilt();

  it("finds both sides", () => {
    for (const name of ["read_file", "write_file", "plugin:dialog|save", "plugin:window|set_title", "show_window"]) {
      expect(sent.has(name), `the page sends ${name}`).toBe(true);
      expect(handled.has(name), `the program answers ${name}`).toBe(true);
    }
  });

  it("has a native handler for every command the page sends, unless its feature is listed as not built", () => {
    const missing = [...sent].filter(([name]) => !handled.has(name) && !waiting.includes(name)).map(([name, from]) => `${name} (${from})`);
    expect(missing).toEqual([]);
  });

  it("lists only commands that the page sends and the program lacks, each once", () => {
    expect(
      waiting.filter((name) => handled.has(name)),
      "built since: take them off the list",
    ).toEqual([]);
    expect(
      waiting.filter((name) => !sent.has(name)),
      "no longer sent",
    ).toEqual([]);
    expect(waiting.filter((name, at) => waiting.indexOf(name) !== at)).toEqual([]);
  });
});
