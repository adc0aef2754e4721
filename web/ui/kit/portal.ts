// Moves an element into the document body while it lives, so no ancestor clips or shifts it.
export function portal(node: HTMLElement): () => void {
  document.body.appendChild(node);
  return () => node.remove();
}
