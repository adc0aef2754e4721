/// A colour as the native side takes it: three 8-bit channels.
export interface Channels {
  red: number;
  green: number;
  blue: number;
}

const white: Channels = { red: 255, green: 255, blue: 255 };

// The native side decodes 8-bit integers and refuses anything else, so the channels are
// rounded and clamped here rather than lost there.
function channel(text: string): number {
  return Math.min(255, Math.max(0, Math.round(Number(text))));
}

/// The first three numbers of a CSS colour text such as "rgb(12, 34.5, 56)"; white when the
/// text holds fewer than three.
export function channelsOf(colour: string): Channels {
  const numbers = colour.match(/\d+(?:\.\d*)?|\.\d+/g);
  if (!numbers || numbers.length < 3) return { ...white };
  return { red: channel(numbers[0]), green: channel(numbers[1]), blue: channel(numbers[2]) };
}
