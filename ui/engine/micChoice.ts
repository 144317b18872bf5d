// The saved microphone choice against the host's list of inputs. The host names inputs by the sound
// service's stable ids; a choice saved by an earlier version is a web-engine device id, which changed at
// every start and is found again by the device name that version kept beside it (the shell takes it over
// once at start-up).

export const MIC_CHOICE_KEY = 'murmelo_mic_choice';

/**
 * The choice of the system's default input, spelled so in the store, the settings file and the capture
 * command alike; an empty choice read from the file becomes this as it is decoded, and nowhere else.
 */
export const SYSTEM_DEFAULT_MIC = 'default';

/** Web-engine device ids are 64 hex digits; the sound service's ids never are. */
const WEB_ENGINE_ID = /^[0-9a-f]{64}$/;

export function isWebEngineId(id: string): boolean {
  return WEB_ENGINE_ID.test(id);
}

function savedLabel(deviceId: string): string | undefined {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(MIC_CHOICE_KEY) ?? 'null');
    if (typeof value !== 'object' || value === null) return undefined;
    const { deviceId: id, label } = value as Record<string, unknown>;
    return id === deviceId && typeof label === 'string' && label ? label : undefined;
  } catch {
    return undefined;
  }
}

/** Removes the record an earlier version kept beside its choice; nothing to do when storage fails. */
export function forgetOldMicChoice(): void {
  try {
    localStorage.removeItem(MIC_CHOICE_KEY);
  } catch {
    // A storage that cannot be written holds nothing to forget either.
  }
}

/**
 * The input a saved choice means now: a web-engine id as the input listed under the name it was saved
 * with, or the web-engine id itself while no input has that name (it is not found, and found once that
 * input is plugged in), or the system default when no name was saved with it; any other id as it is (when
 * that input is gone, capture says it was not found).
 */
export function hostMicId(savedId: string, inputs: readonly { id: string; label: string }[]): string {
  if (!isWebEngineId(savedId) || inputs.some((d) => d.id === savedId)) return savedId;
  const label = savedLabel(savedId);
  if (label === undefined) return SYSTEM_DEFAULT_MIC;
  return inputs.find((d) => d.label === label)?.id ?? savedId;
}
