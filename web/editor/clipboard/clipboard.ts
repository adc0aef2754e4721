// Copy, cut and paste of the editor. The editor component puts the selected Markdown on the
// clipboard itself; in the formatted view the forms for other programs are computed before it
// does and put in place of its plain text right after (the listener on the editor's outer element
// hears the event once the component has handled it).
import type { Extension } from "@codemirror/state";
import { EditorView, ViewPlugin } from "@codemirror/view";
import platform from "../../platform";
import { copyAsMarkdown, markdownView } from "../core/facets";
import { copyForms, type CopyForms } from "./forms";
import { isPlainPlace, markdownOfHtml, pasteAsTable, pasteIntoCell, pastedText, remember } from "./paste";
import { userEvents } from "../core/tags";

type Pending = { forms: CopyForms | null };

const copying = ViewPlugin.fromClass(
  class {
    pending: Pending | null = null;
    constructor(readonly view: EditorView) {
      view.dom.addEventListener("copy", this.after);
      view.dom.addEventListener("cut", this.after);
    }
    destroy() {
      this.view.dom.removeEventListener("copy", this.after);
      this.view.dom.removeEventListener("cut", this.after);
    }
    // Before the component: the forms of the selection as it stands (a cut removes it).
    before() {
      const state = this.view.state;
      this.pending = { forms: state.facet(markdownView) ? null : copyForms(state, state.facet(copyAsMarkdown)) };
    }
    after = (event: ClipboardEvent) => {
      const pending = this.pending;
      this.pending = null;
      const data = event.clipboardData;
      if (!pending || !data || !this.view.contentDOM.contains(event.target as Node)) return;
      let plain = data.getData("text/plain");
      const forms = pending.forms;
      if (forms && forms.text && (plain || forms.tsv)) {
        remember({ plain: forms.text, text: forms.tsv ?? plain });
        plain = forms.text;
      } else if (forms?.tsv) {
        plain = forms.tsv;
      }
      const html = forms?.html ? `<meta charset="utf-8">${forms.html}` : null;
      data.setData("text/plain", plain);
      if (html) data.setData("text/html", html);
      if (plain) platform.writeClipboard(plain, html ?? "").catch(() => undefined);
    };
  },
  {
    eventHandlers: {
      copy() {
        this.before();
        return false;
      },
      // A cut takes hidden comments along (the comment keeper leaves them to the clipboard), so
      // they come back once, with the paste.
      cut() {
        this.before();
        return false;
      },
    },
  },
);

// The component's own paste, with the text this editor copied in place of its plain form.
const ownCopy = EditorView.clipboardInputFilter.of((text) => pastedText(text));

const pasting = EditorView.domEventHandlers({
  paste(event, view) {
    const data = event.clipboardData;
    if (!data || view.state.readOnly || data.files.length > 0) return false;
    const text = pastedText(data.getData("text/plain"));
    const spec = pasteIntoCell(view.state, text) ?? pasteAsTable(view.state, text);
    if (spec) {
      view.dispatch(spec);
      event.preventDefault();
      return true;
    }
    // HTML from another program, unless its plain text is this editor's own copy.
    const html = data.getData("text/html");
    const isOwn = text !== data.getData("text/plain");
    if (!html || isOwn || view.state.facet(markdownView) || isPlainPlace(view.state)) {
      // WebKitGTK lists no types for text from other programs, which later handlers take for a
      // picture: one range gets the text here, as the component would paste it.
      if (!text || view.state.selection.ranges.length > 1) return false;
      view.dispatch(view.state.replaceSelection(text), { scrollIntoView: true, userEvent: userEvents.paste });
      event.preventDefault();
      return true;
    }
    event.preventDefault();
    const state = view.state;
    markdownOfHtml(html).then(
      (markdown) => {
        // The selection may have moved meanwhile: the paste lands where it was asked for.
        if (view.state.doc !== state.doc || !markdown) return;
        view.dispatch(view.state.replaceSelection(markdown), { scrollIntoView: true, userEvent: userEvents.paste });
      },
      // A page the importer refuses pastes as its plain text.
      () => {
        if (view.state.doc === state.doc && text)
          view.dispatch(view.state.replaceSelection(text), { scrollIntoView: true, userEvent: userEvents.paste });
      },
    );
    return true;
  },
});

/// Copy and cut in the formatted and Markdown views.
export function copyAndCut(): Extension {
  return copying;
}

/// Paste in the formatted and Markdown views.
export function paste(): Extension {
  return [ownCopy, pasting];
}
