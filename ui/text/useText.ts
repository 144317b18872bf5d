// Preact hook through which views look texts up and re-render if the language changes.

import { useEffect, useState } from 'preact/hooks';
import { currentLanguage, onLanguageChanged, t } from './i18n';
import { richText } from './rich';

export interface TextApi {
  readonly t: typeof t;
  readonly richText: typeof richText;
  /** The language code in use, for example "es-MX". */
  readonly language: string;
}

export function useText(): TextApi {
  const [language, setLanguage] = useState(currentLanguage);
  useEffect(() => onLanguageChanged(setLanguage), []);
  return { t, richText, language };
}
