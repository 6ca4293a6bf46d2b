// The programs a test file starts end with the file: a test that fails
// half-way leaves no helper, bus or mock behind to keep the file's process,
// and so the whole run, waiting for it. Waits for a program to exit are
// bounded as well.
import { after } from 'node:test';
import { once } from 'node:events';

const running = new Set();
after(() => {
  for (const child of running) child.kill('SIGKILL');
});

// Ends `child` with the test file if it is still running then.
export function owned(child) {
  running.add(child);
  child.once('exit', () => running.delete(child));
  return child;
}

// Resolves with `{ code, signal }` once `child` exits. After `ms` (a guard
// against a hang, wide enough for a sanitizer build on a busy machine) it
// kills the child and throws, with `details()` in the message.
export async function exitOf(child, ms = 60000, details = () => '') {
  if (child.exitCode !== null || child.signalCode !== null) return { code: child.exitCode, signal: child.signalCode };
  let timer;
  const timedOut = new Promise((resolve) => { timer = setTimeout(resolve, ms, null); });
  const exited = once(child, 'exit').then(([code, signal]) => ({ code, signal }));
  const result = await Promise.race([exited, timedOut]);
  clearTimeout(timer);
  if (result) return result;
  child.kill('SIGKILL');
  throw new Error(`${child.spawnfile} did not exit within ${ms} ms${details()}`);
}
