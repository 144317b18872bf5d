// Keeps the tray icon in step with the session: its look (idle, paused, or the zone's colour while metering)
// and its tooltip ("GOOD · 12:34 · limit 55"). The store changes sixty times a second; the host hears only
// of a new look or a new tooltip, so at most about once a second plus each zone change.
import { autoStartedWith, onAutoSessionChanged, sessionStore, type SessionStore } from '../engine';
import { onLanguageChanged, t } from '../text';
import { formatClock } from '../text/clockText';
import { invokeCommand } from '../host/invokeCommand';
import { ZONE_PALETTE } from '../styles/palette';

export interface TrayState {
  look: 'idle' | 'paused' | 'metering';
  zone?: string;
  color?: string;
  tooltip: string;
}

/** What the tray shows for the store as it is now, in the language in use. */
export function trayState(st: SessionStore): TrayState {
  if (!st.isActive) return { look: 'idle', tooltip: t('app.title') };
  const clock = formatClock(st.sessionSeconds);
  // A session an app started says so first: the user in a game never saw it start.
  const app = autoStartedWith();
  const why = app === null ? '' : `${t('app.autoStarted', { name: app || t('app.anotherApp') })} · `;
  if (st.isPaused)
    return { look: 'paused', tooltip: why + t('tray.pausedTooltip', { time: clock, limit: st.threshold }) };
  return {
    look: 'metering',
    zone: st.zone.name,
    color: ZONE_PALETTE[st.zone.name].color,
    tooltip: why + t('tray.tooltip', { zone: t(`zones.${st.zone.name}`), time: clock, limit: st.threshold }),
  };
}

/**
 * Tells the host the tray's state now and whenever it changes; returns the action that stops. `send` is the
 * host call (tests hand in their own).
 */
export function startTrayNotifier(
  send: (state: TrayState) => void = (state) => void invokeCommand('set_tray_state', { ...state }),
): () => void {
  // The fields the state is made of, compared with the last store seen before any text is built: most
  // store changes are levels within the same zone and second.
  let seen: SessionStore | undefined;
  let sent = '';
  const update = (st: SessionStore, force = false) => {
    const same =
      seen !== undefined &&
      st.isActive === seen.isActive &&
      st.isPaused === seen.isPaused &&
      st.zone === seen.zone &&
      st.sessionSeconds === seen.sessionSeconds &&
      st.threshold === seen.threshold;
    seen = st;
    if (same && !force) return;
    const state = trayState(st);
    const key = JSON.stringify(state);
    if (key === sent) return;
    sent = key;
    send(state);
  };
  update(sessionStore.getState(), true);
  const stopStore = sessionStore.subscribe((st) => update(st));
  const stopLanguage = onLanguageChanged(() => update(sessionStore.getState(), true));
  const stopAuto = onAutoSessionChanged(() => update(sessionStore.getState(), true));
  return () => {
    stopStore();
    stopLanguage();
    stopAuto();
  };
}
