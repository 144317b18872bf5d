// Theme: every token with its value, the main view's classes and animations, and each view's class names.
// @vitest-environment node

import { readFileSync, readdirSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { ZONE_NAMES } from '../engine/zones';
import { ZONE_PALETTE, zoneRgba } from '../styles/palette';

const stylesDir = new URL('../styles/', import.meta.url);
const read = (file: string) => readFileSync(new URL(file, stylesDir), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
const theme = read('theme.css');
const squash = (value: string) => value.replace(/\s+/g, ' ').trim();

const tokens: Record<string, string> = {
  '--bg-base': '#080c14',
  '--bg-card': '#0d1117',
  '--bg-border': '#ffffff12',
  '--bg-elevated': '#131a24',
  '--text-primary': '#e2e8f0',
  '--text-secondary': '#94a3b8',
  '--text-muted': '#718096',
  '--zone-silent-rgb': '46, 204, 113',
  '--zone-silent-bg': '#0a1f12',
  '--zone-quiet-rgb': '0, 188, 212',
  '--zone-quiet-bg': '#071a1f',
  '--zone-good-rgb': '118, 255, 3',
  '--zone-good-bg': '#0f1f04',
  '--zone-loud-rgb': '255, 193, 7',
  '--zone-loud-bg': '#1f1400',
  '--zone-too-loud-rgb': '255, 23, 68',
  '--zone-too-loud-bg': '#1f0007',
  '--zone-silent': 'rgb(var(--zone-silent-rgb))',
  '--zone-quiet': 'rgb(var(--zone-quiet-rgb))',
  '--zone-good': 'rgb(var(--zone-good-rgb))',
  '--zone-loud': 'rgb(var(--zone-loud-rgb))',
  '--zone-too-loud': 'rgb(var(--zone-too-loud-rgb))',
  // The Latin stacks as they were, then the ideographs' fonts (Simplified Chinese forms unless the page's
  // language is Japanese or Korean).
  '--font-cjk': '"Noto Sans CJK SC", "Source Han Sans SC", "PingFang SC", "Microsoft YaHei", "WenQuanYi Micro Hei"',
  '--font-cjk-mono': '"Noto Sans Mono CJK SC", var(--font-cjk)',
  '--font-mono': '"SF Mono", "Cascadia Code", "Fira Code", "Courier New", monospace, var(--font-cjk-mono)',
  '--font-ui': '"SF Pro Display", "Segoe UI", system-ui, -apple-system, sans-serif, var(--font-cjk)',
  '--space-1': '4px',
  '--space-2': '8px',
  '--space-3': '12px',
  '--space-4': '16px',
  '--space-5': '20px',
  '--space-6': '24px',
  '--space-8': '32px',
  '--text-xs': '11px',
  '--text-sm': '12px',
  '--text-base': '14px',
  '--text-lg': '16px',
  '--text-xl': '20px',
  '--text-2xl': '24px',
  '--text-3xl': '32px',
  '--text-display': '48px',
  '--radius-sm': '4px',
  '--radius-md': '8px',
  '--radius-lg': '12px',
  '--radius-xl': '16px',
  '--radius-full': '9999px',
  '--transition-fast': '50ms ease',
  '--transition-med': '0.15s ease',
  '--focus-ring': '0 0 0 2px var(--bg-base), 0 0 0 4px var(--zone-quiet)',
};

const mainViewClasses = [
  'app',
  'alert-tier-1',
  'alert-tier-2',
  'alert-tier-3',
  'header',
  'title',
  'timer',
  'timer-paused',
  'main-row',
  'controls',
  'btn',
  'btn-start',
  'btn-pause',
  'btn-stop',
  'btn-mini',
  'footer-row',
  'shortcuts',
  'footer-actions',
  'privacy-link',
  'error',
  'warmup-section',
  'warmup-title',
  'warmup-text',
  'update-banner',
  'update-btn',
  'update-dismiss',
];

const viewModules: Record<string, { classes: string[]; animations?: string[] }> = {
  LevelGauge: {
    classes: ['wrapper', 'svg', 'filledArc', 'levelText', 'zoneText', 'limitLabel', 'streakText', 'shake', 'pulse'],
  },
  LevelBar: { classes: ['container', 'bar'] },
  HistoryWaveform: { classes: ['container', 'svg', 'limitLabel'] },
  LimitSlider: { classes: ['container', 'label', 'slider'] },
  SessionStatsPanel: { classes: ['container', 'stat', 'value', 'loud', 'streak', 'streakDim', 'label'] },
  MicSelector: { classes: ['container', 'label', 'select'] },
  SponsorCard: {
    classes: [
      'card',
      'header',
      'icon',
      'brandInfo',
      'brand',
      'title',
      'description',
      'footer',
      'tag',
      'cta',
      'inline',
      'inlineIcon',
      'inlineContent',
      'inlineTitle',
      'inlineDesc',
      'inlineCta',
    ],
  },
  SessionSummary: {
    classes: [
      'overlay',
      'card',
      'title',
      'stats',
      'stat',
      'value',
      'label',
      'delta',
      'zones',
      'zoneRow',
      'zoneName',
      'zoneBar',
      'zoneFill',
      'zonePct',
      'scoreCircle',
      'scoreValue',
      'scoreLabel',
      'scoreDelta',
      'tip',
      'target',
      'thresholdAdjust',
      'thresholdLabel',
      'thresholdSlider',
      'goalSuggestion',
      'goalText',
      'goalAccept',
      'actions',
      'button',
      'secondaryBtn',
      'copyBtn',
    ],
  },
  BreathingExercise: {
    classes: ['container', 'visual', 'ring', 'circle', 'textGroup', 'label', 'hint', 'counter', 'skipBtn'],
  },
  CalibrationWizard: {
    classes: [
      'overlay',
      'card',
      'title',
      'text',
      'featureList',
      'instruction',
      'meter',
      'meterFill',
      'countdown',
      'hint',
      'results',
      'resultItem',
      'resultValue',
      'resultLabel',
      'actions',
      'primary',
      'secondary',
      'breatheWrap',
      'micWrap',
    ],
  },
  SessionHistoryPanel: {
    classes: [
      'container',
      'header',
      'title',
      'count',
      'sparkline',
      'trend',
      'trendArrow',
      'trendText',
      'avgScore',
      'toggleBtn',
      'detailList',
      'detailHeader',
      'detailRow',
      'detailColDate',
      'detailCol',
    ],
  },
  MicroRestBanner: {
    classes: ['banner', 'iconWrap', 'content', 'title', 'text', 'dismiss'],
    animations: ['slideIn'],
  },
  ExportButton: { classes: ['btn'] },
  PrivacyDialog: { classes: ['overlay', 'card', 'title', 'content', 'section', 'heading', 'text', 'closeBtn'] },
  SettingsDialog: {
    classes: [
      'overlay',
      'card',
      'headerRow',
      'title',
      'closeX',
      'section',
      'heading',
      'infoText',
      'aboutGrid',
      'aboutLabel',
      'aboutValue',
      'toggleRow',
      'toggleLabel',
      'toggleOn',
      'toggleOff',
    ],
  },
};

/** Class names used as selectors (not the decimals of values such as 0.15s). */
const selectorClasses = (css: string) =>
  new Set([...css.replace(/\{[^{}]*\}/g, '{}').matchAll(/\.(-?[A-Za-z_][\w-]*)/g)].map((m) => m[1]));
const keyframes = (css: string) => new Set([...css.matchAll(/@keyframes\s+([\w-]+)/g)].map((m) => m[1]));

describe('global stylesheet', () => {
  const root = /:root\s*\{([^}]*)\}/.exec(theme)?.[1] ?? '';
  const declared = new Map([...root.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)].map((m) => [m[1], squash(m[2] ?? '')]));

  it('defines every token on the root with its value', () => {
    for (const [name, value] of Object.entries(tokens)) expect(declared.get(name), name).toBe(value);
  });

  it('has the main view classes and the alert and timer animations', () => {
    const classes = selectorClasses(theme);
    expect(mainViewClasses.filter((c) => !classes.has(c))).toEqual([]);
    expect([...keyframes(theme)].sort()).toEqual(['alert-pulse', 'alert-shake', 'timerBlink']);
  });

  it('runs both alert animations together at tier 3', () => {
    // The window shakes; the glow drawn over it pulses.
    const rules = (selector: string) =>
      [...theme.matchAll(new RegExp(`(?:^|[,}\\s])${selector}\\s*\\{([^}]*)\\}`, 'g'))].map((m) => squash(m[1]));
    expect(rules('\\.alert-tier-3::after')).toContain('animation: alert-pulse 0.5s ease-in-out infinite;');
    expect(rules('\\.alert-tier-3')).toContain('animation: alert-shake 0.4s ease-in-out infinite;');
  });
});

describe('view modules', () => {
  it.each(Object.entries(viewModules))('%s has its listed classes and animations', (view, { classes, animations }) => {
    const css = read(`${view}.module.css`);
    const defined = selectorClasses(css);
    expect(classes.filter((c) => !defined.has(c))).toEqual([]);
    const frames = keyframes(css);
    expect((animations ?? []).filter((a) => !frames.has(a))).toEqual([]);
  });

  it('use only tokens that the theme defines', () => {
    const files = readdirSync(stylesDir).filter((f) => f.endsWith('.css'));
    const used = files.flatMap((f) => [...read(f).matchAll(/var\((--[\w-]+)/g)].map((m) => `${f}: ${m[1]}`));
    expect(used.length).toBeGreaterThan(100);
    expect(used.filter((use) => !(use.split(': ')[1]! in tokens))).toEqual([]);
  });
});

describe('zone colours', () => {
  const uiDir = new URL('../', import.meta.url);
  const sources = (dir: string, ext: RegExp) =>
    readdirSync(new URL(dir, uiDir), { recursive: true, encoding: 'utf8' })
      .filter((f) => ext.test(f))
      .map((f) => [`${dir}${f}`, readFileSync(new URL(`${dir}${f}`, uiDir), 'utf8')] as const);
  const hex = (name: string) => tokens[`--zone-${name.toLowerCase().replace('_', '-')}-rgb`]!;

  it('reach the code from the theme tokens', () => {
    for (const name of ZONE_NAMES) {
      const token = `--zone-${name.toLowerCase().replace('_', '-')}`;
      const rgb = tokens[`${token}-rgb`]!.split(', ').map(Number);
      const { color, bg } = ZONE_PALETTE[name];
      expect(
        [color.slice(1, 3), color.slice(3, 5), color.slice(5, 7)].map((c) => parseInt(c, 16)),
        name,
      ).toEqual(rgb);
      expect(bg, name).toBe(tokens[`${token}-bg`]);
    }
    expect(zoneRgba('QUIET', 0.12)).toBe('rgba(0, 188, 212, 0.12)');
  });

  it('are written nowhere else, neither in stylesheets nor in code', () => {
    const literals = ZONE_NAMES.flatMap((name) => {
      const rgb = hex(name).split(', ');
      const digits = rgb.map((c) => Number(c).toString(16).padStart(2, '0')).join('');
      return [new RegExp(`#${digits}`, 'i'), new RegExp(`rgba?\\(\\s*${rgb.join('\\s*,\\s*')}\\b`)];
    });
    const files = [
      ...sources('styles/', /\.css$/).map(
        ([f, text]) => [f, f.endsWith('theme.css') ? text.split(/:root\s*\{[^}]*\}/).join('') : text] as const,
      ),
      ...sources('', /^(engine|flows|views|styles|bridge|text)\/.*\.tsx?$|^main\.tsx$/),
    ];
    expect(files.length).toBeGreaterThan(40);
    expect(files.filter(([, text]) => literals.some((l) => l.test(text))).map(([f]) => f)).toEqual([]);
  });
});

describe('composed stylesheets', () => {
  /** The properties a class sets in each state: `.cls` itself under '', `.cls:hover` under ':hover'. */
  const statesOf = (css: string, cls: string) => {
    const states = new Map<string, string[]>();
    for (const [, selectors, body] of css.matchAll(/([^{}]+)\{([^{}]*)\}/g))
      for (const sel of selectors!.split(',')) {
        const state = new RegExp(`^\\.${cls}((?::[\\w-]+)*)$`).exec(sel.trim())?.[1];
        if (state === undefined) continue;
        const props = body!
          .split(';')
          .map((d) => d.split(':')[0]!.trim())
          .filter(Boolean);
        states.set(state, [...(states.get(state) ?? []), ...props]);
      }
    return states;
  };
  const modules = readdirSync(stylesDir).filter((f) => f.endsWith('.module.css'));
  /** Every class that composes another stylesheet's: `[file, class, base file, base classes]`. */
  const compositions = modules.flatMap((file) =>
    [...read(file).matchAll(/\.([\w-]+)\s*\{[^}]*?composes:\s*([\w\s-]+?)\s+from\s+"\.\/([\w.]+)"/g)].map(
      (m) => [file, m[1]!, m[3]!, m[2]!.split(/\s+/)] as const,
    ),
  );

  // One home each for what several views draw alike.
  const dialog = { overlay: 'overlay from Dialog', card: 'card from Dialog', title: 'title from Dialog' };
  const sections = { section: 'section from Dialog', heading: 'heading from Dialog' };
  const row = { container: 'row from ControlRow', label: 'label from ControlRow' };
  it.each([
    ['SettingsDialog', { ...dialog, ...sections, languageSelect: 'dropDown from DropDown' }],
    ['PrivacyDialog', { ...dialog, ...sections }],
    ['SessionSummary', dialog],
    ['CalibrationWizard', dialog],
    ['ExportButton', { btn: 'ghost feedback from GhostButton' }],
    ['BreathingExercise', { skipBtn: 'ghost feedback from GhostButton' }],
    ['SessionHistoryPanel', { toggleBtn: 'ghost from GhostButton' }],
    ['LimitSlider', row],
    ['MicSelector', { ...row, select: 'dropDown from DropDown' }],
  ])('%s composes its shared classes', (view, classes) => {
    const found = compositions
      .filter(([file]) => file === `${view}.module.css`)
      .map(([, cls, base, bases]) => [cls, `${bases.join(' ')} from ${base.replace('.module.css', '')}`]);
    expect(Object.fromEntries(found)).toEqual(classes);
  });

  // A property set in the same state both by a base and by the class composing it would depend on the order
  // the stylesheets load in; `composes` comes first in its rule.
  it('set none of the properties of what they compose again in the same state', () => {
    expect(compositions.length).toBeGreaterThan(20);
    const clashes = compositions.flatMap(([file, cls, baseFile, bases]) => {
      const own = statesOf(read(file), cls);
      const base = read(baseFile);
      const problems = own.get('')?.[0] === 'composes' ? [] : [`${file} .${cls}: composes not first`];
      for (const b of bases) {
        const theirs = statesOf(base, b);
        if (theirs.size === 0) problems.push(`${file} .${cls}: ${baseFile} has no .${b}`);
        for (const [state, props] of own)
          for (const p of props.filter((p) => theirs.get(state)?.includes(p)))
            problems.push(`${file} .${cls}${state}: ${p}`);
      }
      return problems;
    });
    expect(clashes).toEqual([]);
  });
});
