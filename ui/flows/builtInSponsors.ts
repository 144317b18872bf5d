// Stand-in for the sponsor rotation the mini bar uses: the built-in entries in turn, preferring those for the
// current zone, and the tagged link opened on a click. The sponsor recommendations replace this module.
import type { ZoneName } from '../engine';
import { invokeCommand } from '../views/invokeCommand';

export interface BuiltInSponsor {
  readonly id: string;
  readonly brand: string;
  readonly title: string;
  readonly description: string;
  readonly url: string;
  readonly icon: string;
  readonly category: string;
  readonly contextZones: readonly ZoneName[];
  readonly priority: number;
}

const forCalmZones: readonly ZoneName[] = ['GOOD', 'QUIET', 'SILENT'];

export const BUILT_IN_SPONSORS: readonly BuiltInSponsor[] = [
  {
    id: 'vocal-warmups',
    brand: 'Vocal Warm-Ups',
    title: 'Five-minute warm-ups for long calls',
    description: 'Short daily exercises that keep your voice relaxed through long sessions.',
    url: 'https://example.com/vocal-warmups',
    icon: 'learn',
    category: 'creator',
    contextZones: forCalmZones,
    priority: 1,
  },
  {
    id: 'calm-voice',
    brand: 'Calm Voice',
    title: 'Keep your volume steady when the game gets loud',
    description: 'Videos on breathing and projection for players who talk while they play.',
    url: 'https://example.com/calm-voice',
    icon: 'learn',
    category: 'creator',
    contextZones: forCalmZones,
    priority: 1,
  },
];

/** One rotation per view: `next` advances, `current` is what to show. */
export class BuiltInSponsorRotation {
  current: BuiltInSponsor = BUILT_IN_SPONSORS[0]!;
  private index = 0;

  /** Advances to the next entry among those meant for `zone` (all entries when none is), lowest priority first. */
  next(zone?: ZoneName): void {
    const matching = zone ? BUILT_IN_SPONSORS.filter((s) => s.contextZones.includes(zone)) : [];
    const candidates = (matching.length > 0 ? matching : [...BUILT_IN_SPONSORS])
      .map((s, order) => ({ s, order }))
      .sort((a, b) => a.s.priority - b.s.priority || a.order - b.order)
      .map(({ s }) => s);
    this.index = (this.index + 1) % candidates.length;
    this.current = candidates[this.index]!;
  }
}

/** Opens the sponsor's link tagged with where it was clicked; a failing host falls back to a browser window. */
export async function openSponsorLink(sponsor: BuiltInSponsor, medium: string): Promise<void> {
  const link = `${sponsor.url}${sponsor.url.includes('?') ? '&' : '?'}utm_source=murmelo&utm_medium=${medium}&utm_campaign=${sponsor.id}`;
  // The host answers null when it opened the link; undefined is any failure.
  const opened = await invokeCommand('plugin:shell|open', { path: link });
  if (opened === undefined) window.open(link, '_blank', 'noopener,noreferrer');
}
