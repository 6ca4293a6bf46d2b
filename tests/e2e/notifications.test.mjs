// The notification methods of the helper, driven as the host drives them:
// JSON lines on standard input, replies and events on standard output, log
// lines on standard error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import path from 'node:path';

const helperPath = path.resolve(process.env.CALVORA_BUILD_DIR ?? 'build', 'bin', 'CalvoraHelper');

function startHelper(extraEnv = {}) {
  const env = { ...process.env, ...extraEnv };
  for (const [key, value] of Object.entries(extraEnv)) if (value === undefined) delete env[key];
  const child = spawn(helperPath, [], { stdio: ['pipe', 'pipe', 'pipe'], env });
  const output = [];
  const errors = [];
  const waiters = [];
  const wake = () => {
    for (const waiter of [...waiters]) waiter();
  };
  createInterface({ input: child.stdout }).on('line', (line) => {
    output.push(JSON.parse(line));
    wake();
  });
  createInterface({ input: child.stderr }).on('line', (line) => {
    errors.push(line);
    wake();
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return {
    output,
    errors,
    send(message) {
      child.stdin.write(JSON.stringify(message) + '\n');
    },
    // Resolves once `check()` is true; fails after two seconds.
    until(check, what) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), 2000);
        const waiter = () => {
          if (!check()) return;
          clearTimeout(timer);
          waiters.splice(waiters.indexOf(waiter), 1);
          resolve();
        };
        waiters.push(waiter);
        waiter();
      });
    },
    reply(id) {
      return this.until(() => output.some((m) => m.id === id), `reply ${id}`).then(() =>
        output.find((m) => m.id === id),
      );
    },
    async close() {
      child.stdin.end();
      return exited;
    },
  };
}

test('notify and alert methods answer ok and report permission', async () => {
  const helper = startHelper({ CALVORA_BUNDLE_IDENTIFIER: 'com.duzozozizu.calvora' });
  helper.send({ id: 1, method: 'notify.setup' });
  assert.deepEqual(await helper.reply(1), { id: 1, result: 'ok' });
  await helper.until(() => helper.output.some((m) => m.method === 'notify.authorization'), 'authorization');
  assert.deepEqual(
    helper.output.find((m) => m.method === 'notify.authorization'),
    { method: 'notify.authorization', params: { granted: true, error: '' } },
  );

  helper.send({
    id: 2,
    method: 'alert.dispatch',
    params: { key: 'm1', title: 'Standup', kind: 'meeting', conferenceUrl: 'https://meet/x', calendarIds: ['c1'] },
  });
  helper.send({ id: 3, method: 'alert.withdraw', params: { keys: ['m1'] } });
  helper.send({ id: 4, method: 'notify.clearAll' });
  for (const id of [2, 3, 4]) assert.deepEqual(await helper.reply(id), { id, result: 'ok' });

  assert.equal(await helper.close(), 0);
  assert.equal(helper.output.filter((m) => m.method === 'notify.authorization').length, 1);
  assert.ok(!helper.errors.some((line) => line.includes('Unknown method')), helper.errors.join('\n'));
  assert.ok(!helper.errors.some((line) => line.startsWith('E|')), helper.errors.join('\n'));
});

test('alert.dispatch params of any shape are answered ok', async () => {
  const helper = startHelper({ CALVORA_BUNDLE_IDENTIFIER: 'com.duzozozizu.calvora' });
  const shapes = [
    undefined,
    null,
    42,
    'text',
    [],
    ['key', 'title'],
    {},
    { key: 1, title: 2 },
    { key: 'k', title: 'T', calendarIds: [1, null, {}], accountId: ['a'], kind: { invite: true } },
    { key: 'k'.repeat(100000), title: 'T'.repeat(100000), body: '\u0000\n\r' },
    { key: 'k', title: 'T', calendarIds: 'c1', conferenceUrl: null, subtitle: 1e308 },
  ];
  shapes.forEach((params, index) => {
    const request = { id: index + 1, method: 'alert.dispatch' };
    if (params !== undefined) request.params = params;
    helper.send(request);
  });
  helper.send({ id: 100, method: 'alert.withdraw', params: { keys: [1, 2] } });
  for (let id = 1; id <= shapes.length; id += 1) assert.deepEqual(await helper.reply(id), { id, result: 'ok' });
  assert.deepEqual(await helper.reply(100), { id: 100, result: 'ok' });
  assert.equal(await helper.close(), 0);
});

test('outside the application bundle the helper warns and posts nothing', async () => {
  const helper = startHelper({ CALVORA_BUNDLE_IDENTIFIER: undefined });
  helper.send({ id: 1, method: 'notify.setup' });
  helper.send({ id: 2, method: 'alert.dispatch', params: { key: 'k', title: 'T' } });
  helper.send({ method: 'notify.clearAll' });
  assert.deepEqual(await helper.reply(1), { id: 1, result: 'ok' });
  assert.deepEqual(await helper.reply(2), { id: 2, result: 'ok' });
  assert.equal(await helper.close(), 0);
  assert.ok(
    helper.errors.includes('W|Notifications|No bundle identity \u2014 not registering (running outside Calvora.app)'),
    helper.errors.join('\n'),
  );
  assert.ok(
    helper.errors.includes('W|Notifications|No bundle identity \u2014 skipping banner (running outside Calvora.app)'),
    helper.errors.join('\n'),
  );
  assert.ok(!helper.output.some((m) => m.method === 'notify.authorization'));
  // The request without an id is carried out but never answered.
  assert.equal(helper.output.length, 2);
});
