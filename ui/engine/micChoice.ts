// The chosen microphone by name as well as by id: the web engine hands out new device ids at every start,
// so a saved id alone would never find the same microphone again.

export const MIC_CHOICE_KEY = 'murmelo_mic_choice';

interface MicChoice {
  deviceId: string;
  label: string;
}

/** Remembers the label of the device the user chose; nothing for a device without one. */
export function rememberMicChoice(deviceId: string, label: string): void {
  try {
    if (label) localStorage.setItem(MIC_CHOICE_KEY, JSON.stringify({ deviceId, label } satisfies MicChoice));
  } catch {
    // Without storage the id alone has to do.
  }
}

function readMicChoice(): MicChoice | null {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(MIC_CHOICE_KEY) ?? 'null');
    if (typeof value !== 'object' || value === null) return null;
    const { deviceId, label } = value as Record<string, unknown>;
    return typeof deviceId === 'string' && typeof label === 'string' ? { deviceId, label } : null;
  } catch {
    return null;
  }
}

/**
 * The id the saved choice goes by now, when it is not listed under its saved id but the device it was
 * chosen as is listed under its name; undefined otherwise (the default input, a listed id, a device gone).
 */
export function renamedMicId(
  savedId: string,
  inputs: readonly { deviceId: string; label: string }[],
): string | undefined {
  if (!savedId || savedId === 'default' || inputs.some((d) => d.deviceId === savedId)) return undefined;
  const choice = readMicChoice();
  if (!choice || choice.deviceId !== savedId) return undefined;
  const found = inputs.find((d) => d.label === choice.label)?.deviceId;
  if (found) rememberMicChoice(found, choice.label);
  return found;
}
