// The loudness-limit control: moves the limit in the store at once and hands each move to the save.

import { sessionStore, useSession } from '../engine';
import s from '../styles/LimitSlider.module.css';
import { useText } from '../text';

export interface LimitSliderProps {
  /** Saves the settings with the new limit; called on every move, so it waits for the hand to rest. */
  onLimitChange: (value: number) => void;
}

export function LimitSlider({ onLimitChange }: LimitSliderProps) {
  const { t } = useText();
  const threshold = useSession((st) => st.threshold);
  const onInput = (event: Event) => {
    const value = Number((event.currentTarget as HTMLInputElement).value);
    sessionStore.getState().setThreshold(value);
    onLimitChange(value);
  };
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
