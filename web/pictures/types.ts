// The shapes picture handling passes around.

/// 8-bit RGBA rows from top to bottom without padding.
export interface Pixels {
  width: number;
  height: number;
  data: Uint8Array;
}

/// A picture as pickers, drops and converters pass it around.
export interface PictureRecord {
  name: string;
  bytes: Uint8Array;
  path?: string;
  type?: string;
  size?: { width: number; height: number } | null;
}
