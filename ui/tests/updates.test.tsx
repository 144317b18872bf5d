// The update notice and its host calls: the check's answer, install then restart, silence on failure,
// one install at a time, and the notice's buttons.
import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { vi } from 'vitest';
import { initText } from '../text';
import { RolledBackNotice, UpdateNotice } from '../views/UpdateNotice';
import { checkForUpdate, checkRolledBack, installUpdate } from '../host/updates';

// The host: every call is recorded; an answer that is a function is called, an Error is thrown.
const host = vi.hoisted(() => ({
  calls: [] as { name: string; args: Record<string, unknown> }[],
  answers: {} as Record<string, unknown>,
}));
vi.mock('../host/bridge', () => {
  let next = 1;
  class Channel {
    id = next++;
    closed = false;
    close() {
      this.closed = true;
    }
    toJSON() {
      return { __channel: this.id };
    }
  }
  return {
    Channel,
    invoke: async (name: string, args: Record<string, unknown>) => {
      host.calls.push({ name, args: JSON.parse(JSON.stringify(args)) as Record<string, unknown> });
      let answer = host.answers[name];
      if (typeof answer === 'function') answer = await (answer as () => unknown)();
      if (answer instanceof Error) throw answer.message;
      return answer ?? null;
    },
  };
});

const HANDLE = { rid: 7, currentVersion: '1.0.4', version: '1.1.0', date: null, body: null, rawJson: {} };
const names = () => host.calls.map((c) => c.name);

beforeEach(() => {
  host.calls = [];
  host.answers = {};
  initText();
});
afterEach(cleanup);

describe('checkForUpdate', () => {
  it('answers the offered version and lets go of the handle', async () => {
    host.answers['plugin:updater|check'] = HANDLE;
    expect(await checkForUpdate()).toEqual({ available: true, version: '1.1.0' });
    await waitFor(() => expect(host.calls).toContainEqual({ name: 'plugin:resources|close', args: { rid: 7 } }));
    expect(host.calls[0]).toEqual({ name: 'plugin:updater|check', args: {} });
  });

  it.each([
    ['no update', null],
    ['a failed check', new Error('update endpoint did not respond with a successful status code')],
    ['an answer that is not a handle', { version: 3 }],
  ])('answers not available for %s', async (_what, answer) => {
    host.answers['plugin:updater|check'] = answer;
    expect(await checkForUpdate()).toEqual({ available: false });
  });
});

describe('installUpdate', () => {
  it('checks again, installs with a progress channel, then restarts', async () => {
    host.answers['plugin:updater|check'] = HANDLE;
    await installUpdate();
    expect(names()).toEqual([
      'plugin:updater|check',
      'plugin:updater|download_and_install',
      'plugin:resources|close',
      'plugin:process|restart',
    ]);
    const install = host.calls[1].args;
    expect(install['rid']).toBe(7);
    expect(install['onEvent']).toEqual({ __channel: expect.any(Number) });
  });

  it('stops silently when nothing is offered or the install fails', async () => {
    host.answers['plugin:updater|check'] = null;
    await expect(installUpdate()).resolves.toBeUndefined();
    expect(names()).toEqual(['plugin:updater|check']);

    host.calls = [];
    host.answers['plugin:updater|check'] = HANDLE;
    host.answers['plugin:updater|download_and_install'] = new Error('the signature does not match');
    await expect(installUpdate()).resolves.toBeUndefined();
    expect(names()).not.toContain('plugin:process|restart');
    expect(names()).toContain('plugin:resources|close');
  });

  it('never runs two installs at once', async () => {
    let finish!: () => void;
    host.answers['plugin:updater|check'] = HANDLE;
    host.answers['plugin:updater|download_and_install'] = () => new Promise<null>((r) => (finish = () => r(null)));
    const first = installUpdate();
    const second = installUpdate();
    await waitFor(() => expect(names()).toContain('plugin:updater|download_and_install'));
    finish();
    await Promise.all([first, second]);
    expect(names().filter((n) => n === 'plugin:updater|download_and_install')).toHaveLength(1);
    expect(names().filter((n) => n === 'plugin:process|restart')).toHaveLength(1);

    // Once finished, a new press starts a new install.
    host.answers['plugin:updater|download_and_install'] = null;
    await installUpdate();
    expect(names().filter((n) => n === 'plugin:updater|download_and_install')).toHaveLength(2);
  });
});

describe('UpdateNotice', () => {
  it('shows the version, installs on "Update" and hides on "×"', async () => {
    host.answers['plugin:updater|check'] = HANDLE;
    const dismissed = vi.fn();
    const { container } = render(<UpdateNotice version="1.1.0" onDismiss={dismissed} />);
    expect(container.querySelector('.update-banner span')?.textContent).toBe('Update v1.1.0 available');
    const buttons = container.querySelectorAll('button');
    expect([...buttons].map((b) => b.textContent)).toEqual(['Update', '×']);
    fireEvent.click(container.querySelector('.update-btn')!);
    await waitFor(() => expect(names()).toContain('plugin:process|restart'));
    expect(dismissed).not.toHaveBeenCalled();
    fireEvent.click(container.querySelector('.update-dismiss')!);
    expect(dismissed).toHaveBeenCalledTimes(1);
  });
});

describe('an update that was rolled back', () => {
  it.each([
    ['the undone version', { version: '1.1.0' }, '1.1.0'],
    ['nothing undone', null, undefined],
    ['a failed call', new Error('Command plugin:updater|rolled_back not allowed by ACL'), undefined],
    ['an answer without a version', { version: 3 }, undefined],
  ])('reads %s', async (_what, answer, expected) => {
    host.answers['plugin:updater|rolled_back'] = answer;
    expect(await checkRolledBack()).toBe(expected);
  });

  it('says so in the chosen language and hides on "×"', async () => {
    const dismissed = vi.fn();
    const { container } = render(<RolledBackNotice version="1.1.0" onDismiss={dismissed} />);
    expect(container.querySelector('.update-rolled-back span')?.textContent).toBe(
      'Update v1.1.0 did not start, so the previous version was put back.',
    );
    fireEvent.click(container.querySelector('.update-dismiss')!);
    expect(dismissed).toHaveBeenCalledTimes(1);
  });
});
