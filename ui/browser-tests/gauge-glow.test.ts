// The dial's glow drawn by real Chromium in the narrow filter region the gauge gives it and in the default
// region around the whole track: the same pixels, at each blur deviation and across the dial.
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_GLOW_REGION, glowRegion, STROKE_WIDTH, SWEEP, TRACK_LENGTH, TRACK_PATH } from '../views/gaugeGeometry';
import { launchBrowser } from './chromium';

let close: () => Promise<void>;
let page: Page;

beforeAll(async () => {
  const browser = await launchBrowser();
  close = browser.close;
  page = await browser.browser.newPage();
});
afterAll(() => close?.());

/** The gauge's arc and glow, as LevelGauge draws them, showing `degrees` of the track. */
function dial(degrees: number, deviation: number, region: string): string {
  const offset = TRACK_LENGTH - (degrees / SWEEP) * TRACK_LENGTH;
  return `<!doctype html><body style="margin:0;background:#0a0e17">
    <svg width="220" height="220" viewBox="0 0 220 220" overflow="visible" style="display:block;margin:20px">
      <defs>
        <filter id="arcGlow" color-interpolation-filters="sRGB" ${region}>
          <feGaussianBlur in="SourceGraphic" result="blur" stdDeviation="${deviation}" />
          <feMerge><feMergeNode in="blur" /><feMergeNode in="SourceGraphic" /></feMerge>
        </filter>
        <linearGradient id="arcGradient" x1="0" y1="0" x2="1" y2="1">
          <stop offset="30%" stop-color="#2ecc71" /><stop offset="60%" stop-color="#76ff03" />
          <stop offset="100%" stop-color="#ff1744" />
        </linearGradient>
      </defs>
      <path d="${TRACK_PATH}" fill="none" stroke="url(#arcGradient)" stroke-width="${STROKE_WIDTH}"
        stroke-linecap="round" stroke-dasharray="${TRACK_LENGTH} ${TRACK_LENGTH}" stroke-dashoffset="${offset}"
        filter="url(#arcGlow)" />
    </svg></body>`;
}

async function shot(html: string, scale: number): Promise<string> {
  await page.setViewport({ width: 260, height: 260, deviceScaleFactor: scale });
  await page.setContent(html);
  return page.screenshot({ type: 'png', encoding: 'base64' });
}

/** The largest difference of any colour channel between two pictures, decoded in the page. */
function difference(a: string, b: string): Promise<number> {
  return page.evaluate(
    async (...pngs: string[]) => {
      const [x, y] = await Promise.all(
        pngs.map(async (png) => {
          const image = new Image();
          image.src = `data:image/png;base64,${png}`;
          await image.decode();
          const canvas = new OffscreenCanvas(image.width, image.height);
          const context = canvas.getContext('2d')!;
          context.drawImage(image, 0, 0);
          return context.getImageData(0, 0, image.width, image.height).data;
        }),
      );
      let most = 0;
      for (let i = 0; i < x.length; i++) most = Math.max(most, Math.abs(x[i] - y[i]));
      return most;
    },
    a,
    b,
  );
}

describe('the glow in its narrow region', () => {
  // Skia blurs a smaller picture with other roundings: a channel may differ by one or two steps of 255, well
  // below what an eye sees, where a region that cut the glow off would differ by tens at its edge.
  it.each([
    [1, 2],
    [30, 2],
    [89.5, 3],
    [135, 4],
    [180.5, 5],
    [240, 6],
    [270, 6],
  ])('draws what the default region draws at %f° and deviation %i', async (degrees, deviation) => {
    const r = glowRegion(degrees, deviation);
    const narrow = `filterUnits="userSpaceOnUse" x="${r.x}" y="${r.y}" width="${r.width}" height="${r.height}"`;
    for (const scale of [1, 2]) {
      const expected = await shot(dial(degrees, deviation, ''), scale);
      const drawn = await shot(dial(degrees, deviation, narrow), scale);
      expect(await difference(drawn, expected), `at scale ${scale}`).toBeLessThanOrEqual(2);
    }
    // Narrow it is: below half the dial, the region leaves much of the default one out.
    const whole = DEFAULT_GLOW_REGION.width * DEFAULT_GLOW_REGION.height;
    if (degrees < 135) expect(r.width * r.height).toBeLessThan(0.5 * whole);
  });
});
