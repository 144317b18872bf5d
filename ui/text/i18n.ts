// The translation layer: picks the language once at start and looks texts up by key with named values.

import i18next, { type i18n as I18n } from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import type { TextKey, TextValues } from './catalogue';
import { en } from './en';
import { es } from './es';

/** Local-storage key under which the language in use is remembered for a start without platform languages. */
export const LANGUAGE_CACHE_KEY = 'murmelo_language';

let instance: I18n | undefined;
// Views look the same fixed texts up on every render; a lookup through the layer costs more than a frame's
// drawing, so texts without values are kept per language.
const plainTexts = new Map<string, string>();
const listeners = new Set<(language: string) => void>();

/**
 * Creates the translation layer and picks the language: the platform's preferred languages first, then the
 * cached code, then the page's lang attribute. The first candidate is used as it is (es-MX, de-DE); lookups
 * then try it, its language part and English. Calling it again starts over with a fresh detection.
 */
export function initText(): I18n {
  const next = i18next.createInstance();
  next.use(LanguageDetector).init({
    resources: { en: { translation: en }, es: { translation: es } },
    fallbackLng: 'en',
    // No supportedLngs: with it i18next would skip de-DE for a later "es", but the first candidate must win.
    initAsync: false,
    // Texts reach the page only as text nodes, so values stay as they are and are never read as markup.
    interpolation: { escapeValue: false },
    detection: {
      order: ['navigator', 'localStorage', 'htmlTag'],
      caches: ['localStorage'],
      lookupLocalStorage: LANGUAGE_CACHE_KEY,
    },
  });
  next.on('languageChanged', (language) => {
    plainTexts.clear();
    listeners.forEach((listener) => listener(language));
  });
  plainTexts.clear();
  instance = next;
  return next;
}

/** The translation layer, created on first use when `initText` has not run (unit tests of single views). */
export function textLayer(): I18n {
  return instance ?? initText();
}

/** The text for a key with its named values filled in; `count` selects the "_other" form where there is one. */
export function t(key: TextKey, values?: TextValues): string {
  if (values === undefined) {
    const known = plainTexts.get(key);
    if (known !== undefined) return known;
  }
  const text = textLayer().t(key, { replace: values ?? {}, count: values?.count }) as string;
  if (values === undefined) plainTexts.set(key, text);
  return text;
}

/** The language code in use as detected (for example "es-MX"), for locale-aware formatting. */
export function currentLanguage(): string {
  return textLayer().language;
}

/** Calls the listener whenever the language changes; returns the action that stops listening. */
export function onLanguageChanged(listener: (language: string) => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
