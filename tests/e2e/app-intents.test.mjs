// The Focus-filter extension program as the system would run it: one call
// per run, JSON out, and an applied filter reaching a running helper of the
// same app group as "focusFilter.changed".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { HelperProcess, buildDir } from './helper-process.mjs';

const extensionPath = path.join(buildDir, 'bin', 'CalvoraAppIntents');
const GROUP = 'T.group.calvora';

function sandbox(t) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-intents-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const container = path.join(root, 'data', 'group-containers', GROUP);
  const env = {
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: path.join(root, 'data'),
    CALVORA_IDENTITY_FILE: path.join(root, 'no-identity.json'),
    CALVORA_APP_GROUPS: GROUP,
    CALVORA_APP_GROUP_IDENTIFIER: GROUP,
    KELVO_TRESK_DEMO: '0',
  };
  return {
    container,
    env,
    writeAccounts(accounts) {
      fs.mkdirSync(container, { recursive: true, mode: 0o700 });
      fs.writeFileSync(path.join(container, 'accounts.json'), JSON.stringify(accounts));
    },
    run(...args) {
      const result = spawnSync(extensionPath, args, { env: { ...process.env, ...env }, encoding: 'utf8' });
      return { status: result.status, stdout: result.stdout, stderr: result.stderr };
    },
  };
}

const ACCOUNTS = [
  { id: 'a1', name: 'Work', email: 'w@x.com', color: '#FF0000', calendars: [{ id: 'primary', name: 'Main' }] },
  { id: 'a2', name: 'Home', calendars: [{ id: 'family', name: 'Family', color: '#00FF00' }] },
];

const focusEvents = (helper) => helper.messages.filter((m) => m.method === 'focusFilter.changed').map((m) => m.params);

test('perform while a helper of the same group runs: the helper reports the chosen filter', async (t) => {
  const s = sandbox(t);
  s.writeAccounts(ACCOUNTS);
  const helper = new HelperProcess({ env: s.env });
  await helper.until((h) => focusEvents(h).length === 1);

  const params = { accounts: ['a2'], calendars: ['a2|family', 'a1|primary'], preventAccess: true };
  const result = s.run('perform', '--params', JSON.stringify(params));
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, '{}\n');
  assert.match(result.stderr, /\[info\] \(AppIntents\) Posted com\.duzozozizu\.calvora\.focusFilterChanged\n/);

  await helper.until((h) => focusEvents(h).length === 2);
  await helper.end();
  assert.deepEqual(focusEvents(helper)[1], {
    activeAccounts: ['a2'],
    activeCalendars: ['a1|primary', 'a2|family'], // the accounts file's order
    preventAccess: true,
    isFilterActive: true,
  });
  const log = fs.readFileSync(path.join(s.container, 'logs', 'app-intents-extension.log'), 'utf8');
  assert.match(log, /\[info\] \(AppIntents\) perform: 1 account\(s\) and 2 calendar\(s\) on, preventAccess: true\n/);
});

test('entities come as JSON with their colour dots as base64 PNG', (t) => {
  const s = sandbox(t);
  s.writeAccounts(ACCOUNTS);
  const result = s.run('entities', 'accounts', '--ids', '["a1"]');
  assert.equal(result.status, 0, result.stderr);
  const answer = JSON.parse(result.stdout);
  assert.equal(answer.typeDisplayRepresentation, 'Calvora Account');
  assert.equal(answer.entities.length, 1);
  const [work] = answer.entities;
  assert.deepEqual([work.id, work.name, work.detail, work.colorHex], ['a1', 'Work', 'w@x.com', '#FF0000']);
  const png = Buffer.from(work.displayRepresentation.image, 'base64');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [72, 48]);
});

test('a broken accounts file offers nothing, and bad params do nothing with status 2', (t) => {
  const s = sandbox(t);
  fs.mkdirSync(s.container, { recursive: true, mode: 0o700 });
  fs.writeFileSync(path.join(s.container, 'accounts.json'), '{"not":"an array"}');
  const entities = s.run('entities', 'calendars');
  assert.equal(entities.status, 0);
  assert.deepEqual(JSON.parse(entities.stdout).entities, []);
  assert.match(entities.stderr, /accounts\.json unreadable; offering nothing to filter/);

  for (const params of ['not json', '{"accounts":"a1"}', '{"preventAccess":"yes"}']) {
    const result = s.run('perform', '--params', params);
    assert.equal(result.status, 2, params);
    assert.equal(result.stdout, '');
    assert.match(result.stderr, /--params/);
  }
  assert.ok(!fs.existsSync(path.join(s.container, 'focus-filter.json')));
});

test('a change notification that cannot go out is logged with its reason; the file still counts', (t) => {
  const s = sandbox(t);
  s.writeAccounts(ACCOUNTS);
  const folder = path.join(s.env.XDG_RUNTIME_DIR, 'calvora-notifications');
  fs.writeFileSync(folder, ''); // where the notification folder belongs
  const result = s.run('perform', '--params', '{"accounts":["a1"]}');
  assert.equal(result.status, 0, result.stderr);
  assert.ok(fs.existsSync(path.join(s.container, 'focus-filter.json')));
  const lines = result.stderr.split('\n').filter((l) => l).map((l) => l.replace(/^\[[^\]]*\] /, ''));
  assert.deepEqual(lines.slice(-3), [
    '[info] (AppIntents) Wrote focus-filter.json',
    `[error] (AppIntents) Distributed notifications are off: ${folder} is not a folder`,
    '[error] (AppIntents) Failed to post com.duzozozizu.calvora.focusFilterChanged',
  ]);
});
