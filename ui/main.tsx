// Entry of the UI document: picks the language, then mounts the root view inside its crash screen.
import { render } from 'preact';
import './styles/theme.css';
import { initText } from './text';
import { AppShell } from './shell/AppShell';
import { CrashScreen } from './views/CrashScreen';

// The language is chosen before the first view is drawn.
initText();

const root = document.getElementById('root');
if (root) {
  render(
    <CrashScreen>
      <AppShell />
    </CrashScreen>,
    root,
  );
}
