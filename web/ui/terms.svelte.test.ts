import { describe, expect, it, vi } from "vitest";
import type { SettingsStore } from "../settings/settings.svelte";
import { dialogs, type DialogLink } from "./dialogs.svelte";
import { termsRequest, watchTerms } from "./terms.svelte";

const links = { terms: { label: "Terms of Use", press: () => undefined }, privacy: { label: "Privacy Policy", press: () => undefined } };

describe("the terms question", () => {
  it.each([
    ["first", "Welcome to Lumisoria", "Quit", ["To use Lumisoria, please agree to the ", links.terms, " and the ", links.privacy, "."]],
    [
      "changed",
      "The terms have changed",
      "Not Now",
      ["The ", links.terms, " and the ", links.privacy, " of Lumisoria have changed. Please agree to them to go on."],
    ],
  ] as const)("asks the %s question with its two links in the text and no default button", (kind, title, cancel, text) => {
    const request = termsRequest(kind, links);
    expect(request).toMatchObject({ title, kind: "terms", hasDefault: false, buttons: { yes: "Agree", cancel } });
    expect(request.text).toEqual(text);
  });

  it.each([
    ["opens", () => Promise.resolve(), null],
    [
      "tells of a page that did not open, over the question",
      () => Promise.reject(new Error("No browser is set up.")),
      "No browser is set up.",
    ],
  ])("%s from the Terms of Use link", async (_, openWebsite, told) => {
    const settings = { termsAccepted: null, termsLater: null, termsFake: null } as unknown as SettingsStore;
    const native = { shot: null, quit: vi.fn(), openWebsite: vi.fn(openWebsite) };
    const stop = watchTerms({ settings, native, app: "1.0.0" });
    const link = (dialogs.current?.request.text as (string | DialogLink)[]).find((piece) => typeof piece !== "string");
    link?.press();
    await vi.waitFor(() => expect(native.openWebsite).toHaveBeenCalledWith("https://lumisoria.app/terms"));
    await new Promise((resolve) => setTimeout(resolve));
    expect(dialogs.reading ? [dialogs.reading.title, dialogs.reading.plain] : null).toEqual(
      told && ["The page could not be opened in the browser.", told],
    );
    expect(dialogs.current?.request.kind).toBe("terms");
    dialogs.reading?.answer(null);
    dialogs.current?.answer(null);
    stop();
  });
});
