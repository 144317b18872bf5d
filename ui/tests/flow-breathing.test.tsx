// The breathing exercise against a hand-moved clock and hand-run display frames.
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installManualClock, setClock, type ManualClock } from '../engine';
import { BreathingExercise, RING_CIRCUMFERENCE } from '../flows/BreathingExercise';

let clock: ManualClock;
let frames: Map<number, FrameRequestCallback>;
let nextFrame: number;

/** Runs the pending frame callbacks once, like one display refresh. */
function frame(): void {
  const pending = [...frames.values()];
  frames.clear();
  act(() => pending.forEach((cb) => cb(0)));
}

/** Moves the clock to `ms` after the exercise started and draws one frame there. */
function frameAt(ms: number): void {
  clock.set(1_000_000 + ms);
  frame();
}

beforeEach(() => {
  clock = installManualClock(1_000_000);
  frames = new Map();
  nextFrame = 1;
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => {
    frames.set(nextFrame, cb);
    return nextFrame++;
  });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
});
afterEach(() => {
  cleanup();
  setClock(null);
  vi.unstubAllGlobals();
});

const q = (selector: string) => document.querySelector(selector);
const text = (selector: string) => q(selector)?.textContent ?? null;
const drawing = () => ({
  scale: (q('.circle') as HTMLElement).style.transform,
  offset: Number(q('.ring circle:last-child')!.getAttribute('stroke-dashoffset')),
});

describe('BreathingExercise', () => {
  it('counts 3 → 2 → 1 breaths and reports completion once at 24 s', () => {
    const done = vi.fn();
    render(<BreathingExercise cycles={3} onComplete={done} />);
    expect([text('.label'), text('.hint'), text('.counter')]).toEqual([
      'Breathe in',
      'Relax your throat and shoulders',
      '3 breaths left',
    ]);
    expect(drawing()).toEqual({ scale: 'scale(0.5)', offset: RING_CIRCUMFERENCE });
    expect(q('button')).toBeNull();

    const seen: [number, string | null, string | null][] = [];
    for (const ms of [2000, 6000, 7999, 8000, 15999, 16000, 23999]) {
      frameAt(ms);
      seen.push([ms, text('.label'), text('.counter')]);
    }
    expect(seen).toEqual([
      [2000, 'Breathe in', '3 breaths left'],
      [6000, 'Breathe out', '3 breaths left'],
      [7999, 'Breathe out', '3 breaths left'],
      [8000, 'Breathe in', '2 breaths left'],
      [15999, 'Breathe out', '2 breaths left'],
      [16000, 'Breathe in', '1 breath left'],
      [23999, 'Breathe out', '1 breath left'],
    ]);
    expect(done).not.toHaveBeenCalled();

    frameAt(24000);
    expect(done).toHaveBeenCalledOnce();
    // The loop has ended: no frame is pending, and stray frames change nothing.
    expect(frames.size).toBe(0);
    frameAt(40000);
    expect(done).toHaveBeenCalledOnce();
  });

  it.each([
    { ms: 0, label: 'Breathe in', scale: 0.5, offset: RING_CIRCUMFERENCE },
    { ms: 2000, label: 'Breathe in', scale: 0.75, offset: RING_CIRCUMFERENCE / 2 },
    { ms: 4000, label: 'Breathe out', scale: 1, offset: 0 },
    { ms: 6000, label: 'Breathe out', scale: 0.75, offset: RING_CIRCUMFERENCE / 2 },
    { ms: 9000, label: 'Breathe in', scale: 0.625, offset: RING_CIRCUMFERENCE * 0.75 },
  ])('at $ms ms: $label, disc scale $scale', ({ ms, label, scale, offset }) => {
    render(<BreathingExercise />);
    frameAt(ms);
    expect(text('.label')).toBe(label);
    expect(drawing().scale).toBe(`scale(${scale})`);
    expect(drawing().offset).toBeCloseTo(offset, 6);
  });

  it('catches up from the wall clock after frames stopped, reporting completion at the first frame', () => {
    const done = vi.fn();
    render(<BreathingExercise cycles={3} onComplete={done} />);
    frameAt(1000);
    // A hidden window draws nothing for a while: the count jumps from 3 to 1 at the next frame.
    frameAt(17000);
    expect(text('.counter')).toBe('1 breath left');
    expect(done).not.toHaveBeenCalled();
    frameAt(95000);
    expect(done).toHaveBeenCalledOnce();
  });

  it('runs endlessly with cycles 0: no counter, no completion, no button without a skip action', () => {
    const done = vi.fn();
    render(<BreathingExercise onComplete={done} />);
    frameAt(100_000);
    frameAt(100_001);
    expect(q('.counter')).toBeNull();
    expect(q('button')).toBeNull();
    expect(done).not.toHaveBeenCalled();
    expect(frames.size).toBe(1);
  });

  it('calls the skip action on every press of "Skip"', () => {
    const skip = vi.fn();
    render(<BreathingExercise cycles={3} onSkip={skip} />);
    fireEvent.click(q('button')!);
    fireEvent.click(q('button')!);
    expect(q('button')!.textContent).toBe('Skip');
    expect(skip).toHaveBeenCalledTimes(2);
  });

  it('starts over from "Breathe in" when its completion action changes, and cancels its frame when removed', () => {
    const view = render(<BreathingExercise cycles={3} onComplete={() => {}} />);
    frameAt(13000);
    expect([text('.label'), text('.counter')]).toEqual(['Breathe out', '2 breaths left']);
    const second = vi.fn();
    view.rerender(<BreathingExercise cycles={3} onComplete={second} />);
    expect([text('.label'), text('.counter')]).toEqual(['Breathe in', '3 breaths left']);
    // The new start is 13 s in: completion comes 24 s after it, not after the first start.
    frameAt(13000 + 23999);
    expect(second).not.toHaveBeenCalled();
    frameAt(13000 + 24000);
    expect(second).toHaveBeenCalledOnce();

    view.rerender(<BreathingExercise />);
    expect(frames.size).toBe(1);
    view.unmount();
    expect(frames.size).toBe(0);
  });
});
