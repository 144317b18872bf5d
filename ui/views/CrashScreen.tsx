// Error boundary around the whole view tree: a failed render shows a recovery screen instead of a blank window.
import { Component, Fragment, options, type ComponentChildren } from 'preact';
import { crashScreenLook as look } from '../styles/crashScreen';

interface InternalVNode {
  type?: unknown;
  __?: InternalVNode | null;
}

// Preact hands the failing vnode only to its internal error hook (as preact/debug uses it), so the chain of
// views is taken there; the hook itself stays Preact's and is called on.
const hooks = options as unknown as { __e?: (error: unknown, vnode: InternalVNode, ...rest: unknown[]) => void };
let lastChain: string[] = [];
const catchError = hooks.__e;
if (catchError) {
  hooks.__e = (error, vnode, ...rest) => {
    lastChain = viewChain(vnode);
    catchError(error, vnode, ...rest);
  };
}

/** Names of the components from the failing one up to the root, innermost first. */
function viewChain(vnode: InternalVNode | null | undefined): string[] {
  const names: string[] = [];
  for (let v = vnode; v; v = v.__) {
    const type = v.type;
    if (typeof type === 'function') {
      const named = type as { displayName?: string; name?: string };
      names.push(named.displayName || named.name || 'Anonymous');
    }
  }
  return names;
}

interface CrashState {
  error: unknown;
  /** Bumped by "Try Again" so the tree below mounts afresh. */
  attempt: number;
}

const NO_ERROR = Symbol('no error');

export class CrashScreen extends Component<{ children?: ComponentChildren }, CrashState> {
  override state: CrashState = { error: NO_ERROR, attempt: 0 };

  static override getDerivedStateFromError(error: unknown): Partial<CrashState> {
    return { error };
  }

  override componentDidCatch(error: unknown, info: { componentStack?: string }): void {
    const chain = info.componentStack ?? lastChain.join(' < ');
    console.error('Murmelo crashed:', error, chain ? `\nin ${chain}` : '');
  }

  private readonly tryAgain = () => this.setState((s) => ({ error: NO_ERROR, attempt: s.attempt + 1 }));

  private readonly reload = () => window.location.reload();

  override render() {
    const { error, attempt } = this.state;
    if (error === NO_ERROR) return <Fragment key={attempt}>{this.props.children}</Fragment>;
    const text = (error as { message?: unknown } | null)?.message;
    const message = typeof text === 'string' && text ? text : 'An unexpected error occurred.';
    return (
      <div role="alert" style={look.screen}>
        <div style={look.badge}>!</div>
        <h1 style={look.heading}>Something went wrong</h1>
        <p style={look.message}>{message}</p>
        <div style={look.buttons}>
          <button type="button" style={look.tryAgain} onClick={this.tryAgain}>
            Try Again
          </button>
          <button type="button" style={look.reload} onClick={this.reload}>
            Reload App
          </button>
        </div>
      </div>
    );
  }
}
