// Sponsor recommendations: the feed (remote, cached an hour, or built in), the per-view rotation that picks
// which sponsor to show, and opening a sponsor's tagged link.
import { now, type ZoneName } from '../engine';
import { invokeCommand } from '../host/invokeCommand';
import { recordSponsorClick } from './sponsorClicks';

export interface Sponsor {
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

export interface SponsorFeed {
  readonly sponsors: readonly Sponsor[];
  /** Carried with the feed and stored with it; nothing reads it. */
  readonly settings: unknown;
}

export const REMOTE_SPONSORS_KEY = 'murmelo_remote_sponsors';
export const SPONSOR_CACHE_MS = 3_600_000;
export const SPONSOR_FETCH_TIMEOUT_MS = 5000;
export const SPONSOR_FEED_PATH = '/ads.json';

const forCalmZones: readonly ZoneName[] = ['GOOD', 'QUIET', 'SILENT'];

export const BUILT_IN_FEED: SponsorFeed = {
  sponsors: [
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
  ],
  settings: { source: 'built-in' },
};

const ICONS: Readonly<Record<string, string>> = {
  mic: '\u{1F399}\u{FE0F}',
  health: '🍵',
  learn: '🎓',
  gear: '🎧',
};

/** What a sponsor's `icon` key shows; unknown keys show a sparkle. */
export function sponsorIcon(icon: unknown): string {
  return typeof icon === 'string' && Object.hasOwn(ICONS, icon) ? ICONS[icon]! : '✨';
}

/** The feed's address from the build setting, or undefined when the build has none (built-in sponsors only). */
function sponsorFeedUrl(origin: string | undefined = import.meta.env.VITE_SPONSOR_FEED_ORIGIN): string | undefined {
  const trimmed = (origin ?? '').trim().replace(/\/+$/, '');
  return trimmed === '' ? undefined : trimmed + SPONSOR_FEED_PATH;
}

function readCachedFeed(): SponsorFeed | undefined {
  try {
    const text = localStorage.getItem(REMOTE_SPONSORS_KEY);
    if (text === null) return undefined;
    const record: unknown = JSON.parse(text);
    if (typeof record !== 'object' || record === null) return undefined;
    const { data, fetchedAt } = record as { data?: unknown; fetchedAt?: unknown };
    if (typeof fetchedAt !== 'number' || !Number.isFinite(fetchedAt)) return undefined;
    if (now() - fetchedAt >= SPONSOR_CACHE_MS) return undefined;
    // A record edited by hand may hold anything; the shape rule of a fresh answer applies to it as well.
    return acceptFeed(data);
  } catch {
    return undefined;
  }
}

/** A feed body is accepted when `sponsors` is a list and `settings` is there and not empty-valued. */
function acceptFeed(body: unknown): SponsorFeed | undefined {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) return undefined;
  const { sponsors, settings } = body as { sponsors?: unknown; settings?: unknown };
  if (!Array.isArray(sponsors)) return undefined;
  if (settings === undefined || settings === null || settings === false || settings === 0 || settings === '')
    return undefined;
  return { sponsors: sponsors as Sponsor[], settings };
}

async function fetchFeed(url: string): Promise<SponsorFeed | undefined> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), SPONSOR_FETCH_TIMEOUT_MS);
  try {
    // The time-out covers the body too: a server that trickles its answer is as good as none.
    const response = await fetch(url, { method: 'GET', signal: abort.signal, credentials: 'omit' });
    if (!response.ok) return undefined;
    return acceptFeed(await response.json());
  } catch {
    return undefined;
  } finally {
    clearTimeout(timer);
  }
}

/**
 * The sponsor feed: the cached one while under an hour old, else a fresh fetch (cached when accepted), else
 * the built-in feed. Never fails; failures cache nothing so the next load tries the network again.
 */
export async function loadSponsorFeed(
  origin: string | undefined = import.meta.env.VITE_SPONSOR_FEED_ORIGIN,
): Promise<SponsorFeed> {
  const url = sponsorFeedUrl(origin);
  if (url === undefined) return BUILT_IN_FEED;
  const cached = readCachedFeed();
  if (cached) return cached;
  const fetched = await fetchFeed(url);
  if (!fetched) return BUILT_IN_FEED;
  try {
    localStorage.setItem(REMOTE_SPONSORS_KEY, JSON.stringify({ data: fetched, fetchedAt: now() }));
  } catch {
    // A full or refused storage only costs a fetch next time.
  }
  return fetched;
}

const isText = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** The longest address the host opens; a longer one it refuses, so it is never offered. */
export const MAX_LINK_LENGTH = 2048;

/** Only web links leave the app: anything else in a feed (javascript:, file:, custom schemes) is refused. */
function isWebLink(address: unknown): address is string {
  if (typeof address !== 'string' || address.length > MAX_LINK_LENGTH) return false;
  try {
    const { protocol } = new URL(address);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/**
 * The entry as the views can use it, or undefined when it lacks what a view shows or opens. Remote entries are
 * untrusted: the texts must be texts, the link a web link; a missing icon, zone list or priority only makes the
 * entry a sparkle, a candidate for no zone or the least preferred.
 */
export function usableSponsor(entry: unknown): Sponsor | undefined {
  if (typeof entry !== 'object' || entry === null) return undefined;
  const e = entry as Record<string, unknown>;
  if (!isText(e['id']) || !isText(e['brand']) || !isText(e['title']) || typeof e['description'] !== 'string')
    return undefined;
  // The link must still fit once tagged ("sponsor" is the longer of the two media).
  if (!isWebLink(e['url']) || sponsorLink({ id: e['id'], url: e['url'] }, 'sponsor').length > MAX_LINK_LENGTH)
    return undefined;
  const zones = Array.isArray(e['contextZones'])
    ? (e['contextZones'].filter((z) => typeof z === 'string') as ZoneName[])
    : [];
  const priority = typeof e['priority'] === 'number' && !Number.isNaN(e['priority']) ? e['priority'] : Infinity;
  return {
    id: e['id'],
    brand: e['brand'],
    title: e['title'],
    description: e['description'],
    url: e['url'],
    icon: typeof e['icon'] === 'string' ? e['icon'] : '',
    category: typeof e['category'] === 'string' ? e['category'] : '',
    contextZones: zones,
    priority,
  };
}

const byPriority = (a: Sponsor, b: Sponsor): number => (a.priority < b.priority ? -1 : a.priority > b.priority ? 1 : 0);

/**
 * Which sponsor one view shows. Starts on the built-in entries and switches to the remote ones when a
 * non-empty feed arrives; `next` advances one shared index over the candidates for a zone.
 */
export class SponsorRotation {
  private list: readonly Sponsor[] = BUILT_IN_FEED.sponsors;
  private index = 0;
  private listeners = new Set<() => void>();
  current: Sponsor = BUILT_IN_FEED.sponsors[0]!;

  constructor(load: () => Promise<SponsorFeed> = () => loadSponsorFeed()) {
    void load().then(
      (feed) => {
        const usable = feed.sponsors.map(usableSponsor).filter((s): s is Sponsor => s !== undefined);
        if (usable.length === 0) return;
        this.list = usable;
        this.current = usable[0]!;
        this.listeners.forEach((listener) => listener());
      },
      () => undefined,
    );
  }

  /** The entries in use now, in feed order. */
  get sponsors(): readonly Sponsor[] {
    return this.list;
  }

  /** Calls the listener when `current` changes with the arrival of the feed; returns the action that stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Advances to the next candidate for `zone` (all entries when none is meant for it), lowest priority first. */
  next(zone?: ZoneName): void {
    const matching = zone === undefined ? [] : this.list.filter((s) => s.contextZones.includes(zone));
    // Array sort is stable, so equal priorities keep list order.
    const candidates = (matching.length > 0 ? matching : this.list.slice()).sort(byPriority);
    this.index = (this.index + 1) % candidates.length;
    this.current = candidates[this.index]!;
  }

  /** The preferred sponsor for `zone` without advancing; the first entry when none is meant for it. */
  getContextual(zone: ZoneName): Sponsor {
    let best: Sponsor | undefined;
    for (const s of this.list)
      if (s.contextZones.includes(zone) && (best === undefined || byPriority(s, best) < 0)) best = s;
    return best ?? this.list[0]!;
  }
}

/**
 * Opens an address with the system's default handler through the host, or in a new browser window when the
 * host cannot. Only web links are opened, by either road.
 */
export async function openExternalUrl(address: string): Promise<void> {
  if (!isWebLink(address)) return;
  // The host answers null when it opened the address; undefined is any failure.
  const opened = await invokeCommand('plugin:shell|open', { path: address });
  if (opened !== undefined) return;
  try {
    window.open(address, '_blank', 'noopener,noreferrer');
  } catch {
    // Nothing left to try; a click that opens nothing shows nothing either.
  }
}

/** The sponsor's link tagged with where it was clicked; the id goes in as it is. */
export function sponsorLink(sponsor: Pick<Sponsor, 'id' | 'url'>, medium: string): string {
  const joiner = sponsor.url.includes('?') ? '&' : '?';
  return `${sponsor.url}${joiner}utm_source=murmelo&utm_medium=${medium}&utm_campaign=${sponsor.id}`;
}

/** Counts the click and opens the tagged link ("sponsor" from the cards, "mini" from the mini bar). */
export function openSponsorLink(sponsor: Sponsor, medium: string): Promise<void> {
  recordSponsorClick(sponsor.id);
  return openExternalUrl(sponsorLink(sponsor, medium));
}
