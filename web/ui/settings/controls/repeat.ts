// The press-and-hold repeat of the stepping buttons.

/// The wait before the first repeat and between the repeats, in ms.
export const repeatTiming = { first: 400, every: 60 } as const;

/// Steps once at once, again after the first wait, then at every interval until stopped; a step
/// that returns false ends the repeat.
export function startRepeat(step: () => boolean): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let interval: ReturnType<typeof setInterval> | null = null;
  const stop = () => {
    if (timer !== null) clearTimeout(timer);
    if (interval !== null) clearInterval(interval);
    timer = interval = null;
  };
  if (!step()) return stop;
  timer = setTimeout(() => {
    timer = null;
    if (!step()) return;
    interval = setInterval(() => {
      if (!step()) stop();
    }, repeatTiming.every);
  }, repeatTiming.first);
  return stop;
}
