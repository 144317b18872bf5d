// Sponsor recommendations: the feed's cache and acceptance rules on a moved clock with a stubbed fetch, the
// rotation's choices, untrusted entries, click counting, link tagging and opening, and the card's two faces.
import { act, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installManualClock, sessionStore, setClock, type ManualClock } from '../engine';
import { SessionSummary } from '../flows/SessionSummary';
import { SponsorCard } from '../flows/SponsorCard';
import { readSponsorClicks, recordSponsorClick } from '../flows/sponsorClicks';
import {
  BUILT_IN_FEED,
  loadSponsorFeed,
  openExternalUrl,
  openSponsorLink,
  sponsorIcon,
  sponsorLink,
  SponsorRotation,
  usableSponsor,
  MAX_LINK_LENGTH,
  type Sponsor,
  type SponsorFeed,
} from '../flows/sponsors';
import { initText } from '../text';
import { invokeCommand } from '../host/invokeCommand';
import { resetSessionStore, update } from './viewStore';
import { scheduleSave } from '../shell/settings';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));
const invoke = vi.mocked(invokeCommand);

const ORIGIN = 'https://feed.test';
const CACHE_KEY = 'murmelo_remote_sponsors';
const CLICKS_KEY = 'murmelo_sponsor_clicks';
const T0 = Date.parse('2025-03-01T12:00:00Z');
const MINUTE = 60_000;

function sponsor(id: string, extra: Partial<Sponsor> = {}): Sponsor {
  return {
    id,
    brand: `Brand ${id}`,
    title: `Title ${id}`,
    description: `About ${id}`,
    url: `https://example.org/${id}`,
    icon: 'mic',
    category: 'gear',
    contextZones: ['GOOD'],
    priority: 1,
    ...extra,
  };
}

const REMOTE: SponsorFeed = { sponsors: [sponsor('remote-a'), sponsor('remote-b')], settings: { rotate: true } };

/** A fetch that answers `body` with `status`, after `delayMs` on the clock of the timers, honouring abort. */
function stubFetch(body: unknown, { status = 200, delayMs = 0 } = {}) {
  const fetchMock = vi.fn((_url: string, init?: RequestInit) => {
    const answer = () => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
    if (delayMs === 0) return Promise.resolve(answer());
    return new Promise<Response>((resolve, reject) => {
      const timer = setTimeout(() => resolve(answer()), delayMs);
      init?.signal?.addEventListener('abort', () => {
        clearTimeout(timer);
        reject(new DOMException('aborted', 'AbortError'));
      });
    });
  });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

const cached = () => localStorage.getItem(CACHE_KEY);
const storeCache = (data: unknown, fetchedAt: unknown) =>
  localStorage.setItem(CACHE_KEY, JSON.stringify({ data, fetchedAt }));
/** Lets a rotation's feed answer arrive. */
const settle = () =>
  act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
    await new Promise((r) => setTimeout(r, 0));
  });

let clock: ManualClock;

beforeEach(() => {
  vi.stubGlobal('navigator', { ...navigator, languages: ['en-US'], language: 'en-US' });
  initText();
  resetSessionStore();
  localStorage.clear();
  invoke.mockClear();
  invoke.mockImplementation(async () => null);
  clock = installManualClock(T0);
});

afterEach(() => {
  setClock(null);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});

describe('loadSponsorFeed', () => {
  it('uses a cache under an hour old without a request and fetches again past the hour', async () => {
    const fetchMock = stubFetch(REMOTE);
    storeCache({ sponsors: [sponsor('old')], settings: 1 }, T0 - 59 * MINUTE);
    expect((await loadSponsorFeed(ORIGIN)).sponsors.map((s) => s.id)).toEqual(['old']);
    expect(fetchMock).not.toHaveBeenCalled();

    clock.advance(2 * MINUTE);
    expect(await loadSponsorFeed(ORIGIN)).toEqual(REMOTE);
    expect(fetchMock.mock.calls.map(([url, init]) => [url, init?.method])).toEqual([
      ['https://feed.test/ads.json', 'GET'],
    ]);
    expect(JSON.parse(cached()!)).toEqual({ data: REMOTE, fetchedAt: T0 + 2 * MINUTE });
  });

  it.each([
    ['a missing fetchedAt', { data: REMOTE }],
    ['a text fetchedAt', { data: REMOTE, fetchedAt: String(T0) }],
    ['unreadable text', '{"data":'],
  ])('counts %s as no cache', async (_name, record) => {
    const fetchMock = stubFetch(REMOTE);
    localStorage.setItem(CACHE_KEY, typeof record === 'string' ? record : JSON.stringify(record));
    expect(await loadSponsorFeed(ORIGIN)).toEqual(REMOTE);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['status 404', REMOTE, { status: 404 }],
    ['an answer after 6 s', REMOTE, { delayMs: 6000 }],
    ['sponsors as an object', { sponsors: { a: sponsor('a') }, settings: { x: 1 } }, {}],
    ['no settings', { sponsors: [sponsor('a')] }, {}],
    ['empty-valued settings', { sponsors: [sponsor('a')], settings: '' }, {}],
    ['a body that is not JSON', '<html>busy</html>', {}],
    ['a list for a body', [sponsor('a')], {}],
  ])('%s yields the built-in feed and caches nothing', async (_name, body, options) => {
    vi.useFakeTimers();
    stubFetch(body, options);
    const loading = loadSponsorFeed(ORIGIN);
    await vi.advanceTimersByTimeAsync(6000);
    expect(await loading).toBe(BUILT_IN_FEED);
    expect(cached()).toBeNull();
  });

  it('a network failure answers the built-in feed, so the next load tries again', async () => {
    const fetchMock = vi.fn(() => Promise.reject(new TypeError('Failed to fetch')));
    vi.stubGlobal('fetch', fetchMock);
    expect(await loadSponsorFeed(ORIGIN)).toBe(BUILT_IN_FEED);
    expect(await loadSponsorFeed(ORIGIN)).toBe(BUILT_IN_FEED);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it('without a feed origin asks nobody', async () => {
    const fetchMock = stubFetch(REMOTE);
    expect(await loadSponsorFeed('')).toBe(BUILT_IN_FEED);
    expect(await loadSponsorFeed(undefined)).toBe(BUILT_IN_FEED);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('caches an empty list while the rotation keeps the built-in entries', async () => {
    vi.stubEnv('VITE_SPONSOR_FEED_ORIGIN', ORIGIN);
    stubFetch({ sponsors: [], settings: { any: 1 } });
    const rotation = new SponsorRotation();
    await settle();
    expect(JSON.parse(cached()!)).toEqual({ data: { sponsors: [], settings: { any: 1 } }, fetchedAt: T0 });
    expect(rotation.current).toBe(BUILT_IN_FEED.sponsors[0]);
    expect(rotation.sponsors).toBe(BUILT_IN_FEED.sponsors);
  });

  it('keeps only sponsors and settings of the answer', async () => {
    stubFetch({ ...REMOTE, tracking: 'x' });
    expect(Object.keys(await loadSponsorFeed(ORIGIN))).toEqual(['sponsors', 'settings']);
    expect(Object.keys(JSON.parse(cached()!).data)).toEqual(['sponsors', 'settings']);
  });
});

describe('SponsorRotation', () => {
  const feedOf =
    (...sponsors: Sponsor[]) =>
    () =>
      Promise.resolve({ sponsors, settings: 1 });

  it('starts on the first built-in entry and switches to the first remote one when the feed arrives', async () => {
    const rotation = new SponsorRotation(feedOf(sponsor('a'), sponsor('b')));
    const heard = vi.fn();
    rotation.subscribe(heard);
    expect(rotation.current.id).toBe(BUILT_IN_FEED.sponsors[0]!.id);
    await settle();
    expect(rotation.current.id).toBe('a');
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("getContextual prefers the lowest priority among the zone's entries, else the first entry", async () => {
    const rotation = new SponsorRotation(feedOf(sponsor('A', { priority: 2 }), sponsor('B', { priority: 1 })));
    await settle();
    expect(rotation.getContextual('GOOD').id).toBe('B');
    expect(rotation.getContextual('LOUD').id).toBe('A');
    expect(rotation.current.id).toBe('A');
  });

  it('next walks one shared index over the candidates; a rotation never advanced keeps its first entry', async () => {
    const entries = [
      sponsor('A', { contextZones: [] }),
      sponsor('B', { contextZones: [] }),
      sponsor('C', { contextZones: [] }),
    ];
    const shell = new SponsorRotation(feedOf(...entries));
    const bar = new SponsorRotation(feedOf(...entries));
    await settle();
    const seen = [1, 2, 3, 4].map(() => {
      bar.next('LOUD');
      return bar.current.id;
    });
    expect(seen).toEqual(['B', 'C', 'A', 'B']);
    expect(shell.current.id).toBe('A');
  });

  it("next prefers the zone's entries by priority and keeps its index across zones", async () => {
    const rotation = new SponsorRotation(
      feedOf(
        sponsor('calm', { contextZones: ['GOOD'], priority: 3 }),
        sponsor('loud1', { contextZones: ['TOO_LOUD'], priority: 2 }),
        sponsor('loud2', { contextZones: ['TOO_LOUD'], priority: 1 }),
      ),
    );
    await settle();
    rotation.next('TOO_LOUD');
    expect(rotation.current.id).toBe('loud1');
    rotation.next('TOO_LOUD');
    expect(rotation.current.id).toBe('loud2');
    rotation.next('GOOD');
    expect(rotation.current.id).toBe('calm');
  });

  it('skips remote entries a view cannot show or open, and keeps the built-ins when none is left', async () => {
    const bad = [
      null,
      'text',
      { ...sponsor('no-title'), title: undefined },
      { ...sponsor('number-brand'), brand: 5 },
      sponsor('script', { url: 'javascript:alert(1)' }),
      sponsor('file', { url: 'file:///etc/passwd' }),
      sponsor('relative', { url: '/ads/click' }),
      sponsor('huge', { url: 'https://example.org/' + 'a'.repeat(60_000) }),
      // Fits alone, but not with the campaign keys the click adds.
      sponsor('tagged-too-long', { url: 'https://example.org/' + 'a'.repeat(MAX_LINK_LENGTH - 30) }),
    ];
    const loose = { id: 'loose', brand: 'B', title: 'T', description: 'D', url: 'http://example.net/x' };
    const rotation = new SponsorRotation(() =>
      Promise.resolve({ sponsors: [...bad, loose] as Sponsor[], settings: 1 }),
    );
    await settle();
    expect(rotation.sponsors.map((s) => s.id)).toEqual(['loose']);
    // No zones and no priority: a candidate only when no entry is meant for the zone; no icon: the sparkle.
    expect(rotation.getContextual('GOOD').id).toBe('loose');
    rotation.next('GOOD');
    expect(rotation.current.id).toBe('loose');
    expect(sponsorIcon(rotation.current.icon)).toBe('✨');

    const none = new SponsorRotation(() => Promise.resolve({ sponsors: bad as Sponsor[], settings: 1 }));
    await settle();
    expect(none.sponsors).toBe(BUILT_IN_FEED.sponsors);
    expect(usableSponsor(sponsor('ok', { contextZones: 'GOOD' as never, priority: NaN }))).toMatchObject({
      contextZones: [],
      priority: Infinity,
    });
    // A link that fits with its campaign keys stays.
    const longest = sponsor('longest', { url: 'https://example.org/' + 'a'.repeat(MAX_LINK_LENGTH - 100) });
    expect(usableSponsor(longest)?.id).toBe('longest');
  });
});

describe('clicks and links', () => {
  it.each([
    [
      'https://shop.example/mic',
      'sponsor',
      'https://shop.example/mic?utm_source=murmelo&utm_medium=sponsor&utm_campaign=x1',
    ],
    [
      'https://shop.example/mic?ref=7',
      'mini',
      'https://shop.example/mic?ref=7&utm_source=murmelo&utm_medium=mini&utm_campaign=x1',
    ],
  ])('%s tagged for %s', (url, medium, link) => {
    expect(sponsorLink({ id: 'x1', url }, medium)).toBe(link);
  });

  it('counts two clicks as 2 and leaves an unreadable store alone', () => {
    recordSponsorClick('mic');
    recordSponsorClick('mic');
    recordSponsorClick('__proto__');
    expect(JSON.parse(localStorage.getItem(CLICKS_KEY)!)).toEqual({ mic: 2, ['__proto__']: 1 });
    expect(readSponsorClicks()['mic']).toBe(2);

    localStorage.setItem(CLICKS_KEY, '{"mic": 2');
    recordSponsorClick('mic');
    expect(localStorage.getItem(CLICKS_KEY)).toBe('{"mic": 2');
  });

  it('opens through the host and falls back to a bare window only when the host fails', async () => {
    const open = vi.fn();
    vi.stubGlobal('open', open);
    await openSponsorLink(sponsor('s1'), 'sponsor');
    expect(invoke.mock.calls).toEqual([
      ['plugin:shell|open', { path: 'https://example.org/s1?utm_source=murmelo&utm_medium=sponsor&utm_campaign=s1' }],
    ]);
    expect(open).not.toHaveBeenCalled();
    expect(readSponsorClicks()).toEqual({ s1: 1 });

    invoke.mockImplementation(async () => undefined);
    await openExternalUrl('https://example.org/x');
    expect(open).toHaveBeenCalledWith('https://example.org/x', '_blank', 'noopener,noreferrer');
  });

  it('never opens an address that is not a web link, by either road', async () => {
    const open = vi.fn();
    vi.stubGlobal('open', open);
    invoke.mockImplementation(async () => undefined);
    const long = 'https://example.org/' + 'a'.repeat(MAX_LINK_LENGTH);
    for (const address of ['javascript:alert(1)', 'file:///etc/passwd', 'murmelo://app/index.html', 'not a url', long])
      await openExternalUrl(address);
    expect(invoke).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
  });
});

describe('SponsorCard', () => {
  it.each([
    ['mic', '\u{1F399}\u{FE0F}'],
    ['health', '🍵'],
    ['learn', '🎓'],
    ['gear', '🎧'],
    ['rocket', '✨'],
    ['toString', '✨'],
  ])('icon %s shows %s', (icon, shown) => {
    render(<SponsorCard sponsor={sponsor('i', { icon })} />);
    expect(document.querySelector('.icon')!.textContent).toBe(shown);
  });

  it('the card variant shows brand, title, description, tag and call to action; markup stays text', () => {
    const evil = sponsor('e', { title: '<img src=x onerror="window.__hit=1">', description: '<b>bold</b>' });
    const { container } = render(<SponsorCard sponsor={evil} />);
    const text = (c: string) => container.querySelector(`.${c}`)?.textContent;
    expect(['brand', 'title', 'description', 'tag', 'cta'].map(text)).toEqual([
      'Brand e',
      '<img src=x onerror="window.__hit=1">',
      '<b>bold</b>',
      'Recommended',
      'Learn More',
    ]);
    expect(container.querySelector('img, b')).toBeNull();
  });

  it('the inline variant shows icon, title, description and "Visit"; a click stays inside and opens the link', async () => {
    const outer = vi.fn();
    const { container } = render(
      <div onClick={outer}>
        <SponsorCard sponsor={sponsor('in', { icon: 'health' })} variant="inline" />
      </div>,
    );
    const text = (c: string) => container.querySelector(`.${c}`)?.textContent;
    expect(['inlineIcon', 'inlineTitle', 'inlineDesc', 'inlineCta'].map(text)).toEqual([
      '🍵',
      'Title in',
      'About in',
      'Visit',
    ]);
    expect(container.querySelector('.card')).toBeNull();
    fireEvent.click(container.querySelector('.inlineTitle')!);
    await settle();
    expect(outer).not.toHaveBeenCalled();
    expect(readSponsorClicks()).toEqual({ in: 1 });
    expect(invoke).toHaveBeenCalledWith('plugin:shell|open', {
      path: 'https://example.org/in?utm_source=murmelo&utm_medium=sponsor&utm_campaign=in',
    });
  });

  it('shows nothing without a sponsor', () => {
    expect(render(<SponsorCard sponsor={null} />).container.innerHTML).toBe('');
  });
});

describe("the summary's sponsor", () => {
  it.each([
    [{ GOOD: 80, TOO_LOUD: 20 }, 'calm'],
    [{ GOOD: 79, TOO_LOUD: 21 }, 'loud'],
  ])('zone seconds %o pick %s from the remote feed', async (zones, id) => {
    vi.stubEnv('VITE_SPONSOR_FEED_ORIGIN', ORIGIN);
    stubFetch({
      sponsors: [sponsor('calm', { contextZones: ['GOOD'] }), sponsor('loud', { contextZones: ['TOO_LOUD'] })],
      settings: { v: 1 },
    });
    const zoneTime = { SILENT: 0, QUIET: 0, LOUD: 0, ...zones };
    update(() => sessionStore.setState({ zoneTime, sessionSeconds: 100 }));
    const { container } = render(<SessionSummary onClose={() => undefined} onLimitChange={scheduleSave} />);
    // Until the feed answers, the built-in entry for the calm zones.
    expect(container.querySelector('.inline')!.getAttribute('data-sponsor')).toBe(BUILT_IN_FEED.sponsors[0]!.id);
    await settle();
    expect(container.querySelector('.inlineTitle')!.textContent).toBe(`Title ${id}`);
  });
});
