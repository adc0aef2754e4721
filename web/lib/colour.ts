// Reads any CSS colour back as sRGB bytes by painting it on a 1x1 canvas: computed colours come
// as oklch(), color() or color-mix() results, which no pattern over "rgb(" reads correctly.

/// A colour as 8-bit sRGB channels with its opacity from 0 to 1.
export interface Rgba {
  red: number;
  green: number;
  blue: number;
  alpha: number;
}

let context: CanvasRenderingContext2D | null | undefined;

function canvasContext(): CanvasRenderingContext2D | null {
  if (context !== undefined) return context;
  context = null;
  try {
    if (typeof document !== "undefined") {
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = 1;
      context = canvas.getContext("2d", { willReadFrequently: true });
    }
  } catch {
    context = null;
  }
  return context;
}

const byte = (value: number) => Math.min(255, Math.max(0, Math.round(value)));

// Without a canvas (outside a page) only the sRGB forms can be read.
function parsed(colour: string): Rgba | null {
  const text = colour.trim().toLowerCase();
  const hex = /^#([0-9a-f]{6})([0-9a-f]{2})?$/.exec(text);
  if (hex) {
    const value = parseInt(hex[1], 16);
    return { red: value >> 16, green: (value >> 8) & 255, blue: value & 255, alpha: hex[2] ? parseInt(hex[2], 16) / 255 : 1 };
  }
  const rgb = /^rgba?\(([^)]*)\)$/.exec(text);
  const parts = rgb?.[1]
    .split(/[\s,/]+/)
    .filter(Boolean)
    .map(Number);
  if (!parts || parts.length < 3 || parts.some((part) => !Number.isFinite(part))) return null;
  return { red: byte(parts[0]), green: byte(parts[1]), blue: byte(parts[2]), alpha: parts.length > 3 ? parts[3] : 1 };
}

/// The colour's sRGB channels and opacity, or null when the text is no colour.
export function readColour(colour: string): Rgba | null {
  const ctx = canvasContext();
  if (!ctx) return parsed(colour);
  // An invalid colour leaves the fill style as it was: two different starting colours tell.
  ctx.fillStyle = "#000000";
  ctx.fillStyle = colour;
  const first = ctx.fillStyle;
  ctx.fillStyle = "#ffffff";
  ctx.fillStyle = colour;
  if (first !== ctx.fillStyle) return null;
  ctx.clearRect(0, 0, 1, 1);
  ctx.fillRect(0, 0, 1, 1);
  const [red, green, blue, alpha] = ctx.getImageData(0, 0, 1, 1).data;
  return { red, green, blue, alpha: alpha / 255 };
}

/// The colour as "#" and six lower-case hexadecimal digits, or null when the text is no colour.
export function hexOf(colour: string): string | null {
  const rgba = readColour(colour);
  if (!rgba) return null;
  return "#" + [rgba.red, rgba.green, rgba.blue].map((value) => value.toString(16).padStart(2, "0")).join("");
}
