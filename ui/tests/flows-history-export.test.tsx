// The history panel (sparkline, trend, table, dates) and the CSV export (bytes, quoting, names, downloads).
import { act, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appendSessionRecord, installManualClock, sessionStore, setClock, type SessionRecord } from '../engine';
import { csvField, sessionsCsv, sponsorClicksCsv } from '../flows/csv';
import { ExportButton } from '../flows/ExportButton';
import { formatSessionDate, scoreTrend, SessionHistoryPanel, sparklinePoints } from '../flows/SessionHistoryPanel';
import { announceHistoryChanged, logStoppedSession } from '../flows/sessionLog';
import { resetSessionStore, update } from './viewStore';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => null) }));

const HISTORY_KEY = 'murmelo_session_history';
const CLICKS_KEY = 'murmelo_sponsor_clicks';
const savedTz = process.env.TZ;

beforeEach(() => {
  resetSessionStore();
  localStorage.clear();
});
afterEach(() => {
  process.env.TZ = savedTz;
  setClock(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const record = (r: Partial<SessionRecord>): SessionRecord => ({
  date: '2025-01-30T09:00:00.000Z',
  score: 50,
  durationSeconds: 60,
  bestStreak: 0,
  threshold: 70,
  ...r,
});

function storeScores(...scores: number[]) {
  localStorage.setItem(HISTORY_KEY, JSON.stringify(scores.map((score) => record({ score }))));
}

describe('trend', () => {
  it.each([
    { scores: [60, 70], direction: 'stable', average: 65 },
    { scores: [50, 60, 70, 80], direction: 'up', average: 70 },
    { scores: [60, 60, 60, 63], direction: 'stable', average: 61 },
    { scores: [80, 80, 80, 60, 60, 60], direction: 'down', average: 60 },
    // Only the three before the recent three count: the 0 is out of the window.
    { scores: [0, 90, 90, 90, 90, 90, 90], direction: 'stable', average: 90 },
    { scores: [70, 70, 70, 73, 73, 73], direction: 'stable', average: 73 },
    { scores: [70, 70, 70, 73, 73, 74], direction: 'up', average: 73 },
    { scores: [70, 70, 70, 67, 67, 67], direction: 'stable', average: 67 },
  ])('$scores → $direction, average $average', ({ scores, direction, average }) => {
    expect(scoreTrend(scores)).toEqual({ direction, average });
  });
});

describe('sparkline', () => {
  it.each([
    [[50, 50, 50], 20],
    [[100, 100], 2],
    [[0, 0], 38],
  ])('scores %j lie flat at y = %i', (scores, y) => {
    expect(sparklinePoints(scores).map((p) => p.y)).toEqual(scores.map(() => y));
  });

  it('spreads the points over 200 units with the newest at the right end', () => {
    expect(sparklinePoints([0, 50, 100])).toEqual([
      { x: 0, y: 38 },
      { x: 100, y: 20 },
      { x: 200, y: 2 },
    ]);
  });
});

describe('SessionHistoryPanel', () => {
  it('shows nothing with fewer than two sessions', () => {
    storeScores(80);
    expect(render(<SessionHistoryPanel />).container.innerHTML).toBe('');
  });

  it('shows count, line, trend and average; the last score colours the line and its dot', () => {
    storeScores(50, 60, 70, 80);
    const { container } = render(<SessionHistoryPanel />);
    expect(container.querySelector('.title')?.textContent).toBe('Session History');
    expect(container.querySelector('.count')?.textContent).toBe('4 sessions');
    expect(container.querySelector('.trend')?.textContent).toBe('↑ImprovingAvg: 70');
    const svg = container.querySelector('svg.sparkline')!;
    expect([svg.getAttribute('viewBox'), svg.getAttribute('preserveAspectRatio')]).toEqual(['0 0 200 40', 'none']);
    const points = svg
      .querySelector('polyline')!
      .getAttribute('points')!
      .split(' ')
      .map((p) => p.split(',').map(Number));
    const expected = [
      [0, 20],
      [200 / 3, 16.4],
      [400 / 3, 12.8],
      [200, 9.2],
    ];
    points.forEach((p, i) => expect(p.map((v, j) => v - expected[i][j]).every((d) => Math.abs(d) < 1e-9)).toBe(true));
    expect(points).toHaveLength(4);
    expect(svg.querySelector('polyline')?.getAttribute('stroke')).toBe('#76ff03');
    expect(svg.querySelector('polygon')?.getAttribute('points')).toMatch(/ 200,40 0,40$/);
    const dot = svg.querySelector('circle')!;
    expect([dot.getAttribute('cx'), dot.getAttribute('fill')]).toEqual(['200', '#76ff03']);
  });

  it('opens the table newest first with clock durations, and closes it again', () => {
    localStorage.setItem(
      HISTORY_KEY,
      JSON.stringify([
        record({ score: 45, durationSeconds: 3725, bestStreak: 75, threshold: 68 }),
        record({ date: '2025-01-31T14:05:09.123Z', score: 81, durationSeconds: 59, bestStreak: 0, threshold: 70 }),
      ]),
    );
    const { container } = render(<SessionHistoryPanel />);
    const toggle = container.querySelector('.toggleBtn')!;
    expect([toggle.textContent, container.querySelector('.detailList')]).toEqual(['Show All', null]);
    fireEvent.click(toggle);
    const rows = [...container.querySelectorAll('.detailHeader, .detailRow')].map((row) =>
      [...row.children].slice(1).map((c) => c.textContent),
    );
    expect(rows).toEqual([
      ['Score', 'Duration', 'Best Streak', 'Limit'],
      ['81', '00:59', '00:00', '70'],
      ['45', '62:05', '01:15', '68'],
    ]);
    expect(container.querySelector('.detailRow .detailCol')?.getAttribute('style')).toContain('#76ff03');
    expect(toggle.textContent).toBe('Hide');
    fireEvent.click(toggle);
    expect(container.querySelector('.detailList')).toBeNull();
  });

  it('reads the log again when a stop appends the session just ended, and after appends by others', () => {
    storeScores(70);
    update(() =>
      sessionStore.setState({
        sessionSeconds: 100,
        zoneTime: { SILENT: 0, QUIET: 0, GOOD: 80, LOUD: 20, TOO_LOUD: 0 },
      }),
    );
    const { container } = render(<SessionHistoryPanel />);
    // One session shows no panel; the stop's record makes two.
    expect(container.querySelector('.count')).toBeNull();
    act(() => logStoppedSession());
    expect(container.querySelector('.count')?.textContent).toBe('2 sessions');
    act(() => {
      appendSessionRecord(record({ score: 10 }));
      announceHistoryChanged();
    });
    expect(container.querySelector('.count')?.textContent).toBe('3 sessions');
  });
});

describe('dates in the table', () => {
  it.each([
    ['Asia/Tokyo', 'en', '2025-01-31T15:30:00.000Z', 'Feb 1, 12:30 AM'],
    ['Asia/Tokyo', 'es', '2025-01-31T15:30:00.000Z', '1 feb, 00:30'],
    ['UTC', 'en-US', '2025-01-31T14:05:09.123Z', 'Jan 31, 02:05 PM'],
    ['America/New_York', 'es-ES', '2025-01-31T14:05:09.123Z', '31 ene, 09:05'],
    ['UTC', 'de', '2025-01-31T14:05:09.123Z', '31. Jan., 14:05'],
    ['UTC', 'fr', '2025-01-31T14:05:09.123Z', '31 janv., 14:05'],
    ['UTC', 'pt-BR', '2025-01-31T14:05:09.123Z', '31 de jan., 14:05'],
    ['UTC', 'ko-KR', '2025-01-31T14:05:09.123Z', '1월 31일 14:05'],
    ['UTC', 'ja', '2025-01-31T14:05:09.123Z', '1月31日 14:05'],
    ['UTC', 'zh-CN', '2025-01-31T14:05:09.123Z', '1月31日 14:05'],
    ['UTC', 'ru', '2025-01-31T14:05:09.123Z', '31 янв., 14:05'],
    ['UTC', 'tr', '2025-01-31T14:05:09.123Z', '31 Oca 14:05'],
    ['UTC', 'en', 'yesterday', 'yesterday'],
  ])('in %s, language %s: %s → %s', (tz, language, date, shown) => {
    process.env.TZ = tz;
    expect(formatSessionDate(date, language)).toBe(shown);
  });
});

describe('CSV text', () => {
  const SESSIONS = [
    record({ date: '2025-01-30T09:00:00.000Z', score: 72, durationSeconds: 3725, bestStreak: 75, threshold: 68 }),
    record({ date: '2025-01-31T14:05:09.123Z', score: 81, durationSeconds: 59, bestStreak: 0, threshold: 70 }),
  ];

  it('writes the sessions oldest first with clock durations, LF between lines and none at the end', () => {
    expect(sessionsCsv(SESSIONS)).toBe(
      'Date,Score,Duration,Best Streak,Threshold\n' +
        '2025-01-30T09:00:00.000Z,72,62:05,01:15,68\n' +
        '2025-01-31T14:05:09.123Z,81,00:59,00:00,70',
    );
  });

  it('sorts clicks most first, keeping the stored order among equal counts', () => {
    expect(sponsorClicksCsv({ mic: 2, stand: 7, filter: 2, cable: 9 })).toBe(
      'Sponsor ID,Clicks\ncable,9\nstand,7\nmic,2\nfilter,2',
    );
  });

  it.each([
    ['plain-id', 'plain-id'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['cr\rhere', '"cr\rhere"'],
    ['', ''],
    [12, '12'],
    [-3, '-3'],
    // Texts a spreadsheet would run as a formula keep a leading apostrophe inside quotes.
    ['=HYPERLINK("http://x","y")', '"\'=HYPERLINK(""http://x"",""y"")"'],
    ['+1+1', '"\'+1+1"'],
    ['-2+3', '"\'-2+3"'],
    ['@SUM(A1)', '"\'@SUM(A1)"'],
    ['\t=1', '"\'\t=1"'],
    ['\r=1', '"\'\r=1"'],
    ['=a,b', '"\'=a,b"'],
    ['mid=dle', 'mid=dle'],
    [' =lead-blank', ' =lead-blank'],
    ['2025-01-30T09:00:00.000Z', '2025-01-30T09:00:00.000Z'],
  ])('field %j is written as %j', (value, written) => {
    expect(csvField(value)).toBe(written);
  });

  it('guards what is written, not the stored type: arrays, objects and odd numbers from storage', () => {
    const stored = [
      { date: ['=1+1'], score: { toString: () => '+2' }, durationSeconds: 60, bestStreak: 0, threshold: [-5] },
      { date: '2025-01-30T09:00:00.000Z', score: -Infinity, durationSeconds: 0, bestStreak: 0, threshold: -3 },
    ] as unknown as SessionRecord[];
    expect(sessionsCsv(stored).split('\n').slice(1)).toEqual([
      `"'=1+1","'+2",01:00,00:00,"'-5"`,
      `2025-01-30T09:00:00.000Z,"'-Infinity",00:00,00:00,-3`,
    ]);
  });

  it('neutralises a formula id in the clicks file and leaves every other byte as it was', () => {
    expect(sponsorClicksCsv({ mic: 2, '=cmd|"/c calc"!A1': 5, '-cable': 1 })).toBe(
      'Sponsor ID,Clicks\n"\'=cmd|""/c calc""!A1",5\nmic,2\n"\'-cable",1',
    );
  });

  /** A reader that follows RFC 4180, to show the written file reads back as it was meant. */
  function parseCsv(text: string): string[][] {
    const rows: string[][] = [[]];
    let field = '';
    let quoted = false;
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') ((field += '"'), i++);
        else if (c === '"') quoted = false;
        else field += c;
      } else if (c === '"') quoted = true;
      else if (c === ',') (rows[rows.length - 1].push(field), (field = ''));
      else if (c === '\n') (rows[rows.length - 1].push(field), (field = ''), rows.push([]));
      else field += c;
    }
    rows[rows.length - 1].push(field);
    return rows;
  }

  it('reads back sponsor ids and dates that hold commas, quotes and line breaks', () => {
    const clicks = { 'evil,"id"\nwith lines': 3, normal: 1 };
    expect(parseCsv(sponsorClicksCsv(clicks))).toEqual([
      ['Sponsor ID', 'Clicks'],
      ['evil,"id"\nwith lines', '3'],
      ['normal', '1'],
    ]);
    const odd = record({ date: '31/01/2025, 14:05', score: 60, durationSeconds: 75 });
    expect(parseCsv(sessionsCsv([odd]))).toEqual([
      ['Date', 'Score', 'Duration', 'Best Streak', 'Threshold'],
      ['31/01/2025, 14:05', '60', '01:15', '00:00', '70'],
    ]);
  });
});

describe('ExportButton', () => {
  interface Download {
    name: string;
    url: string;
    blob: Blob;
    attached: boolean;
  }

  /** Records each download the page starts, with its Blob, instead of letting happy-dom navigate. */
  function captureDownloads() {
    const blobs = new Map<string, Blob>();
    let n = 0;
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      const url = `blob:murmelo/${++n}`;
      blobs.set(url, blob as Blob);
      return url;
    });
    const revoked = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    const downloads: Download[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push({ name: this.download, url: this.href, blob: blobs.get(this.href)!, attached: this.isConnected });
    });
    return { downloads, revoked };
  }

  function press() {
    const { container } = render(<ExportButton />);
    const button = container.querySelector('button')!;
    expect([button.textContent, button.title]).toEqual(['Export CSV', 'Download session history as CSV file']);
    fireEvent.click(button);
  }

  it('downloads the sessions as exact bytes under the UTC date, and cleans up 100 ms later', async () => {
    vi.useFakeTimers();
    installManualClock(Date.parse('2025-01-31T23:59:59.000Z'));
    localStorage.setItem(
      HISTORY_KEY,
      JSON.stringify([record({ durationSeconds: 3725, bestStreak: 75, score: 72, threshold: 68 })]),
    );
    const { downloads, revoked } = captureDownloads();
    press();
    expect(downloads.map((d) => [d.name, d.attached])).toEqual([['murmelo-sessions-2025-01-31.csv', true]]);
    const { blob, url } = downloads[0];
    expect(blob.type).toBe('text/csv;charset=utf-8;');
    const bytes = new Uint8Array(await blob.arrayBuffer());
    expect(new TextDecoder().decode(bytes)).toBe(
      'Date,Score,Duration,Best Streak,Threshold\n2025-01-30T09:00:00.000Z,72,62:05,01:15,68',
    );
    expect(bytes[0]).toBe('D'.charCodeAt(0));
    vi.advanceTimersByTime(99);
    expect(revoked).not.toHaveBeenCalled();
    expect(document.querySelector(`a[href="${url}"]`)).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(revoked).toHaveBeenCalledWith(url);
    expect(document.querySelector(`a[href="${url}"]`)).toBeNull();
  });

  it('names the files with the UTC date shortly after midnight east of UTC', () => {
    process.env.TZ = 'Asia/Tokyo';
    const justAfterMidnight = new Date(2025, 1, 1, 0, 30).getTime();
    expect(new Date(justAfterMidnight).toISOString()).toBe('2025-01-31T15:30:00.000Z');
    installManualClock(justAfterMidnight);
    storeScores(80);
    localStorage.setItem(CLICKS_KEY, JSON.stringify({ mic: 1 }));
    const { downloads } = captureDownloads();
    press();
    expect(downloads.map((d) => d.name)).toEqual([
      'murmelo-sessions-2025-01-31.csv',
      'murmelo-sponsor-clicks-2025-01-31.csv',
    ]);
  });

  it.each([
    { history: null, clicks: '{"mic":2,"stand":5}', files: ['clicks'] },
    { history: [record({})], clicks: null, files: ['sessions'] },
    { history: [record({})], clicks: '{}', files: ['sessions'] },
    { history: [record({})], clicks: 'not json', files: ['sessions'] },
    { history: [], clicks: null, files: [] },
    { history: null, clicks: null, files: [] },
  ])('history $history and clicks $clicks → $files', async ({ history, clicks, files }) => {
    if (history) localStorage.setItem(HISTORY_KEY, JSON.stringify(history));
    if (clicks) localStorage.setItem(CLICKS_KEY, clicks);
    const { downloads } = captureDownloads();
    press();
    expect(
      downloads.map((d) => d.name.replace(/^murmelo-(sessions|sponsor-clicks)-.*$/, '$1').replace('sponsor-', '')),
    ).toEqual(files);
    if (files[0] === 'clicks') expect(await downloads[0].blob.text()).toBe('Sponsor ID,Clicks\nstand,5\nmic,2');
  });
});
