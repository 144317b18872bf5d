// The UI's one way to call a host command: yields the answer, or undefined on any failure, never rejects.
import { loadBridge } from './loadBridge';

/**
 * Sends a host command with its argument record and yields the host's answer. A bridge that cannot be
 * loaded, a rejected call and an error answer all yield undefined: callers never see a failure.
 */
export async function invokeCommand<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T | undefined> {
  try {
    const client = await loadBridge();
    return (await client.invoke(name, args ?? {})) as T;
  } catch {
    return undefined;
  }
}
