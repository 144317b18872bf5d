// Drop-down of the host's audio inputs, kept current by the sound service's events; absent while there is
// nothing to choose between and nothing has gone wrong.

import { useEffect, useState } from 'preact/hooks';
import { hostMicId, isWebEngineId, SYSTEM_DEFAULT_MIC } from '../engine';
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
  const selectedId = props.selectedId;
  const [inputs, setInputs] = useState<readonly Microphone[] | null>(null);

  useEffect(() => watchMicrophones(setInputs), []);

  const pick = props.onSelect;
  // A choice saved by the web engine of an earlier version, found again by its name and chosen as the user
  // would, once: the new id is saved and never looked up again. Until its device is seen it stays as it
  // is, shown as not found.
  const found = inputs && isWebEngineId(selectedId) ? hostMicId(selectedId, inputs) : undefined;
  const migrated = found !== selectedId ? found : undefined;
  useEffect(() => {
    if (migrated !== undefined) pick(migrated);
  }, [migrated]);

  if (!inputs) return null;
  const chosen = migrated ?? selectedId;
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
        onChange={(e) => pick((e.currentTarget as HTMLSelectElement).value)}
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
