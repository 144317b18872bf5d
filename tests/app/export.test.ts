// "Export CSV" in the real app: the web view's downloads land in the user's download folder, byte for byte,
// never replace an earlier export, and carry no formula a spreadsheet would run, whatever storage holds.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { App, Display, Home, waitFor } from './harness';

const RECORDS = [
  { date: '2026-12-14T09:00:00.000Z', score: 82, durationSeconds: 3725, bestStreak: 600, threshold: 70 },
  { date: '2026-12-15T10:30:00.000Z', score: 64, durationSeconds: 95, bestStreak: 40, threshold: 65 },
  // Edited storage: fields that are not what the app wrote.
  { date: ['=1+1'], score: { n: 1 }, durationSeconds: 60, bestStreak: 0, threshold: ['-2+3'] },
];

/** Clicks the button whose text is exactly `text`. */
async function clickButton(app: App, text: string): Promise<void> {
  await app.page.waitForFunction(
    (label) => [...document.querySelectorAll('button')].some((b) => b.textContent?.trim() === label),
    { timeout: 20_000 },
    text,
  );
  await app.page.evaluate((label) => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label);
    button?.click();
  }, text);
}

describe('export', () => {
  let display: Display;
  let home: Home;
  let app: App;

  beforeAll(async () => {
    display = await Display.start();
    home = new Home();
    app = await App.start(display, home);
    await app.page.evaluate((records) => {
      localStorage.setItem('murmelo_session_history', JSON.stringify(records));
      localStorage.setItem('murmelo_sponsor_clicks', JSON.stringify({ 'mic,stand': 2 }));
    }, RECORDS);
    await app.page.reload();
    await clickButton(app, 'Skip Setup');
    await app.page.waitForSelector('.app');
  });

  afterAll(async () => {
    await app?.kill();
    await display?.stop();
    home?.remove();
  });

  it('writes the sessions and the clicks into the download folder without replacing earlier files', async () => {
    const downloads = join(home.root, 'home', 'Downloads');
    // Only finished files: the web engine writes each download under a temporary name first.
    const listing = () =>
      existsSync(downloads)
        ? readdirSync(downloads)
            .filter((f) => f.endsWith('.csv'))
            .sort()
        : [];

    await clickButton(app, 'Export CSV');
    const first = await waitFor(
      'two exported files',
      async () => (listing().length === 2 ? listing() : undefined),
      20_000,
    );
    const sessions = first.find((f) => f.startsWith('murmelo-sessions-'))!;
    const clicks = first.find((f) => f.startsWith('murmelo-sponsor-clicks-'))!;
    expect(sessions).toMatch(/^murmelo-sessions-\d{4}-\d{2}-\d{2}\.csv$/);
    expect(clicks).toMatch(/^murmelo-sponsor-clicks-\d{4}-\d{2}-\d{2}\.csv$/);

    const text = readFileSync(join(downloads, sessions), 'utf8');
    const lines = text.split('\n');
    expect(text.endsWith('\n')).toBe(false);
    expect(lines).toHaveLength(4);
    expect(lines[1]).toContain('62:05');
    expect(lines[3]).toBe(`"'=1+1",[object Object],01:00,00:00,"'-2+3"`);
    expect(readFileSync(join(downloads, clicks), 'utf8')).toContain('"mic,stand",2');

    // A second export keeps the first files and adds numbered copies.
    await clickButton(app, 'Export CSV');
    const second = await waitFor(
      'four exported files',
      async () => (listing().length === 4 ? listing() : undefined),
      20_000,
    );
    expect(second).toEqual(expect.arrayContaining([...first, sessions.replace('.csv', ' (1).csv')]));
  });
});
