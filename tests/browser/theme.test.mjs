// The theme's tokens as Chromium computes them on the built page's root, per preset and theme,
// and colours read back through the page's canvas rather than from their text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { acceptTerms, launchBrowser, serveBuild } from "./harness.mjs";

let shared;
test.after(async () => {
  if (!shared) return;
  const [site, browser] = await shared;
  await browser.close();
  await site.close();
});

// The built page with these app settings, in the given system colour scheme.
async function pageWith(t, app, colorScheme = "light") {
  shared ??= Promise.all([serveBuild(), launchBrowser()]);
  const [site, browser] = await shared;
  const context = await browser.newContext({ colorScheme });
  t.after(() => context.close());
  await acceptTerms(context);
  await context.addInitScript((text) => localStorage.setItem("app.settings", text), JSON.stringify(app));
  const page = await context.newPage();
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  t.after(() => assert.deepEqual(failures, []));
  await page.goto(site.url);
  await page.waitForSelector("#app .app > .main .cm-content");
  return page;
}

// Hex colours of tokens resolved in an element (the root by default), and the inputs as written.
function tokens(page, names, within = null) {
  return page.evaluate(
    ([names, within]) => {
      const context = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
      const hex = (colour) => {
        context.clearRect(0, 0, 1, 1);
        context.fillStyle = colour;
        context.fillRect(0, 0, 1, 1);
        const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
        return "#" + [r, g, b].map((value) => value.toString(16).padStart(2, "0")).join("") + (a === 255 ? "" : "/" + a);
      };
      const host = within ? document.createElement("div") : document.documentElement;
      if (within) {
        host.className = within;
        document.body.append(host);
      }
      const probe = document.createElement("div");
      host.append(probe);
      const out = {};
      for (const name of names) {
        probe.style.background = `var(${name})`;
        out[name] = hex(getComputedStyle(probe).backgroundColor);
      }
      probe.remove();
      if (within) host.remove();
      return out;
    },
    [names, within],
  );
}
const inputs = (page, names) =>
  page.evaluate(
    (names) => Object.fromEntries(names.map((name) => [name, getComputedStyle(document.documentElement).getPropertyValue(name).trim()])),
    names,
  );
// The oracle: an absolute colour painted by the same canvas.
const painted = (page, colours) =>
  tokens(
    page,
    colours.map((colour) => `--x, ${colour}`),
  );

test("the default tones give a white page in the light theme and a page at lightness 0.19 in the dark", async (t) => {
  const light = await pageWith(t, {});
  assert.deepEqual(await tokens(light, ["--color--background--primary", "--color--text--primary", "--color--accent"]), {
    "--color--background--primary": "#ffffff",
    "--color--text--primary": "#1d1d1f",
    "--color--accent": "#2f7bff",
  });
  const dark = await pageWith(t, {}, "dark");
  const [expected] = Object.values(await painted(dark, ["oklch(0.19 0 0)"]));
  assert.deepEqual(await tokens(dark, ["--color--background--primary", "--color--text--primary", "--color--accent"]), {
    "--color--background--primary": expected,
    "--color--text--primary": "#f5f5f7",
    "--color--accent": "#6aa6f7",
  });
  // The toolbar, the body and the registered colours follow.
  const shown = await dark.evaluate(() => [
    getComputedStyle(document.querySelector(".toolbar")).backgroundColor,
    getComputedStyle(document.documentElement).getPropertyValue("--color--text--secondary").trim(),
  ]);
  assert.equal(Object.values(await painted(dark, [shown[0]]))[0], expected);
  assert.equal(Object.values(await painted(dark, [shown[1]]))[0], "#777777");
});

test("a light tinted preset and a dark one give the tokens of their tones", async (t) => {
  const app = { appearance: { tones: { light: "slate", dark: "paper" }, topBars: { light: "sharp", dark: "sharp" } } };
  const light = await pageWith(t, app);
  assert.deepEqual(await inputs(light, ["--tint", "--borders--shown", "--shadows--shown", "--lightness--sidebar"]), {
    "--tint": "#7c8894",
    "--borders--shown": "1",
    "--shadows--shown": "0",
    "--lightness--sidebar": String(0.86 + 0.14 * 0.84),
  });
  const sidebar = 0.86 + 0.14 * 0.84;
  const expected = await painted(light, [`oklch(from #7c8894 ${sidebar} min(c * 0.15, 0.025, ${1 - sidebar}) h)`, "#ffffff"]);
  assert.deepEqual(
    Object.values(await tokens(light, ["--color--background--secondary", "--color--background--primary"])),
    Object.values(expected),
  );
  // The sharp toolbar takes the sidebars' colour and draws its icons in the toolbar's colour.
  assert.equal(await light.evaluate(() => document.documentElement.getAttribute("data-toolbar")), "sidebar");
  const [toolbar, secondary] = Object.values(await tokens(light, ["--color--toolbar", "--color--background--secondary"]));
  assert.equal(toolbar, secondary);

  const dark = await pageWith(t, { ...app, appearance: { ...app.appearance, theme: "dark" } });
  const page = 0.33 * Math.cbrt(0.33);
  const [darkPage] = Object.values(await painted(dark, [`oklch(from #a2804a ${page} min(c * 0.15, 0.025) h)`]));
  const seen = await tokens(dark, ["--color--background--primary", "--color--text--primary", "--color--text--link"]);
  assert.deepEqual(seen, {
    "--color--background--primary": darkPage,
    "--color--text--primary": "#f5f5f7",
    "--color--text--link": "#7ea6ff",
  });
  assert.notEqual(darkPage, "#141414");
});

test("the chosen light theme wins over a dark system, and paper stays light inside a dark page", async (t) => {
  const light = await pageWith(t, { appearance: { theme: "light" } }, "dark");
  assert.equal((await tokens(light, ["--color--background--primary"]))["--color--background--primary"], "#ffffff");
  const dark = await pageWith(t, { appearance: { theme: "dark", accent: "#cc3300" } });
  assert.deepEqual(await tokens(dark, ["--color--text--secondary", "--color--accent", "--color--background--primary"], "paper-colors"), {
    "--color--text--secondary": "#999999",
    "--color--accent": "#cc3300",
    "--color--background--primary": "#ffffff",
  });
  // A document drawn in the other theme than the window's takes that theme's tokens.
  const [editorDark] = Object.values(await tokens(dark, ["--color--background--primary"]));
  assert.equal((await tokens(dark, ["--color--background--primary"], "editor text-light"))["--color--background--primary"], "#ffffff");
  assert.equal((await tokens(light, ["--color--background--primary"], "editor text-dark"))["--color--background--primary"], editorDark);
});

test("a parameter row's controls shrink and lose their steps in a narrow group", async (t) => {
  const page = await pageWith(t, {});
  const measure = (width) =>
    page.evaluate((width) => {
      const kit = document.createElement("div");
      kit.className = "panel-kit";
      kit.innerHTML = `<div class="group" style="width: ${width}"><div class="param"><span class="name">Size</span><span class="number"><button class="step">+</button></span></div></div>`;
      document.body.append(kit);
      const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
      const control = kit.querySelector(".number").getBoundingClientRect().width / rem;
      const step = getComputedStyle(kit.querySelector(".step")).display;
      kit.remove();
      return [Math.round(control * 100) / 100, step];
    }, width);
  assert.deepEqual(await measure("14rem"), [4.35, "none"]);
  const [wide, step] = await measure("20rem");
  assert.ok(Math.abs(wide - 7.04688) < 0.07 && step !== "none", `${wide} ${step}`);
});
