// The tray notifier: what it tells the host for each session state, and that a second of metering at sixty
// levels a second reaches the host once, not sixty times.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { sessionStore, setAutoStartedWith } from '../engine';
import { initText, textLayer } from '../text';
import { startHostTexts, type HostTexts } from '../shell/hostTexts';
import { startTrayNotifier, type TrayState } from '../shell/trayNotifier';
import { resetSessionStore } from './viewStore';

const st = () => sessionStore.getState();
let sent: TrayState[];
let stop: () => void;

beforeEach(() => {
  resetSessionStore();
  initText();
  void textLayer().changeLanguage('en');
  sent = [];
  stop = startTrayNotifier((s) => sent.push(s));
});
afterEach(() => stop());

describe('tray notifier', () => {
  it('sends idle, the zone with its colour and the tooltip, paused, and idle again', () => {
    st().setThreshold(55);
    st().setActive(true);
    st().setLevel(40); // GOOD for a limit of 55 (QUIET up to 28, GOOD up to 47)
    for (let i = 0; i < 754; i++) st().incrementSessionTime();
    st().setPaused(true);
    st().setActive(false);
    expect(sent[0]).toEqual({ look: 'idle', tooltip: 'Murmelo' });
    expect(sent).toContainEqual({
      look: 'metering',
      zone: 'GOOD',
      color: '#76ff03',
      tooltip: 'GOOD · 12:34 · limit 55',
    });
    expect(sent.at(-2)).toEqual({ look: 'paused', tooltip: 'PAUSED · 12:34 · limit 55' });
    expect(sent.at(-1)).toEqual({ look: 'idle', tooltip: 'Murmelo' });
  });

  it('hears of a new zone at once and of the clock once a second, never of each level', () => {
    st().setThreshold(55);
    st().setActive(true);
    const before = sent.length;
    // One second of levels wandering within GOOD, then a loud passage.
    for (let frame = 0; frame < 60; frame++) st().setLevel(38 + (frame % 5));
    expect(sent.length - before).toBe(1);
    st().incrementSessionTime();
    expect(sent.length - before).toBe(2);
    for (let frame = 0; frame < 60; frame++) st().setLevel(95);
    expect(sent.at(-1)).toMatchObject({ look: 'metering', zone: 'TOO_LOUD', tooltip: 'TOO LOUD · 00:01 · limit 55' });
    expect(sent.length - before).toBe(3);
  });

  it('says first which app started the session, from the moment it is known until the session ends', () => {
    st().setThreshold(55);
    st().setActive(true);
    st().setLevel(40);
    setAutoStartedWith('Discord');
    expect(sent.at(-1)).toMatchObject({ tooltip: 'Started with Discord · GOOD · 00:00 · limit 55' });
    setAutoStartedWith('');
    expect(sent.at(-1)).toMatchObject({ tooltip: 'Started with another app · GOOD · 00:00 · limit 55' });
    setAutoStartedWith(null);
    expect(sent.at(-1)).toMatchObject({ tooltip: 'GOOD · 00:00 · limit 55' });
  });

  it('follows the language', async () => {
    st().setThreshold(55);
    st().setActive(true);
    st().setLevel(40);
    await textLayer().changeLanguage('es');
    expect(sent.at(-1)).toMatchObject({ zone: 'GOOD', tooltip: 'BIEN · 00:00 · límite 55' });
  });
});

describe('host texts', () => {
  it('sends the menu and message texts now and in each language chosen later, "%1" for the name', async () => {
    const texts: HostTexts[] = [];
    const stopTexts = startHostTexts((x) => texts.push(x));
    await textLayer().changeLanguage('ja');
    await textLayer().changeLanguage('de');
    stopTexts();
    await textLayer().changeLanguage('en');
    expect(texts).toEqual([
      {
        open: 'Open',
        mini_mode: 'Mini Mode',
        quit: 'Quit',
        window_stopped: "%1's window stopped working twice in a short time.",
        reload: 'Reload',
        language: 'en',
      },
      {
        open: '開く',
        mini_mode: 'ミニモード',
        quit: '終了',
        window_stopped: '%1 のウィンドウが短時間に 2 回停止しました。',
        reload: '再読み込み',
        language: 'ja',
      },
      {
        open: 'Öffnen',
        mini_mode: 'Mini-Modus',
        quit: 'Beenden',
        window_stopped: 'Das Fenster von %1 ist zweimal kurz hintereinander abgestürzt.',
        reload: 'Neu laden',
        language: 'de',
      },
    ]);
  });
});
