// The zone colours for code (the zone table, scores, inline SVG and the crash screen), read from the zone
// tokens of theme.css at load, so a colour is changed in that one file for stylesheets and code alike.
import type { ZoneName } from '../engine/zones';
import themeCss from './theme.css?raw';

export interface ZoneColour {
  /** The colour as "#rrggbb". */
  readonly color: string;
  /** The window's dark tint while a session is in the zone, "#rrggbb". */
  readonly bg: string;
  readonly rgb: readonly [number, number, number];
}

const tokenName = (zone: ZoneName) => `--zone-${zone.toLowerCase().replace('_', '-')}`;

const tokens = themeCss.replace(/\/\*[\s\S]*?\*\//g, '');

function token(name: string): string {
  const found = new RegExp(`(?<![\\w-])${name}\\s*:\\s*([^;]+);`).exec(tokens);
  if (!found) throw new Error(`theme.css has no ${name}`);
  return found[1]!.trim();
}

const hex = (rgb: readonly number[]) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;

function zoneColour(zone: ZoneName): ZoneColour {
  const rgb = token(`${tokenName(zone)}-rgb`)
    .split(',')
    .map((c) => Number(c));
  if (rgb.length !== 3 || rgb.some((c) => !Number.isInteger(c) || c < 0 || c > 255)) {
    throw new Error(`${tokenName(zone)}-rgb is not "r, g, b"`);
  }
  return { color: hex(rgb), bg: token(`${tokenName(zone)}-bg`), rgb: rgb as [number, number, number] };
}

export const ZONE_PALETTE: Readonly<Record<ZoneName, ZoneColour>> = {
  SILENT: zoneColour('SILENT'),
  QUIET: zoneColour('QUIET'),
  GOOD: zoneColour('GOOD'),
  LOUD: zoneColour('LOUD'),
  TOO_LOUD: zoneColour('TOO_LOUD'),
};

/** A zone's colour at `alpha`, written as the stylesheets write their variants: "rgba(r, g, b, alpha)". */
export function zoneRgba(zone: ZoneName, alpha: number): string {
  return `rgba(${ZONE_PALETTE[zone].rgb.join(', ')}, ${alpha})`;
}
