// Generated from the schema tables; keep the row order, it is the writing order.
import type { ParamSpec, RoleRow, Paper, MarkerRow } from './types'

/// Parameter definitions in parameter order.
export const paramRows: readonly (readonly [string, ParamSpec])[] = [
  ["font.family", {"kind": "family"}],
  ["font.weight", {"kind": "weight"}],
  ["font.size", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0.5, "max": 4}],
  ["letter.spacing", {"unit": "%", "step": 0.5, "shiftStep": 5, "decimals": 1, "min": -9.5, "max": 999}],
  ["color", {"kind": "color"}],
  ["primary.light", {"kind": "color"}],
  ["primary.dark", {"kind": "color"}],
  ["secondary.light", {"kind": "color"}],
  ["secondary.dark", {"kind": "color"}],
  ["background.color", {"kind": "color"}],
  ["line.height", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0.8, "max": 3}],
  ["margin.top", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0, "max": 4}],
  ["margin.bottom", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0, "max": 4}],
  ["margin.left", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0, "max": 9}],
  ["margin.right", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0, "max": 9}],
  ["gap", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0, "max": 4}],
  ["marker.symbol", {"words": ["disc", "circle", "square", "dash", "triangle", "arrow", "star", "check"]}],
  ["marker.color", {"kind": "color"}],
  ["marker.size", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0.5, "max": 3}],
  ["indent.first", {"unit": "×", "step": 0.05, "shiftStep": 0.25, "decimals": 2, "min": 0, "max": 4}],
  ["align", {"words": ["left", "center", "right", "justify"]}],
  ["wrap", {"words": ["text"]}],
  ["width", {"unit": "pt", "step": 1, "shiftStep": 10, "decimals": 0, "min": 8, "max": 2000}],
  ["shadow", {"words": ["none", "narrow", "wide"]}],
  ["theme.separate", {"words": ["default", "custom", "none"]}],
  ["theme.light", {"kind": "pattern"}],
  ["theme.dark", {"kind": "pattern"}],
  ["border.style", {"words": ["solid", "dashed", "dotted", "double", "none"]}],
  ["padding.vertical", {"unit": "pt", "step": 0.5, "shiftStep": 2, "decimals": 1, "min": 0, "max": 24}],
  ["padding.horizontal", {"unit": "pt", "step": 0.5, "shiftStep": 2, "decimals": 1, "min": 0, "max": 24}],
  ["break.before", {"words": ["page", "auto"]}],
]

/// Style roles in role order, each with the parameter groups it takes.
export const roleRows: readonly RoleRow[] = [
  {"path": "colors", "takes": ["primary", "secondary"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "text", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "indent"], "over": {"font.size": {"unit": "pt", "step": 0.5, "shiftStep": 2, "decimals": 1, "min": 8, "max": 24}}, "isInline": false, "parts": [], "levels": []},
  {"path": "heading", "takes": ["font.family", "font.weight", "letter", "color", "line", "margin", "indent", "align"], "over": {}, "isInline": false, "parts": [], "levels": ["heading.1", "heading.2", "heading.3", "heading.4", "heading.5", "heading.6"]},
  {"path": "heading.1", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "indent"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "heading.2", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "indent"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "heading.3", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "indent"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "heading.4", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "indent"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "heading.5", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "indent"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "heading.6", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "indent"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "list", "takes": ["font", "letter", "color", "line", "margin", "gap", "align"], "over": {}, "isInline": false, "parts": [], "levels": ["list.number", "list.bullet", "list.task"]},
  {"path": "list.number", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "gap"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "list.bullet", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "gap", "marker"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "list.task", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "gap", "marker.size"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "quote", "takes": ["font", "letter", "color", "line", "margin", "align", "break"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "table", "takes": ["font", "letter", "color", "line", "margin", "align", "break", "border", "padding"], "over": {"align": {"words": ["left", "center", "right"]}}, "isInline": false, "parts": [{"name": "header", "takes": ["font", "letter", "color"], "isNumbered": false, "isShownApart": true}, {"name": "column", "takes": ["font", "letter", "color"], "isNumbered": true, "isShownApart": false}, {"name": "row", "takes": ["font", "letter", "color"], "isNumbered": true, "isShownApart": false}], "levels": []},
  {"path": "image", "takes": ["margin", "align", "wrap", "width", "shadow", "theme"], "over": {"align": {"words": ["left", "center", "right"]}, "wrap": {"isBlockOnly": true}, "width": {"isBlockOnly": true}, "theme.separate": {"isBlockOnly": true}, "theme.light": {"isBlockOnly": true}, "theme.dark": {"isBlockOnly": true}}, "isInline": false, "parts": [{"name": "caption", "takes": ["font", "color"], "isNumbered": false, "isShownApart": false}], "levels": []},
  {"path": "code.block", "takes": ["font", "letter", "color", "line", "margin", "break"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "code.inline", "takes": ["font", "letter", "color"], "over": {}, "isInline": true, "parts": [], "levels": []},
  {"path": "running", "takes": ["font", "letter", "color", "line"], "over": {}, "isInline": false, "parts": [], "levels": []},
  {"path": "bold", "takes": ["font", "letter", "color"], "over": {}, "isInline": true, "parts": [], "levels": []},
  {"path": "italic", "takes": ["font", "letter", "color"], "over": {}, "isInline": true, "parts": [], "levels": []},
  {"path": "strikethrough", "takes": ["font", "letter", "color"], "over": {}, "isInline": true, "parts": [], "levels": []},
  {"path": "link", "takes": ["font", "letter", "color"], "over": {}, "isInline": true, "parts": [], "levels": []},
]

/// Page settings in page-key order.
export const pageRows: readonly (readonly [string, ParamSpec])[] = [
  ["page.size", {"kind": "paper", "words": ["a3", "a4", "a5", "b5", "letter", "legal", "tabloid", "executive"], "width": {"min": 144, "max": 1440}, "height": {"min": 144, "max": 1440}}],
  ["page.orientation", {"words": ["portrait", "landscape"]}],
  ["page.margin.top", {"unit": "pt", "step": 4, "shiftStep": 36, "decimals": 0, "min": 0, "max": 144}],
  ["page.margin.bottom", {"unit": "pt", "step": 4, "shiftStep": 36, "decimals": 0, "min": 0, "max": 144}],
  ["page.margin.left", {"unit": "pt", "step": 4, "shiftStep": 36, "decimals": 0, "min": 0, "max": 144}],
  ["page.margin.right", {"unit": "pt", "step": 4, "shiftStep": 36, "decimals": 0, "min": 0, "max": 144}],
  ["page.header.content", {"kind": "row"}],
  ["page.header.first", {"kind": "row"}],
  ["page.header.margin", {"unit": "pt", "step": 4, "shiftStep": 36, "decimals": 0, "min": 0, "max": 144}],
  ["page.footer.content", {"kind": "row"}],
  ["page.footer.first", {"kind": "row"}],
  ["page.footer.margin", {"unit": "pt", "step": 4, "shiftStep": 36, "decimals": 0, "min": 0, "max": 144}],
]

/// Paper words with their portrait width and height in points.
export const paperRows: readonly Paper[] = [
  { key: "a3", width: 842, height: 1191 },
  { key: "a4", width: 595, height: 842 },
  { key: "a5", width: 420, height: 595 },
  { key: "b5", width: 499, height: 709 },
  { key: "letter", width: 612, height: 792 },
  { key: "legal", width: 612, height: 1008 },
  { key: "tabloid", width: 792, height: 1224 },
  { key: "executive", width: 522, height: 756 },
]

/// List marker words with glyph, drawing box (w, h) and glyph ink box (left, right, top, bottom).
export const markerRows: readonly MarkerRow[] = [
  { word: "disc", glyph: "•", box: [20, 20], ink: [0.119, 0.31, 0.381, 0.19] },
  { word: "circle", glyph: "◦", box: [20, 20], ink: [0.109, 0.319, 0.391, 0.181] },
  { word: "square", glyph: "▪", box: [18, 18], ink: [0.33, 0.594, 0.483, 0.219] },
  { word: "dash", glyph: "–", box: [28, 4.5], ink: [0.028, 0.5, 0.325, 0.246] },
  { word: "triangle", glyph: "‣", box: [19, 22], ink: [0.091, 0.36, 0.408, 0.138] },
  { word: "arrow", glyph: "→", box: [36, 26], ink: [0.098, 0.808, 0.646, 0.06] },
  { word: "star", glyph: "★", box: [34, 32], ink: [0.075, 0.941, 0.791, -0.033] },
  { word: "check", glyph: "✓", box: [32, 25], ink: [0.098, 0.769, 0.67, 0.009] },
]
