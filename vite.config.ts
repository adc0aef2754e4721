/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import { svelte } from "@sveltejs/vite-plugin-svelte";
import { execSync } from "node:child_process";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));

function two(n: number): string {
  return String(n).padStart(2, "0");
}

// Build time as YYMMDD-HHmmss (UTC) and the short revision, for the about view.
function buildInfo() {
  const d = new Date();
  const made =
    two(d.getUTCFullYear() % 100) + two(d.getUTCMonth() + 1) + two(d.getUTCDate()) + "-" +
    two(d.getUTCHours()) + two(d.getUTCMinutes()) + two(d.getUTCSeconds());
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

export default defineConfig({
  root: "web",
  base: "/",
  plugins: [svelte()],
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
  worker: { format: "es" },
  test: {
    root: ".",
    include: ["web/**/*.test.ts"],
    environment: "node",
  },
});
