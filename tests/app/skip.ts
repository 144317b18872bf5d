// An intended skip: the test runner lists it with this reason and counts it as skipped. A test skipped
// any other way (it.skip, skipIf, todo) counts as one that did not run, which is a failure.
import type { TestContext } from 'vitest';

declare module 'vitest' {
  interface TaskMeta {
    skipReason?: string;
  }
}

export function skipBecause(ctx: TestContext, reason: string): never {
  ctx.task.meta.skipReason = reason;
  return ctx.skip(reason);
}
