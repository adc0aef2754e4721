// Generated from the look tables; keep the row order.
import type { LookData, SidebarGroup } from './types'

/// Factory values by role (group rows apply to all their levels).
export const factoryStyles: Readonly<Record<string, LookData>> = {
  "text": {"font": {"size": 11}, "line": {"height": 1.6}, "margin": {"top": 0.45, "bottom": 0.45}},
  "heading": {"font": {"weight": 700}, "line": {"height": 1.3}, "margin": {"top": 1.2, "bottom": 0.45}},
  "heading.1": {"font": {"size": 1.6}, "margin": {"bottom": 0.4}},
  "heading.2": {"font": {"size": 1.3}, "margin": {"top": 1.15}},
  "heading.3": {"font": {"size": 1.15}, "margin": {"top": 1.25}},
  "heading.4": {"font": {"size": 1.05}, "margin": {"top": 1.25}},
  "heading.5": {"font": {"weight": 600}},
  "heading.6": {"font": {"weight": 500}},
  "list": {"gap": 0.2},
  "list.bullet": {"marker": {"size": 1.5}},
  "list.task": {"marker": {"size": 1.1}},
  "table": {"border": {"style": "solid"}, "padding": {"vertical": 3, "horizontal": 6}},
  "image": {"caption": {"font": {"size": 0.9}}, "margin": {"top": 0.9, "bottom": 0.9}},
  "code.block": {"font": {"family": "Source Code Pro", "size": 0.9}, "line": {"height": 1.75}, "margin": {"top": 0.45, "bottom": 0.45}},
  "running": {"font": {"size": 0.8}},
  "page": {"size": "a4", "orientation": "portrait", "margin": {"top": 48, "bottom": 48, "left": 64, "right": 64}, "header": {"margin": 20}, "footer": {"margin": 20}},
}

/// Base looks by role, before factory values.
export const baseLook: Readonly<Record<string, LookData>> = {
  "text": {"font": {"family": "", "weight": 400, "size": null}, "letter": {"spacing": 0}, "color": null, "line": {"height": null}, "align": "left", "margin": {"top": 0, "bottom": 0, "left": 0, "right": 0}, "indent": {"first": 0}, "break": {"before": "auto"}},
  "heading.1": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": 0, "right": 0}, "indent": {"first": 0}, "break": {"before": "auto"}},
  "heading.2": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": 0, "right": 0}, "indent": {"first": 0}, "break": {"before": "auto"}},
  "heading.3": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": 0, "right": 0}, "indent": {"first": 0}, "break": {"before": "auto"}},
  "heading.4": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": 0, "right": 0}, "indent": {"first": 0}, "break": {"before": "auto"}},
  "heading.5": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": 0, "right": 0}, "indent": {"first": 0}, "break": {"before": "auto"}},
  "heading.6": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": 0, "right": 0}, "indent": {"first": 0}, "break": {"before": "auto"}},
  "code.block": {"font": {"family": null, "weight": 400, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": "left", "margin": {"top": null, "bottom": null, "left": 0, "right": 0}, "break": {"before": "auto"}},
  "quote": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": null, "right": null}, "break": {"before": "auto"}},
  "list.number": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": null, "right": null}, "break": {"before": "auto"}, "gap": 0},
  "list.bullet": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": null, "right": null}, "break": {"before": "auto"}, "gap": 0, "marker": {"symbol": "disc", "size": 1, "color": null}},
  "list.task": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": null, "margin": {"top": null, "bottom": null, "left": null, "right": null}, "break": {"before": "auto"}, "gap": 0, "marker": {"size": 1}},
  "table": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": "left", "margin": {"top": null, "bottom": null, "left": null, "right": null}, "break": {"before": "auto"}, "border": {"style": "solid"}, "padding": {"vertical": 0, "horizontal": 0}, "header": {"font": {"family": null, "weight": null, "size": null}, "letter": {"spacing": null}, "color": null}},
  "table.header": {"font": {"family": null, "weight": null, "size": null}, "letter": {"spacing": null}, "color": null},
  "image": {"caption": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}}, "margin": {"top": null, "bottom": null, "left": null, "right": null}, "align": "center", "wrap": null, "width": null, "shadow": "none", "break": {"before": "auto"}},
  "running": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null, "line": {"height": null}, "align": "left", "margin": {"top": 0, "bottom": 0, "left": 0, "right": 0}, "break": {"before": "auto"}},
  "bold": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null},
  "italic": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null},
  "strikethrough": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null},
  "link": {"font": {"family": null, "weight": null, "size": 1}, "letter": {"spacing": null}, "color": null},
  "code.inline": {"font": {"family": null, "weight": null, "size": null}, "letter": {"spacing": null}, "color": null},
}

/// The base look of a role that has no row of its own.
export const fallbackBase: LookData = baseLook['heading.1']

/// Factory values of the editor view setting.
export const editorFactory = {"text": {"theme": "auto", "flush": {"margin": {"top": 15, "side": 20}, "handle": {"gap": 6}}, "centered": {"offset": 0, "width": 800, "margin": {"top": 40, "side": 40}, "handle": {"gap": 10}, "theme": "auto", "guidelines": true}}, "markdown": {"font": {"size": 0.9}, "line": {"height": 1.55}, "highlight": true, "comments": "hidden"}, "page": {"handle": {"gap": 16}, "theme": "light", "separator": "full", "gap": 28, "zoom": "editor"}} as const

/// Format sidebar groups in order.
export const sidebarGroups: readonly SidebarGroup[] = [
  {"key": "colors", "icon": "color"},
  {"key": "text", "icon": "paragraph"},
  {"key": "heading", "icon": "heading"},
  {"key": "heading.1", "icon": "heading-1"},
  {"key": "heading.2", "icon": "heading-2"},
  {"key": "heading.3", "icon": "heading-3"},
  {"key": "heading.4", "icon": "heading-4"},
  {"key": "heading.5", "icon": "heading-5"},
  {"key": "heading.6", "icon": "heading-6"},
  {"key": "list", "icon": "lists"},
  {"key": "list.number", "icon": "list-ordered"},
  {"key": "list.bullet", "icon": "list-bullet"},
  {"key": "list.task", "icon": "task"},
  {"key": "quote", "icon": "quote"},
  {"key": "table", "icon": "table"},
  {"key": "table.header", "icon": "table-header"},
  {"key": "image", "icon": "image"},
  {"key": "code.block", "icon": "code-block", "isCode": true},
  {"key": "running", "icon": "page-running"},
  {"key": "bold", "icon": "bold", "isInline": true},
  {"key": "italic", "icon": "italic", "isInline": true},
  {"key": "strikethrough", "icon": "strikethrough", "isInline": true},
  {"key": "code.inline", "icon": "code", "isCode": true, "isInline": true},
  {"key": "link", "icon": "link", "isInline": true},
]

/// The sidebar group of the Markdown view.
export const markdownGroup: SidebarGroup = {"key": "markdown", "icon": "markdown", "isCode": true, "isMarkdown": true}
