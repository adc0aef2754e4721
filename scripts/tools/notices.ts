// The open-source notices of what the program ships, gathered while the web side is built: the
// licences of the npm packages whose code ends in the bundle (the page's chunks and its workers'),
// and the Debian copyright files of the native libraries the program links. Nothing is fetched.
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import type { Plugin } from "vite";

/// The text the notices module holds until the bundle is written.
export const noticesPlaceholder = "__LUMISORIA_NOTICES__";
/// The module that holds it.
export const noticesModule = "/web/ui/about/linux.ts";

/// The package folder a module id lies in, or null outside node_modules.
export function packageRootOf(id: string): string | null {
  const clean = id.replace(/^\0/, "").split("?")[0];
  const match = /^(.*\/node_modules\/(?:@[^/]+\/)?[^/]+)\//.exec(clean);
  return match ? match[1] : null;
}

interface NpmNotice {
  name: string;
  version: string;
  license: string;
  text: string;
}

function npmNotice(root: string): NpmNotice | null {
  let manifest: { name?: string; version?: string; license?: unknown; author?: unknown };
  try {
    manifest = JSON.parse(readFileSync(join(root, "package.json"), "utf8"));
  } catch {
    return null;
  }
  if (!manifest.name) return null;
  const files = readdirSync(root).filter((name) => /^(licen[cs]e|copying|notice)(\.|-|$)/i.test(name));
  const text = files
    .sort()
    .map((name) => readFileSync(join(root, name), "utf8").trim())
    .join("\n\n");
  const author = typeof manifest.author === "string" ? manifest.author : (manifest.author as { name?: string } | undefined)?.name;
  const license = typeof manifest.license === "string" ? manifest.license : "see the package";
  return {
    name: manifest.name,
    version: manifest.version ?? "",
    license,
    text: text || `Licensed under ${license}${author ? ` by ${author}` : ""}.`,
  };
}

const run = (command: string, args: string[]) =>
  execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();

/// The Debian packages that give the native side its linked libraries: the owners of the
/// pkg-config modules and CMake packages the build files name.
export function nativePackages(projectRoot: string): string[] {
  const cmake = ["CMakeLists.txt", "src/CMakeLists.txt"]
    .map((file) => join(projectRoot, file))
    .filter(existsSync)
    .map((file) => readFileSync(file, "utf8"))
    .join("\n");
  const owned = new Set<string>();
  const owner = (path: string) => run("dpkg", ["-S", path]).split("\n")[0].split(":")[0];
  for (const [, list] of cmake.matchAll(/pkg_check_modules\(\s*\w+\s+REQUIRED\s+IMPORTED_TARGET\s+([^)]+)\)/g)) {
    for (const module of list.trim().split(/\s+/)) {
      const folder = run("pkg-config", ["--variable=pcfiledir", module]);
      owned.add(owner(join(folder, `${module}.pc`)));
    }
  }
  // A CMake package that no Debian package installs (Threads, PkgConfig) is CMake's own.
  for (const [, name] of cmake.matchAll(/find_package\(\s*(\w+)[^)]*REQUIRED/g)) {
    if (name === "PkgConfig" || name === "Threads") continue;
    owned.add(owner(`*/cmake/${name}/${name}Config.cmake`));
  }
  return [...owned].sort();
}

/// The licence files beside a file of the project's own tree that came from elsewhere: in its
/// folder, the files named by a prefix of its name followed by "-LICENSE" (Inter-LICENSE.txt
/// beside InterVariable.ttf).
export function licencesBeside(file: string): string[] {
  const folder = dirname(file);
  const name = basename(file);
  if (!existsSync(folder)) return [];
  return readdirSync(folder)
    .filter((each) => {
      const match = /^(.+)-LICEN[CS]E(\.|$)/i.exec(each);
      return match !== null && name.startsWith(match[1]) && each !== name;
    })
    .map((each) => join(folder, each));
}

/// The notices text: the npm packages first, then files of the project's own tree under licences
/// of their own, then the native libraries.
export function noticesText(packageRoots: Iterable<string>, natives: string[], licences: Iterable<string> = []): string {
  const npm = [...new Set(packageRoots)]
    .map(npmNotice)
    .filter((notice): notice is NpmNotice => notice !== null)
    .sort((a, b) => a.name.localeCompare(b.name));
  const seen = new Set<string>();
  const parts = ["Lumisoria is built with the open-source software below. Each part keeps its own licence."];
  for (const notice of npm) {
    if (seen.has(notice.name)) continue;
    seen.add(notice.name);
    parts.push(`${notice.name} ${notice.version} (${notice.license})\n\n${notice.text}`);
  }
  for (const file of [...new Set(licences)].sort()) {
    parts.push(`${basename(file).replace(/-LICEN[CS]E.*$/i, "")}\n\n${readFileSync(file, "utf8").trim()}`);
  }
  for (const name of natives) {
    const file = `/usr/share/doc/${name}/copyright`;
    if (!existsSync(file)) throw new Error(`The copyright file of ${name} is missing (${file}).`);
    parts.push(`${name} (Debian)\n\n${readFileSync(file, "utf8").trim()}`);
  }
  return parts.join("\n\n" + "-".repeat(40) + "\n\n");
}

// Shared by the page's build and its workers' builds, which end before the page's bundle is written.
const gathered = new Set<string>();
const ownLicences = new Set<string>();

/// Collects the packages whose code a bundle holds; on the page's bundle (`isPage`) it writes the
/// notices into the module that holds the placeholder.
export function notices(projectRoot: string, isPage: boolean): Plugin {
  return {
    name: "lumisoria-notices",
    generateBundle(_options, bundle) {
      for (const item of Object.values(bundle)) {
        if (item.type !== "chunk") continue;
        for (const [id, module] of Object.entries(item.modules)) {
          if (module.renderedLength === 0) continue;
          const root = packageRootOf(id);
          if (root) gathered.add(root);
          else if (id.startsWith(projectRoot)) for (const licence of licencesBeside(id.split("?")[0])) ownLicences.add(licence);
        }
      }
      if (!isPage) return;
      const placeholder = new RegExp(`(["'\`])${noticesPlaceholder}\\1`);
      for (const item of Object.values(bundle)) {
        if (item.type !== "chunk" || !placeholder.test(item.code)) continue;
        const text = noticesText(gathered, nativePackages(projectRoot), ownLicences);
        item.code = item.code.replace(placeholder, () => JSON.stringify(text));
        return;
      }
      const holder = Object.values(bundle).find((item) => item.type === "chunk" && item.moduleIds.some((id) => id.endsWith(noticesModule)));
      if (holder) this.error(`The notices module ${holder.fileName} lost its placeholder: no notices were written.`);
    },
  };
}
