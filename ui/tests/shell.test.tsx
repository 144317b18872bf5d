// The application shell: faces, keys, alert classes, start-up configuration, host calls and the crash screen.
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from './fixtures/config';
import {
  buildZoneTable,
  installManualClock,
  loadSessionHistory,
  resetZoneClassifier,
  setClock,
  sessionStore,
  setZoneThreshold,
  tooLoudAverage,
  type SessionStore,
} from '../engine';
import { CaptureError, type CaptureEndReason } from '../host/capture';
import { resetMicrophones } from '../host/microphones';
import { initText } from '../text';
import { type CaptureSessionControl } from '../shell/useSessionControls';
import { AppShell } from '../shell/AppShell';
import { CrashScreen } from '../views/CrashScreen';
import { ZONE_PALETTE } from '../styles/palette';

// The host answers through this recorder: every call is kept, answers come from `answers`.
const host = vi.hoisted(() => ({
  calls: [] as { name: string; args: Record<string, unknown> }[],
  answers: {} as Record<string, unknown>,
}));
vi.mock('../host/bridge', () => ({
  Channel: class {
    constructor(public onmessage: (message: unknown) => void = () => undefined) {}
    close() {}
  },
  invoke: async (name: string, args: Record<string, unknown>) => {
    host.calls.push({ name, args });
    const answer = host.answers[name];
    if (answer instanceof Error) throw answer;
    return answer ?? null;
  },
}));

const update = vi.hoisted(() => ({ version: '', installs: 0, rolledBack: '' }));
vi.mock('../host/updates', () => ({
  checkForUpdate: async () => (update.version ? { available: true, version: update.version } : { available: false }),
  installUpdate: async () => {
    update.installs++;
  },
  checkRolledBack: async () => update.rolledBack || undefined,
}));

// The global shortcuts' actions as the shell registers them, pressed by hand.
const shortcuts = vi.hoisted(() => ({ toggle: () => undefined as unknown, mini: () => undefined as unknown }));
vi.mock('../host/globalShortcuts', async (original) => ({
  ...(await original<typeof import('../host/globalShortcuts')>()),
  registerGlobalShortcuts: async (toggle: () => void, mini: () => void) => {
    shortcuts.toggle = toggle;
    shortcuts.mini = mini;
    return () => undefined;
  },
}));

const initialState = sessionStore.getState();
const store = () => sessionStore.getState();
const callsOf = (name: string) => host.calls.filter((c) => c.name === name).map((c) => c.args);

/** A meter that moves the store the way the real one does, without a microphone. */
function fakeMeter(failStart = false) {
  return {
    start: vi.fn(
      async (
        _deviceId: string,
        _onCaptureLost?: (reason: CaptureEndReason) => void,
        _onStall?: (stalled: boolean) => void,
      ) => {
        if (failStart) throw new DOMException('Permission denied', 'NotAllowedError');
        store().setActive(true);
      },
    ),
    stop: vi.fn(() => store().setActive(false)),
    pause: vi.fn(() => store().setPaused(true)),
    resume: vi.fn(() => store().setPaused(false)),
  } satisfies CaptureSessionControl;
}

let meter: ReturnType<typeof fakeMeter>;

function renderShell(state: Partial<SessionStore> = { isCalibrated: true }, m = fakeMeter()) {
  meter = m;
  act(() => sessionStore.setState(state));
  return render(<AppShell session={m} />);
}

/** Presses a key on `target` (the window unless given); answers whether its default action was kept. */
function press(key: string, target: Element | Window = window, repeat = false): boolean {
  let kept = true;
  act(() => {
    kept = fireEvent.keyDown(target, { key, repeat });
  });
  return kept;
}

const q = (selector: string) => document.querySelector(selector);
const slider = () => q('.app input[type="range"]')!;
const micSelect = () => q('.app select')!;

/** Names a row of the main view by what it holds. */
function rowName(el: Element): string {
  if (el.matches('[data-placeholder]')) return el.getAttribute('data-placeholder')!;
  if (el.matches('[data-sponsor]')) return 'SponsorCard';
  if (el.querySelector('svg[viewBox="0 0 200 40"]')) return 'SessionHistoryPanel';
  if (el.matches('input[type="range"]') || el.querySelector('input[type="range"]')) return 'LimitSlider';
  if (el.matches('select') || el.querySelector('select')) return 'MicSelector';
  if (el.querySelector('svg[viewBox="0 0 400 72"]')) return 'HistoryWaveform';
  if (el.children.length === 30) return 'LevelBar';
  return el.className;
}

/** Lets the pending host calls (the bridge loads asynchronously) reach the recorder. */
const settle = () =>
  act(async () => {
    await vi.dynamicImportSettled();
    await new Promise<void>((resolve) => setTimeout(resolve, 0));
  });

/** Whether the page has the host's bar showing: it sent the bar a record. */
const barShown = () => callsOf('set_mini_bar').length > 0;
/** The record the host's bar shows now. */
const barRecord = () => callsOf('set_mini_bar').at(-1)?.state as Record<string, unknown> | undefined;
/** A click in the host's bar, as the bar's channel brings it to the page. */
const fromBar = (action: string) =>
  act(() => (callsOf('set_mini_bar').at(-1)!.channel as { onmessage(m: unknown): void }).onmessage({ action }));

/** Two stored sessions: the fewest with which the history panel shows. */
function storeTwoSessions() {
  const record = { date: '2025-01-31T14:05:09.123Z', score: 80, durationSeconds: 60, bestStreak: 30, threshold: 70 };
  localStorage.setItem('murmelo_session_history', JSON.stringify([record, record]));
}

const SUMMARY = '#summary-title';
const SETTINGS = '#settings-title';

beforeEach(() => {
  localStorage.clear();
  // Two inputs (answered below), so the microphone drop-down shows.
  resetMicrophones();
  vi.stubGlobal('navigator', { ...navigator, languages: ['en-US'], language: 'en-US' });
  initText();
  resetZoneClassifier();
  tooLoudAverage.reset();
  setZoneThreshold(70);
  sessionStore.setState(initialState, true);
  host.calls.length = 0;
  host.answers = {
    watch_microphones: { sources: ['desk-mic', 'usb-mic'].map((id, i) => ({ id, label: id, default: i === 0 })) },
  };
  update.version = '';
  update.installs = 0;
  update.rolledBack = '';
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  setClock(null);
});

describe('faces', () => {
  it.each([
    { isCalibrated: false, isMiniMode: true, face: 'CalibrationWizard' },
    { isCalibrated: false, isMiniMode: false, face: 'CalibrationWizard' },
    { isCalibrated: true, isMiniMode: true, face: 'MiniBar' },
    { isCalibrated: true, isMiniMode: false, face: 'main' },
  ])('calibrated $isCalibrated, mini $isMiniMode → $face', async ({ isCalibrated, isMiniMode, face }) => {
    renderShell({ isCalibrated, isMiniMode });
    await settle();
    expect(q('[data-step="intro"]') !== null).toBe(face === 'CalibrationWizard');
    expect(barShown()).toBe(face === 'MiniBar');
    expect(q('.app') !== null).toBe(face === 'main');
  });

  it('started in the tray, the wizard waits for the window to be shown the first time', () => {
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    renderShell({ isCalibrated: false });
    expect(document.body.textContent).toBe('');
    visibility.mockReturnValue('visible');
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(q('[data-step="intro"]')).not.toBeNull();
    // Hidden again in the tray, it stays where the user left it.
    visibility.mockReturnValue('hidden');
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(q('[data-step="intro"]')).not.toBeNull();
    visibility.mockRestore();
  });

  it('shows the main view once the wizard marks the user calibrated', () => {
    const { getByText } = renderShell({ isCalibrated: false });
    fireEvent.click(getByText('Skip Setup'));
    expect(q('.app .title')?.textContent).toBe('Murmelo');
  });
});

describe('main view', () => {
  it('lays out the idle rows in order with a Start that begins the warm-up', async () => {
    storeTwoSessions();
    renderShell();
    await settle();
    const rows = [...(q('.app')?.children ?? [])].map(rowName);
    expect(rows).toEqual([
      'header',
      'main-row',
      'LevelBar',
      'HistoryWaveform',
      'LimitSlider',
      'MicSelector',
      'SessionHistoryPanel',
      'SponsorCard',
      'controls',
      'footer-row',
    ]);
    expect([...document.querySelectorAll('.controls button')].map((b) => `${b.className}:${b.textContent}`)).toEqual([
      'btn btn-start:Start',
      'btn btn-mini:Mini Mode',
    ]);
    expect(q('.shortcuts')?.textContent).toBe('Space: Start/Stop · P: Pause · Esc: Mini Mode · R: Reset');
    expect(q('.timer')).toBeNull();

    fireEvent.click(q('.btn-start')!);
    expect(q('.warmup-title')?.textContent).toBe('Vocal Warm-Up');
    expect(q('svg[viewBox="0 0 200 40"]')).toBeNull();
    expect(meter.start).not.toHaveBeenCalled();
  });

  it('shows the timer, pause and stop while active, and the zone background', async () => {
    renderShell({ isCalibrated: true, isActive: true, sessionSeconds: 247 });
    expect(q('.timer')?.textContent).toBe('04:07');
    expect(q('.timer')?.className).toBe('timer');
    expect(q('.app select')).toBeNull();
    expect((q('.app') as HTMLElement).style.backgroundColor).not.toBe('');
    fireEvent.click(q('.btn-pause')!);
    expect(q('.btn-pause')?.textContent).toBe('Resume');
    expect(q('.timer')?.className).toBe('timer timer-paused');
    act(() => store().setPaused(false));
    act(() => sessionStore.setState({ sessionSeconds: 6005 }));
    expect(q('.timer')?.textContent).toBe('100:05');
  });

  it('follows the zone with the background, also after mini mode, and clears it when the session ends', () => {
    const [, quiet, , , tooLoud] = buildZoneTable(70);
    renderShell({ isCalibrated: true, isActive: true, zone: quiet });
    const bg = () => (q('.app') as HTMLElement).style.backgroundColor;
    const css = (color: string) =>
      Object.assign(document.createElement('div').style, { backgroundColor: color }).backgroundColor;
    expect(bg()).toBe(css(ZONE_PALETTE.QUIET.bg));
    act(() => sessionStore.setState({ zone: tooLoud }));
    expect(bg()).toBe(css(ZONE_PALETTE.TOO_LOUD.bg));
    act(() => sessionStore.setState({ isMiniMode: true }));
    act(() => sessionStore.setState({ isMiniMode: false }));
    expect(bg()).toBe(css(ZONE_PALETTE.TOO_LOUD.bg));
    act(() => sessionStore.setState({ isActive: false }));
    expect(bg()).toBe('');
  });

  it.each([
    { tier: 0, active: true, alert: null },
    { tier: 1, active: true, alert: 'alert-tier-1' },
    { tier: 2, active: true, alert: 'alert-tier-2' },
    { tier: 3, active: true, alert: 'alert-tier-3' },
    { tier: 4, active: true, alert: 'alert-tier-3' },
    { tier: 3, active: false, alert: null },
  ])('effective tier $tier, active $active → $alert', ({ tier, active, alert }) => {
    renderShell({ isCalibrated: true, isActive: active, effectiveTier: tier, alertTier: tier });
    expect(q('.app')?.className).toBe(alert ? `app ${alert}` : 'app');
  });

  it('drops the alert class during the cooldown and shows the breathing exercise instead', () => {
    renderShell({ isCalibrated: true, isActive: true, alertTier: 3, effectiveTier: 0, isCoolingDown: true });
    expect(q('.app')?.className).toBe('app');
    expect(q('.app .ring')).not.toBeNull();
  });

  it('opens the summary on stop only when a second was counted', () => {
    renderShell({ isCalibrated: true, isActive: true, sessionSeconds: 0 });
    fireEvent.click(q('.btn-stop')!);
    expect(meter.stop).toHaveBeenCalledOnce();
    expect(q(SUMMARY)).toBeNull();
    act(() => sessionStore.setState({ isActive: true, sessionSeconds: 3 }));
    fireEvent.click(q('.btn-stop')!);
    expect(q(SUMMARY)).not.toBeNull();
    expect(store().sessionSeconds).toBe(3);
  });

  it('logs a stopped session once, however often mini mode takes its summary down', async () => {
    const logged = () => JSON.parse(localStorage.getItem('murmelo_session_history') ?? '[]').length;
    renderShell({ isCalibrated: true, isActive: true, sessionSeconds: 5 });
    fireEvent.click(q('.btn-stop')!);
    for (let i = 0; i < 4; i++) act(() => window.__toggleMiniMode!());
    expect(q(SUMMARY)).not.toBeNull();
    expect(logged()).toBe(1);
    // A later stop is another session, also when it ran from the mini bar.
    act(() => store().setActive(true));
    act(() => window.__toggleMiniMode!());
    await settle();
    fromBar('stop');
    act(() => window.__toggleMiniMode!());
    expect(q(SUMMARY)).not.toBeNull();
    expect(logged()).toBe(2);
  });

  it('records a session stopped in the mini bar at its stop, before the main view and its summary return', async () => {
    const clock = installManualClock(Date.parse('2026-03-01T18:04:05.120Z'));
    renderShell({ isCalibrated: true, isMiniMode: true, isActive: true, sessionSeconds: 3, threshold: 62 });
    await settle();
    fromBar('stop');
    expect(loadSessionHistory()).toMatchObject([
      { date: '2026-03-01T18:04:05.120Z', durationSeconds: 3, threshold: 62 },
    ]);
    // R in the mini bar resets the counters; the record stays, and the main view shows no summary for it.
    clock.advance(60_000);
    press('r');
    expect(store().sessionSeconds).toBe(0);
    act(() => window.__toggleMiniMode!());
    expect(q(SUMMARY)).toBeNull();
    expect(loadSessionHistory()).toHaveLength(1);
    // Without R, the summary that comes with the main view shows the record the stop wrote, and adds none.
    act(() => sessionStore.setState({ isActive: true, sessionSeconds: 5 }));
    act(() => window.__toggleMiniMode!());
    await settle();
    fromBar('stop');
    clock.advance(60_000);
    act(() => window.__toggleMiniMode!());
    expect(q(SUMMARY)).not.toBeNull();
    expect(loadSessionHistory().map((r) => [r.date, r.durationSeconds])).toEqual([
      ['2026-03-01T18:04:05.120Z', 3],
      ['2026-03-01T18:05:05.120Z', 5],
    ]);
  });

  it('shows the microphone error until the next start clears it', async () => {
    renderShell(undefined, fakeMeter(true));
    press(' ');
    press(' ');
    await waitFor(() =>
      expect(q('.error')?.textContent).toBe('The microphone could not be opened. Try again, or choose another one.'),
    );
    expect(store().isActive).toBe(false);
    meter.start.mockImplementation(async () => store().setActive(true));
    press(' ');
    press(' ');
    expect(q('.error')).toBeNull();
    await waitFor(() => expect(store().isActive).toBe(true));
  });

  it.each([
    ['the microphone is unplugged', 'source_gone', 'The microphone was disconnected, so the session has ended.'],
    [
      'the sound server stops',
      'server_gone',
      'The sound server stopped, so the session has ended. Murmelo will connect again as soon as it is back.',
    ],
  ] as const)('ends the session as Stop does when %s, and says so until the next start', async (_, reason, line) => {
    renderShell({ isCalibrated: true, selectedMic: 'usb-mic' });
    press(' ');
    press(' ');
    await waitFor(() => expect(q('.btn-stop')).not.toBeNull());
    act(() => sessionStore.setState({ sessionSeconds: 42 }));
    const captureLost = meter.start.mock.calls[0][1]!;
    act(() => captureLost(reason));
    expect(meter.stop).toHaveBeenCalledOnce();
    expect(store().isActive).toBe(false);
    expect(q(SUMMARY)).not.toBeNull();
    expect(q('.error')?.textContent).toBe(line);
    press('Escape');
    expect(q(SUMMARY)).toBeNull();
    press(' ');
    press(' ');
    expect(q('.error')).toBeNull();
  });

  it('says the microphone is opening once it takes a while, in the main view and the mini bar', async () => {
    const m = fakeMeter();
    let open!: () => void;
    m.start.mockImplementation(() => new Promise<void>((resolve) => (open = resolve)));
    renderShell({ isCalibrated: true }, m);
    press(' ');
    press(' ');
    await waitFor(() => expect(q('.mic-status')?.textContent).toBe('Opening the microphone…'));
    act(() => sessionStore.setState({ isMiniMode: true }));
    await settle();
    expect(barRecord()).toMatchObject({
      badge: 'OPENING',
      badgeTooltip: 'Opening the microphone…',
      badgeTone: 'notice',
    });
    await act(async () => {
      store().setActive(true);
      open();
    });
    await settle();
    expect(barRecord()).toMatchObject({ badge: 'SILENT', badgeTooltip: '', badgeTone: 'zone' });
  });

  it('says no sound is coming while the microphone sends none, and nothing once it sends again', async () => {
    renderShell();
    press(' ');
    press(' ');
    await waitFor(() => expect(q('.btn-stop')).not.toBeNull());
    const stalled = meter.start.mock.calls[0][2]!;
    act(() => stalled(true));
    expect(q('.mic-status')?.textContent).toBe('No sound is coming from the microphone.');
    act(() => store().setPaused(true));
    expect(q('.mic-status')).toBeNull();
    act(() => store().setPaused(false));
    act(() => sessionStore.setState({ isMiniMode: true }));
    await settle();
    expect(barRecord()).toMatchObject({ badge: 'NO SOUND', badgeTone: 'notice' });
    act(() => stalled(false));
    await settle();
    expect(barRecord()).toMatchObject({ badgeTooltip: '', badgeTone: 'zone' });
  });

  it('shows in the mini bar why starting failed: a short word, and the whole line as its tooltip', async () => {
    const m = fakeMeter();
    m.start.mockRejectedValue(new CaptureError('not_found', 'no source usb-mic'));
    renderShell({ isCalibrated: true, isMiniMode: true }, m);
    await settle();
    fromBar('start');
    await waitFor(() => expect(barRecord()?.badge).toBe('NO MIC'));
    expect(barRecord()).toMatchObject({
      badgeTooltip: 'The chosen microphone was not found. Plug it in or choose another one.',
      badgeTone: 'alert',
      isActive: false,
      text: { start: 'Start' },
    });
  });

  it('keeps a running session when the app quits, once, and shows no summary', async () => {
    renderShell();
    press(' ');
    press(' ');
    await waitFor(() => expect(q('.btn-stop')).not.toBeNull());
    act(() => sessionStore.setState({ sessionSeconds: 5 }));
    act(() => window.__murmeloBeforeQuit!());
    act(() => window.__murmeloBeforeQuit!());
    expect(loadSessionHistory().map((r) => r.durationSeconds)).toEqual([5]);
    expect(meter.stop).toHaveBeenCalledOnce();
    expect(q(SUMMARY)).toBeNull();
  });

  it('keeps each second of a running session, and puts what a cut-short run kept in the history once', async () => {
    const cut = { date: '2026-03-01T18:00:00.000Z', score: 80, durationSeconds: 7, bestStreak: 4, threshold: 70 };
    localStorage.setItem('murmelo_running_session', JSON.stringify(cut));
    renderShell();
    expect(loadSessionHistory()).toEqual([cut]);
    expect(localStorage.getItem('murmelo_running_session')).toBeNull();
    press(' ');
    press(' ');
    await waitFor(() => expect(q('.btn-stop')).not.toBeNull());
    act(() => store().incrementSessionTime());
    act(() => store().incrementSessionTime());
    expect(JSON.parse(localStorage.getItem('murmelo_running_session')!)).toMatchObject({ durationSeconds: 2 });
    fireEvent.click(q('.btn-stop')!);
    expect(localStorage.getItem('murmelo_running_session')).toBeNull();
    expect(loadSessionHistory().map((r) => r.durationSeconds)).toEqual([7, 2]);
  });

  it('shows an offered update as text and installs or hides it on request', async () => {
    update.version = '2.0 <b>beta</b>';
    renderShell();
    await waitFor(() => expect(q('.update-banner')).not.toBeNull());
    expect(q('.update-banner span')?.textContent).toBe('Update v2.0 <b>beta</b> available');
    expect(q('.update-banner b')).toBeNull();
    fireEvent.click(q('.update-btn')!);
    expect(update.installs).toBe(1);
    fireEvent.click(q('.update-dismiss')!);
    expect(q('.update-banner')).toBeNull();
  });

  it('says that an update was rolled back, above the offer, until "×"', async () => {
    update.rolledBack = '2.0.0';
    update.version = '2.0.0';
    renderShell();
    await waitFor(() => expect(q('.update-rolled-back')).not.toBeNull());
    await waitFor(() => expect(document.querySelectorAll('.update-banner')).toHaveLength(2));
    expect(document.querySelectorAll('.update-banner')[0]).toBe(q('.update-rolled-back'));
    expect(q('.update-rolled-back span')?.textContent).toBe(
      'Update v2.0.0 did not start, so the previous version was put back.',
    );
    fireEvent.click(q('.update-rolled-back .update-dismiss')!);
    expect(q('.update-rolled-back')).toBeNull();
    expect(q('.update-btn')).not.toBeNull();
  });
});

describe('keys', () => {
  type Situation = 'idle' | 'idle-counted' | 'warming' | 'active' | 'paused';
  const situations: Record<Situation, Partial<SessionStore>> = {
    idle: {},
    'idle-counted': { sessionSeconds: 12 },
    warming: {},
    active: { isActive: true, sessionSeconds: 12 },
    paused: { isActive: true, isPaused: true, sessionSeconds: 12 },
  };
  const observe = () => ({
    warmUp: q('.warmup-section') !== null,
    started: meter.start.mock.calls.length,
    stopped: meter.stop.mock.calls.length,
    paused: meter.pause.mock.calls.length,
    resumed: meter.resume.mock.calls.length,
    mini: store().isMiniMode,
    seconds: store().sessionSeconds,
  });

  it.each([
    { key: ' ', in: 'idle', kept: false, then: { warmUp: true } },
    { key: ' ', in: 'warming', kept: false, then: { started: 1, warmUp: false } },
    { key: ' ', in: 'active', kept: false, then: { stopped: 1 } },
    { key: ' ', in: 'paused', kept: false, then: { stopped: 1 } },
    { key: 'p', in: 'active', kept: false, then: { paused: 1 } },
    { key: 'p', in: 'paused', kept: false, then: { resumed: 1 } },
    { key: 'p', in: 'idle', kept: true, then: {} },
    { key: 'P', in: 'active', kept: true, then: {} },
    { key: 'Escape', in: 'idle', kept: false, then: { mini: true } },
    { key: 'Escape', in: 'active', kept: false, then: { mini: true } },
    { key: 'r', in: 'idle-counted', kept: true, then: { seconds: 0 } },
    { key: 'R', in: 'idle-counted', kept: true, then: {} },
    { key: 'r', in: 'idle', kept: true, then: {} },
    { key: 'r', in: 'active', kept: true, then: {} },
    { key: 'Enter', in: 'active', kept: true, then: {} },
  ] satisfies { key: string; in: Situation; kept: boolean; then: Partial<ReturnType<typeof observe>> }[])(
    '"$key" while $in',
    ({ key, in: situation, kept, then }) => {
      renderShell({ isCalibrated: true, ...situations[situation] });
      if (situation === 'warming') press(' ');
      const before = observe();
      expect(press(key)).toBe(kept);
      expect(observe()).toEqual({ ...before, ...then });
    },
  );

  it('ignores Space, Start and the global toggle while the microphone opens, and arms no warm-up', async () => {
    const m = fakeMeter();
    // A microphone that takes its time to open (a headset switching profile): the start waits for `open`.
    let open!: () => void;
    m.start.mockImplementation(() => new Promise<void>((resolve) => (open = resolve)));
    renderShell({ isCalibrated: true }, m);
    await settle();
    press(' ');
    press(' ');
    expect(m.start).toHaveBeenCalledOnce();
    expect(q('.warmup-section')).toBeNull();
    // Pressed again while the start is pending: each would show the warm-up again or open a second capture.
    press(' ');
    fireEvent.click(q('.btn-start')!);
    act(() => void shortcuts.toggle());
    expect(q('.warmup-section')).toBeNull();
    expect(m.start).toHaveBeenCalledOnce();
    await act(async () => {
      store().setActive(true);
      open();
    });
    act(() => sessionStore.setState({ sessionSeconds: 4 }));
    fireEvent.click(q('.btn-stop')!);
    // Stopped: the summary shows, and no warm-up waits behind it to reopen the microphone when it ends.
    expect(q(SUMMARY)).not.toBeNull();
    expect(q('.warmup-section')).toBeNull();
    expect(m.start).toHaveBeenCalledOnce();
    // The next press begins a warm-up again as usual.
    press('Escape');
    press(' ');
    expect(q('.warmup-section')).not.toBeNull();
  });

  it('starts capture on the second Space from idle, with the chosen device', async () => {
    renderShell({ isCalibrated: true, selectedMic: 'usb-mic' });
    press(' ');
    expect(meter.start).not.toHaveBeenCalled();
    press(' ');
    expect(meter.start).toHaveBeenCalledWith('usb-mic', expect.any(Function), expect.any(Function));
    await waitFor(() => expect(q('.btn-stop')).not.toBeNull());
  });

  it('ignores every key pressed inside the slider or the drop-down', async () => {
    renderShell({ isCalibrated: true, isActive: true, sessionSeconds: 12 });
    for (const key of [' ', 'p', 'r', 'Escape']) expect(press(key, slider())).toBe(true);
    expect(meter.stop).not.toHaveBeenCalled();
    expect(meter.pause).not.toHaveBeenCalled();
    expect(store().isMiniMode).toBe(false);
    act(() => store().setActive(false));
    await settle();
    for (const key of [' ', 'r', 'Escape']) expect(press(key, micSelect())).toBe(true);
    expect(q('.warmup-section')).toBeNull();
    expect(store().sessionSeconds).toBe(12);
  });

  it('acts once on a held key and still keeps its default action suppressed', async () => {
    renderShell({ isCalibrated: true });
    press('Escape');
    expect(press('Escape', window, true)).toBe(false);
    expect(store().isMiniMode).toBe(true);
    await settle();
    expect(callsOf('set_mini_mode')).toEqual([{ active: true, position: 'top-right' }]);
  });

  type Overlay = 'wizard' | 'settings' | 'privacy' | 'summary';
  /** Brings up the overlay over an idle shell whose last session counted 12 seconds. */
  function showOverlay(overlay: Overlay) {
    renderShell({ isCalibrated: overlay !== 'wizard', sessionSeconds: 12 });
    if (overlay === 'settings' || overlay === 'privacy') {
      fireEvent.click(document.querySelectorAll('.privacy-link')[overlay === 'settings' ? 0 : 1]!);
    }
    if (overlay === 'summary') {
      act(() => store().setActive(true));
      fireEvent.click(q('.btn-stop')!);
    }
    expect(q('[aria-modal="true"]')).not.toBeNull();
  }
  const shownOverlay = () =>
    q('[aria-modal][data-step]')
      ? 'wizard'
      : q(SETTINGS)
        ? 'settings'
        : q('#privacy-title')
          ? 'privacy'
          : q(SUMMARY)
            ? 'summary'
            : null;
  const insideCard = () => q('[aria-modal="true"] button')!;

  it.each([
    { overlay: 'wizard', key: 'Escape', on: 'window', kept: true, closes: false },
    { overlay: 'wizard', key: ' ', on: 'button', kept: true, closes: false },
    { overlay: 'wizard', key: 'Enter', on: 'button', kept: true, closes: false },
    { overlay: 'wizard', key: ' ', on: 'window', kept: false, closes: false },
    { overlay: 'wizard', key: 'r', on: 'window', kept: true, closes: false },
    { overlay: 'settings', key: 'Escape', on: 'button', kept: false, closes: true },
    { overlay: 'settings', key: ' ', on: 'button', kept: true, closes: false },
    { overlay: 'settings', key: ' ', on: 'window', kept: false, closes: false },
    { overlay: 'privacy', key: 'Escape', on: 'window', kept: false, closes: true },
    { overlay: 'privacy', key: 'Enter', on: 'window', kept: false, closes: false },
    { overlay: 'summary', key: 'Escape', on: 'window', kept: false, closes: true },
    { overlay: 'summary', key: ' ', on: 'button', kept: true, closes: false },
    { overlay: 'summary', key: ' ', on: 'window', kept: false, closes: false },
    { overlay: 'summary', key: 'r', on: 'window', kept: true, closes: false },
    { overlay: 'summary', key: 'p', on: 'window', kept: true, closes: false },
  ] satisfies { overlay: Overlay; key: string; on: 'window' | 'button'; kept: boolean; closes: boolean }[])(
    '"$key" on the $on of the $overlay acts on that overlay only',
    ({ overlay, key, on, kept, closes }) => {
      showOverlay(overlay);
      const started = meter.start.mock.calls.length;
      expect(press(key, on === 'window' ? window : insideCard())).toBe(kept);
      expect(shownOverlay()).toBe(closes ? null : overlay);
      // Nothing behind the overlay moved: no mini mode, no warm-up queued, the counters kept.
      expect(store().isMiniMode).toBe(false);
      expect(store().sessionSeconds).toBe(12);
      expect(meter.start.mock.calls.length).toBe(started);
      act(() => sessionStore.setState({ isCalibrated: true }));
      expect(q('.warmup-section')).toBeNull();
    },
  );

  it('keeps the normal window while the wizard shows, whoever asks for mini mode', async () => {
    renderShell({ isCalibrated: false });
    press('Escape');
    // The tray's script reaches the shell through this hook even while the wizard shows.
    expect(window.__toggleMiniMode).toBeTypeOf('function');
    act(() => window.__toggleMiniMode!());
    expect(store().isMiniMode).toBe(false);
    await settle();
    expect(callsOf('set_mini_mode')).toEqual([]);
    fireEvent.click(document.querySelector('[data-step="intro"] button:last-child')!);
    press('Escape');
    expect(store().isMiniMode).toBe(true);
  });
});

describe('host calls', () => {
  it('gives the tray the current switchMiniMode and removes it with the shell', async () => {
    const { unmount } = renderShell({ isCalibrated: true, miniPosition: 'top-left' });
    act(() => window.__toggleMiniMode!());
    expect(store().isMiniMode).toBe(true);
    await settle();
    fromBar('expand');
    fireEvent.click(q('.btn-mini')!);
    await settle();
    expect(callsOf('set_mini_mode')).toEqual([
      { active: true, position: 'top-left' },
      { active: false },
      { active: true, position: 'top-left' },
    ]);
    unmount();
    expect(window.__toggleMiniMode).toBeUndefined();
  });

  it('saves the complete configuration when a microphone is chosen', async () => {
    renderShell({ isCalibrated: true, threshold: 55, soundAlerts: true, miniPosition: 'top-left' });
    await settle();
    fireEvent.change(micSelect(), { target: { value: 'usb-mic' } });
    expect(store().selectedMic).toBe('usb-mic');
    await settle();
    expect(callsOf('save_config')).toEqual([
      {
        config: {
          threshold: 55,
          selected_mic: 'usb-mic',
          mini_mode_default: false,
          sound_alerts: true,
          mini_position: 'top-left',
        },
      },
    ]);
  });

  it.each([
    {
      name: 'applies a limit of 0 and keeps "default" for an empty device',
      config: { ...DEFAULT_CONFIG, threshold: 0, selected_mic: '' },
      store: { threshold: 0, selectedMic: 'default', isMiniMode: false },
      miniCalls: [],
    },
    {
      name: 'applies every setting and enters mini mode in the stored corner',
      config: {
        ...DEFAULT_CONFIG,
        threshold: 62,
        selected_mic: 'usb-mic',
        sound_alerts: true,
        mini_position: 'top-left',
        mini_mode_default: true,
      },
      store: { threshold: 62, selectedMic: 'usb-mic', soundAlerts: true, miniPosition: 'top-left', isMiniMode: true },
      miniCalls: [{ active: true, position: 'top-left' }],
    },
    {
      name: 'ignores an unknown corner but hands it to the host as read',
      config: { ...DEFAULT_CONFIG, mini_position: 'bottom-left', mini_mode_default: true },
      store: { miniPosition: 'top-right', isMiniMode: true },
      miniCalls: [{ active: true, position: 'bottom-left' }],
    },
    {
      name: 'uses the right corner for an empty one',
      config: { ...DEFAULT_CONFIG, mini_position: '', mini_mode_default: true },
      store: { miniPosition: 'top-right', isMiniMode: true },
      miniCalls: [{ active: true, position: 'top-right' }],
    },
    {
      name: 'keeps the defaults when the host fails',
      config: new Error('boom'),
      store: {
        threshold: 70,
        selectedMic: 'default',
        soundAlerts: false,
        miniPosition: 'top-right',
        isMiniMode: false,
      },
      miniCalls: [],
    },
  ])('start-up $name', async ({ config, store: expected, miniCalls }) => {
    host.answers['get_config'] = config;
    renderShell({ isCalibrated: false });
    await waitFor(() => expect(callsOf('get_config')).toHaveLength(1));
    await settle();
    expect(store()).toMatchObject(expected);
    // The wizard comes first, in the normal window, even when the configuration asks for mini mode; the bar
    // comes when it ends.
    expect(q('[data-step="intro"]')).not.toBeNull();
    expect(callsOf('set_mini_mode')).toEqual([]);
    fireEvent.click(document.querySelector('[data-step="intro"] button:last-child')!);
    await settle();
    expect(callsOf('set_mini_mode')).toEqual(miniCalls);
    expect(barShown()).toBe(miniCalls.length > 0);
  });

  it('enters the configured mini mode at once when the wizard has already ended', async () => {
    let answer!: (config: unknown) => void;
    host.answers['get_config'] = new Promise((resolve) => (answer = resolve));
    renderShell({ isCalibrated: false });
    fireEvent.click(document.querySelector('[data-step="intro"] button:last-child')!);
    await act(async () => answer({ ...DEFAULT_CONFIG, mini_position: 'top-left', mini_mode_default: true }));
    await settle();
    expect(callsOf('set_mini_mode')).toEqual([{ active: true, position: 'top-left' }]);
    await settle();
    expect(barShown()).toBe(true);
  });
});

describe('crash screen', () => {
  let broken = true;
  function Fragile({ message }: { message?: string }) {
    if (broken) throw message === undefined ? { code: 1 } : new Error(message);
    return <AppShell session={fakeMeter()} />;
  }

  it('replaces the tree with the failure and renders it afresh on "Try Again"', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    broken = true;
    act(() => sessionStore.setState({ isCalibrated: true, threshold: 44 }));
    const { getByText } = render(
      <CrashScreen>
        <Fragile message="gauge exploded" />
      </CrashScreen>,
    );
    expect(getByText('Something went wrong')).toBeTruthy();
    expect(getByText('gauge exploded')).toBeTruthy();
    expect(getByText('!')).toBeTruthy();
    expect(errors.mock.calls.some((c) => c[0] === 'Murmelo crashed:' && String(c[2]).includes('Fragile'))).toBe(true);
    broken = false;
    fireEvent.click(getByText('Try Again'));
    expect(q('.app')).not.toBeNull();
    expect(store().threshold).toBe(44);
    errors.mockRestore();
  });

  it('names an unexpected failure that carries no message', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    broken = true;
    const { getByText } = render(
      <CrashScreen>
        <Fragile />
      </CrashScreen>,
    );
    expect(getByText('An unexpected error occurred.')).toBeTruthy();
    expect(getByText('Reload App')).toBeTruthy();
    errors.mockRestore();
  });
});

describe('accessible names', () => {
  /** The name a screen reader announces, as far as these buttons use its sources. */
  function accessibleName(button: Element): string {
    const labelled = button.getAttribute('aria-labelledby');
    if (labelled)
      return labelled
        .split(' ')
        .map((id) => document.getElementById(id)?.textContent ?? '')
        .join(' ')
        .trim();
    return (button.getAttribute('aria-label') ?? button.textContent ?? '').trim();
  }

  /** Buttons whose name says nothing: empty, or a bare glyph such as "×". */
  const unnamed = () =>
    [...document.querySelectorAll('button')]
      .filter((b) => !/[\p{L}\p{N}]/u.test(accessibleName(b)))
      .map((b) => b.outerHTML);

  it('names every button of the main view, its notices, the dialogs, the summary and the mini bar', async () => {
    storeTwoSessions();
    update.version = '2.0';
    renderShell();
    await waitFor(() => expect(q('.update-banner')).not.toBeNull());
    expect(unnamed()).toEqual([]);
    expect(accessibleName(q('.update-dismiss')!)).toBe(q('.update-dismiss')!.getAttribute('title'));

    for (const link of [0, 1]) {
      fireEvent.click(document.querySelectorAll('.privacy-link')[link]!);
      expect(unnamed()).toEqual([]);
      press('Escape');
      expect(q('[aria-modal="true"]')).toBeNull();
    }

    act(() => sessionStore.setState({ isActive: true, sessionSeconds: 3, showMicroRest: true }));
    expect(unnamed()).toEqual([]);
    fireEvent.click(q('.btn-stop')!);
    expect(q(SUMMARY)).not.toBeNull();
    expect(unnamed()).toEqual([]);

    // The mini bar's buttons are the host's; the page names them in the record it sends.
    act(() => sessionStore.setState({ isActive: true, isMiniMode: true }));
    await settle();
    expect(q('.app')).toBeNull();
    expect(document.querySelectorAll('button')).toHaveLength(0);
    const text = (callsOf('set_mini_bar').at(-1)!.state as { text: Record<string, string> }).text;
    expect(Object.values(text).filter((t) => t.trim() === '')).toEqual([]);
  }, 20_000);
});
