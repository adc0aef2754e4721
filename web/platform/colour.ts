import { readColour } from "../lib/colour";

/// A colour as the native side takes it: three 8-bit channels.
export interface Channels {
  red: number;
  green: number;
  blue: number;
}

/// The sRGB channels of any CSS colour text (read back through a canvas in a page); white when
/// the text is no colour.
export function channelsOf(colour: string): Channels {
  const rgba = readColour(colour);
  return rgba ? { red: rgba.red, green: rgba.green, blue: rgba.blue } : { red: 255, green: 255, blue: 255 };
}
