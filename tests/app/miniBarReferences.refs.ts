// Takes pictures of the mini bar as the page drew it in the real app under Xvfb, in each of its states at
// scales 1 and 2: the references that the host-painted bar is compared against (host/tests/fixtures/mini_bar/).
// Run once, against a build whose page still drew the bar:
//   MINI_BAR_REFERENCES=host/tests/fixtures/mini_bar npx vitest run --config tests/app/references.config.ts
//   (the pictures of the page-drawn bar are kept; the page no longer draws it)
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { JSHandle, Page } from 'puppeteer-core';
import { findStore, type Store } from './pageStore';
import { describe, it } from 'vitest';
import { readScreen, writePng } from './framebuffer';
import { App, Display, Home, leaveWizard, micFrom, sleep, useAppFixtures, waitFor } from './harness';

const OUT = process.env.MINI_BAR_REFERENCES ? resolve(process.env.MINI_BAR_REFERENCES) : '';

/** One state of the bar: what the store holds, and where the pulse's animation stands. */
export interface BarState {
  name: string;
  level: number;
  tier: number;
  active: boolean;
  paused: boolean;
  seconds: number;
  /** Milliseconds into the pulse's cycle (tiers 2 and 3). */
  pulseAt?: number;
  sponsor?: boolean;
}

export const BAR_STATES: BarState[] = [
  { name: 'idle', level: 0, tier: 0, active: false, paused: false, seconds: 0 },
  { name: 'silent', level: 8, tier: 0, active: true, paused: false, seconds: 247 },
  { name: 'quiet', level: 30, tier: 0, active: true, paused: false, seconds: 247 },
  { name: 'good', level: 50, tier: 0, active: true, paused: false, seconds: 247 },
  { name: 'loud', level: 66, tier: 0, active: true, paused: false, seconds: 247 },
  { name: 'too-loud', level: 85, tier: 1, active: true, paused: false, seconds: 247 },
  { name: 'paused', level: 50, tier: 0, active: true, paused: true, seconds: 3725 },
  { name: 'tier2-start', level: 85, tier: 2, active: true, paused: false, seconds: 247, pulseAt: 0 },
  { name: 'tier2-peak', level: 85, tier: 2, active: true, paused: false, seconds: 247, pulseAt: 500 },
  { name: 'tier3-peak', level: 95, tier: 3, active: true, paused: false, seconds: 247, pulseAt: 250 },
  { name: 'sponsor-idle', level: 0, tier: 0, active: false, paused: false, seconds: 0, sponsor: true },
  { name: 'sponsor-good', level: 50, tier: 0, active: true, paused: false, seconds: 62, sponsor: true },
];

/** Puts the store into `state`: levels through the store's own action (zone and hysteresis), then the rest. */
export { findStore };

export async function drive(page: Page, store: JSHandle<Store>, state: BarState): Promise<void> {
  await page.evaluate(
    (s: Store, b: BarState) => {
      s.setState({ isActive: b.active, isPaused: b.paused });
      for (let i = 0; i < 40; i++) s.getState().setLevel(b.level);
      s.setState({ effectiveTier: b.tier, alertTier: b.tier, sessionSeconds: b.seconds });
    },
    store,
    state,
  );
}

describe.skipIf(!OUT)('the page-drawn mini bar, pictured', () => {
  for (const scale of [1, 2]) {
    describe(`at scale ${scale}`, () => {
      const fx = useAppFixtures(`mini-ref-${scale}`, () =>
        Display.start({ width: 1440 * scale, height: 900 * scale, framebuffer: true }),
      );
      it('pictures every state', async () => {
        const dir = join(OUT, `scale${scale}`);
        mkdirSync(dir, { recursive: true });
        const home = new Home();
        fx.homes.push(home);
        const app = await App.start(fx.display, home, {
          ...micFrom(fx.audio.silence),
          ...(scale !== 1 ? { QT_SCALE_FACTOR: String(scale) } : {}),
        });
        fx.apps.push(app);
        await leaveWizard(app);
        const store = await findStore(app.page);
        await app.page.evaluate(() => window.__toggleMiniMode!());
        await app.page.waitForSelector('[class*="_sponsorRow_"]', { timeout: 10_000 });
        const picture = async (state: BarState) => {
          await drive(app.page, store, state);
          const g = await app.windowWhere('the bar at its height', (w) =>
            w.height === (state.sponsor ? 84 : 44) * scale ? true : false,
          );
          // Transitions (0.15 s at most) and the row's slide-in (0.2 s) end; the pulse stands at its phase.
          await sleep(600);
          await app.page.evaluate((at: number | null) => {
            for (const a of document.getAnimations()) {
              const css = a as CSSAnimation;
              if (css.animationName === 'miniPulse' || /miniPulse/.test(css.animationName ?? '')) {
                a.pause();
                a.currentTime = at ?? 0;
              }
            }
          }, state.pulseAt ?? null);
          await sleep(300);
          writePng(join(dir, `${state.name}.png`), readScreen(fx.display.framebuffer!, g.x, g.y, g.width, g.height));
        };
        for (const state of BAR_STATES.filter((s) => s.sponsor)) await picture(state);
        await app.page.click('[class*="_sponsorDismiss_"]');
        await waitFor('the row gone', async () =>
          (await app.page.$('[class*="_sponsorRow_"]')) === null ? true : undefined,
        );
        for (const state of BAR_STATES.filter((s) => !s.sponsor)) await picture(state);
        writeFileSync(join(OUT, 'states.json'), JSON.stringify(BAR_STATES, null, 2) + '\n');
      });
    });
  }
});
