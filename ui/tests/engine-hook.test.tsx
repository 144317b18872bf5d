// The store's selector hook re-renders a view for the fields it reads and for nothing else.
import { act, render } from '@testing-library/preact';
import { beforeEach, describe, expect, it } from 'vitest';
import type { StoreApi } from 'zustand/vanilla';
import { createSessionStore, tooLoudAverage, type SessionStore } from '../engine/store';
import { shallowEqual, useSession } from '../engine/useSession';

let store: StoreApi<SessionStore>;
let renders: number;
beforeEach(() => {
  tooLoudAverage.reset();
  store = createSessionStore({ alert() {}, recovery() {}, milestone() {} });
  renders = 0;
});

function Level() {
  renders++;
  const level = useSession((s) => s.level, Object.is, store);
  return <span>{level}</span>;
}

function Counters() {
  renders++;
  const { sessionSeconds, peakLevel } = useSession(
    (s) => ({ sessionSeconds: s.sessionSeconds, peakLevel: s.peakLevel }),
    shallowEqual,
    store,
  );
  return <span>{`${sessionSeconds}/${peakLevel}`}</span>;
}

describe('useSession', () => {
  it('follows its field and ignores the others', () => {
    const { container } = render(<Level />);
    act(() => store.getState().setLevel(42));
    expect(container.textContent).toBe('42');
    const after = renders;
    act(() => store.getState().setMiniMode(true));
    act(() => store.getState().setLevel(42));
    expect(renders).toBe(after);
  });

  it('compares an object of fields shallowly', () => {
    const { container } = render(<Counters />);
    act(() => store.getState().incrementSessionTime());
    expect(container.textContent).toBe('1/0');
    const after = renders;
    act(() => store.getState().setThreshold(60));
    expect(renders).toBe(after);
  });
});
