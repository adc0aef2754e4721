// The choices of the list and alignment controls and the steps through them.

/// One choice, or a titled group of choices.
export type Choice = { value: unknown; name: string; icon?: string; isDisabled?: boolean };
export type ChoiceGroup = { title: string; items: Choice[] };
export type Choices = readonly (Choice | ChoiceGroup)[];

const isGroup = (entry: Choice | ChoiceGroup): entry is ChoiceGroup => "items" in entry;

/// Every choice, groups opened.
export const flatChoices = (choices: Choices): Choice[] => choices.flatMap((entry) => (isGroup(entry) ? entry.items : [entry]));

/// The choice whose value reads as the same text, or null.
export const matchOf = (choices: Choices, value: unknown): Choice | null =>
  flatChoices(choices).find((choice) => String(choice.value) === String(value)) ?? null;

/// The enabled choices with distinct values, in order.
export function steppable(choices: Choices): Choice[] {
  const seen = new Set<string>();
  return flatChoices(choices).filter((choice) => {
    const key = String(choice.value);
    if (choice.isDisabled || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/// The previous and next choice for the stepping buttons.
export function neighbours(
  choices: Choices,
  value: unknown,
  isPlaceholderShown: boolean,
): { previous: Choice | null; next: Choice | null } {
  const list = steppable(choices);
  const at = list.findIndex((choice) => String(choice.value) === String(value));
  if (at < 0) return { previous: null, next: null };
  // Over a matching value, the placeholder steps forward to that value itself.
  if (isPlaceholderShown) return { previous: null, next: list[at] };
  return { previous: list[at - 1] ?? null, next: list[at + 1] ?? null };
}
