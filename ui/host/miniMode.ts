// The window's shape as the host makes it: the mini bar in a screen corner, or the normal window.
import { invokeCommand } from './invokeCommand';

/**
 * The mini bar in the corner `position` ("top-left"; the host takes anything else as the right corner),
 * `height` pixels tall (the bar's own height when absent), or the normal window again.
 */
export type MiniModeRequest = { active: true; position: string; height?: number } | { active: false };

/** Asks the host to reshape the window; never fails (a host that cannot leaves the window as it is). */
export function setMiniMode(request: MiniModeRequest): void {
  const args: Record<string, unknown> = request.active
    ? { active: true, position: request.position, ...(request.height === undefined ? {} : { height: request.height }) }
    : { active: false };
  void invokeCommand('set_mini_mode', args);
}
