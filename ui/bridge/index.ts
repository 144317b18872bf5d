// Stand-in IPC client until the host's bridge client is merged: a test transport installed on the window
// answers calls, otherwise every call is refused.

interface BridgeTransport {
  call(name: string, args: Record<string, unknown>): Promise<unknown>;
}

export function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const transport = (window as { __MURMELO_TEST_TRANSPORT__?: BridgeTransport }).__MURMELO_TEST_TRANSPORT__;
  if (transport) return transport.call(name, args);
  return Promise.reject(new Error(`Command ${name} not found`));
}
