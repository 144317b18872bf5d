// Shape of a text catalogue and the dotted keys views look texts up by, derived from the English one.

import { en } from './en';

/** Every language holds exactly the English groups and keys, each a plain text. */
export type Catalogue = { readonly [G in keyof typeof en]: { readonly [K in keyof (typeof en)[G]]: string } };

type DottedKeys<T> = {
  [G in keyof T & string]: { [K in keyof T[G] & string]: `${G}.${K}` }[keyof T[G] & string];
}[keyof T & string];

/** A text's name, such as `app.start`; plural forms are looked up through their bare key with `count`. */
export type TextKey = Exclude<DottedKeys<typeof en>, `${string}_other`>;

/** Named values put into a text (`{{version}}`); `count` also chooses the plural form. */
export type TextValues = { readonly count?: number } & { readonly [name: string]: string | number | undefined };
