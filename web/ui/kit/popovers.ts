// Popovers close when the window loses its focus; a staged screenshot keeps them open, since the
// window being pictured is seldom the focused one.
let isKeptOpen = false;

/// From now on a lost window focus closes no popover.
export function keepOpen(): void {
  isKeptOpen = true;
}

/// Whether a lost window focus closes popovers.
export const isClosedOnBlur = (): boolean => !isKeptOpen;
