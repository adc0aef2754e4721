// The colour picker's conversions between hex colours and hue, saturation and brightness.

export type Hsv = { hue: number; saturation: number; brightness: number };

const hexPattern = /^#[0-9a-f]{6}$/;

/// Whether a value is "#" and six lower-case hexadecimal digits.
export const isHex = (value: unknown): value is string => typeof value === "string" && hexPattern.test(value);

/// A typed hex text as a colour: blanks and "#" dropped, three digits doubled; null otherwise.
export function typedHex(text: string): string | null {
  let digits = text.replace(/\s+/g, "").replace(/^#/, "").toLowerCase();
  if (/^[0-9a-f]{3}$/.test(digits)) digits = [...digits].map((digit) => digit + digit).join("");
  return /^[0-9a-f]{6}$/.test(digits) ? "#" + digits : null;
}

/// The hue (0 to 360), saturation and brightness (0 to 100) of a hex colour.
export function hsvOf(hex: string): Hsv {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16) / 255);
  const max = Math.max(r, g, b);
  const delta = max - Math.min(r, g, b);
  let hue = 0;
  if (delta > 0) {
    if (max === r) hue = ((g - b) / delta) % 6;
    else if (max === g) hue = (b - r) / delta + 2;
    else hue = (r - g) / delta + 4;
  }
  return { hue: (hue * 60 + 360) % 360, saturation: max === 0 ? 0 : (delta / max) * 100, brightness: max * 100 };
}

/// The hex colour of a hue, saturation and brightness, each channel rounded.
export function hexOf({ hue, saturation, brightness }: Hsv): string {
  const v = brightness / 100;
  const c = v * (saturation / 100);
  const h = (hue % 360) / 60;
  const x = c * (1 - Math.abs((h % 2) - 1));
  const [r, g, b] = h < 1 ? [c, x, 0] : h < 2 ? [x, c, 0] : h < 3 ? [0, c, x] : h < 4 ? [0, x, c] : h < 5 ? [x, 0, c] : [c, 0, x];
  const m = v - c;
  return (
    "#" +
    [r, g, b]
      .map((channel) =>
        Math.round((channel + m) * 255)
          .toString(16)
          .padStart(2, "0"),
      )
      .join("")
  );
}
