// Build settings of the UI build: from `make ui`'s environment (empty when unset) or from the project.
interface ImportMetaEnv {
  /** Origin of the sponsor feed, e.g. https://example.org; empty means built-in sponsors only. */
  readonly VITE_SPONSOR_FEED_ORIGIN?: string;
  /** The app's version, from CMake's project() line (ui/vite.config.ts). */
  readonly VITE_APP_VERSION: string;
}
