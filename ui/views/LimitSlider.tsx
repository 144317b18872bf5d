// The loudness-limit control: moves the limit in the store at once and saves the settings once the hand rests.

import { sessionStore, useSession } from '../engine';
import { scheduleSave } from '../shell/settings';
import s from '../styles/LimitSlider.module.css';
import { useText } from '../text';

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
