// Ink pictures: dark monochrome SVG drawings, which the formatted view paints in the text colour
// so that an icon drawn in black stays readable on a dark page.

const colourProperties = /(?:^|[\s;"'{])(fill|stroke|stop-color|color|flood-color|lighting-color)\s*(?:=\s*["']?|:)\s*([^;"'}>]*)/gi;
const passed = new Set(["none", "transparent", "inherit", "currentcolor"]);

// The RGB components of a colour as an ink picture may write it, or null.
function rgbOf(value: string): number[] | null {
  const colour = value.toLowerCase();
  if (colour === "black") return [0, 0, 0];
  const hex = /^#([0-9a-f]+)$/.exec(colour)?.[1];
  if (hex) {
    if (hex.length === 3 || hex.length === 4) return [...hex.slice(0, 3)].map((digit) => parseInt(digit + digit, 16));
    if (hex.length === 6 || hex.length === 8) return [0, 2, 4].map((at) => parseInt(hex.slice(at, at + 2), 16));
    return null;
  }
  const rgb = /^rgba?\(([^)]*)\)$/.exec(colour)?.[1];
  if (!rgb) return null;
  const numbers = rgb
    .split(/[\s,/]+/)
    .filter(Boolean)
    .slice(0, 3)
    .map((part) => Number(part.replace(/%$/, "")));
  return numbers.length === 3 && numbers.every(Number.isFinite) ? numbers : null;
}

/// Whether an SVG text is a dark monochrome drawing: no gradients, patterns, embedded pictures or
/// foreign content, and every colour it names a dark grey.
export function isInk(svg: string): boolean {
  if (!/<svg[\s>]/.test(svg)) return false;
  if (/<(?:[\w-]+:)?(?:linearGradient|radialGradient|pattern|image|foreignObject)[\s/>]/.test(svg)) return false;
  for (const match of svg.matchAll(colourProperties)) {
    const value = match[2].replace(/!important/i, "").trim();
    if (value === "" || passed.has(value.toLowerCase())) continue;
    const rgb = rgbOf(value);
    if (!rgb) return false;
    const high = Math.max(...rgb);
    if (high >= 110 || high - Math.min(...rgb) >= 40) return false;
  }
  return true;
}

/// Whether a picture may be an ink picture at all: an SVG file or an SVG data URL.
export const maybeInk = (path: string, url: string) => /\.svg$/i.test(path) || /^data:image\/svg\+xml[;,]/i.test(url);

// The CSS url() of a picture, with the characters that would end or break it escaped.
export const inkUrl = (url: string) => `url("${url.replace(/["\\\n]/g, (character) => `\\${character.charCodeAt(0).toString(16)} `)}")`;

const results = new Map<string, Promise<boolean>>();

function svgText(url: string): Promise<string> {
  const data = /^data:image\/svg\+xml(;base64)?,(.*)$/is.exec(url);
  if (data) return Promise.resolve(data[1] ? atob(data[2].replace(/\s+/g, "")) : decodeURIComponent(data[2]));
  return fetch(url).then((response) => {
    if (!response.ok) throw new Error(`${response.status}`);
    return response.text();
  });
}

/// Whether the SVG at a URL is an ink picture, fetched and tested once per URL; a fetch that
/// fails makes no ink picture.
export function inkTest(url: string): Promise<boolean> {
  let result = results.get(url);
  if (!result) {
    result = svgText(url).then(isInk, () => false);
    if (results.size > 500) results.clear();
    results.set(url, result);
  }
  return result;
}
