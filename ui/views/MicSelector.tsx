// Drop-down of the audio inputs; absent while there is nothing to choose between.

import { useEffect, useState } from 'preact/hooks';
import { rememberMicChoice, renamedMicId } from '../engine';
import s from '../styles/MicSelector.module.css';
import { useText } from '../text';

/** How often the list is read again while shown. */
const DEVICE_POLL_MS = 2000;

interface MicEntry {
  deviceId: string;
  /** The platform's label; empty until microphone access has been granted. */
  label: string;
}

export interface MicSelectorProps {
  /** The device id shown as chosen. */
  selectedId: string;
  /** Called with the picked device id. */
  onSelect: (deviceId: string) => void;
  /** Greys the drop-down out and blocks it. */
  disabled?: boolean;
}

/** The audio inputs of an enumeration, in the platform's order. */
function audioInputs(devices: readonly MediaDeviceInfo[]): MicEntry[] {
  const entries: MicEntry[] = [];
  for (const d of devices) if (d.kind === 'audioinput') entries.push({ deviceId: d.deviceId, label: d.label });
  return entries;
}

async function enumerateInputs(): Promise<MicEntry[]> {
  return audioInputs(await navigator.mediaDevices.enumerateDevices());
}

/**
 * Fills the list once: the platform gives labels only after microphone access, so without them access is
 * asked for once and the stream closed at once before listing again.
 */
async function initialLoad(alive: () => boolean, listing: () => (entries: MicEntry[]) => void): Promise<void> {
  try {
    const take = listing();
    const entries = await enumerateInputs();
    if (!alive()) return;
    if (entries.length > 0 && entries[0].label !== '') {
      take(entries);
      return;
    }
  } catch {
    if (!alive()) return;
  }
  try {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    // Stopped even when the selector has gone meanwhile, so the microphone never stays open.
    for (const track of stream.getTracks()) track.stop();
    if (!alive()) return;
    const take = listing();
    const entries = await enumerateInputs();
    if (alive()) take(entries);
  } catch {
    // Access refused or no device: the list stays as it is, and the selector stays hidden.
  }
}

export function MicSelector(props: MicSelectorProps) {
  const { t } = useText();
  const selectedId = props.selectedId;
  const [entries, setEntries] = useState<MicEntry[]>([]);

  useEffect(() => {
    let shown = true;
    const alive = () => shown;
    // Only the latest listing asked for may set the list: an older one that answers later is out of date
    // (a microphone plugged in meanwhile would vanish again).
    let latest = 0;
    const listing = () => {
      const mine = ++latest;
      return (list: MicEntry[]) => {
        if (shown && mine === latest) setEntries(list);
      };
    };
    void initialLoad(alive, listing);
    const media = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
    const refresh = () => void enumerateInputs().then(listing(), () => undefined);
    media?.addEventListener('devicechange', refresh);
    // The web engine announces only the devices the system reports as plugged in; a microphone the sound
    // server adds (a Bluetooth headset, a virtual source) shows up only when the list is read again.
    const poll = setInterval(refresh, DEVICE_POLL_MS);
    return () => {
      shown = false;
      clearInterval(poll);
      media?.removeEventListener('devicechange', refresh);
    };
  }, []);

  const pick = props.onSelect;
  // The saved choice under the new id the platform gave it at this start: chosen again, as the user would.
  const renamed = renamedMicId(selectedId, entries);
  useEffect(() => {
    if (renamed !== undefined) pick(renamed);
  }, [renamed]);

  if (entries.length < 2) return null;
  // A chosen id the platform does not list (such as "default") shows the first entry without choosing it.
  const value = entries.some((e) => e.deviceId === selectedId) ? selectedId : entries[0].deviceId;
  const choose = (deviceId: string) => {
    rememberMicChoice(deviceId, entries.find((e) => e.deviceId === deviceId)?.label ?? '');
    pick(deviceId);
  };
  return (
    <div class={s.container}>
      <label class={s.label} for="mic-select">
        {t('mic.label')}
      </label>
      <select
        id="mic-select"
        class={s.select}
        value={value}
        disabled={props.disabled}
        onChange={(e) => choose((e.currentTarget as HTMLSelectElement).value)}
      >
        {entries.map((e, i) => (
          <option key={i} value={e.deviceId}>
            {e.label || `${t('mic.device')} ${i + 1}`}
          </option>
        ))}
      </select>
    </div>
  );
}
