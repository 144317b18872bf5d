// The host-painted mini bar as a user has it: on the X screen (its window, clicks at its parts) and in the
// page's store (mini mode on). No hook of the app's own.
import type { App, WindowGeometry } from './harness';
import { waitFor } from './harness';
import { storeField } from './pageStore';

/** Where a user clicks each part of the bar, in logical pixels from the window's top-left corner. */
const PARTS = {
  /** The start/stop button (the first 32 px). */
  toggle: [16, 22],
  /** The pause/resume button, next to it while a session runs. */
  pause: [48, 22],
  /** The meter: a click there expands the window. */
  bar: [140, 22],
  /** The sponsor row's text, under the bar. */
  row: [80, 62],
  /** The sponsor row's dismiss button. */
  dismiss: [261, 62],
} as const;

export type BarPart = keyof typeof PARTS;

/** Waits until the page is in mini mode and the window has the bar's width; answers the window. */
export async function waitForBar(app: App, scale = 1, timeoutMs = 15_000): Promise<WindowGeometry> {
  await waitFor('mini mode in the page', async () => ((await storeField(app.page, 'isMiniMode')) ? true : undefined));
  return app.windowWhere('the bar', (g) => g.width === 280 * scale && !g.decorated, timeoutMs);
}

/** Clicks a part of the bar where it shows on the X screen. */
export async function clickBar(app: App, part: BarPart, scale = 1): Promise<void> {
  const g = await app.window();
  const [x, y] = PARTS[part];
  await app.display.x(
    'xdotool',
    'mousemove',
    '--sync',
    String(g.x + Math.round(x * scale)),
    String(g.y + Math.round(y * scale)),
    'click',
    '1',
  );
}

/** Presses a key with the bar's window in front, as a user does after clicking it (xdotool's key names). */
export async function pressInBar(app: App, key: string): Promise<void> {
  const g = await app.window();
  await app.display.x('xdotool', 'windowactivate', '--sync', g.id);
  await app.display.x('xdotool', 'key', '--clearmodifiers', key);
}

/** Waits until the page is in mini mode, where no X window can be read (a Wayland window). */
export async function waitForMiniMode(app: App, timeoutMs = 15_000): Promise<void> {
  await waitFor(
    'mini mode in the page',
    async () => ((await storeField(app.page, 'isMiniMode')) ? true : undefined),
    timeoutMs,
  );
}
