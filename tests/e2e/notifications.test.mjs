// The notification methods of the helper as the host drives them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { HelperProcess } from './helper-process.mjs';

const inBundle = { env: { CALVORA_BUNDLE_IDENTIFIER: 'com.duzozozizu.calvora' } };
const outsideBundle = {
  env: { CALVORA_BUNDLE_IDENTIFIER: undefined, CALVORA_IDENTITY_FILE: '/nonexistent/identity.json' },
};
const isAuthorization = (m) => m.method === 'notify.authorization';

test('notify and alert methods answer ok and report permission once', async () => {
  const helper = new HelperProcess(inBundle);
  helper.send({ id: 1, method: 'notify.setup' });
  assert.deepEqual(await helper.reply(1), { id: 1, result: 'ok' });
  await helper.until((h) => h.messages.some(isAuthorization));
  assert.deepEqual(helper.messages.find(isAuthorization), {
    method: 'notify.authorization',
    params: { granted: true, error: '' },
  });

  helper.send({
    id: 2,
    method: 'alert.dispatch',
    params: { key: 'm1', title: 'Standup', conferenceUrl: 'https://meet/x', calendarIds: ['c1'] },
  });
  helper.send({ id: 3, method: 'alert.withdraw', params: { keys: ['m1'] } });
  helper.send({ id: 4, method: 'notify.clearAll' });
  helper.send({ id: 5, method: 'notify.setup' });
  for (const id of [2, 3, 4, 5]) assert.deepEqual(await helper.reply(id), { id, result: 'ok' });

  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  assert.equal(helper.messages.filter(isAuthorization).length, 1);
  assert.ok(!helper.logLines.some((l) => l.includes('Unknown method') || l.startsWith('E|')), helper.stderr);
});

test('alert.dispatch and alert.withdraw params of any shape are answered ok', async () => {
  const helper = new HelperProcess(inBundle);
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
  helper.send({ id: 101, method: 'alert.withdraw', params: 'keys' });
  for (let id = 1; id <= shapes.length; id += 1) assert.deepEqual(await helper.reply(id), { id, result: 'ok' });
  assert.deepEqual(await helper.reply(100), { id: 100, result: 'ok' });
  assert.deepEqual(await helper.reply(101), { id: 101, result: 'ok' });
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
});

test('outside the application bundle the helper warns and registers nothing', async () => {
  const helper = new HelperProcess(outsideBundle);
  helper.send({ id: 1, method: 'notify.setup' });
  helper.send({ id: 2, method: 'alert.dispatch', params: { key: 'k', title: 'T' } });
  helper.send({ method: 'notify.clearAll' });
  assert.deepEqual(await helper.reply(1), { id: 1, result: 'ok' });
  assert.deepEqual(await helper.reply(2), { id: 2, result: 'ok' });
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  assert.ok(
    helper.logLines.includes('W|Notifications|No bundle identity \u2014 not registering (running outside Calvora.app)'),
    helper.stderr,
  );
  assert.ok(
    helper.logLines.includes('W|Notifications|No bundle identity \u2014 skipping banner (running outside Calvora.app)'),
    helper.stderr,
  );
  // No permission event; the request without an id is carried out but never answered.
  assert.ok(!helper.messages.some(isAuthorization));
  assert.deepEqual(helper.messages.filter((m) => 'id' in m), [
    { id: 1, result: 'ok' },
    { id: 2, result: 'ok' },
  ]);
});

test('a banner whose calendars the Focus silences is suppressed', async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-alerts-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  fs.mkdirSync(path.join(root, 'run'), { mode: 0o700 });
  fs.mkdirSync(path.join(root, 'demo'));
  // Account a1 stays on; every calendar of a2 is silenced.
  fs.writeFileSync(
    path.join(root, 'demo', 'focus-filter.json'),
    JSON.stringify({ activeAccounts: ['a1'], activeCalendars: [], preventAccess: false }),
  );
  const helper = new HelperProcess({
    env: {
      ...inBundle.env,
      XDG_RUNTIME_DIR: path.join(root, 'run'),
      CALVORA_APP_GROUPS: '',
      KELVO_TRESK_DEMO: '1',
      CALVORA_USER_DATA_DIR: path.join(root, 'demo'),
    },
  });
  helper.send({ id: 1, method: 'alert.dispatch', params: { key: 'quiet', title: 'T', accountId: 'a2', calendarIds: ['c1'] } });
  helper.send({ id: 2, method: 'alert.dispatch', params: { key: 'loud', title: 'T', accountId: 'a1', calendarIds: ['c1'] } });
  helper.send({ id: 3, method: 'alert.dispatch', params: { key: 'unnamed', title: 'T', accountId: 'a2' } });
  for (const id of [1, 2, 3]) assert.deepEqual(await helper.reply(id), { id, result: 'ok' });
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  const suppressed = helper.logLines.filter((l) => l.startsWith('I|Focus|Banner suppressed'));
  assert.deepEqual(suppressed, ['I|Focus|Banner suppressed for quiet; its calendar is silenced by a Focus']);
});
