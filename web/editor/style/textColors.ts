// The document's own text tones for the theme it is drawn in, as the editor root's inline style.
import { lookColor } from "./lookProperties";

type Tones = { primary?: Partial<Record<"light" | "dark", unknown>>; secondary?: Partial<Record<"light" | "dark", unknown>> };

/// The custom properties that carry the document's primary and secondary text colours for the
/// drawn theme over the theme's own; "" when the document sets neither.
export function textColors(colors: Tones | undefined, theme: "light" | "dark"): string {
  const primary = lookColor(colors?.primary?.[theme]);
  const secondary = lookColor(colors?.secondary?.[theme]);
  const out: string[] = [];
  if (primary) {
    out.push("color: var(--color--text--primary)");
    for (const name of ["--color--text--primary", "--ink--primary", "--highlight--primary"]) out.push(`${name}: ${primary}`);
  }
  if (secondary) for (const name of ["--color--text--secondary", "--ink--secondary"]) out.push(`${name}: ${secondary}`);
  return out.join("; ");
}
