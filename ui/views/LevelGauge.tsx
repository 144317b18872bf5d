// Stand-in for the circular level gauge until the meter views are merged.
import type { Zone } from '../engine';

export function LevelGauge({ level, threshold, zone }: { level: number; threshold: number; zone: Zone }) {
  return (
    <div data-view="LevelGauge" data-threshold={threshold}>
      <span data-level>{level}</span> {zone.name}
    </div>
  );
}
