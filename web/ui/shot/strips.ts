// Toolbar strips: the toolbar pictured once per look of the scene, shown stacked over the body.
import { sceneOverrides } from "../../settings/scene";

type Plain = Record<string, unknown>;

const recordOf = (value: unknown): Plain | null =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Plain) : null;

/// One strip of the scene: its app settings overrides and the buttons it shows pressed.
export interface Strip {
  overrides: [string, unknown][];
  active: Record<string, boolean> | null;
}

/// The scene's `toolbars`, each with its presets as the scene's `appearance` would set them.
export function stripsOf(scene: Plain): Strip[] {
  if (!Array.isArray(scene.toolbars)) return [];
  return scene.toolbars.map((entry) => {
    const own = recordOf(entry) ?? {};
    const appearance = { toolbar: own.toolbar, colors: own.colors, tones: own.tones };
    const pressed = Object.entries(recordOf(own.active) ?? {}).filter((pair): pair is [string, boolean] => typeof pair[1] === "boolean");
    return {
      overrides: sceneOverrides({ appearance }, "app.settings"),
      active: pressed.length > 0 ? Object.fromEntries(pressed) : null,
    };
  });
}

/// The room between the shown sidebars of the body, in window pixels.
export function stripArea(
  body: { left: number; right: number },
  sidebars: readonly { side: "left" | "right"; left: number; right: number }[],
): { left: number; width: number } {
  let [left, right] = [body.left, body.right];
  for (const each of sidebars) {
    if (each.side === "left") left = Math.max(left, each.right);
    else right = Math.min(right, each.left);
  }
  return { left, width: Math.max(0, right - left) };
}

/// The strips' tops below the body's top, `gap` apart; fails when they do not fit in the body.
export function stackOf(heights: readonly number[], gap: number, room: { body: number; width: number; height: number }): number[] {
  const tops: number[] = [];
  let top = 0;
  for (const height of heights) {
    tops.push(top);
    top += height + gap;
  }
  const excess = top - (heights.length > 0 ? gap : 0) - room.body;
  if (excess >= 1) {
    const by = Math.ceil(excess);
    throw new Error(`The toolbars are cut off at the bottom by ${by} pt (windowSize: at least ${room.width} × ${room.height + by})`);
  }
  return tops;
}
