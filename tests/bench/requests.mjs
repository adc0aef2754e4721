// The start sequence's requests to the program's own scheme, in order, with no document and with
// one: each is counted where the native side takes it (a breakpoint under gdb), so nothing in the
// page is changed to count them. Reports the figures; asserts nothing. Run with: scripts/bench requests
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { documentOfWords } from "./document.mjs";
import { makeHome, printTable, program } from "./screen.mjs";

// The page has settled well before this; gdb then stops the program.
const seconds = 15;
const script = `set pagination off
set breakpoint pending on
break lib::Shell::on_scheme_request
commands
silent
printf "REQUEST %s\\n", (char*)webkit_uri_scheme_request_get_uri($rdi)
continue
end
run
`;

function requests(args) {
  const home = makeHome();
  try {
    writeFileSync(join(home.home, "count.gdb"), script);
    let output = "";
    try {
      output = execFileSync(
        "timeout",
        ["-s", "INT", String(seconds), "gdb", "-q", "-batch", "-x", join(home.home, "count.gdb"), "--args", program, ...args(home)],
        { env: home.env, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"], maxBuffer: 1 << 24 },
      );
    } catch (error) {
      output = error.stdout ?? "";
    }
    return output
      .split("\n")
      .filter((line) => line.startsWith("REQUEST "))
      .map((line) => decodeURIComponent(line.slice("REQUEST lumisoria://app/".length).replace(/\?.*/, "")));
  } finally {
    home.remove();
  }
}

const cases = [
  { name: "no document", args: () => [] },
  {
    name: "21k-word document",
    args: (home) => {
      const path = join(home.work, "words.md");
      writeFileSync(path, documentOfWords(21000));
      return [path];
    },
  },
];
const rows = [];
for (const each of cases) {
  const list = requests(each.args);
  const commands = list.filter((name) => name.startsWith("__cmd/")).map((name) => name.slice(6));
  const shown = commands.indexOf("show_window");
  const counts = new Map();
  for (const name of commands) counts.set(name, (counts.get(name) ?? 0) + 1);
  rows.push([
    each.name,
    list.length - commands.length,
    shown < 0 ? "not shown" : shown,
    commands.length,
    [...counts].map(([name, count]) => (count > 1 ? `${name} ×${count}` : name)).join(", "),
  ]);
}
printTable("requests of the start sequence", ["case", "files", "commands before show_window", "commands in all", "commands"], rows);
