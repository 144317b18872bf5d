// The microphone as the host captures it: the page never opens it. The host makes one level read per
// 1/60 s of the microphone's own samples and streams them here, each as it is made while the window is
// seen, in small batches while it is hidden.
import { loadBridge } from './loadBridge';

/** One read: the raw level (what calibration samples) and the smoothed one (what the meter shows). */
export type LevelRead = readonly [raw: number, smoothed: number];

/**
 * Why a capture ended or never opened, as the host says it: no source with the chosen id, no microphone at
 * all, access refused by the system, another failure, the source removed, the sound server not running or
 * gone, and closed before it opened (by a stop or a newer start, no failure).
 */
export const CAPTURE_END_REASONS = [
  'not_found',
  'no_input',
  'denied',
  'failed',
  'source_gone',
  'server_gone',
  'stopped',
] as const;
export type CaptureEndReason = (typeof CAPTURE_END_REASONS)[number];

interface CaptureMessage {
  levels?: LevelRead[];
  ended?: CaptureEndReason;
  /** The source stopped sending samples (true), or sends again (false). */
  stalled?: boolean;
}

/** The host could not open the microphone; `reason` tells a missing source from other failures. */
export class CaptureError extends Error {
  constructor(
    readonly reason: CaptureEndReason,
    message: string,
  ) {
    super(message);
    this.name = 'CaptureError';
  }
}

export interface HostCapture {
  /** Levels stop coming (the analyser keeps listening, so resume blends with what came before). */
  pause(): void;
  resume(): void;
  /** Releases the microphone; nothing more is delivered. */
  close(): void;
}

export interface CaptureEvents {
  /** Reads in the order they were made; a batch holds several while the window is hidden. */
  levels(reads: readonly LevelRead[]): void;
  /** The microphone went away (unplugged, the sound server stopped). */
  ended(reason: CaptureEndReason): void;
  /** No samples come from the microphone for about half a second (true), or they come again (false). */
  stalled?(stalled: boolean): void;
}

// The host runs one capture at a time: a newer one replaces the older, which then must not stop it.
let current = 0;

const known = (reason: unknown): reason is CaptureEndReason =>
  (CAPTURE_END_REASONS as readonly unknown[]).includes(reason);

/** The host answers a capture that did not open with its reason and the sound service's own words. */
function captureError(error: unknown): CaptureError {
  if (typeof error === 'object' && error !== null && 'reason' in error) {
    const { reason, detail } = error as { reason: unknown; detail?: unknown };
    return new CaptureError(known(reason) ? reason : 'failed', String(detail ?? reason));
  }
  const text = typeof error === 'string' ? error : String((error as Error | undefined)?.message ?? error);
  return new CaptureError('failed', text);
}

/**
 * Asks the host to open the microphone `deviceId` (an input's id, or "default" for the system's default).
 * Resolves once it is open; rejects with a `CaptureError` when it cannot be.
 */
export async function openHostCapture(deviceId: string, events: CaptureEvents): Promise<HostCapture> {
  const mine = ++current;
  const { Channel, invoke } = await loadBridge();
  let open = true;
  const channel = new Channel<CaptureMessage>((message) => {
    if (!open) return;
    if (message.stalled !== undefined) events.stalled?.(message.stalled);
    if (message.levels) events.levels(message.levels);
    if (message.ended) {
      open = false;
      channel.close();
      events.ended(known(message.ended) ? message.ended : 'failed');
    }
  });
  try {
    await invoke('capture_start', { device_id: deviceId, channel });
  } catch (error) {
    channel.close();
    throw captureError(error);
  }
  const send = (command: string) => {
    if (open && mine === current) void invoke(command).catch(() => undefined);
  };
  return {
    pause: () => send('capture_pause'),
    resume: () => send('capture_resume'),
    close: () => {
      send('capture_stop');
      open = false;
      channel.close();
    },
  };
}
