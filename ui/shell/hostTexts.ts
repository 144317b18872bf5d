// Hands the host the texts it shows itself (the tray menu's items, its message when the window's document
// failed twice) in the language in use, at start and whenever the language changes. The host shows its own
// English ones until then.
import { onLanguageChanged, t, textsLanguage } from '../text';
import { invokeCommand } from '../host/invokeCommand';

export interface HostTexts {
  open: string;
  mini_mode: string;
  quit: string;
  /** "%1" is where the host puts the application's name. */
  window_stopped: string;
  reload: string;
  /** The language the texts are in, for the fonts that draw them ("zh-CN"). */
  language: string;
}

/** The host's texts in the language in use. */
export function hostTexts(): HostTexts {
  return {
    open: t('host.open'),
    mini_mode: t('app.miniMode'),
    quit: t('host.quit'),
    window_stopped: t('host.windowStopped', { name: '%1' }),
    reload: t('host.reload'),
    language: textsLanguage(),
  };
}

/** Sends the texts now and after each change of language; returns the action that stops. */
export function startHostTexts(
  send: (texts: HostTexts) => void = (texts) => void invokeCommand('set_host_texts', { ...texts }),
): () => void {
  send(hostTexts());
  return onLanguageChanged(() => send(hostTexts()));
}
