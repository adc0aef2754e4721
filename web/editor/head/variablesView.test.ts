import { describe, expect, it } from "vitest";
import { bareView } from "../core/testing";
import { variableDecorations } from "./variablesView";

// What each placeholder of a text shows: its value, "missing", or nothing (left as typed).
function shown(text: string): Record<string, string> {
  const state = bareView(text).state;
  const out: Record<string, string> = {};
  variableDecorations(state, [{ from: 0, to: state.doc.length }]).all.between(0, state.doc.length, (from, to, deco) => {
    const widget = deco.spec.widget as { value?: string } | undefined;
    out[state.doc.sliceString(from, to)] = widget?.value ?? (deco.spec.class as string);
  });
  return out;
}

describe("placeholders in the formatted view", () => {
  it.each([
    ["the frontmatter's title", "---\ntitle: Report\n---\n{{title}}", { "{{title}}": "Report" }],
    ["the first level-1 heading without its marks", "## Sub\n\n# The Title ##\n\n{{ title }}", { "{{ title }}": "The Title" }],
    ["a frontmatter entry by name", "---\nclient: Acme\n---\nFor {{client}}", { "{{client}}": "Acme" }],
    ["the author", "---\nauthor: Ann\n---\n{{author}}", { "{{author}}": "Ann" }],
    [
      "page numbers only in pages",
      "{{page.number}} of {{page.count}}",
      { "{{page.number}}": "cm-variable missing", "{{page.count}}": "cm-variable missing" },
    ],
    ["the file name only while exporting", "{{file.name}}", { "{{file.name}}": "cm-variable missing" }],
    ["an unknown dotted name", "---\na: 1\n---\n{{a.b}}", { "{{a.b}}": "cm-variable missing" }],
    ["an empty entry", "---\nclient:\n---\n{{client}}", { "{{client}}": "cm-variable missing" }],
  ])("%s", (_, text, expected) => {
    expect(shown(text)).toEqual(expected);
  });

  it("leaves placeholders in code, comments and HTML as typed", () => {
    const text =
      "---\nauthor: Ann\n---\n`{{author}}`\n\n```\n{{author}}\n```\n\n<!-- {{author}} -->\n\n<div>{{author}}</div>\n\nx <!-- {{author}} --> y";
    expect(shown(text)).toEqual({});
  });

  it("follows the frontmatter at once: a deleted entry turns missing", () => {
    const view = bareView("---\nclient: Acme\n---\n{{client}}");
    view.dispatch({ changes: { from: 4, to: 17 }, userEvent: "format.document" });
    expect(view.state.doc.toString()).toBe("---\n---\n{{client}}");
    const { all } = variableDecorations(view.state, [{ from: 0, to: view.state.doc.length }]);
    const classes: string[] = [];
    all.between(0, view.state.doc.length, (_f, _t, deco) => void classes.push(deco.spec.class));
    expect(classes).toEqual(["cm-variable missing"]);
  });
});
