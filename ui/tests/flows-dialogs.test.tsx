// The settings and privacy dialogs: toggles saving the complete record, version, sections, closing.
import { fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionStore } from '../engine';
import { PrivacyDialog } from '../flows/PrivacyDialog';
import { SettingsDialog } from '../flows/SettingsDialog';
import { LANGUAGE_CHOICE_KEY, en, es, initText } from '../text';
import { invokeCommand } from '../host/invokeCommand';
import { resetSessionStore, update } from './viewStore';
import { saveSettings } from '../shell/settings';

vi.mock('../host/invokeCommand', () => ({ invokeCommand: vi.fn(async () => undefined) }));
const invoke = vi.mocked(invokeCommand);
const saved = () => invoke.mock.calls.filter(([name]) => name === 'save_config').map(([, args]) => args?.['config']);

beforeEach(() => {
  resetSessionStore();
  invoke.mockClear();
});
afterEach(() => vi.useRealTimers());

function showSettings() {
  const onClose = vi.fn();
  const { container } = render(<SettingsDialog onClose={onClose} onSettingsChange={() => saveSettings()} />);
  const [sound, position] = [...container.querySelectorAll<HTMLButtonElement>('.toggleRow button')];
  return { container, onClose, sound, position };
}

describe('SettingsDialog', () => {
  it('shows its sections with the defaults and the version', () => {
    const { container, sound, position } = showSettings();
    expect([...container.querySelectorAll('.heading')].map((h) => h.textContent)).toEqual([
      'Sound Alerts',
      'Mini Overlay',
      'Startup',
      'Global Shortcuts',
      'Automatic sessions',
      'About',
    ]);
    expect([sound.textContent, sound.className, position.textContent, position.className]).toEqual([
      'OFF',
      'toggleOff',
      'Top Right',
      'toggleOff',
    ]);
    expect(container.querySelector('.aboutGrid')?.textContent).toBe('Version1.0.4');
  });

  it('sends a save on every sound press, each with the value it set', () => {
    const { sound } = showSettings();
    fireEvent.click(sound);
    expect([sessionStore.getState().soundAlerts, sound.textContent, sound.className]).toEqual([true, 'ON', 'toggleOn']);
    fireEvent.click(sound);
    expect(sessionStore.getState().soundAlerts).toBe(false);
    expect(saved().map((c) => (c as { sound_alerts: boolean }).sound_alerts)).toEqual([true, false]);
  });

  it('switches the bar corner both ways, saving each time', () => {
    const { position } = showSettings();
    fireEvent.click(position);
    expect([sessionStore.getState().miniPosition, position.textContent]).toEqual(['top-left', 'Top Left']);
    fireEvent.click(position);
    expect([sessionStore.getState().miniPosition, position.textContent]).toEqual(['top-right', 'Top Right']);
    expect(saved().map((c) => (c as { mini_position: string }).mini_position)).toEqual(['top-left', 'top-right']);
  });

  it('writes the whole record, with a limit and microphone that were changed but not yet saved', () => {
    update((st) => {
      st.setThreshold(52);
      st.setSelectedMic('usb-mic');
    });
    fireEvent.click(showSettings().position);
    expect(saved()).toEqual([
      {
        threshold: 52,
        selected_mic: 'usb-mic',
        mini_mode_default: false,
        sound_alerts: false,
        mini_position: 'top-left',
      },
    ]);
  });

  it('shows the login start as the system has it, switches it both ways, and says so when it cannot', async () => {
    let system = true;
    let refuse = false;
    invoke.mockImplementation(async (name, args) => {
      if (name === 'get_autostart') return system;
      if (name === 'set_autostart') {
        if (refuse) return undefined;
        system = args?.['enabled'] === true;
        return null;
      }
      return undefined;
    });
    const { container } = showSettings();
    const toggle = container.querySelector<HTMLButtonElement>('#settings-start-at-login')!;
    // Nothing to press until the host has answered.
    expect(toggle.disabled).toBe(true);
    await vi.waitFor(() => expect([toggle.textContent, toggle.getAttribute('aria-pressed')]).toEqual(['ON', 'true']));
    fireEvent.click(toggle);
    await vi.waitFor(() => expect([toggle.textContent, toggle.disabled]).toEqual(['OFF', false]));
    expect(system).toBe(false);
    expect(invoke.mock.calls.filter(([n]) => n === 'set_autostart').map(([, a]) => a)).toEqual([{ enabled: false }]);
    expect(saved()).toEqual([]);

    refuse = true;
    fireEvent.click(toggle);
    await vi.waitFor(() =>
      expect(container.querySelector('[role="alert"]')?.textContent).toBe(en.settings.startAtLoginError),
    );
    expect([toggle.textContent, system]).toEqual(['OFF', false]);
  });

  it('switches the language at once from its row, keeps the choice and saves no settings record', async () => {
    localStorage.clear();
    initText();
    const { container } = showSettings();
    const select = container.querySelector<HTMLSelectElement>('#settings-language')!;
    expect([...select.options].map((o) => [o.value, o.textContent])).toEqual([
      ['system', 'System'],
      ['en', 'English'],
      ['es', 'Español'],
      ['de', 'Deutsch'],
      ['fr', 'Français'],
      ['pt-BR', 'Português (Brasil)'],
      ['pl', 'Polski'],
      ['tr', 'Türkçe'],
      ['ru', 'Русский'],
      ['ja', '日本語'],
      ['ko', '한국어'],
      ['zh-CN', '简体中文'],
    ]);
    expect(select.value).toBe('system');
    fireEvent.change(select, { target: { value: 'fr' } });
    await vi.waitFor(() => expect(container.querySelector('#settings-title')?.textContent).toBe('Réglages'));
    expect([select.value, select.options[0]?.textContent]).toEqual(['fr', 'Système']);
    expect(localStorage.getItem(LANGUAGE_CHOICE_KEY)).toBe('fr');
    fireEvent.change(select, { target: { value: 'system' } });
    await vi.waitFor(() => expect(container.querySelector('#settings-title')?.textContent).toBe('Settings'));
    expect(localStorage.getItem(LANGUAGE_CHOICE_KEY)).toBeNull();
    expect(saved()).toEqual([]);
  });

  it('binds each label to its button', () => {
    const { container, sound, position } = showSettings();
    const labels = [...container.querySelectorAll('label')];
    expect(labels.map((l) => [l.textContent, l.htmlFor])).toEqual([
      ['Sound alerts', sound.id],
      ['Bar position', position.id],
      ['Start Murmelo when I log in', 'settings-start-at-login'],
      ['Language', 'settings-language'],
      ['Start a session when another app uses the microphone', 'settings-auto-session'],
    ]);
    fireEvent.click(labels[0]);
    expect(sessionStore.getState().soundAlerts).toBe(true);
  });
});

/** A pointer pressed on `down` and released on `up`; the platform sends the click to the layer around both. */
function clickOn(down: Element, up: Element = down) {
  fireEvent.mouseDown(down);
  fireEvent.mouseUp(up);
  fireEvent.click(down === up ? down : up);
}

describe.each([
  [
    'SettingsDialog',
    (onClose: () => void) => <SettingsDialog onClose={onClose} onSettingsChange={() => saveSettings()} />,
    '.closeX',
  ],
  ['PrivacyDialog', (onClose: () => void) => <PrivacyDialog onClose={onClose} />, '.closeBtn'],
])('%s closing', (_name, make, closeControl) => {
  it('closes on its close control and on the dimmed layer, not on the card or a drag out of it', () => {
    const onClose = vi.fn();
    const { container } = render(make(onClose));
    const overlay = container.querySelector('.overlay')!;
    const card = container.querySelector('.card')!;
    clickOn(card.querySelector('p, .heading')!);
    clickOn(card);
    clickOn(card.querySelector('.heading')!, overlay);
    expect(onClose).not.toHaveBeenCalled();
    clickOn(overlay);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(container.querySelector(closeControl)!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe('PrivacyDialog', () => {
  it('shows the title, five sections in order and a Close button', () => {
    const { container } = render(<PrivacyDialog onClose={() => undefined} />);
    expect(container.querySelector('.title')?.textContent).toBe('Privacy Policy');
    expect([...container.querySelectorAll('.section .heading')].map((h) => h.textContent)).toEqual([
      'Audio Processing',
      'Data Storage',
      'Network Access',
      'Sponsors & Affiliate Links',
      'Your Rights',
    ]);
    expect([...container.querySelectorAll('.section .text')].map((p) => p.textContent)).toEqual([
      en.privacy.audioText,
      en.privacy.dataText,
      en.privacy.networkText,
      en.privacy.sponsorsText,
      en.privacy.rightsText,
    ]);
    expect(container.querySelector('.closeBtn')?.textContent).toBe('Close');
  });

  it('names the recommendation list among the network uses, in both languages', () => {
    expect(en.privacy.networkText).toBe(
      'Murmelo only connects to the internet to check for app updates and to load the list of product recommendations. ' +
        'No telemetry, analytics, or usage data is collected or transmitted.',
    );
    expect(es.privacy.networkText).toBe(
      'Murmelo solo se conecta a internet para buscar actualizaciones de la aplicación y para cargar la lista de ' +
        'recomendaciones de productos. No se recopila ni se transmite telemetría, analítica ni datos de uso.',
    );
  });
});
