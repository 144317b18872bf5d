// Drop-down of the host's audio inputs, kept current by the sound service's events; absent while there is
// nothing to choose between and nothing has gone wrong.

import { useEffect, useState } from 'preact/hooks';
import { SYSTEM_DEFAULT_MIC } from '../engine';
import { watchMicrophones, type Microphone } from '../host/microphones';
import s from '../styles/MicSelector.module.css';
import { useText } from '../text';

export interface MicSelectorProps {
  /** The device id shown as chosen. */
  selectedId: string;
  /** Called with the picked device id. */
  onSelect: (deviceId: string) => void;
  /** Greys the drop-down out and blocks it. */
  disabled?: boolean;
  /** The microphone could not be opened or went away: the drop-down shows even with one input or none. */
  failed?: boolean;
}

export function MicSelector(props: MicSelectorProps) {
  const { t } = useText();
  const [inputs, setInputs] = useState<readonly Microphone[] | null>(null);

  useEffect(() => watchMicrophones(setInputs), []);

  if (!inputs) return null;
  const chosen = props.selectedId;
  const missing = chosen !== SYSTEM_DEFAULT_MIC && !inputs.some((m) => m.id === chosen);
  // Nothing to choose between, unless the chosen one is missing or the microphone failed: then the user
  // must be able to pick what is left.
  if (inputs.length < 2 && !missing && !props.failed) return null;
  const fallback = inputs.find((m) => m.isDefault)?.label || inputs[0]?.label;
  const entries = [
    {
      id: SYSTEM_DEFAULT_MIC,
      label: fallback ? t('mic.systemDefault', { name: fallback }) : t('mic.systemDefaultNone'),
    },
    ...inputs.map((m, i) => ({ id: m.id, label: m.label || `${t('mic.device')} ${i + 1}` })),
  ];
  // A saved input that is not plugged in now keeps a line of its own, so the choice is not silently lost.
  if (missing) entries.push({ id: chosen, label: t('mic.missing') });
  return (
    <div class={s.container}>
      <label class={s.label} for="mic-select">
        {t('mic.label')}
      </label>
      <select
        id="mic-select"
        class={s.select}
        value={chosen}
        disabled={props.disabled}
        onChange={(e) => props.onSelect((e.currentTarget as HTMLSelectElement).value)}
      >
        {entries.map((e) => (
          <option key={e.id} value={e.id}>
            {e.label}
          </option>
        ))}
      </select>
    </div>
  );
}
