// Shape of a text catalogue and the dotted keys views look texts up by, derived from the English one.

import { en } from './en';

type English = typeof en;

/** The bare keys of a group that have a plural form ("cyclesLeft" of "cyclesLeft_other"). */
type PluralBases<T> = { [K in keyof T & string]: K extends `${infer B}_other` ? B : never }[keyof T & string];

/** The plural categories beyond "one" and "other" that some languages count in (Russian, Polish). */
export type ExtraPluralCategory = 'few' | 'many';

/**
 * Every language holds exactly the English groups and keys, each a plain text; a language whose plural
 * rules have more forms holds those too, beside the bare key (one) and "_other".
 */
export type Catalogue = {
  readonly [G in keyof English]: { readonly [K in keyof English[G]]: string } & {
    readonly [K in `${PluralBases<English[G]>}_${ExtraPluralCategory}`]?: string;
  };
};

type DottedKeys<T> = {
  [G in keyof T & string]: { [K in keyof T[G] & string]: `${G}.${K}` }[keyof T[G] & string];
}[keyof T & string];

/** A text's name, such as `app.start`; plural forms are looked up through their bare key with `count`. */
export type TextKey = Exclude<DottedKeys<English>, `${string}_other`>;

/** Named values put into a text (`{{version}}`); `count` also chooses the plural form. */
export type TextValues = { readonly count?: number } & { readonly [name: string]: string | number | undefined };
