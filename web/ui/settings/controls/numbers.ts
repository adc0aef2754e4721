// The number field's arithmetic: its width, its text and its steps.
import { snapNumber } from "../../../document";
import type { Descriptor } from "../../../settings/schema";

/// The field's width in ch: the longer of min and max with the decimals, a point counting half.
export function fieldWidth(description: Descriptor): number {
  const decimals = description.decimals ?? 0;
  const width = (value: number | undefined) => {
    const text = (value ?? 0).toFixed(decimals);
    return text.replace(".", "").length + (text.includes(".") ? 0.5 : 0);
  };
  return Math.max(width(description.min), width(description.max));
}

/// The text the field shows for a value.
export function numberText(description: Descriptor, value: number | null): string {
  if (value === null || !Number.isFinite(value)) return "";
  return description.typedStep !== undefined ? String(value) : value.toFixed(description.decimals ?? 0);
}

/// A typed text read under the descriptor, or null when it holds no number.
export const typedNumber = (description: Descriptor, text: string): number | null => snapNumber({ ...description, kind: undefined }, text);

/// The value one step up (1) or down (-1) from v, by the shift step with Shift.
export function steppedNumber(description: Descriptor, value: number | null, direction: 1 | -1, isShift: boolean): number {
  const v = value ?? 0;
  const shift = description.shiftStep;
  let next: number;
  if (isShift && shift) {
    next = direction > 0 ? (Math.floor(v / shift + 1e-9) + 1) * shift : (Math.ceil(v / shift - 1e-9) - 1) * shift;
  } else next = v + direction * (description.step ?? 1);
  return typedNumber(description, String(next)) ?? v;
}
