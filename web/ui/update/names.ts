// The width of a value table's name column.

/// The widest of the names in the font of the table's row names, with their left padding, in
/// whole pixels; null while the table shows no row.
export async function namesWidth(table: HTMLElement, names: string[]): Promise<number | null> {
  // Measured in the font the names are drawn in, not a fallback that is still loading.
  await document.fonts?.ready;
  const name = table.querySelector<HTMLElement>(".param .name");
  const context = document.createElement("canvas").getContext("2d");
  if (!name || !context) return null;
  const style = getComputedStyle(name);
  context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const widest = Math.max(0, ...names.map((text) => context.measureText(text).width));
  return Math.ceil(widest + (parseFloat(style.paddingLeft) || 0));
}
