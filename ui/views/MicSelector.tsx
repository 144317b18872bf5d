// Drop-down of the host's audio inputs, kept current by the sound service's events; absent while there is
// nothing to choose between.

import { useEffect, useState } from 'preact/hooks';
import { hostMicId, isWebEngineId } from '../engine';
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
}

export function MicSelector(props: MicSelectorProps) {
  const { t } = useText();
  const selectedId = props.selectedId;
  const [inputs, setInputs] = useState<readonly Microphone[] | null>(null);

  useEffect(() => watchMicrophones(setInputs), []);

  const pick = props.onSelect;
  // A choice saved by the web engine of an earlier version, found again by its name (else the default
  // input) and chosen as the user would, once: the new id is saved and never looked up again.
  const migrated = inputs && isWebEngineId(selectedId) ? hostMicId(selectedId, inputs) : undefined;
  useEffect(() => {
    if (migrated !== undefined) pick(migrated);
  }, [migrated]);

  if (!inputs || inputs.length < 2) return null;
  const fallback = inputs.find((m) => m.isDefault)?.label || inputs[0].label;
  const entries = [
    { id: 'default', label: t('mic.systemDefault', { name: fallback }) },
    ...inputs.map((m, i) => ({ id: m.id, label: m.label || `${t('mic.device')} ${i + 1}` })),
  ];
  const chosen = migrated ?? (selectedId || 'default');
  // A saved input that is not plugged in now keeps a line of its own, so the choice is not silently lost.
  if (!entries.some((e) => e.id === chosen)) entries.push({ id: chosen, label: t('mic.missing') });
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
