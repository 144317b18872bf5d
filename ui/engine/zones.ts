// Loudness zones: the zone table built from the user's limit, the live classifier with hysteresis,
// and the square-root scale every meter fill uses. A zone's colours are the theme's (styles/palette.ts).
import { roundHalfUp } from './round';

export type ZoneName = 'SILENT' | 'QUIET' | 'GOOD' | 'LOUD' | 'TOO_LOUD';

export interface Zone {
  readonly name: ZoneName;
  /** Inclusive upper bound on the level scale. */
  readonly max: number;
}

/** The five zone names in ascending loudness. */
export const ZONE_NAMES: readonly ZoneName[] = ['SILENT', 'QUIET', 'GOOD', 'LOUD', 'TOO_LOUD'];

/** Level units a level must pass a boundary by before the zone changes. */
export const ZONE_HYSTERESIS = 3;

const zone = (name: ZoneName, max: number): Zone => ({ name, max });

/** The five zones for a limit; limits below 20 build the table of 20. */
export function buildZoneTable(threshold: number): Zone[] {
  const t = Math.max(20, threshold);
  return [
    zone('SILENT', roundHalfUp(0.2 * t)),
    zone('QUIET', roundHalfUp(0.5 * t)),
    zone('GOOD', roundHalfUp(0.85 * t)),
    zone('LOUD', t),
    zone('TOO_LOUD', 100),
  ];
}

// One table and one index for the whole process: the store and the waveform's end point share them,
// so both see the same zone at a boundary.
let currentTable: Zone[] = buildZoneTable(70);
let currentIndex = 0;

/** Swaps in the table for a new limit; the index stays, so the zone does not jump at a boundary. */
export function setZoneThreshold(threshold: number): void {
  currentTable = buildZoneTable(threshold);
}

/** The table the classifier works on (the summary lists its rows). */
export function currentZoneTable(): readonly Zone[] {
  return currentTable;
}

/** Places a level in a zone of the current table with hysteresis, moving the shared index. */
export function classifyZone(level: number): Zone {
  const t = currentTable;
  const i = currentIndex;
  if (i < 4 && level > t[i].max + ZONE_HYSTERESIS) {
    for (let j = i + 1; j < 4; j++) {
      if (t[j].max + ZONE_HYSTERESIS >= level) return moveTo(j);
    }
    return moveTo(4);
  }
  if (i > 0 && level <= t[i - 1].max - ZONE_HYSTERESIS) {
    for (let j = 0; j < i; j++) {
      if (t[j].max - ZONE_HYSTERESIS >= level) return moveTo(j);
    }
  }
  return t[i];
}

function moveTo(index: number): Zone {
  currentIndex = index;
  return currentTable[index];
}

/** Puts the classifier back at SILENT (a new session). */
export function resetZoneClassifier(): void {
  currentIndex = 0;
}

/** Position 0..100 % at which a level is drawn: square root, so quiet levels spread out. */
export function displayScale(level: number): number {
  return roundHalfUp(Math.sqrt(Math.max(0, level) / 100) * 100);
}
