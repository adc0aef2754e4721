// Font families as the editor, the page view and the PDF writer use them: CSS stacks, weights,
// registration of the embedded faces, and the font files of a family.
import { systemMonospaceFamily } from "../document";
import type { Platform } from "../platform/types";
import { say } from "../words/words.svelte";
import { ascentOf, coverageOf, lineFactorOf, trackingOf, withoutTracking, type Coverage, type Tracking } from "./cmap";
import { defaultMonospace, defaultSans, embeddedFamilies, fontUrl } from "./embedded";

const monospaceStack = "ui-monospace, 'SF Mono', Menlo, Consolas, monospace";
const platformStack = "-apple-system, BlinkMacSystemFont, 'Keys', 'Segoe UI', system-ui, sans-serif";
// A screenshot window draws the interface in the font of the platform it pretends to be.
let leadFamily = "";
const systemStack = () => leadFamily + platformStack;

/// Puts a family before the system stack of every stack made from now on ("" takes it away).
export function leadSystemStack(family: string): void {
  leadFamily = family === "" ? "" : `${quoteFamily(family)}, `;
}

/// The family name the system font is registered under when the page view needs it.
export const systemAlias = "Lumisoria System";

/// A family name as a CSS string: single quotes, with backslashes and quotes escaped. Any other
/// character that could end the string or the declaration is written as its code point, so a
/// family from a document can never add declarations.
export function quoteFamily(family: string): string {
  const escaped = family.replace(/[^\p{L}\p{N} _.,-]/gu, (ch) =>
    ch === "'" || ch === "\\" ? `\\${ch}` : `\\${ch.codePointAt(0)!.toString(16)} `,
  );
  return `'${escaped}'`;
}

/// The families with the default one added, without repeats, sorted case-insensitively.
export function familiesWithDefault(families: readonly string[], monospace = false): string[] {
  const all = [...new Set([...families, monospace ? defaultMonospace : defaultSans])];
  return all.sort((a, b) => {
    const [left, right] = [a.toLowerCase(), b.toLowerCase()];
    return left < right ? -1 : left > right ? 1 : 0;
  });
}

/// The CSS font stack of a family value for the editor and the page view.
export function cssStack(family: string, isMonospace = false): string {
  if (family === systemMonospaceFamily) return monospaceStack;
  if (family === "") return `var(--page-system-face, ) ${systemStack()}`;
  if (isMonospace || family === defaultMonospace) return `${quoteFamily(family)}, ${monospaceStack}`;
  return `${quoteFamily(family)}, ${systemStack()}`;
}

/// The family of a value for printing.
export function printFamily(family: string): string {
  return family === "" ? "-apple-system, BlinkMacSystemFont, 'Segoe UI', system-ui" : quoteFamily(family);
}

/// The family name handed to the PDF engine; none means the engine's default.
export function exportFamily(family: string): string | null {
  return family === "" ? null : family;
}

/// What registering faces needs of the page.
export interface FaceSink {
  /// Adds a face from an address or from the font file's bytes.
  add(family: string, source: string | Uint8Array, descriptors: FontFaceDescriptors): Promise<unknown>;
}

/// Registers faces in the page's own font set.
export const documentFaces: FaceSink = {
  add(family, source, descriptors) {
    const data = typeof source === "string" ? `url(${JSON.stringify(source)})` : new Uint8Array(source).buffer;
    // The text shows in a fallback face while a face loads, never invisible.
    const face = new FontFace(family, data, { display: "swap", ...descriptors });
    document.fonts.add(face);
    return face.load();
  },
};

const keysRange = "U+2318, U+2325, U+21E7, U+2303, U+23CE, U+21E5, U+2190-2193, U+21BA, U+25B2, U+25B6, U+25BC, U+25C0";

/// Registers the faces of the keyboard symbols used in shortcuts.
export function registerSymbolFonts(sink: FaceSink = documentFaces): Promise<void> {
  const url = fontUrl("InterVariable");
  if (!url) return Promise.resolve();
  return sink.add("Keys", url, { weight: "100 900", unicodeRange: keysRange }).then(
    () => undefined,
    () => undefined,
  );
}

const preloaded = new Map<string, Promise<void>>();

function facesOf(family: string): [string, FontFaceDescriptors][] {
  if (family === defaultSans) {
    return [
      ["InterVariable", { weight: "100 900", style: "normal" }],
      ["Inter-Italic", { weight: "400", style: "italic" }],
      ["Inter-BoldItalic", { weight: "700", style: "italic" }],
    ];
  }
  const files = embeddedFamilies[family];
  if (!files) return [];
  return [
    [files.normal, { weight: "400", style: "normal" }],
    [files.bold, { weight: "700", style: "normal" }],
    [files.italics, { weight: "400", style: "italic" }],
    [files.bolditalics, { weight: "700", style: "italic" }],
  ];
}

/// Loads the embedded faces of a family once; families without embedded faces resolve at once, and
/// a face that fails to load is left out.
export function preloadFonts(family: string, sink: FaceSink = documentFaces): Promise<void> {
  const known = preloaded.get(family);
  if (known) return known;
  const loads = facesOf(family).map(([name, descriptors]) => {
    const url = fontUrl(name);
    return url ? sink.add(family, url, descriptors).catch(() => undefined) : undefined;
  });
  const done = Promise.all(loads).then(() => undefined);
  preloaded.set(family, done);
  return done;
}

/// Loads the embedded faces of every family given (the style roles' and the Markdown view's);
/// families without embedded faces and empty values are passed over.
export function preloadFamilies(families: Iterable<unknown>, sink: FaceSink = documentFaces): Promise<void> {
  const wanted = [...new Set([...families].filter((family): family is string => typeof family === "string" && family !== ""))];
  return Promise.all(wanted.map((family) => preloadFonts(family, sink))).then(() => undefined);
}

/// The files of a family for the PDF layout, with facts read from its normal face.
export interface FontRecord {
  files: { normal: Uint8Array; bold: Uint8Array; italics: Uint8Array; bolditalics: Uint8Array };
  has: Coverage;
  lineFactor: number;
  ascent: number;
}

/// What the font services need of the outside.
export interface FontSources {
  platform: Pick<Platform, "fontWeights" | "fontFile" | "instanceFont">;
  /// Fetches an embedded file by its address.
  fetchBytes(url: string): Promise<Uint8Array>;
  /// Whether the page runs in the program rather than in a plain browser tab.
  isApp?: boolean;
  /// Where page tracking registers its tracking-free faces.
  faces?: FaceSink;
}

/// Fetches bytes with the page's `fetch`, refusing replies that are not a success.
export async function fetchBytes(url: string): Promise<Uint8Array> {
  const reply = await fetch(url);
  if (!reply.ok) throw new Error(`${url}: ${reply.status}`);
  return new Uint8Array(await reply.arrayBuffer());
}

/// Caches a promise per key, forgetting a key whose promise fails so the next call tries again.
function cached<T>(cache: Map<string, Promise<T>>, key: string, make: () => Promise<T>): Promise<T> {
  const known = cache.get(key);
  if (known) return known;
  const made = make();
  cache.set(key, made);
  made.catch(() => cache.delete(key));
  return made;
}

const weightSteps = (from: number, to: number) => Array.from({ length: (to - from) / 100 + 1 }, (_, at) => from + at * 100);

/// Font lookups over the given sources, each cached.
export function createFonts(sources: FontSources) {
  const weightCache = new Map<string, Promise<number[]>>();
  const recordCache = new Map<string, Promise<FontRecord>>();

  async function embedded(name: string): Promise<Uint8Array> {
    const url = fontUrl(name);
    try {
      if (!url) throw new Error(name);
      return await sources.fetchBytes(url);
    } catch {
      throw say("messages.problems.fontLoad", { name });
    }
  }

  // An embedded family's face nearest to the weight; 400 wins a tie with 700.
  async function embeddedFace(family: string, weight: number, italic: boolean): Promise<Uint8Array> {
    const files = embeddedFamilies[family];
    const bold = Math.abs(weight - 400) > Math.abs(weight - 700);
    const name = italic ? (bold ? files.bolditalics : files.italics) : bold ? files.bold : files.normal;
    if (family === defaultSans && !italic && weight !== 400 && weight !== 700) {
      const variable = await embedded("InterVariable");
      try {
        return await sources.platform.instanceFont(variable, weight);
      } catch {
        // A face that cannot be instanced is replaced by the nearer static face.
      }
    }
    return embedded(name);
  }

  function face(family: string, weight: number, italic: boolean): Promise<Uint8Array> {
    if (embeddedFamilies[family]) return embeddedFace(family, weight, italic);
    return sources.platform.fontFile(family, weight, italic);
  }

  async function record(family: string, weight: number, boldWeight: number): Promise<FontRecord> {
    const [normal, bold, italics, bolditalics] = await Promise.all([
      face(family, weight, false),
      face(family, boldWeight, false),
      face(family, weight, true),
      face(family, boldWeight, true),
    ]);
    return {
      files: { normal, bold, italics, bolditalics },
      has: coverageOf(normal),
      lineFactor: lineFactorOf(normal),
      ascent: ascentOf(normal),
    };
  }

  const fonts = {
    /// The weights a family offers; 400 and 700 when the system knows none.
    weights(family: string): Promise<number[]> {
      return cached(weightCache, family, async () => {
        if (family === systemMonospaceFamily || family === defaultMonospace) return [400, 700];
        if (family === defaultSans) return weightSteps(100, 900);
        const found = await sources.platform.fontWeights(family);
        return found.length > 0 ? found : [400, 700];
      });
    },
    /// The four faces of a family at a weight and a bold weight, for the PDF layout.
    record(family: string, weight = 400, boldWeight = 700): Promise<FontRecord> {
      return cached(recordCache, JSON.stringify([family, weight, boldWeight]), () => record(family, weight, boldWeight));
    },
    /// The tracking of the system font for the page view, with its faces registered under the
    /// alias without their tracking table; null for other families, outside the program, or
    /// when the face has no tracking table.
    async pageTracking(family: string, weight = 400, boldWeight = 700): Promise<Tracking | null> {
      if (family !== systemAlias || !sources.isApp) return null;
      const found = await fonts.record("", weight, boldWeight);
      const tracking = trackingOf(found.files.normal);
      if (!tracking) return null;
      const sink = sources.faces ?? documentFaces;
      const { normal, bold, italics, bolditalics } = found.files;
      await Promise.all([
        sink.add(systemAlias, withoutTracking(normal), { weight: String(weight), style: "normal" }),
        sink.add(systemAlias, withoutTracking(bold), { weight: String(boldWeight), style: "normal" }),
        sink.add(systemAlias, withoutTracking(italics), { weight: String(weight), style: "italic" }),
        sink.add(systemAlias, withoutTracking(bolditalics), { weight: String(boldWeight), style: "italic" }),
      ]);
      return tracking;
    },
  };
  return fonts;
}
