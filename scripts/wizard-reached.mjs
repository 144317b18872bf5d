// Waits until an app started with QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:PORT shows its calibration
// wizard, and saves a picture of it. Usage: node scripts/wizard-reached.mjs PORT SECONDS [SCREENSHOT.png]
import puppeteer from 'puppeteer-core';

const [port, seconds = '60', shot] = process.argv.slice(2);
const deadline = Date.now() + Number(seconds) * 1000;
const browserURL = `http://127.0.0.1:${port}`;
let last = 'no DevTools endpoint';
while (Date.now() < deadline) {
  try {
    const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
    const page = (await browser.pages()).find((p) => p.url().startsWith('murmelo://app/'));
    if (page) {
      const intro = await page.waitForSelector('[data-step="intro"]', { timeout: Math.max(1, deadline - Date.now()) });
      const title = await intro.evaluate(
        (el) => el.querySelector('h1, h2')?.textContent ?? el.textContent.slice(0, 40),
      );
      if (shot) await page.screenshot({ path: shot });
      console.log(`wizard reached: "${title}"`);
      browser.disconnect();
      process.exit(0);
    }
    last = 'no app document yet';
    browser.disconnect();
  } catch (e) {
    last = String(e.message ?? e);
  }
  await new Promise((r) => setTimeout(r, 500));
}
console.log(`wizard not reached: ${last}`);
process.exit(1);
