// Stand-in for the limit slider until the meter views are merged.
import { sessionStore, useSession } from '../engine';

export function LimitSlider() {
  const threshold = useSession((s) => s.threshold);
  return (
    <input
      data-view="LimitSlider"
      type="range"
      min={0}
      max={100}
      value={threshold}
      onInput={(e) => sessionStore.getState().setThreshold(Number(e.currentTarget.value))}
    />
  );
}
