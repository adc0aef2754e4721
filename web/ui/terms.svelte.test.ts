import { describe, expect, it } from "vitest";
import { termsRequest } from "./terms.svelte";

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
});
