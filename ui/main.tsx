// Entry of the UI document: mounts the root view into #root.
import { render } from 'preact';

function Placeholder() {
  return <div class="app">Murmelo</div>;
}

const root = document.getElementById('root');
if (root) render(<Placeholder />, root);
