// The line a capture's end reason shows: each tells the user what happened and what to do about it.
import type { CaptureEndReason } from '../host/capture';
import type { TextKey } from './catalogue';

/**
 * The text for a capture that did not open (`during` false) or that ended a running session (`during`
 * true); none for a capture called off before it opened.
 */
export function captureEndText(reason: CaptureEndReason, during = false): TextKey | null {
  switch (reason) {
    case 'stopped':
      return null;
    case 'not_found':
      return 'app.micNotFound';
    case 'no_input':
      return 'app.micNone';
    case 'denied':
      return 'app.micError';
    case 'server_gone':
      return during ? 'app.micServerStopped' : 'app.micServerGone';
    case 'source_gone':
      return 'app.micDisconnected';
    case 'failed':
      return during ? 'app.micDisconnected' : 'app.micFailed';
  }
}
