// Preact hook that reads selected fields of the session store and re-renders only when they change.
import { useEffect, useReducer, useRef } from 'preact/hooks';
import type { StoreApi } from 'zustand/vanilla';
import { sessionStore, type SessionStore } from './store';

/**
 * Returns `selector(state)` and re-renders when its result changes (compared with `equals`,
 * Object.is by default). Select single fields, or pass `shallowEqual` for an object of fields.
 */
export function useSession<T>(
  selector: (state: SessionStore) => T,
  equals: (a: T, b: T) => boolean = Object.is,
  store: StoreApi<SessionStore> = sessionStore,
): T {
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const value = selector(store.getState());
  // Refs let the one subscription see the latest selector and the value last rendered.
  const latest = useRef({ selector, equals, value });
  latest.current = { selector, equals, value };
  useEffect(() => {
    const check = (state: SessionStore): void => {
      const { selector: select, equals: same, value: shown } = latest.current;
      if (!same(select(state), shown)) rerender(0);
    };
    const unsubscribe = store.subscribe(check);
    // The store may have moved between render and subscription.
    check(store.getState());
    return unsubscribe;
  }, [store]);
  return value;
}

/** Equality of two plain objects by their own keys, for selectors that pick several fields. */
export function shallowEqual<T>(a: T, b: T): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  const ka = Object.keys(a) as (keyof T)[];
  if (ka.length !== Object.keys(b).length) return false;
  return ka.every((k) => Object.hasOwn(b, k) && Object.is(a[k], b[k]));
}
