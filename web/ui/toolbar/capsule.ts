// The capsule marks of the toolbar's groups: the first and last button shown in each group, so
// that a capsule drawn behind the group hugs the glyphs at its ends.

// Buttons that take part: those laid out in a group of the row, not the fitting's probes.
function shownButtons(group: Element): HTMLElement[] {
  return [...group.querySelectorAll<HTMLElement>(":scope > .button, :scope > * > .button")].filter(
    (button) => button.closest(".probe") === null && button.getClientRects().length > 0,
  );
}

// A glyph's horizontal nudge as its style gives it, "0px" when it has none.
const glyphX = (button: HTMLElement): string => button.querySelector<HTMLElement>(".glyph")?.style.getPropertyValue("--x") || "0px";

function setMark(button: HTMLElement, name: string, isSet: boolean): void {
  if (button.hasAttribute(name) !== isSet) button.toggleAttribute(name, isSet);
}

/// Marks every group of the row once.
export function markCapsules(row: HTMLElement): void {
  for (const group of row.querySelectorAll<HTMLElement>(".group")) {
    if (group.closest(".probe")) continue;
    const buttons = shownButtons(group);
    const first = buttons[0];
    const last = buttons[buttons.length - 1];
    for (const button of group.querySelectorAll<HTMLElement>(".button")) {
      setMark(button, "data-capsule-start", button === first);
      setMark(button, "data-capsule-end", button === last);
    }
    group.style.setProperty("--start-x", first ? glyphX(first) : null);
    group.style.setProperty("--end-x", last ? glyphX(last) : null);
  }
}

/// The `capsule` attachment of the toolbar row: marks the groups before the next frame is drawn
/// and on every change of the row's buttons or of what is shown after that.
export function capsule(row: HTMLElement): () => void {
  // Marking reads the layout: at mount it waits for the frame's own, which it then shares, instead
  // of forcing one while the rest of the window is still being made.
  let isMarked = false;
  const frame = requestAnimationFrame(() => {
    isMarked = true;
    markCapsules(row);
  });
  // Its own marks are attributes it does not watch, so marking never wakes it again.
  const observer = new MutationObserver(() => {
    if (isMarked) markCapsules(row);
  });
  observer.observe(row, { childList: true, subtree: true, attributes: true, attributeFilter: ["class", "hidden"] });
  return () => {
    cancelAnimationFrame(frame);
    observer.disconnect();
  };
}
