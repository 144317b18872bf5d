// The text catalogue's public face: initialise once at start, then look texts up by key.

export type { Catalogue, TextKey, TextValues } from './catalogue';
export { en } from './en';
export { es } from './es';
export { LANGUAGE_CACHE_KEY, currentLanguage, initText, onLanguageChanged, t, textLayer } from './i18n';
export { richText, splitStrong, type TextRun } from './rich';
export { useText, type TextApi } from './useText';
