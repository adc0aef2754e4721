// Generated from the colour tables; keep the row order.
import type { NamedColor } from "./types";

/// Named colours with their text and highlight shades.
export const namedColors: readonly NamedColor[] = [
  {
    name: "primary",
    light: "#1d1d1f",
    dark: "#f5f5f7",
    highlight: { light: "#1d1d1f", dark: "#f5f5f7", text: { light: "#ffffff", dark: "#1d1d1f" } },
  },
  { name: "secondary", light: "#86868b", dark: "#98989d", highlight: { light: "#e1e1e2", dark: "#434345", text: null } },
  { name: "blue", light: "#0040dd", dark: "#409cff", highlight: { light: "#2f7bff", dark: "#2f7bff", text: "#ffffff" } },
  { name: "purple", light: "#8944ab", dark: "#da8fff", highlight: { light: "#a550e8", dark: "#a550e8", text: "#ffffff" } },
  { name: "pink", light: "#d30f45", dark: "#ff6482", highlight: { light: "#ff2d55", dark: "#ff2d55", text: "#ffffff" } },
  { name: "red", light: "#d70015", dark: "#ff6961", highlight: { light: "#ff3b30", dark: "#ff3b30", text: "#ffffff" } },
  { name: "orange", light: "#c93400", dark: "#ffb340", highlight: { light: "#ff9f0a", dark: "#ff9f0a", text: "#1d1d1f" } },
  { name: "yellow", light: "#b25000", dark: "#ffd426", highlight: { light: "#ffd60a", dark: "#ffd60a", text: "#1d1d1f" } },
  { name: "green", light: "#248a3d", dark: "#30db5b", highlight: { light: "#28a745", dark: "#28a745", text: "#ffffff" } },
  { name: "grey", light: "#6c6c70", dark: "#aeaeb2", highlight: { light: "#8e8e93", dark: "#8e8e93", text: "#ffffff" } },
];

/// The interface tones by theme.
export const defaultTones = {
  light: { primary: "#1d1d1f", secondary: "#999999" },
  dark: { primary: "#f5f5f7", secondary: "#777777" },
} as const;

/// Tone palettes offered for a document, by theme and tone.
export const tonePalettes = {
  light: {
    primary: ["#000000", "#0f0f0f", "#1d1d1f", "#2b2b2b", "#333333", "#3d3d3d", "#474747", "#525252"],
    secondary: ["#666666", "#707070", "#7a7a7a", "#858585", "#8f8f8f", "#999999", "#a3a3a3", "#adadad"],
  },
  dark: {
    primary: ["#ffffff", "#f5f5f7", "#ebebeb", "#e0e0e0", "#d6d6d6", "#cccccc", "#c2c2c2", "#b8b8b8"],
    secondary: ["#a3a3a3", "#999999", "#8f8f8f", "#858585", "#777777", "#6e6e6e", "#666666", "#5c5c5c"],
  },
} as const;
