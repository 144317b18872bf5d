// The settings dialog: sound alerts and the mini bar's corner, each saved with the whole record at once,
// the start at login (kept by the system, not in the record), the language (kept in local storage, applied
// at once), the global shortcuts as the desktop has bound them (with its own dialog to change them where it
// has one) and a line when they cannot work in this session, and the version.
import { useEffect, useRef, useState } from 'preact/hooks';
import {
  autoSessionOn,
  autoSessionUnavailable,
  onAutoSessionChanged,
  sessionStore,
  setAutoSessionOn,
  useSession,
  type MiniPosition,
} from '../engine';
import s from '../styles/SettingsDialog.module.css';
import { LANGUAGES, chooseLanguage, languageChoice, useText, type LanguageChoice } from '../text';
import {
  acceleratorLabel,
  configureShortcuts,
  followShortcuts,
  readShortcutBindings,
  type ShortcutsState,
  type ShortcutsUnavailableReason,
} from '../host/globalShortcuts';
import { changeLoginStart, readLoginStart } from '../host/loginStart';
import { useBackdropClose } from './backdrop';

/** The UI document's own version; the host is not asked. */
export const APP_VERSION = import.meta.env.VITE_APP_VERSION;

export interface SettingsDialogProps {
  onClose: () => void;
  /**
   * Writes every setting as the store holds it now, so a limit moved but not yet saved is written too.
   */
  onSettingsChange: () => void;
}

function toggleSoundAlerts(): void {
  const store = sessionStore.getState();
  store.setSoundAlerts(!store.soundAlerts);
}

function toggleMiniPosition(): void {
  const store = sessionStore.getState();
  const next: MiniPosition = store.miniPosition === 'top-right' ? 'top-left' : 'top-right';
  store.setMiniPosition(next);
}

/** A setting's ON/OFF switch. */
function OnOffButton(props: { id: string; on: boolean; disabled?: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      id={props.id}
      class={props.on ? s.toggleOn : s.toggleOff}
      aria-pressed={props.on}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.on ? 'ON' : 'OFF'}
    </button>
  );
}

const SHORTCUTS_TEXT = {
  wayland: 'settings.shortcutsWayland',
  xwayland: 'settings.shortcutsXwayland',
  no_x11: 'settings.shortcutsNoX11',
  portal_refused: 'settings.shortcutsPortalRefused',
  portal_cancelled: 'settings.shortcutsPortalCancelled',
  portal_closed: 'settings.shortcutsPortalClosed',
} as const satisfies Record<ShortcutsUnavailableReason, string>;

/** What the host says of the global shortcuts, following its changes; null until it has answered. */
function useShortcutsState(): ShortcutsState | null {
  const [state, setState] = useState<ShortcutsState | null>(null);
  useEffect(() => followShortcuts(setState), []);
  return state;
}

/**
 * The two shortcuts, each with what the desktop says it is bound to, or else its own accelerator; a button
 * to the desktop's own dialog where it has one; the line saying why they cannot work, when they cannot.
 */
function ShortcutsSection() {
  const { t } = useText();
  const state = useShortcutsState();
  const [failed, setFailed] = useState(false);
  const bindings = readShortcutBindings();
  const keys = (id: 'toggle' | 'mini') => {
    const bound = state?.shortcuts.find((b) => b.id === id);
    if (bound?.trigger === '') return t('settings.shortcutUnset');
    if (bound?.trigger) return bound.trigger;
    const accelerator = bound?.accelerator ?? bindings[id];
    return typeof accelerator === 'string' ? acceleratorLabel(accelerator) : t('settings.shortcutUnset');
  };
  const change = () => {
    setFailed(false);
    void configureShortcuts().then((done) => setFailed(!done));
  };
  return (
    <section class={s.section} aria-labelledby="settings-shortcuts">
      <h3 class={s.heading} id="settings-shortcuts">
        {t('settings.shortcutsTitle')}
      </h3>
      {(['toggle', 'mini'] as const).map((id) => (
        <div class={s.toggleRow} key={id} data-shortcut={id}>
          <span class={s.toggleLabel}>{t(id === 'toggle' ? 'settings.shortcutToggle' : 'settings.shortcutMini')}</span>
          <kbd class={s.shortcutKeys}>{keys(id)}</kbd>
        </div>
      ))}
      {state?.configurable && (
        <div class={s.toggleRow}>
          <span />
          <button type="button" id="settings-shortcuts-change" class={s.toggleOff} onClick={change}>
            {t('settings.shortcutsChange')}
          </button>
        </div>
      )}
      {failed && (
        <p class={s.shortcutsNote} role="alert">
          {t('settings.shortcutsChangeError')}
        </p>
      )}
      {state?.reason && (
        <p class={s.shortcutsNote} role="note">
          {t(SHORTCUTS_TEXT[state.reason])}
        </p>
      )}
    </section>
  );
}

/**
 * Whether the system starts Murmelo at login, as the host finds it (null until it has answered), whether it
 * failed to change it, and the switch. The system's own record is the state, so it is read again after a change.
 */
function useLoginStart(): { on: boolean | null; busy: boolean; failed: boolean; toggle: () => void } {
  const [on, setOn] = useState<boolean | null>(null);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    void readLoginStart().then((value) => {
      if (open.current && value !== undefined) setOn(value);
    });
    return () => {
      open.current = false;
    };
  }, []);
  const toggle = () => {
    if (on === null || busy) return;
    setBusy(true);
    void (async () => {
      const done = await changeLoginStart(!on);
      const now = await readLoginStart();
      if (!open.current) return;
      setFailed(!done);
      if (now !== undefined) setOn(now);
      setBusy(false);
    })();
  };
  return { on, busy, failed, toggle };
}

/** Whether sessions start with other apps' use of the microphone, and why the server cannot tell, if so. */
function useAutoSessionSetting(): { on: boolean; unavailable: string | null } {
  const read = () => ({ on: autoSessionOn(), unavailable: autoSessionUnavailable() });
  const [state, setState] = useState(read);
  useEffect(() => onAutoSessionChanged(() => setState(read())), []);
  return state;
}

/** The language drop-down: the system's languages or one of the catalogues, named in its own language. */
function LanguageRow() {
  const { t, language } = useText();
  // Read again on each language change, which is also how a choice made here shows.
  const choice = languageChoice();
  return (
    <div class={s.toggleRow} data-language={language}>
      <label class={s.toggleLabel} for="settings-language">
        {t('settings.language')}
      </label>
      <select
        id="settings-language"
        class={s.languageSelect}
        value={choice}
        onChange={(e) => void chooseLanguage((e.currentTarget as HTMLSelectElement).value as LanguageChoice)}
      >
        <option value="system">{t('settings.languageSystem')}</option>
        {LANGUAGES.map((l) => (
          <option key={l.code} value={l.code} lang={l.code}>
            {l.name}
          </option>
        ))}
      </select>
    </div>
  );
}

export function SettingsDialog({ onClose, onSettingsChange }: SettingsDialogProps) {
  const { t } = useText();
  const soundAlerts = useSession((st) => st.soundAlerts);
  const miniPosition = useSession((st) => st.miniPosition);
  const loginStart = useLoginStart();
  const autoSession = useAutoSessionSetting();
  const backdrop = useBackdropClose(onClose);
  return (
    <div class={s.overlay} {...backdrop}>
      <div class={s.card} role="dialog" aria-modal="true" aria-labelledby="settings-title">
        <div class={s.headerRow}>
          <h2 class={s.title} id="settings-title">
            {t('settings.title')}
          </h2>
          <button type="button" class={s.closeX} aria-label={t('privacy.close')} onClick={onClose}>
            ×
          </button>
        </div>

        <section class={s.section}>
          <h3 class={s.heading}>{t('settings.soundTitle')}</h3>
          <p class={s.infoText}>{t('settings.soundDesc')}</p>
          <div class={s.toggleRow}>
            <label class={s.toggleLabel} for="settings-sound-alerts">
              {t('settings.soundAlerts')}
            </label>
            <OnOffButton
              id="settings-sound-alerts"
              on={soundAlerts}
              onClick={() => {
                toggleSoundAlerts();
                onSettingsChange();
              }}
            />
          </div>
        </section>

        <section class={s.section}>
          <h3 class={s.heading}>{t('settings.miniTitle')}</h3>
          <div class={s.toggleRow}>
            <label class={s.toggleLabel} for="settings-bar-position">
              {t('settings.miniPosition')}
            </label>
            <button
              type="button"
              id="settings-bar-position"
              class={s.toggleOff}
              onClick={() => {
                toggleMiniPosition();
                onSettingsChange();
              }}
            >
              {miniPosition === 'top-right' ? t('settings.topRight') : t('settings.topLeft')}
            </button>
          </div>
        </section>

        <section class={s.section}>
          <h3 class={s.heading}>{t('settings.startupTitle')}</h3>
          <p class={s.infoText}>{t('settings.startAtLoginDesc')}</p>
          <div class={s.toggleRow}>
            <label class={s.toggleLabel} for="settings-start-at-login">
              {t('settings.startAtLogin')}
            </label>
            <OnOffButton
              id="settings-start-at-login"
              on={loginStart.on === true}
              disabled={loginStart.on === null || loginStart.busy}
              onClick={loginStart.toggle}
            />
          </div>
          {loginStart.failed && (
            <p class={s.shortcutsNote} role="alert">
              {t('settings.startAtLoginError')}
            </p>
          )}
        </section>

        <ShortcutsSection />

        <section class={s.section}>
          <LanguageRow />
        </section>

        <section class={s.section}>
          <h3 class={s.heading}>{t('settings.autoSessionTitle')}</h3>
          <p class={s.infoText}>{t('settings.autoSessionDesc')}</p>
          <div class={s.toggleRow}>
            <label class={s.toggleLabel} for="settings-auto-session">
              {t('settings.autoSession')}
            </label>
            <OnOffButton
              id="settings-auto-session"
              on={autoSession.on}
              onClick={() => setAutoSessionOn(!autoSession.on)}
            />
          </div>
          {autoSession.on && autoSession.unavailable !== null && (
            <p class={s.shortcutsNote} role="note" title={autoSession.unavailable}>
              {t('settings.autoSessionUnavailable')}
            </p>
          )}
        </section>

        <section class={s.section}>
          <h3 class={s.heading}>{t('settings.aboutTitle')}</h3>
          <div class={s.aboutGrid}>
            <span class={s.aboutLabel}>{t('settings.version')}</span>
            <span class={s.aboutValue}>{APP_VERSION}</span>
          </div>
        </section>
      </div>
    </div>
  );
}
