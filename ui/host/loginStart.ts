// The start at login, which the system keeps (an autostart entry, a login item, a Run value), not the
// settings file: the host reads and changes it.
import { invokeCommand } from './invokeCommand';

/** Whether the system starts Murmelo at login; undefined when the host cannot tell. */
export async function readLoginStart(): Promise<boolean | undefined> {
  const on = await invokeCommand<boolean>('get_autostart');
  return typeof on === 'boolean' ? on : undefined;
}

/** Switches the start at login; answers whether the host did. */
export async function changeLoginStart(on: boolean): Promise<boolean> {
  // A success answers null; a failure of any kind yields undefined.
  return (await invokeCommand('set_autostart', { enabled: on })) !== undefined;
}
