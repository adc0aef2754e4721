// Heuristics the readers share: documents from other programs say by size, weight, typed
// markers and typewriter faces what they never say by structure.

/// The key whose summed weight is largest; on a tie the one met first; null for no items.
export function mostUsed<T, K>(items: Iterable<T>, keyOf: (item: T) => K, weightOf: (item: T) => number): K | null {
  const sums = new Map<K, number>();
  for (const item of items) {
    const key = keyOf(item);
    sums.set(key, (sums.get(key) ?? 0) + weightOf(item));
  }
  let best: K | null = null;
  let bestSum = -Infinity;
  // Map keeps insertion order, so a later key must be strictly larger to win.
  for (const [key, sum] of sums) {
    if (sum > bestSum) {
      best = key;
      bestSum = sum;
    }
  }
  return best;
}

const styleWords =
  "roman|regular|book|plain|normal|bold|italic|oblique|light|medium|semibold|demibold|heavy|black|thin|condensed|narrow|mt|ps|psmt|boldmt|italicmt|bolditalic|bolditalicmt|boldoblique";
const trailingStyle = new RegExp(`[-\\s,]+(?:${styleWords})$`, "i");

/// A font name without its trailing style words, trimmed and lower-cased: "Arial-BoldMT" gives "arial".
export function fontKey(name: string): string {
  let key = name.trim();
  for (let next = key.replace(trailingStyle, ""); next !== key; next = key.replace(trailingStyle, "")) key = next;
  return key.trim().toLowerCase();
}

/// A list marker typed at the start of a paragraph's text.
export interface ListMarker {
  isOrdered: boolean;
  number: number;
  /// Characters of the marker with its separator.
  length: number;
}

const bullet = /^[ \t]*([•◦▪▫■□●○‣⁃–\-*])([ \t]+)/u;
const strongBullets = "•◦▪▫■□●○‣⁃";
const numbered = /^[ \t]*\(?(\d{1,4})([.)]?)([ \t]+)/;

/// The typed list marker at the start of a text, or null.
export function listMarker(text: string): ListMarker | null {
  const dot = bullet.exec(text);
  if (dot && (dot[2].includes("\t") || strongBullets.includes(dot[1]))) {
    return { isOrdered: false, number: 1, length: dot[0].length };
  }
  const digits = numbered.exec(text);
  if (digits && (digits[3].includes("\t") || digits[2] !== "")) {
    return { isOrdered: true, number: Number(digits[1]), length: digits[0].length };
  }
  return null;
}

/// A paragraph as the heading guess sees it.
export interface GuessParagraph {
  text: string;
  /// The one size of its non-blank runs, or null when they differ.
  size: number | null;
  isAllBold: boolean;
  isCandidate: boolean;
}

const endPunctuation = /[.,:;!?]$/;

function qualifies(paragraph: GuessParagraph, base: number): boolean {
  const text = paragraph.text.trim();
  if (!paragraph.isCandidate || paragraph.size === null || text === "") return false;
  if (paragraph.size >= 1.15 * base) return text.length <= 150;
  return paragraph.size === base && paragraph.isAllBold && text.length <= 80 && !endPunctuation.test(text);
}

/// A heading level 1 to 6 for each paragraph that looks like one, else null.
export function guessHeadings(paragraphs: readonly GuessParagraph[], base: number): (number | null)[] {
  const chosen = paragraphs.map((paragraph) => qualifies(paragraph, base));
  const larger = [...new Set(paragraphs.filter((_, index) => chosen[index]).map((p) => p.size!))]
    .filter((size) => size > base)
    .sort((a, b) => b - a);
  return paragraphs.map((paragraph, index) => {
    if (!chosen[index]) return null;
    const level = paragraph.size! > base ? larger.indexOf(paragraph.size!) + 1 : larger.length + 1;
    return Math.min(6, level);
  });
}

const monospaceWords = /courier|mono|menlo|monaco|consolas|inconsolata|code|fixed|typewriter|lucida console|andale|sf mono|hack/i;

/// Whether a font name names a monospaced face.
export function isMonospace(font: string | null | undefined): boolean {
  return !!font && monospaceWords.test(font);
}
