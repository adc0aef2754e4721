// Reading a font file's own tables: its character map, vertical metrics and tracking.

/// A test of whether a face maps a code point.
export type Coverage = (codePoint: number) => boolean;

/// Tracking in ems for a font size.
export type Tracking = (size: number) => number;

interface Table {
  offset: number;
  length: number;
}

function viewOf(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function tableOf(view: DataView, tag: string): Table | null {
  if (view.byteLength < 12) return null;
  const count = view.getUint16(4);
  for (let at = 0; at < count; at++) {
    const record = 12 + at * 16;
    if (record + 16 > view.byteLength) return null;
    let name = "";
    for (let i = 0; i < 4; i++) name += String.fromCharCode(view.getUint8(record + i));
    if (name === tag) {
      const offset = view.getUint32(record + 8);
      const length = view.getUint32(record + 12);
      return offset < view.byteLength ? { offset, length } : null;
    }
  }
  return null;
}

type Range = [start: number, end: number];

function format12(view: DataView, at: number): Range[] {
  const ranges: Range[] = [];
  const groups = view.getUint32(at + 12);
  for (let group = 0; group < groups; group++) {
    const record = at + 16 + group * 12;
    if (record + 8 > view.byteLength) break;
    ranges.push([view.getUint32(record), view.getUint32(record + 4)]);
  }
  return ranges;
}

function format4(view: DataView, at: number): Range[] {
  const ranges: Range[] = [];
  const segments = view.getUint16(at + 6) / 2;
  const ends = at + 14;
  const starts = ends + segments * 2 + 2;
  const deltas = starts + segments * 2;
  const offsets = deltas + segments * 2;
  for (let segment = 0; segment < segments; segment++) {
    if (offsets + segment * 2 + 2 > view.byteLength) break;
    const end = view.getUint16(ends + segment * 2);
    const start = view.getUint16(starts + segment * 2);
    if (start === 0xffff) continue;
    const delta = view.getInt16(deltas + segment * 2);
    const rangeAt = offsets + segment * 2;
    const rangeOffset = view.getUint16(rangeAt);
    if (rangeOffset === 0) {
      ranges.push([start, end]);
      continue;
    }
    for (let code = start; code <= end; code++) {
      const glyphAt = rangeAt + rangeOffset + (code - start) * 2;
      if (glyphAt + 2 > view.byteLength) break;
      const glyph = view.getUint16(glyphAt);
      if (glyph !== 0 && (glyph + delta) % 65536 !== 0) ranges.push([code, code]);
    }
  }
  return ranges;
}

function mapRanges(bytes: Uint8Array): Range[] | null {
  const view = viewOf(bytes);
  const cmap = tableOf(view, "cmap");
  if (!cmap || cmap.offset + 4 > view.byteLength) return null;
  const count = view.getUint16(cmap.offset + 2);
  let best4 = -1;
  let best12 = -1;
  for (let record = 0; record < count; record++) {
    const at = cmap.offset + 4 + record * 8;
    if (at + 8 > view.byteLength) break;
    const platform = view.getUint16(at);
    const encoding = view.getUint16(at + 2);
    if (platform !== 0 && !(platform === 3 && (encoding === 1 || encoding === 10))) continue;
    const subtable = cmap.offset + view.getUint32(at + 4);
    if (subtable + 16 > view.byteLength) continue;
    const format = view.getUint16(subtable);
    if (format === 12 && best12 < 0) best12 = subtable;
    if (format === 4 && best4 < 0) best4 = subtable;
  }
  if (best12 >= 0) return format12(view, best12);
  if (best4 >= 0) return format4(view, best4);
  return null;
}

function merged(ranges: Range[]): Range[] {
  const sorted = [...ranges].sort((a, b) => a[0] - b[0]);
  const out: Range[] = [];
  for (const range of sorted) {
    const last = out[out.length - 1];
    if (last && range[0] <= last[1] + 1) last[1] = Math.max(last[1], range[1]);
    else out.push([range[0], range[1]]);
  }
  return out;
}

/// The code points the face maps; without a usable character map, every code point.
export function coverageOf(bytes: Uint8Array): Coverage {
  const found = mapRanges(bytes);
  if (!found) return () => true;
  const ranges = merged(found);
  return (codePoint) => {
    let low = 0;
    let high = ranges.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      const [start, end] = ranges[middle];
      if (codePoint < start) high = middle - 1;
      else if (codePoint > end) low = middle + 1;
      else return true;
    }
    return false;
  };
}

function metrics(bytes: Uint8Array): { ascent: number; descent: number; unitsPerEm: number } | null {
  const view = viewOf(bytes);
  const head = tableOf(view, "head");
  const hhea = tableOf(view, "hhea");
  if (!head || !hhea || head.offset + 20 > view.byteLength || hhea.offset + 8 > view.byteLength) return null;
  const unitsPerEm = view.getUint16(head.offset + 18);
  if (unitsPerEm === 0) return null;
  return { ascent: view.getInt16(hhea.offset + 4), descent: view.getInt16(hhea.offset + 6), unitsPerEm };
}

/// (ascent − descent) / units per em from the horizontal header; 1.2 without it.
export function lineFactorOf(bytes: Uint8Array): number {
  const found = metrics(bytes);
  return found ? (found.ascent - found.descent) / found.unitsPerEm : 1.2;
}

/// Ascent / units per em; 0.95 without the tables.
export function ascentOf(bytes: Uint8Array): number {
  const found = metrics(bytes);
  return found ? found.ascent / found.unitsPerEm : 0.95;
}

/// The face's normal tracking as a function of the font size, or null without a tracking table.
export function trackingOf(bytes: Uint8Array): Tracking | null {
  const view = viewOf(bytes);
  const head = tableOf(view, "head");
  const trak = tableOf(view, "trak");
  if (!head || !trak || head.offset + 20 > view.byteLength || trak.offset + 8 > view.byteLength) return null;
  const unitsPerEm = view.getUint16(head.offset + 18);
  const horizontal = view.getUint16(trak.offset + 6);
  if (horizontal === 0 || unitsPerEm === 0) return null;
  const data = trak.offset + horizontal;
  if (data + 8 > view.byteLength) return null;
  const tracks = view.getUint16(data);
  const sizeCount = view.getUint16(data + 2);
  const sizeTable = trak.offset + view.getUint32(data + 4);
  if (sizeCount === 0 || sizeTable + sizeCount * 4 > view.byteLength) return null;
  const sizes = Array.from({ length: sizeCount }, (_, at) => view.getInt32(sizeTable + at * 4) / 65536);
  for (let track = 0; track < tracks; track++) {
    const record = data + 8 + track * 8;
    if (record + 8 > view.byteLength) return null;
    if (view.getInt32(record) !== 0) continue;
    const valuesAt = trak.offset + view.getUint16(record + 6);
    if (valuesAt + sizeCount * 2 > view.byteLength) return null;
    const values = sizes.map((_, at) => view.getInt16(valuesAt + at * 2) / unitsPerEm);
    return (size) => {
      if (size <= sizes[0]) return values[0];
      for (let at = 1; at < sizes.length; at++) {
        if (size <= sizes[at]) {
          const share = (size - sizes[at - 1]) / (sizes[at] - sizes[at - 1]);
          return values[at - 1] + (values[at] - values[at - 1]) * share;
        }
      }
      return values[values.length - 1];
    };
  }
  return null;
}

/// A copy whose table directory calls the tracking table `xtrk`, so renderers pass it over.
export function withoutTracking(bytes: Uint8Array): Uint8Array {
  const copy = new Uint8Array(bytes);
  const view = viewOf(copy);
  const count = copy.length >= 12 ? view.getUint16(4) : 0;
  for (let at = 0; at < count; at++) {
    const record = 12 + at * 16;
    if (record + 4 > copy.length) break;
    if (copy[record] === 0x74 && copy[record + 1] === 0x72 && copy[record + 2] === 0x61 && copy[record + 3] === 0x6b) {
      copy.set([0x78, 0x74, 0x72, 0x6b], record); // "xtrk"
    }
  }
  return copy;
}
