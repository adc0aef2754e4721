// The running header and footer record the page breaks draw from: the rows of the document's own
// settings, their placeholder values, the headings with their pages and the rows' distances.
import { getPath, rowOf, type RunningRow } from "../../document";
import type { PageHeading } from "../../layout";
import type { PlaceholderValues } from "../../write/options";
import type { RunningRecord } from "../pagination";

/// How many characters of the text the values are read from.
const head = 4000;

function row(settings: unknown, key: string): RunningRow | null {
  const text = getPath(settings, key);
  return typeof text === "string" && text.trim() !== "" ? rowOf(text, { images: true }) : null;
}

/// The running record of a document: its own settings (the settings line, else the user's
/// defaults), the page settings with factory values, the text's values and the last headings.
export function runningRecord(
  own: unknown,
  page: unknown,
  values: (text: string) => PlaceholderValues,
  text: string,
  headings: readonly PageHeading[],
): RunningRecord {
  const hasFirst = getPath(own, "page.header.first") !== undefined || getPath(own, "page.footer.first") !== undefined;
  const found = values(text.slice(0, head));
  // An empty title counts as missing.
  const title = found.title || (headings.find((heading) => heading.level === 1)?.text ?? "");
  const distance = (place: string) => {
    const value = getPath(page, `${place}.margin`);
    return (typeof value === "number" && Number.isFinite(value) ? value : 0) * (4 / 3);
  };
  return {
    header: row(own, "page.header.content"),
    footer: row(own, "page.footer.content"),
    first: hasFirst ? { header: row(own, "page.header.first"), footer: row(own, "page.footer.first") } : null,
    values: { ...found, title },
    headings: headings.map((heading) => ({ ...heading })),
    distances: { header: distance("header"), footer: distance("footer") },
  };
}
