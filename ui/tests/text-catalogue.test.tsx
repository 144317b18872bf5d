// Text catalogue: matching languages, language choice at start, plural forms and text-only values.

import { render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  LANGUAGE_CACHE_KEY,
  LANGUAGE_CHOICE_KEY,
  chooseLanguage,
  currentLanguage,
  de,
  en,
  es,
  fr,
  initText,
  ja,
  ko,
  languageChoice,
  pl,
  ptBR,
  richText,
  ru,
  t,
  textLayer,
  tr,
  useText,
  zhCN,
  type TextKey,
} from '../text';

type Tree = { readonly [group: string]: { readonly [key: string]: string } };

const flatten = (tree: Tree) =>
  new Map(Object.entries(tree).flatMap(([group, keys]) => Object.entries(keys).map(([k, v]) => [`${group}.${k}`, v])));

const namedValues = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();
const strongRuns = (text: string) => [text.split('<strong>').length - 1, text.split('</strong>').length - 1];

/** Starts the text layer as a platform with these preferred languages would. */
function startWith(languages: string[], cached?: string) {
  vi.stubGlobal('navigator', { languages, language: languages[0] });
  if (cached) localStorage.setItem(LANGUAGE_CACHE_KEY, cached);
  initText();
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.lang = 'en';
});

afterEach(() => {
  vi.unstubAllGlobals();
  initText();
});

const CATALOGUES = { es, de, fr, 'pt-BR': ptBR, pl, tr, ru, ja, ko, 'zh-CN': zhCN };
type Code = keyof typeof CATALOGUES;

// The plural forms a language counts in beyond the bare key (one) and "_other", as i18next names them.
const EXTRA_PLURALS: Partial<Record<Code, string[]>> = { ru: ['few', 'many'], pl: ['few', 'many'] };

describe('catalogues', () => {
  const english = flatten(en);
  const pluralKeys = [...english.keys()].filter((k) => k.endsWith('_other')).map((k) => k.replace(/_other$/, ''));

  it.each(Object.entries(CATALOGUES))('%s holds exactly the English keys and its plural forms', (code, catalogue) => {
    const extra = (EXTRA_PLURALS[code as Code] ?? []).flatMap((form) => pluralKeys.map((k) => `${k}_${form}`));
    expect([...flatten(catalogue).keys()].sort()).toEqual([...english.keys(), ...extra].sort());
    expect(english.size).toBe(188);
  });

  it.each(Object.entries(CATALOGUES))('%s keeps every named value and emphasised run', (_, catalogue) => {
    const other = flatten(catalogue);
    for (const [key, translated] of other) {
      const text = english.get(key) ?? english.get(key.replace(/_(few|many)$/, '_other')) ?? '';
      expect(translated.trim(), key).not.toBe('');
      expect(namedValues(translated), key).toEqual(namedValues(text));
      expect(strongRuns(translated), key).toEqual(strongRuns(text));
    }
  });

  // Each plural text in the form the language's own rules pick for the counts the views show (French and
  // Brazilian Portuguese count 0 as singular, German and Spanish as plural; Russian and Polish tell 2-4 from
  // 5-20 and 12 from 22; Chinese, Japanese and Korean have one form).
  it.each(['en', ...Object.keys(CATALOGUES)])('%s picks its plural forms by its own rules', (language) => {
    const texts = flatten(language === 'en' ? en : CATALOGUES[language as Code]);
    startWith([language]);
    const rules = new Intl.PluralRules(language);
    for (const key of pluralKeys) {
      for (const count of [0, 1, 2, 3, 5, 12, 21, 22, 25, 100, 112]) {
        const category = rules.select(count);
        const form = category === 'one' ? key : `${key}_${category}`;
        expect(texts.has(form), `${language} ${form}`).toBe(true);
        const expected = (texts.get(form) ?? '').replace('{{count}}', String(count));
        expect(t(key as TextKey, { count }), `${key} ${count}`).toBe(expected);
      }
    }
    expect(pluralKeys.length).toBeGreaterThan(0);
  });

  it.each([
    ['ru', 1, 'Остался 1 вдох'],
    ['ru', 3, 'Осталось 3 вдоха'],
    ['ru', 11, 'Осталось 11 вдохов'],
    ['ru', 21, 'Остался 21 вдох'],
    ['pl', 1, 'Został 1 oddech'],
    ['pl', 4, 'Zostały 4 oddechy'],
    ['pl', 12, 'Zostało 12 oddechów'],
    ['pl', 22, 'Zostały 22 oddechy'],
    ['tr', 3, '3 nefes kaldı'],
    ['ja', 3, 'あと 3 回'],
  ])('%s reads %i breaths as a native speaker would', (language, count, text) => {
    startWith([language]);
    expect(t('breathing.cyclesLeft', { count })).toBe(text);
  });

  // The zone names are shown in capitals; the wizard lists them as words. Each language's own case mapping
  // turns the one into the other (Turkish "İyi" → "İYİ", "Sessiz" → "SESSİZ", where the default mapping
  // would give "IYI" and "SESSIZ").
  it.each(Object.entries({ en, ...CATALOGUES }))('%s writes its zone names in its own capitals', (code, catalogue) => {
    const listed = /[(（]([^)）]*)[)）]/.exec(catalogue.calibration.featureZonesDesc)?.[1] ?? '';
    const words = listed.split(/[,、・]\s*/);
    expect(words.map((w) => w.toLocaleUpperCase(code))).toEqual(Object.values(catalogue.zones));
    const { paused, badgeNoMic, badgeNoSound, badgeOpening } = catalogue.app;
    for (const upper of [
      ...Object.values(catalogue.zones),
      paused,
      badgeNoMic,
      badgeNoSound,
      badgeOpening,
      catalogue.wave.limit,
    ])
      expect(upper.toLocaleUpperCase(code)).toBe(upper);
    // The tips name a zone in capitals as the gauge shows it ("TOO LOUD" before the "LOUD" inside it).
    const byLength = Object.entries(en.zones).sort(([, a], [, b]) => b.length - a.length);
    for (const [key, english] of Object.entries(en.summary)) {
      let rest: string = english;
      for (const [zone, name] of byLength) {
        if (!rest.includes(name)) continue;
        rest = rest.replaceAll(name, '');
        const translated = catalogue.summary[key as keyof typeof en.summary];
        expect(translated, `${key} ${zone}`).toContain(catalogue.zones[zone as keyof typeof en.zones]);
      }
    }
  });

  it('would map the Turkish capitals wrongly by the default case mapping', () => {
    expect(tr.zones.GOOD).toBe('İYİ');
    expect('İyi'.toUpperCase()).toBe('İYI');
    expect('Sessiz'.toUpperCase()).not.toBe(tr.zones.SILENT);
  });
});

describe('language choice', () => {
  it.each<{ platform: string[]; cached?: string; page?: string; start: string; language: string }>([
    { platform: ['es-MX'], cached: undefined, start: 'Iniciar', language: 'es-MX' },
    { platform: ['de-DE', 'es'], cached: undefined, start: 'Starten', language: 'de-DE' },
    { platform: ['es'], cached: 'en', start: 'Iniciar', language: 'es' },
    { platform: [], cached: 'es-AR', start: 'Iniciar', language: 'es-AR' },
    { platform: [], cached: undefined, start: 'Start', language: 'en' },
    { platform: [], cached: undefined, page: 'es', start: 'Iniciar', language: 'es' },
    { platform: ['de-AT'], cached: undefined, start: 'Starten', language: 'de-AT' },
    { platform: ['fr-CA', 'en'], cached: undefined, start: 'Démarrer', language: 'fr-CA' },
    { platform: ['pt-BR'], cached: undefined, start: 'Iniciar', language: 'pt-BR' },
    { platform: ['pt-PT'], cached: 'de', start: 'Iniciar', language: 'pt-PT' },
    { platform: ['it-IT', 'de'], cached: undefined, start: 'Start', language: 'it-IT' },
    // Simplified Chinese wherever the simplified script is written or no region is named; the traditional
    // script's regions read English rather than the other script.
    ...['zh', 'zh-CN', 'zh-SG', 'zh-Hans', 'zh-Hans-CN'].map((code) => ({
      platform: [code],
      cached: undefined,
      start: '开始',
      language: code,
    })),
    ...['zh-TW', 'zh-Hant', 'zh-Hant-TW', 'zh-HK'].map((code) => ({
      platform: [code],
      cached: undefined,
      start: 'Start',
      language: code,
    })),
    { platform: ['ru-RU'], cached: undefined, start: 'Старт', language: 'ru-RU' },
    { platform: ['ja-JP'], cached: undefined, start: '開始', language: 'ja-JP' },
    { platform: ['ko-KR'], cached: undefined, start: '시작', language: 'ko-KR' },
    { platform: ['pl-PL'], cached: undefined, start: 'Start', language: 'pl-PL' },
    { platform: ['tr-TR'], cached: undefined, start: 'Başlat', language: 'tr-TR' },
    { platform: ['uk-UA', 'ru'], cached: undefined, start: 'Start', language: 'uk-UA' },
  ])('platform $platform, cached $cached → $start', ({ platform, cached, page, start, language }) => {
    if (page) document.documentElement.lang = page;
    startWith(platform, cached);
    expect(t('app.start')).toBe(start);
    expect(currentLanguage()).toBe(language);
    expect(localStorage.getItem(LANGUAGE_CACHE_KEY)).toBe(language);
  });

  it.each([
    ['zh-SG', 'zh-SG', '过大'],
    ['zh-TW', 'en', 'TOO LOUD'],
    ['zh-Hant-HK', 'en', 'TOO LOUD'],
    ['pt-PT', 'pt-PT', 'MUITO ALTO'],
    ['tr-TR', 'tr-TR', 'ÇOK YÜKSEK'],
  ])('marks the page as written in the texts’ language on a %s system', (platform, lang, zone) => {
    startWith([platform]);
    expect(t('zones.TOO_LOUD')).toBe(zone);
    expect(document.documentElement.lang).toBe(lang);
  });

  it('reads the Brazilian texts for European Portuguese', () => {
    startWith(['pt-PT']);
    expect(t('zones.TOO_LOUD')).toBe(ptBR.zones.TOO_LOUD);
    expect(t('history.sessions', { count: 4 })).toBe('4 sessões');
  });

  it('puts a language chosen in the settings before the platform, at once and at the next start', async () => {
    startWith(['es-MX']);
    expect(languageChoice()).toBe('system');
    await chooseLanguage('de');
    expect(t('app.start')).toBe('Starten');
    expect(document.documentElement.lang).toBe('de');
    expect(localStorage.getItem(LANGUAGE_CHOICE_KEY)).toBe('de');

    initText();
    expect(currentLanguage()).toBe('de');
    expect(languageChoice()).toBe('de');

    await chooseLanguage('system');
    expect(currentLanguage()).toBe('es-MX');
    expect(localStorage.getItem(LANGUAGE_CHOICE_KEY)).toBeNull();
  });

  it('ignores a stored choice that names no catalogue', () => {
    startWith(['fr-FR'], undefined);
    localStorage.setItem(LANGUAGE_CHOICE_KEY, 'xx');
    initText();
    expect(languageChoice()).toBe('system');
    expect(currentLanguage()).toBe('fr-FR');
  });

  it('shows Spanish texts with their values for any Spanish variant', () => {
    startWith(['es-ES']);
    expect(t('zones.TOO_LOUD')).toBe('MUY ALTO');
    expect(t('threshold.limit', { value: 55 })).toBe('Límite: 55');
    expect(t('breathing.cyclesLeft', { count: 1 })).toBe('1 respiración restante');
    expect(t('breathing.cyclesLeft', { count: 3 })).toBe('3 respiraciones restantes');
  });
});

describe('lookups', () => {
  it.each([
    [1, '1 breath left'],
    [2, '2 breaths left'],
    [0, '0 breaths left'],
  ])('chooses the plural form for count %i', (count, text) => {
    startWith(['en-US']);
    expect(t('breathing.cyclesLeft', { count })).toBe(text);
  });

  it('answers in the new language once the language changes', async () => {
    startWith(['en-US']);
    expect(t('app.start')).toBe('Start');
    await textLayer().changeLanguage('es');
    expect(t('app.start')).toBe('Iniciar');
  });

  it('serves every count from a key without a plural form', () => {
    startWith(['en-US']);
    expect(t('history.sessions', { count: 1 })).toBe('1 sessions');
    expect(t('history.sessions', { count: 12 })).toBe('12 sessions');
  });

  it('shows a value holding markup as those characters', () => {
    startWith(['en-US']);
    const version = '2.0 <img src=x onerror="alert(1)"> & {{count}}';
    const { container } = render(<p>{t('app.updateAvailable', { version })}</p>);
    expect(container.textContent).toBe(`Update v${version} available`);
    expect(container.querySelector('img')).toBeNull();
  });
});

describe('emphasised runs', () => {
  it('renders only the catalogue run bold and its value as text', () => {
    startWith(['en-US']);
    const { container } = render(<p>{richText('summary.targetHit', { percent: '<strong>9</strong>' })}</p>);
    const bold = container.querySelectorAll('strong');
    expect(bold).toHaveLength(1);
    expect(bold[0]?.textContent).toBe('<strong>9</strong>%');
    expect(container.textContent).toBe('Target hit! You stayed in the Good zone <strong>9</strong>% of the time.');
  });

  it('renders Spanish runs and texts without emphasis', () => {
    startWith(['es-MX']);
    const { container } = render(
      <div>
        <p>{richText('calibration.howText1')}</p>
        <p>{richText('app.micError')}</p>
      </div>,
    );
    expect([...container.querySelectorAll('strong')].map((s) => s.textContent)).toEqual(['10 segundos']);
    expect(container.querySelectorAll('p')[1]?.textContent).toBe(es.app.micError);
  });

  it('are available to views through the hook', () => {
    startWith(['es']);
    function Goal() {
      const text = useText();
      return (
        <p data-lang={text.language}>
          {text.t('summary.vsLast')} {text.richText('summary.goalText', { threshold: 37 })}
        </p>
      );
    }
    const { container } = render(<Goal />);
    expect(container.querySelector('strong')?.textContent).toBe('37');
    expect(container.querySelector('p')?.dataset['lang']).toBe('es');
    expect(container.textContent).toMatch(/^vs anterior ¡Has puntuado/);
  });
});
