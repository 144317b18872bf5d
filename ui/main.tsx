// Entry of the UI document: mounts the root view into #root.
import { render } from 'preact';
import './styles/theme.css';
import { initText } from './text';
// Loaded for its test hook (window.__murmeloBridge) until a view calls the host itself.
import './bridge';

// The language is chosen before the first view is drawn.
initText();

function Placeholder() {
  return <div class="app">Murmelo</div>;
}

const root = document.getElementById('root');
if (root) render(<Placeholder />, root);
