// The text catalogue's public face: initialise once at start, then look texts up by key.

export type { Catalogue, TextKey, TextValues } from './catalogue';
export { en } from './en';
export { de } from './de';
export { es } from './es';
export { fr } from './fr';
export { ptBR } from './ptBR';
export { pl } from './pl';
export { tr } from './tr';
export { ru } from './ru';
export { ja } from './ja';
export { ko } from './ko';
export { zhCN } from './zhCN';
export {
  LANGUAGES,
  LANGUAGE_CACHE_KEY,
  LANGUAGE_CHOICE_KEY,
  chooseLanguage,
  currentLanguage,
  initText,
  languageChoice,
  onLanguageChanged,
  t,
  textLayer,
  textsLanguage,
  type LanguageChoice,
  type LanguageCode,
} from './i18n';
export { captureEndText } from './captureTexts';
export { richText, splitStrong, type TextRun } from './rich';
export { useText, type TextApi } from './useText';
