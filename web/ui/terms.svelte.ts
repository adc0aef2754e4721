// The terms-of-use question asked at start, and what its answers store.
import { effectScope, watch } from "../lib/store.svelte";
import { vendorSite } from "../commands/dispatch.svelte";
import { failureText } from "../platform/fileError";
import type { Platform } from "../platform/types";
import type { SettingsStore } from "../settings/settings.svelte";
import { termsQuestion, type TermsQuestion } from "../settings/terms";
import { say } from "../words";
import { dialogs, readDocument, showDialog, type DialogLink, type PageDialogRequest } from "./dialogs.svelte";

// Stand-ins for the links while the text is filled in; no catalogue text holds them.
const marks = { terms: "\u{E000}terms\u{E000}", privacy: "\u{E000}privacy\u{E000}" } as const;

/// The question's dialog: its text with the two links, Agree, and Quit or Not Now as the cancel
/// button; no default button, so Enter waits for a focused one.
export function termsRequest(kind: TermsQuestion, links: Record<keyof typeof marks, DialogLink>): PageDialogRequest {
  const filled = say(`terms.${kind}.text`, marks);
  const text = filled
    .split(/(\u{E000}\w+\u{E000})/u)
    .filter((piece) => piece !== "")
    .map((piece) => (piece === marks.terms ? links.terms : piece === marks.privacy ? links.privacy : piece));
  return {
    title: say(`terms.${kind}.title`),
    text,
    kind: "terms",
    buttons: { yes: say("terms.agree"), cancel: say(kind === "first" ? "terms.quit" : "terms.notNow") },
    hasDefault: false,
  };
}

/// What the watcher reads and does.
export interface TermsSources {
  settings: SettingsStore;
  native: Pick<Platform, "shot" | "quit" | "openWebsite">;
  /// The application's version.
  app: string;
}

/// Asks the question the stored answers call for, once at start; a change of the stored answers
/// (also from another window) closes an open question.
export function watchTerms({ settings, native, app }: TermsSources): () => void {
  // A page that did not open is told on top of the question, which stays to be answered.
  const open = async (address: string): Promise<void> => {
    try {
      await native.openWebsite(address);
    } catch (failure) {
      await readDocument({
        title: say("messages.website"),
        plain: failureText(failure),
        buttons: [{ label: say("messages.ok"), press: () => undefined, isCancel: true }],
      });
    }
  };
  const link = (page: "terms" | "privacy"): DialogLink => ({
    label: say(`terms.${page}`),
    press: () => void open(`${vendorSite}/${page}`),
  });
  const kind = termsQuestion({
    accepted: settings.termsAccepted,
    later: settings.termsLater,
    app,
    isShot: native.shot !== null,
    fake: settings.termsFake,
  });
  if (kind) {
    const request = termsRequest(kind, { terms: link("terms"), privacy: link("privacy") });
    void showDialog(request).then((label) => {
      if (label === request.buttons?.yes) settings.acceptTerms();
      else if (label === say("terms.quit") && kind === "first") void native.quit();
      else if (label !== null) settings.postponeTerms(app);
    });
  }
  return effectScope(() =>
    watch(
      () => [settings.termsAccepted, settings.termsLater],
      () => dialogs.closeOfKind("terms"),
    ),
  );
}
