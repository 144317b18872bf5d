// The loudness-limit control: moves the limit in the store at once and saves the settings once the hand rests.

import { sessionStore, useSession } from '../engine';
import s from '../styles/LimitSlider.module.css';
import { useText } from '../text';
import { buildConfigRecord } from '../host/settings';
import { invokeCommand } from '../host/invokeCommand';

/** Quiet time after the last change before the settings are written. */
export const SAVE_DELAY_MS = 500;

// One pending save for the whole page, outliving the slider: switching to mini mode mid-drag still saves.
let pendingSave: ReturnType<typeof setTimeout> | undefined;

/** Saves the settings with limit `value` once no other limit change follows within the delay. */
export function scheduleSave(value: number): void {
  if (pendingSave !== undefined) clearTimeout(pendingSave);
  pendingSave = setTimeout(() => {
    pendingSave = undefined;
    // The other settings are read now, at expiry, so the save carries their latest values.
    const config = buildConfigRecord({ ...sessionStore.getState(), threshold: value });
    void invokeCommand('save_config', { config });
  }, SAVE_DELAY_MS);
}

function onInput(event: Event): void {
  const value = Number((event.currentTarget as HTMLInputElement).value);
  sessionStore.getState().setThreshold(value);
  scheduleSave(value);
}

export function LimitSlider() {
  const { t } = useText();
  const threshold = useSession((st) => st.threshold);
  return (
    <div class={s.container}>
      <label class={s.label} for="limit-slider">
        {t('threshold.limit', { value: threshold })}
      </label>
      <input
        id="limit-slider"
        class={s.slider}
        type="range"
        min={0}
        max={100}
        step={1}
        value={threshold}
        onInput={onInput}
      />
    </div>
  );
}
