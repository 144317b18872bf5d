// The translation layer: picks the language at start (the user's choice, else the platform's), looks texts
// up by key with named values, and switches language live when the user chooses another.

import i18next, { type i18n as I18n } from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import type { TextKey, TextValues } from './catalogue';
import { de } from './de';
import { en } from './en';
import { es } from './es';
import { fr } from './fr';
import { ja } from './ja';
import { ko } from './ko';
import { pl } from './pl';
import { ptBR } from './ptBR';
import { ru } from './ru';
import { tr } from './tr';
import { zhCN } from './zhCN';

/** Local-storage key under which the language in use is remembered for a start without platform languages. */
export const LANGUAGE_CACHE_KEY = 'murmelo_language';

/** Local-storage key of the language chosen in the settings; absent while the system's language applies. */
export const LANGUAGE_CHOICE_KEY = 'murmelo_language_choice';

/** The languages the user can choose, each named in its own language (those names are never translated). */
export const LANGUAGES = [
  { code: 'en', name: 'English' },
  { code: 'es', name: 'Español' },
  { code: 'de', name: 'Deutsch' },
  { code: 'fr', name: 'Français' },
  { code: 'pt-BR', name: 'Português (Brasil)' },
  { code: 'pl', name: 'Polski' },
  { code: 'tr', name: 'Türkçe' },
  { code: 'ru', name: 'Русский' },
  { code: 'ja', name: '日本語' },
  { code: 'ko', name: '한국어' },
  { code: 'zh-CN', name: '简体中文' },
] as const;

export type LanguageCode = (typeof LANGUAGES)[number]['code'];
/** A language the user chose, or "system" for the platform's preferred languages. */
export type LanguageChoice = LanguageCode | 'system';

const isLanguageCode = (code: unknown): code is LanguageCode => LANGUAGES.some((l) => l.code === code);

/** The language chosen in the settings, or "system"; anything unreadable counts as "system". */
export function languageChoice(): LanguageChoice {
  try {
    const stored = localStorage.getItem(LANGUAGE_CHOICE_KEY);
    return isLanguageCode(stored) ? stored : 'system';
  } catch {
    return 'system';
  }
}

/**
 * Where a language without a catalogue of its own reads from. Portuguese from Portugal (or anywhere) reads
 * the Brazilian texts, the nearest there are. Chinese in the simplified script (mainland, Singapore, or no
 * region named) reads zh-CN; Taiwan, Hong Kong and Macau write the traditional script, which a reader of
 * it would rather not read in the other, so they read English.
 */
const CHAINS = {
  pt: ['pt-BR', 'en'],
  zh: ['zh-CN', 'en'],
  'zh-Hans': ['zh-CN', 'en'],
  'zh-Hant': ['en'],
  'zh-TW': ['en'],
  'zh-HK': ['en'],
  'zh-MO': ['en'],
  default: ['en'],
};

/** The language the texts shown for `language` are written in, as specific as the language in use allows. */
function writtenIn(layer: I18n, language: string): string {
  const shown = layer.languages.find((code) => layer.hasResourceBundle(code, 'translation')) ?? 'en';
  const part = (code: string) => code.split('-')[0]!.toLowerCase();
  return part(shown) === part(language) ? language : shown;
}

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
  const detector = new LanguageDetector();
  detector.addDetector({
    name: 'choice',
    lookup: () => {
      const choice = languageChoice();
      return choice === 'system' ? undefined : choice;
    },
  });
  next.on('languageChanged', (language) => {
    plainTexts.clear();
    // Screen readers, hyphenation, quotes, case mapping and the ideographs' fonts follow the texts'
    // language: the one in use where the texts are in it (es-MX), else the one they fall back to (English
    // texts on a zh-TW system are read as English, not as Chinese).
    if (typeof document !== 'undefined' && language) document.documentElement.lang = writtenIn(next, language);
    listeners.forEach((listener) => listener(language));
  });
  next.use(detector).init({
    resources: {
      en: { translation: en },
      es: { translation: es },
      de: { translation: de },
      fr: { translation: fr },
      'pt-BR': { translation: ptBR },
      pl: { translation: pl },
      tr: { translation: tr },
      ru: { translation: ru },
      ja: { translation: ja },
      ko: { translation: ko },
      'zh-CN': { translation: zhCN },
    },
    fallbackLng: CHAINS,
    // No supportedLngs: with it i18next would skip it-IT for a later "es", but the first candidate must win.
    initAsync: false,
    // Texts reach the page only as text nodes, so values stay as they are and are never read as markup.
    interpolation: { escapeValue: false },
    detection: {
      order: ['choice', 'navigator', 'localStorage', 'htmlTag'],
      caches: ['localStorage'],
      lookupLocalStorage: LANGUAGE_CACHE_KEY,
    },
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

/** The language the texts shown are written in: the one in use (es-MX), or the one it falls back to (en). */
export function textsLanguage(): string {
  const layer = textLayer();
  return writtenIn(layer, layer.language ?? 'en');
}

/** The language code in use as detected (for example "es-MX"), for locale-aware formatting. */
export function currentLanguage(): string {
  return textLayer().language;
}

/**
 * Applies a language at once and keeps the choice for later starts; "system" goes back to the platform's
 * preferred languages. Every view using the text hook re-renders, and the tray follows.
 */
export async function chooseLanguage(choice: LanguageChoice): Promise<void> {
  try {
    if (choice === 'system') localStorage.removeItem(LANGUAGE_CHOICE_KEY);
    else localStorage.setItem(LANGUAGE_CHOICE_KEY, choice);
  } catch {
    // Without storage the choice still applies until the app quits.
  }
  // Without a code the layer runs its detection again, now without a stored choice.
  await textLayer().changeLanguage(choice === 'system' ? undefined : choice);
}

/** Calls the listener whenever the language changes; returns the action that stops listening. */
export function onLanguageChanged(listener: (language: string) => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
