/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import { svelte } from "@sveltejs/vite-plugin-svelte";
import { execSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import JSON5 from "json5";
import type { Plugin } from "vite";
import { notices } from "./scripts/tools/notices";

const here = fileURLToPath(new URL(".", import.meta.url));

function two(n: number): string {
  return String(n).padStart(2, "0");
}

// Build time as YYMMDD-HHmmss (UTC) and the short revision, for the about view.
function buildInfo() {
  const d = new Date();
  const made =
    two(d.getUTCFullYear() % 100) +
    two(d.getUTCMonth() + 1) +
    two(d.getUTCDate()) +
    "-" +
    two(d.getUTCHours()) +
    two(d.getUTCMinutes()) +
    two(d.getUTCSeconds());
  let commit = "unknown";
  try {
    commit = execSync("git rev-parse --short=7 HEAD", { cwd: here, stdio: ["ignore", "pipe", "ignore"] })
      .toString()
      .trim();
  } catch {
    // A source tree without history still builds.
  }
  return { version: "1.0.0", made, commit };
}

// JSON5 files (the message catalogues) become plain JSON modules when the bundle is built, so a
// file that does not parse fails the build instead of the program.
function json5(): Plugin {
  return {
    name: "lumisoria-json5",
    transform(code, id) {
      if (!id.endsWith(".json5")) return null;
      try {
        return { code: `export default ${JSON.stringify(JSON5.parse(code))};`, map: null };
      } catch (error) {
        this.error(`${id} does not parse: ${error instanceof Error ? error.message : String(error)}`);
      }
    },
  };
}

// The PDF engine's modules import Node's "events", which the page does not have: they get an
// emitter of the program's own, and nothing else is redirected.
function pdfEvents(): Plugin {
  const emitter = fileURLToPath(new URL("web/write/pdf/events.ts", import.meta.url));
  return {
    name: "lumisoria-pdf-events",
    enforce: "pre",
    resolveId(source, importer) {
      return source === "events" && importer?.includes("/node_modules/pdfmake/") ? emitter : null;
    },
  };
}

// The PDF library's text content gives a marked-content span without its properties, and so
// without the actual text that stands for its glyphs (the real characters behind placeholder
// glyphs): it is added to the span's entry. A library whose code no longer has the place fails.
const pdfWorker = /\/node_modules\/pdfjs-dist\/legacy\/build\/pdf\.worker\.mjs$/;
function pdfActualText(): Plugin {
  const place = /(type: "beginMarkedContentProps",)(\s+)/;
  return {
    name: "lumisoria-pdf-actual-text",
    transform(code, id) {
      if (!pdfWorker.test(id.split("?")[0])) return null;
      if (!place.test(code)) this.error("The PDF library's marked content has changed: its actual text is not read.");
      const actualText = `actualText: args[1] instanceof Dict && typeof args[1].get("ActualText") === "string" ? stringToPDFString(args[1].get("ActualText")) : null,`;
      return { code: code.replace(place, `$1$2${actualText}$2`), map: null };
    },
  };
}

// The HTML support of the Markdown language brings the JavaScript and CSS languages for script and
// style text, which the editor does not highlight: they become plain text.
function plainScripts(): Plugin {
  const plain = fileURLToPath(new URL("web/document/dialect/plainScripts.ts", import.meta.url));
  const replaced = new Set(["@codemirror/lang-javascript", "@codemirror/lang-css"]);
  return {
    name: "lumisoria-plain-scripts",
    enforce: "pre",
    resolveId(source, importer) {
      return replaced.has(source) && importer?.includes("/node_modules/@codemirror/lang-html/") ? plain : null;
    },
  };
}

// The modules of the chunks the page loads before its first paint (the entry and its static
// imports), written beside the build for the test that keeps them few.
function startModules(): Plugin {
  return {
    name: "lumisoria-start-modules",
    generateBundle(_options, bundle) {
      const chunks = new Map(Object.values(bundle).flatMap((item) => (item.type === "chunk" ? [[item.fileName, item]] : [])));
      const seen = new Set<string>();
      const walk = (fileName: string) => {
        if (seen.has(fileName) || !chunks.has(fileName)) return;
        seen.add(fileName);
        chunks.get(fileName)!.imports.forEach(walk);
      };
      for (const chunk of chunks.values()) if (chunk.isEntry) walk(chunk.fileName);
      const modules = [...seen].flatMap((fileName) => chunks.get(fileName)!.moduleIds.map((id) => id.replace(here, "")));
      this.emitFile({
        type: "asset",
        fileName: ".vite/start-modules.json",
        source: JSON.stringify({ chunks: [...seen], modules }, null, 1),
      });
    },
  };
}

export default defineConfig({
  root: "web",
  base: "/",
  plugins: [json5(), pdfEvents(), pdfActualText(), plainScripts(), svelte(), startModules(), notices(here, true)],
  define: {
    __BUILD__: JSON.stringify(buildInfo()),
  },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsDir: "assets",
    target: "es2022",
    sourcemap: false,
  },
  // The layout worker reads the message catalogues too.
  worker: { format: "es", plugins: () => [json5(), pdfEvents(), pdfActualText(), plainScripts(), svelte(), notices(here, false)] },
  test: {
    root: ".",
    // A guard against hangs, not a speed check: a busy machine can take seconds over real documents.
    testTimeout: 30_000,
    hookTimeout: 60_000,
    // The PDF library's parser and the editor's HTML support go through the plugins, as they do in
    // the bundle.
    server: { deps: { inline: [pdfWorker, "@codemirror/lang-markdown", "@codemirror/lang-html"] } },
    projects: [
      {
        extends: true,
        test: {
          name: "node",
          include: ["web/**/*.test.ts"],
          exclude: ["web/**/*.svelte.test.ts"],
          environment: "node",
        },
      },
      // Rune modules with Svelte's browser build in a DOM, so their effects and watchers run.
      {
        extends: true,
        resolve: { conditions: ["browser"] },
        test: {
          name: "runes",
          include: ["web/**/*.svelte.test.ts"],
          environment: "happy-dom",
        },
      },
    ],
  },
});
