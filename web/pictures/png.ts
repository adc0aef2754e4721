// The PNG encoder for decoded pixels, and the hash that tells equal pictures apart.
import { zlibSync } from "fflate";

/// Pixels to encode: `channels` 0 means one bit per pixel.
export interface PngInput {
  width: number;
  height: number;
  channels: 0 | 1 | 2 | 3 | 4;
  data: Uint8Array | Uint8ClampedArray;
  isFlipped?: boolean;
  isMirrored?: boolean;
}

let crcTable: Uint32Array | null = null;

function crc32(bytes: Uint8Array): number {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let crc = 0xffffffff;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

const colourTypes = [0, 0, 4, 2, 6];

/// The bytes of a PNG file holding the pixels.
export function pngOf({ width, height, channels, data, isFlipped = false, isMirrored = false }: PngInput): Uint8Array {
  const rowBytes = channels === 0 ? Math.ceil(width / 8) : width * channels;
  const raw = new Uint8Array((rowBytes + 1) * height);
  for (let r = 0; r < height; r++) {
    const source = isFlipped ? height - 1 - r : r;
    const row = data.subarray(source * rowBytes, source * rowBytes + rowBytes);
    const at = r * (rowBytes + 1) + 1;
    if (!isMirrored) raw.set(row, at);
    else if (channels === 0) {
      for (let x = 0; x < width; x++) {
        const from = width - 1 - x;
        if ((row[from >> 3] >> (7 - (from & 7))) & 1) raw[at + (x >> 3)] |= 0x80 >> (x & 7);
      }
    } else {
      for (let x = 0; x < width; x++) raw.set(row.subarray((width - 1 - x) * channels, (width - x) * channels), at + x * channels);
    }
  }
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header[8] = channels === 0 ? 1 : 8;
  header[9] = colourTypes[channels];
  const parts = [
    new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", header),
    chunk("IDAT", zlibSync(raw, { level: 6 })),
    chunk("IEND", new Uint8Array(0)),
  ];
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

/// The FNV-1a hash of bytes, as an unsigned 32-bit number.
export function hashOf(bytes: Uint8Array): number {
  let hash = 2166136261;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
  return hash >>> 0;
}
