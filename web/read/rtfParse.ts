// The RTF parser: one pass over the file's characters with a stack of group states, collecting
// paragraphs of formatted runs, tables and pictures, the font, colour and style tables, and what
// the document holds that cannot be kept.
import { counted, maxGroups, maxParagraphs, tooLarge } from "./bounds";
import type { LostKey } from "./result";

/// A run of text, a line break or a picture of a paragraph.
export type RtfRun =
  | {
      kind: "text";
      text: string;
      bold: boolean;
      italic: boolean;
      strike: boolean;
      underline: boolean;
      font: number;
      size: number;
      colour: number;
      background: number;
      link: string | null;
    }
  | { kind: "break" }
  | { kind: "picture"; picture: RtfPicture; link: string | null };

/// A picture as the file gives it: its kind word, bytes and sizes.
export interface RtfPicture {
  kind: string;
  hex: string[];
  raw: Uint8Array[];
  width: number;
  height: number;
  goalWidth: number;
  scale: number;
  alt: string;
}

/// Paragraph properties; `\pard` sets them back.
export interface RtfParagraphProperties {
  style: number;
  list: number;
  level: number;
  inTable: boolean;
  outline: number;
  bottomBorder: boolean;
  alignment: "center" | "right" | "justify" | null;
  indent: number;
}

/// A paragraph with its properties, runs and list text.
export interface RtfParagraph {
  properties: RtfParagraphProperties;
  runs: RtfRun[];
  listText: string;
}

/// A block of the document: a paragraph, or a table of rows of cells of paragraphs.
export type RtfBlock =
  | { kind: "paragraph"; paragraph: RtfParagraph }
  /// `place`: where its first row stands between the margins, when not at the left.
  | { kind: "table"; rows: RtfParagraph[][][]; place: "center" | "right" | null };

/// A font table entry.
export interface RtfFont {
  name: string;
  charset: number;
  codePage: string | null;
  isModern: boolean;
}

/// A colour table entry; null for "auto".
export type RtfColour = { red: number; green: number; blue: number } | null;

/// What the parser makes of a file.
export interface RtfDocument {
  blocks: RtfBlock[];
  fonts: Map<number, RtfFont>;
  colours: RtfColour[];
  styles: Map<number, string>;
  lost: Set<LostKey>;
}

type Destination =
  | "body"
  | "result"
  | "listtext"
  | "instruction"
  | "fonttbl"
  | "colortbl"
  | "stylesheet"
  | "pict"
  | "picprop"
  | "sp"
  | "sn"
  | "sv"
  | "skip"
  | "lost";

interface Field {
  instruction: string;
}

interface StyleEntry {
  name: string;
  isParagraph: boolean;
  number: number;
}

interface ShapeProperty {
  name: string;
  value: string;
}

interface State {
  destination: Destination;
  lostKey: LostKey | null;
  bold: boolean;
  italic: boolean;
  strike: boolean;
  underline: boolean;
  font: number;
  size: number;
  colour: number;
  background: number;
  hidden: boolean;
  unicodeSkip: number;
  link: string | null;
  field: Field | null;
  entry: StyleEntry | null;
  picture: RtfPicture | null;
  shapeProperty: ShapeProperty | null;
  paragraph: RtfParagraphProperties;
}

/// The encodings of the font character sets.
export const charsets: Record<number, string> = {
  0: "windows-1252",
  77: "macintosh",
  128: "shift_jis",
  129: "euc-kr",
  134: "gbk",
  136: "big5",
  161: "windows-1253",
  162: "windows-1254",
  163: "windows-1258",
  177: "windows-1255",
  178: "windows-1256",
  186: "windows-1257",
  204: "windows-1251",
  222: "windows-874",
  238: "windows-1250",
};
/// The encodings of the `\ansicpg` code pages.
export const codePages: Record<number, string> = {
  1252: "windows-1252",
  10000: "macintosh",
  932: "shift_jis",
  949: "euc-kr",
  936: "gbk",
  950: "big5",
  1253: "windows-1253",
  1254: "windows-1254",
  1258: "windows-1258",
  1255: "windows-1255",
  1256: "windows-1256",
  1257: "windows-1257",
  1251: "windows-1251",
  874: "windows-874",
  1250: "windows-1250",
};
const symbolCharset = 2;

const lostDestinations: Record<string, LostKey> = {
  footnote: "footnotes",
  annotation: "comments",
  atnid: "comments",
  atnauthor: "comments",
  ...Object.fromEntries(
    ["header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf"].map((word) => [word, "running" as LostKey]),
  ),
};

const skipped = new Set(
  (
    "info object nonshppict listtable listoverridetable rsidtbl generator xmlnstbl themedata colorschememapping latentstyles " +
    "datastore mmathPr pgdsctbl revtbl filetbl pn bkmkstart bkmkend xe tc txe fontemb fontfile userprops docvar template " +
    "operator title subject author keywords comment doccomm company category expandedcolortbl listpicture blipuid " +
    "passwordhash protusertbl wgrffmtfilter pnseclvl falt panose tcn fldtype formfield sp sv sn shpinst shptxt do shp " +
    // Plain text a writer puts beside nested tables for readers that cannot nest them.
    "nonesttables"
  ).split(" "),
);

const symbols: Record<string, string> = {
  emdash: "\u2014",
  endash: "\u2013",
  bullet: "\u2022",
  lquote: "\u2018",
  rquote: "\u2019",
  ldblquote: "\u201c",
  rdblquote: "\u201d",
  emspace: "\u2003",
  enspace: "\u2002",
  qmspace: "\u2005",
  zwj: "\u200d",
  zwnj: "\u200c",
  ltrmark: "",
  rtlmark: "",
};

const underlines = new Set(
  "ul uld uldash uldashd uldashdd uldb ulhwave ulldash ulth ulthd ulthdash ulthdashd ulthdashdd ulthldash ululdbwave ulw ulwave".split(" "),
);
const pictureOthers = new Set("emfblip wmetafile macpict dibitmap wbitmap pmmetafile".split(" "));

// Groups deeper than this are counted, not kept: a hostile file cannot grow the stack without end.
const maxDepth = 512;

const freshParagraph = (): RtfParagraphProperties => ({
  style: 0,
  list: 0,
  level: 0,
  inTable: false,
  outline: 9,
  bottomBorder: false,
  alignment: null,
  indent: 0,
});

const decoders = new Map<string, TextDecoder>();
function decoderFor(encoding: string): TextDecoder {
  let decoder = decoders.get(encoding);
  if (!decoder) {
    try {
      decoder = new TextDecoder(encoding);
    } catch {
      decoder = new TextDecoder("windows-1252");
    }
    decoders.set(encoding, decoder);
  }
  return decoder;
}

/// The link target of a field instruction: a HYPERLINK's target, unless it jumps within the document.
export function fieldLink(instruction: string): string | null {
  const found = /^\s*HYPERLINK\s+(?:"([^"]*)"?|(\S+))/i.exec(instruction);
  if (!found) return null;
  const before = instruction.slice(0, found.index + found[0].length);
  if (/\\l\b/.test(before)) return null;
  const target = (found[1] ?? found[2]).trim();
  return target === "" ? null : target;
}

const isLetter = (code: number) => (code >= 97 && code <= 122) || (code >= 65 && code <= 90);
const isDigit = (code: number) => code >= 48 && code <= 57;
const hexValue = (code: number) =>
  isDigit(code) ? code - 48 : code >= 97 && code <= 102 ? code - 87 : code >= 65 && code <= 70 ? code - 55 : -1;

/// Parses the characters of an RTF file (one per byte) into its blocks and tables.
export function parseRtf(text: string): RtfDocument {
  const fonts = new Map<number, RtfFont>();
  const colours: RtfColour[] = [];
  const styles = new Map<number, string>();
  const lost = new Set<LostKey>();
  const blocks: RtfBlock[] = [];
  let documentCodePage = "windows-1252";
  let defaultFont = 0;
  let fontEntry: RtfFont | null = null;
  let colour: { red: number; green: number; blue: number; isSet: boolean } = { red: 0, green: 0, blue: 0, isSet: false };

  let state: State = {
    destination: "body",
    lostKey: null,
    bold: false,
    italic: false,
    strike: false,
    underline: false,
    font: 0,
    size: 24,
    colour: 0,
    background: 0,
    hidden: false,
    unicodeSkip: 1,
    link: null,
    field: null,
    entry: null,
    picture: null,
    shapeProperty: null,
    paragraph: freshParagraph(),
  };
  const stack: State[] = [];
  let overflow = 0;
  // What the file has built so far, against the bounds.
  let built = 0;
  let groups = 0;
  let isFirst = false;
  let isIgnorable = false;
  let skipLeft = 0;
  let pending: number[] = [];

  let runs: RtfRun[] = [];
  let listText = "";
  let cell: RtfParagraph[] = [];
  let row: RtfParagraph[][] = [];
  let table: RtfParagraph[][][] | null = null;
  let rowPlace: "center" | "right" | null = null;

  const codePageOfState = (): string => {
    const font = fonts.get(state.font);
    if (font) {
      if (font.charset === symbolCharset) return "symbol";
      if (font.codePage) return font.codePage;
      if (charsets[font.charset]) return charsets[font.charset];
    }
    return documentCodePage;
  };

  const decodeBytes = (bytes: number[]): string => {
    const page = codePageOfState();
    if (page === "symbol") return bytes.map((byte) => (byte === 183 ? "\u2022" : String.fromCharCode(byte))).join("");
    return decoderFor(page).decode(new Uint8Array(bytes));
  };

  const addText = (value: string) => {
    if (value === "") return;
    switch (state.destination) {
      case "body":
      case "result": {
        if (state.hidden) return;
        const last = runs.at(-1);
        if (
          last?.kind === "text" &&
          last.bold === state.bold &&
          last.italic === state.italic &&
          last.strike === state.strike &&
          last.underline === state.underline &&
          last.font === state.font &&
          last.size === state.size &&
          last.colour === state.colour &&
          last.background === state.background &&
          last.link === state.link
        ) {
          last.text += value;
          return;
        }
        runs.push({
          kind: "text",
          text: value,
          bold: state.bold,
          italic: state.italic,
          strike: state.strike,
          underline: state.underline,
          font: state.font,
          size: state.size,
          colour: state.colour,
          background: state.background,
          link: state.link,
        });
        return;
      }
      case "listtext":
        listText += value;
        return;
      case "instruction":
        if (state.field) state.field.instruction += value;
        return;
      case "fonttbl":
        if (fontEntry) fontEntry.name += value;
        return;
      case "stylesheet":
        if (state.entry) state.entry.name += value;
        return;
      case "colortbl":
        for (const character of value) {
          if (character !== ";") continue;
          colours.push(colour.isSet ? { red: colour.red, green: colour.green, blue: colour.blue } : null);
          colour = { red: 0, green: 0, blue: 0, isSet: false };
        }
        return;
      case "pict":
        state.picture?.hex.push(value);
        return;
      case "sn":
        if (state.shapeProperty) state.shapeProperty.name += value;
        return;
      case "sv":
        if (state.shapeProperty) state.shapeProperty.value += value;
        return;
      case "lost":
        if (state.lostKey && value.trim() !== "") lost.add(state.lostKey);
        return;
      default:
        return;
    }
  };

  const flush = () => {
    if (pending.length === 0) return;
    const bytes = pending;
    pending = [];
    addText(decodeBytes(bytes));
  };

  const endParagraph = () => {
    if (++built > maxParagraphs) throw tooLarge(counted(maxParagraphs, "paragraphs and table cells"));
    const paragraph: RtfParagraph = { properties: { ...state.paragraph }, runs, listText };
    runs = [];
    listText = "";
    if (paragraph.properties.inTable) {
      cell.push(paragraph);
      return;
    }
    endTable();
    blocks.push({ kind: "paragraph", paragraph });
  };
  const endCell = () => {
    if (runs.length > 0 || listText !== "") endParagraph();
    else if (++built > maxParagraphs) throw tooLarge(counted(maxParagraphs, "paragraphs and table cells"));
    row.push(cell);
    cell = [];
  };
  const endRow = () => {
    if (runs.length > 0) endCell();
    if (row.length > 0) {
      if (!table) {
        table = [];
        blocks.push({ kind: "table", rows: table, place: rowPlace });
      }
      table.push(row);
    }
    row = [];
    cell = [];
  };
  const endTable = () => {
    table = null;
  };

  const isInBody = () => state.destination === "body" || state.destination === "result";

  // The first control word of a group: what the group is.
  const startDestination = (word: string): boolean => {
    const ignorable = isIgnorable;
    isIgnorable = false;
    if (state.destination === "skip") return true;
    switch (word) {
      case "fonttbl":
      case "colortbl":
      case "stylesheet":
        state.destination = word;
        return true;
      case "listtext":
      case "pntext":
        state.destination = "listtext";
        return true;
      case "field":
        state.field = { instruction: "" };
        return true;
      case "fldinst":
        state.destination = "instruction";
        return true;
      case "fldrslt":
        // A field's result is text of whatever holds the field: a page number in a footer is
        // part of the footer, not of the body.
        if (!isInBody()) return true;
        state.destination = "result";
        state.link = (state.field && fieldLink(state.field.instruction)) ?? state.link;
        return true;
      case "shppict":
        return true;
      case "pict":
        if (isInBody()) {
          state.destination = "pict";
          state.picture = { kind: "", hex: [], raw: [], width: 0, height: 0, goalWidth: 0, scale: 100, alt: "" };
        } else {
          lost.add("images");
          state.destination = "skip";
        }
        return true;
      case "object":
      case "shp":
        lost.add("images");
        state.destination = "skip";
        return true;
      case "picprop":
        if (state.destination === "pict") {
          state.destination = "picprop";
          return true;
        }
        break;
      case "sp":
        if (state.destination === "picprop") {
          state.destination = "sp";
          state.shapeProperty = { name: "", value: "" };
          return true;
        }
        break;
      case "sn":
      case "sv":
        if (state.destination === "sp") {
          state.destination = word;
          return true;
        }
        break;
      case "cs":
      case "ds":
      case "ts":
        if (state.destination === "stylesheet" && state.entry) {
          state.entry.isParagraph = false;
          return false;
        }
        break;
    }
    const lostKey = lostDestinations[word];
    if (lostKey) {
      state.destination = "lost";
      state.lostKey = lostKey;
      return true;
    }
    if (skipped.has(word) || ignorable) {
      state.destination = "skip";
      return true;
    }
    return false;
  };

  const controlWord = (word: string, hasNumber: boolean, number: number) => {
    const value = hasNumber ? number : 1;
    const destination = state.destination;
    if (destination === "skip") return;
    if (destination === "pict" && state.picture) {
      const picture = state.picture;
      if (word === "pngblip" || word === "jpegblip") picture.kind = word;
      else if (pictureOthers.has(word)) picture.kind = word;
      else if (word === "picw") picture.width = value;
      else if (word === "pich") picture.height = value;
      else if (word === "picwgoal") picture.goalWidth = value;
      else if (word === "picscalex") picture.scale = value;
      return;
    }
    if (destination === "fonttbl") {
      if (word === "f") {
        fontEntry = { name: "", charset: 0, codePage: null, isModern: false };
        fonts.set(value, fontEntry);
      } else if (fontEntry && word === "fmodern") fontEntry.isModern = true;
      else if (fontEntry && word === "fcharset") fontEntry.charset = value;
      else if (fontEntry && word === "cpg") fontEntry.codePage = codePages[value] ?? null;
      return;
    }
    if (destination === "colortbl") {
      if (word === "red") colour.red = value;
      else if (word === "green") colour.green = value;
      else if (word === "blue") colour.blue = value;
      else return;
      colour.isSet = true;
      return;
    }
    if (destination === "stylesheet") {
      if (word === "s" && state.entry) state.entry.number = value;
      return;
    }
    const paragraph = state.paragraph;
    const symbol = symbols[word];
    if (symbol !== undefined) {
      addText(symbol);
      return;
    }
    switch (word) {
      case "ansicpg":
        documentCodePage = codePages[value] ?? "windows-1252";
        return;
      case "mac":
        documentCodePage = "macintosh";
        return;
      case "deff":
        defaultFont = value;
        state.font = value;
        return;
      case "uc":
        state.unicodeSkip = Math.max(0, value);
        return;
      case "par":
      case "sect":
        if (isInBody()) endParagraph();
        return;
      case "line":
        if (isInBody() && !state.hidden) runs.push({ kind: "break" });
        return;
      case "tab":
        addText("\t");
        return;
      case "cell":
      case "nestcell":
        if (isInBody()) endCell();
        return;
      case "row":
      case "nestrow":
        if (isInBody()) endRow();
        return;
      case "pard":
        state.paragraph = freshParagraph();
        return;
      case "trowd":
      case "trql":
        rowPlace = null;
        return;
      case "trqc":
        rowPlace = "center";
        return;
      case "trqr":
        rowPlace = "right";
        return;
      case "s":
        paragraph.style = value;
        return;
      case "ls":
        paragraph.list = value;
        return;
      case "ilvl":
        paragraph.level = Math.max(0, Math.min(8, value));
        return;
      case "intbl":
        paragraph.inTable = value !== 0;
        return;
      case "outlinelevel":
        paragraph.outline = value;
        return;
      case "brdrb":
        paragraph.bottomBorder = true;
        return;
      case "li":
        paragraph.indent = value;
        return;
      case "qc":
        paragraph.alignment = "center";
        return;
      case "qr":
        paragraph.alignment = "right";
        return;
      case "qj":
        paragraph.alignment = "justify";
        return;
      case "ql":
        paragraph.alignment = null;
        return;
      case "plain":
        Object.assign(state, {
          bold: false,
          italic: false,
          strike: false,
          underline: false,
          font: defaultFont,
          size: 24,
          colour: 0,
          background: 0,
          hidden: false,
        });
        return;
      case "b":
        state.bold = value !== 0;
        return;
      case "i":
        state.italic = value !== 0;
        return;
      case "strike":
      case "striked":
        state.strike = value !== 0;
        return;
      case "ulnone":
        state.underline = false;
        return;
      case "f":
        state.font = value;
        return;
      case "fs":
        state.size = value;
        return;
      case "cf":
        state.colour = value;
        return;
      case "highlight":
      case "cb":
      case "chcbpat":
        state.background = value;
        return;
      case "v":
        state.hidden = value !== 0;
        return;
    }
    if (underlines.has(word)) state.underline = value !== 0;
  };

  const push = () => {
    if (++groups > maxGroups) throw tooLarge(counted(maxGroups, "groups"));
    if (stack.length >= maxDepth) {
      overflow++;
      return;
    }
    stack.push(state);
    state = { ...state, paragraph: { ...state.paragraph } };
    if (state.destination === "stylesheet" && !state.entry) state.entry = { name: "", isParagraph: true, number: 0 };
  };

  const pop = () => {
    if (overflow > 0) {
      overflow--;
      return;
    }
    const parent = stack.pop();
    if (!parent) return;
    if (state.entry && state.entry !== parent.entry && state.entry.isParagraph) {
      styles.set(state.entry.number, state.entry.name.replace(/;\s*$/, "").trim());
    }
    if (state.destination === "sp" && parent.destination !== "sp" && state.shapeProperty?.name.trim() === "wzDescription") {
      if (state.picture) state.picture.alt = state.shapeProperty.value.trim();
    }
    const picture = state.picture;
    const isPictureEnd = state.destination === "pict" && parent.destination !== "pict";
    state = parent;
    if (isPictureEnd && picture && isInBody() && !state.hidden) runs.push({ kind: "picture", picture, link: state.link });
  };

  const length = text.length;
  let at = 0;
  while (at < length) {
    const code = text.charCodeAt(at);
    if (code === 123 /* { */) {
      flush();
      skipLeft = 0;
      push();
      isFirst = true;
      at++;
      continue;
    }
    if (code === 125 /* } */) {
      flush();
      skipLeft = 0;
      pop();
      isFirst = false;
      isIgnorable = false;
      at++;
      continue;
    }
    if (code === 92 /* \ */) {
      const next = text.charCodeAt(at + 1);
      if (isLetter(next)) {
        let end = at + 1;
        while (end < length && end - at <= 32 && isLetter(text.charCodeAt(end))) end++;
        const word = text.slice(at + 1, end);
        let numberEnd = end;
        if (text.charCodeAt(numberEnd) === 45 /* - */ && isDigit(text.charCodeAt(numberEnd + 1))) numberEnd++;
        while (numberEnd < length && numberEnd - end < 12 && isDigit(text.charCodeAt(numberEnd))) numberEnd++;
        while (numberEnd < length && isDigit(text.charCodeAt(numberEnd))) numberEnd++;
        const hasNumber = numberEnd > end;
        const number = hasNumber ? parseInt(text.slice(end, Math.min(numberEnd, end + 12)), 10) || 0 : 0;
        at = numberEnd;
        if (text.charCodeAt(at) === 32) at++;
        if (word === "bin") {
          // Binary data: the next N bytes are taken raw, whatever braces or backslashes they hold.
          const count = Math.max(0, Math.min(hasNumber ? number : 0, length - at));
          if (state.destination === "pict" && state.picture) {
            const bytes = new Uint8Array(count);
            for (let n = 0; n < count; n++) bytes[n] = text.charCodeAt(at + n);
            state.picture.raw.push(bytes);
          }
          at += count;
          isFirst = false;
          continue;
        }
        if (word === "u" && hasNumber) {
          const character = number < 0 ? number + 65536 : number & 0xffff;
          // Control characters other than the tab are no text.
          if (state.destination !== "skip" && (character >= 32 || character === 9)) {
            flush();
            addText(String.fromCharCode(character));
          }
          skipLeft = state.unicodeSkip;
          isFirst = false;
          continue;
        }
        flush();
        skipLeft = 0;
        const wasFirst = isFirst;
        isFirst = false;
        if (wasFirst && startDestination(word)) continue;
        isIgnorable = false;
        controlWord(word, hasNumber, number);
        continue;
      }
      // Control symbols.
      at += 2;
      if (next === 39 /* ' */) {
        const high = hexValue(text.charCodeAt(at));
        const low = hexValue(text.charCodeAt(at + 1));
        if (high >= 0 && low >= 0) at += 2;
        isFirst = false;
        if (skipLeft > 0) {
          skipLeft--;
          continue;
        }
        if (state.destination === "skip" || high < 0 || low < 0) continue;
        pending.push(high * 16 + low);
        continue;
      }
      flush();
      skipLeft = 0;
      if (next === 42 /* * */) {
        isIgnorable = true;
        continue;
      }
      isFirst = false;
      if (next === 92 || next === 123 || next === 125) addText(String.fromCharCode(next));
      else if (next === 126 /* ~ */) addText("\u00a0");
      else if (next === 95 /* _ */) addText("\u2011");
      else if (next === 10 || next === 13) controlWord("par", false, 0);
      else if (next === 9) addText("\t");
      continue;
    }
    if (code === 10 || code === 13) {
      at++;
      continue;
    }
    let end = at;
    while (end < length) {
      const c = text.charCodeAt(end);
      if (c === 123 || c === 125 || c === 92 || c === 10 || c === 13) break;
      end++;
    }
    let chunk = text.slice(at, end);
    at = end;
    isFirst = false;
    if (skipLeft > 0) {
      const dropped = Math.min(skipLeft, chunk.length);
      chunk = chunk.slice(dropped);
      skipLeft -= dropped;
    }
    if (chunk === "" || state.destination === "skip") continue;
    if (/[\x80-\xff]/.test(chunk)) {
      for (let n = 0; n < chunk.length; n++) pending.push(chunk.charCodeAt(n));
      continue;
    }
    flush();
    addText(chunk);
  }
  flush();
  if (runs.length > 0 || listText !== "") endParagraph();
  for (const font of fonts.values()) font.name = font.name.split(";")[0].trim();
  return { blocks, fonts, colours, styles, lost };
}

/// The bytes of a picture: its hexadecimal digits, then any binary data.
export function pictureBytes(picture: RtfPicture): Uint8Array {
  const hex = picture.hex.join("").replace(/[^0-9a-fA-F]/g, "");
  const rawLength = picture.raw.reduce((sum, part) => sum + part.length, 0);
  const bytes = new Uint8Array(Math.floor(hex.length / 2) + rawLength);
  let at = 0;
  for (let n = 0; n + 1 < hex.length; n += 2) bytes[at++] = parseInt(hex.slice(n, n + 2), 16);
  for (const part of picture.raw) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}
