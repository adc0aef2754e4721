// The words and buttons of the Update and About sections.
import { languageCode, say } from "../../words";
import type { Progress } from "../../settings/update/update.svelte";

/// A button of the sections: its key, its label and whether it is the primary one.
export interface UpdateButton {
  key: "update" | "relaunch";
  label: string;
  isPrimary: boolean;
}

/// The words beside the update button while it runs, or null.
export function progressWords(progress: Progress | null): string | null {
  if (progress?.state === "installing") return say("settings.update.installing");
  if (progress?.state !== "downloading") return null;
  const { received, total } = progress;
  if (typeof total !== "number" || total === 0) return say("settings.update.downloading");
  // Never past 100 %, whatever the server announced.
  const percent = Math.min(100, Math.floor((received / total) * 100));
  return say("settings.update.downloaded", { percent: String(percent) });
}

/// The update button for a step: none while running, Relaunch when ready, else Update.
export function updateButtonOf(
  step: "ready" | "running" | "update",
  { version, isPrimary = false }: { version?: string; isPrimary?: boolean } = {},
): UpdateButton | null {
  if (step === "running") return null;
  if (step === "ready") return { key: "relaunch", label: say("settings.update.relaunch"), isPrimary };
  const label = version ? say("settings.about.update", { version }) : say("settings.update.update");
  return { key: "update", label, isPrimary };
}

/// The build's date from its YYMMDD-HHMMSS text in UTC, or null.
export function buildDate(made: string = __BUILD__.made): Date | null {
  const found = /^(\d\d)(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)$/.exec(made);
  if (!found) return null;
  const [year, month, day, hour, minute, second] = found.slice(1).map(Number);
  const date = new Date(Date.UTC(2000 + year, month - 1, day, hour, minute, second));
  return Number.isNaN(date.getTime()) ? null : date;
}

/// The date in the interface language's medium style.
export function mediumDate(date: Date | string | null): string {
  const value = typeof date === "string" ? new Date(date) : date;
  if (!value || Number.isNaN(value.getTime())) return typeof date === "string" ? date : "";
  return new Intl.DateTimeFormat(languageCode(), { dateStyle: "medium" }).format(value);
}
