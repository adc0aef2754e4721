// The terms-of-use question: whether it is asked at start, and the records its answers store.

/// The date of the current terms.
export const termsDate = "2026-12-16";
/// The terms dates from which on a user who accepted older terms is asked again.
export const askingDates = ["2026-12-05", "2026-12-16"] as const;

/// The question to ask: `first` before any acceptance, `changed` after a change of terms.
export type TermsQuestion = "first" | "changed";

/// An acceptance as stored under `terms.accepted`.
export interface TermsAccepted {
  version: string;
  at: string;
}

/// A postponement as stored under `terms.later`.
export interface TermsLater {
  version: string;
  app: string;
  at: string;
}

/// What decides the question.
export interface TermsAnswers {
  accepted: unknown;
  later: unknown;
  /// The application's version.
  app: string;
  /// A screenshot window never asks.
  isShot?: boolean;
  /// The makers' switch that shows a question regardless.
  fake?: unknown;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

/// The question the stored answers call for, or null.
export function termsQuestion({ accepted, later, app, isShot = false, fake = null }: TermsAnswers): TermsQuestion | null {
  if (isShot) return null;
  if (fake === "first" || fake === "changed") return fake;
  const version = isRecord(accepted) && typeof accepted.version === "string" ? accepted.version : null;
  if (version === null) return "first";
  if (!askingDates.some((date) => version < date)) return null;
  const isPostponed = isRecord(later) && later.version === termsDate && later.app === app;
  return isPostponed ? null : "changed";
}

/// The record of accepting the current terms now.
export function acceptance(now: Date): TermsAccepted {
  return { version: termsDate, at: now.toISOString() };
}

/// The record of postponing the current terms in this application version now.
export function postponement(app: string, now: Date): TermsLater {
  return { version: termsDate, app, at: now.toISOString() };
}
