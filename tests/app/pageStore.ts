// The page's one session store, found among the page's objects as DevTools finds objects (no hook of the
// app's): what the real-app tests read of the session and, for pictures, set.
import type { JSHandle, Page } from 'puppeteer-core';

export type Store = {
  getState(): Record<string, unknown> & { setLevel(level: number): void };
  setState(fields: Record<string, unknown>): void;
  subscribe(listener: (state: Record<string, unknown>) => void): () => void;
};

// Searching the page's heap takes a while: each page's store is looked up once (again after a reload).
const found = new WeakMap<Page, JSHandle<Store>>();

export async function findStore(page: Page): Promise<JSHandle<Store>> {
  const known = found.get(page);
  if (known && (await page.evaluate((s) => s !== undefined, known).catch(() => false))) return known;
  const store = await searchStore(page);
  found.set(page, store);
  return store;
}

async function searchStore(page: Page): Promise<JSHandle<Store>> {
  const proto = await page.evaluateHandle(() => Object.prototype);
  const all = await page.queryObjects(proto);
  const store = await page.evaluateHandle(
    (objects: unknown[]) =>
      objects.find((o) => {
        const s = o as { getState?: () => Record<string, unknown>; setState?: unknown; subscribe?: unknown };
        return (
          typeof s.getState === 'function' &&
          typeof s.setState === 'function' &&
          typeof s.subscribe === 'function' &&
          'isMiniMode' in (s.getState() ?? {})
        );
      }),
    all,
  );
  await Promise.all([proto.dispose(), all.dispose()]);
  if (!(await page.evaluate((s) => s !== undefined, store))) throw new Error('the page has no session store');
  return store as JSHandle<Store>;
}

/** One field of the store now. */
export async function storeField<T>(page: Page, name: string): Promise<T> {
  const store = await findStore(page);
  return (await page.evaluate((s: Store, n: string) => s.getState()[n], store, name)) as T;
}
