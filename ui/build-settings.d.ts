// Build settings handed to the UI build by `make ui` (empty when unset).
interface ImportMetaEnv {
  /** Origin of the sponsor feed, e.g. https://example.org; empty means built-in sponsors only. */
  readonly VITE_SPONSOR_FEED_ORIGIN?: string;
}
