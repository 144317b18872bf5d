// The UI document as the app shows it, with its store reachable as window.__store: the screenshot
// bench drives the store to fixed states and photographs the views.
import { render } from 'preact';
import '../../ui/styles/theme.css';
import { sessionStore } from '../../ui/engine';
import { initText } from '../../ui/text';
import { AppShell } from '../../ui/shell/AppShell';

(window as unknown as { __store: typeof sessionStore }).__store = sessionStore;
initText();
render(<AppShell />, document.getElementById('root')!);
