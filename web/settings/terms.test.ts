import { describe, expect, it } from "vitest";
import { acceptance, postponement, termsQuestion } from "./terms";

const app = "1.0.0";
const accepted = (version: string) => ({ version, at: "2026-12-01T10:00:00.000Z" });
const later = (version: string, atApp: string) => ({ version, app: atApp, at: "2026-12-20T10:00:00.000Z" });

describe("the terms question", () => {
  it.each([
    ["nothing stored", null, null, "first"],
    ["an acceptance without a version", { at: "x" }, null, "first"],
    ["the current terms accepted", accepted("2026-12-16"), null, null],
    ["terms before both changes accepted", accepted("2026-11-01"), null, "changed"],
    ["terms between the two changes accepted", accepted("2026-12-05"), null, "changed"],
    ["older terms, postponed in this version", accepted("2026-11-01"), later("2026-12-16", app), null],
    ["older terms, postponed in an earlier version", accepted("2026-11-01"), later("2026-12-16", "0.9.0"), "changed"],
    ["older terms, postponed for earlier terms", accepted("2026-11-01"), later("2026-12-05", app), "changed"],
    // A postponement never stands for an acceptance.
    ["nothing accepted, postponed in this version", null, later("2026-12-16", app), "first"],
  ])("%s", (_case, acceptedRecord, laterRecord, expected) => {
    expect(termsQuestion({ accepted: acceptedRecord, later: laterRecord, app })).toBe(expected);
  });

  it("never asks in a screenshot window, and the makers' switch asks regardless", () => {
    expect(termsQuestion({ accepted: null, later: null, app, isShot: true })).toBeNull();
    expect(termsQuestion({ accepted: accepted("2026-12-16"), later: null, app, fake: "changed" })).toBe("changed");
  });

  it("stores the answers with the terms date, the application version and the time", () => {
    const now = new Date("2026-12-27T08:00:00Z");
    expect(acceptance(now)).toEqual({ version: "2026-12-16", at: "2026-12-27T08:00:00.000Z" });
    expect(postponement(app, now)).toEqual({ version: "2026-12-16", app, at: "2026-12-27T08:00:00.000Z" });
    // What was stored then answers the question.
    expect(termsQuestion({ accepted: acceptance(now), later: null, app })).toBeNull();
    expect(termsQuestion({ accepted: accepted("2026-11-01"), later: postponement(app, now), app })).toBeNull();
  });
});
