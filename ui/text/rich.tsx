// Texts with an emphasised run ("<strong>…</strong>") turned into Preact nodes, everything else plain text.

import type { ComponentChildren } from 'preact';
import type { TextKey, TextValues } from './catalogue';
import { textLayer } from './i18n';

export interface TextRun {
  readonly text: string;
  readonly strong: boolean;
}

const STRONG_RUN = /<strong>([\s\S]*?)<\/strong>/g;

/** Splits a catalogue text into plain and emphasised runs; any other markup stays literal text. */
export function splitStrong(template: string): TextRun[] {
  const runs: TextRun[] = [];
  let last = 0;
  for (const match of template.matchAll(STRONG_RUN)) {
    const start = match.index ?? 0;
    if (start > last) runs.push({ text: template.slice(last, start), strong: false });
    runs.push({ text: match[1] ?? '', strong: true });
    last = start + match[0].length;
  }
  if (last < template.length) runs.push({ text: template.slice(last), strong: false });
  return runs;
}

/**
 * The text for a key as nodes: its `<strong>` runs bold, the rest plain. The markup is taken from the
 * catalogue text before the values go in, so a value can never become markup, whatever it holds.
 */
export function richText(key: TextKey, values?: TextValues): ComponentChildren[] {
  const layer = textLayer();
  const data = values ?? {};
  const template = layer.t(key, { count: values?.count, skipInterpolation: true }) as string;
  const fill = (run: string) => layer.services.interpolator.interpolate(run, data, layer.language, {});
  return splitStrong(template).map((run, i) =>
    run.strong ? <strong key={i}>{fill(run.text)}</strong> : fill(run.text),
  );
}
