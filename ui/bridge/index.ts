// Stand-in IPC client until the host's bridge client is merged: every call is refused.
export function invoke(name: string, _args?: Record<string, unknown>): Promise<unknown> {
  return Promise.reject(new Error(`Command ${name} not found`));
}
