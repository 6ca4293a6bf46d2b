// The Focus filter as the host sees it: "focusFilter.changed" at start-up
// and after every "com.duzozozizu.calvora.focusFilterChanged" posting, read
// only from the folder the environment or the app group names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { HelperProcess, isolatedEnv } from './helper-process.mjs';

const NOTIFICATION = 'com.duzozozizu.calvora.focusFilterChanged';
const NO_FILTER = { activeAccounts: [], activeCalendars: [], preventAccess: false, isFilterActive: false };

function sandbox(t) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-focus-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  return {
    root,
    env: isolatedEnv(root, runtime),
    write(file, value) {
      const target = path.join(root, file);
      fs.mkdirSync(path.dirname(target), { recursive: true });
      fs.writeFileSync(target, typeof value === 'string' ? value : JSON.stringify(value));
    },
    // What the Focus filter extension does after writing the file.
    post(name = NOTIFICATION) {
      fs.writeFileSync(path.join(runtime, 'calvora-notifications', `${name}@e2e-${Date.now()}-${Math.random()}`), '');
    },
  };
}

const focusEvents = (helper) => helper.messages.filter((m) => m.method === 'focusFilter.changed').map((m) => m.params);

test('at start-up the demo file is read and reported', async (t) => {
  const s = sandbox(t);
  s.write('demo/focus-filter.json', {
    activeAccounts: ['a1', 'a2'], activeCalendars: ['a1|primary'], preventAccess: true, isFilterActive: false, timestamp: 1,
  });
  const helper = new HelperProcess({ env: s.env });
  await helper.end();
  assert.deepEqual(focusEvents(helper), [
    { activeAccounts: ['a1', 'a2'], activeCalendars: ['a1|primary'], preventAccess: true, isFilterActive: true },
  ]);
  assert.ok(helper.logLines.includes('I|Focus|Filter active: 2 account(s) and 1 calendar(s) stay on'));
  const started = helper.logLines.indexOf('I|Lifecycle|CalvoraHelper started');
  const focus = helper.logLines.findIndex((l) => l.startsWith('I|Focus|'));
  const reading = helper.logLines.indexOf('I|RPC|Started reading from stdin');
  assert.ok(started < focus && focus < reading, 'the filter is set up before requests are read');
});

test('every posting of the notification reloads the file', async (t) => {
  const s = sandbox(t);
  const helper = new HelperProcess({ env: s.env });
  await helper.until((h) => focusEvents(h).length === 1);
  s.write('demo/focus-filter.json', { activeAccounts: ['a1'] });
  s.post();
  s.post();
  s.post('some.other.notification');
  await helper.until((h) => focusEvents(h).length === 3);
  helper.send({ id: 1, method: 'defaults.query' });
  await helper.reply(1);
  await helper.end();
  const on = { activeAccounts: ['a1'], activeCalendars: [], preventAccess: false, isFilterActive: true };
  assert.deepEqual(focusEvents(helper), [NO_FILTER, on, on]);
});

test('outside demo mode the file comes from the app-group container', async (t) => {
  const s = sandbox(t);
  s.write('data/group-containers/T.group.calvora/focus-filter.json', { activeCalendars: ['a1|x'] });
  s.write('demo/focus-filter.json', { activeAccounts: ['demo'] });
  const helper = new HelperProcess({
    env: { ...s.env, KELVO_TRESK_DEMO: 'true', CALVORA_APP_GROUPS: 'T.group.calvora,second' },
  });
  await helper.end();
  assert.deepEqual(focusEvents(helper), [
    { activeAccounts: [], activeCalendars: ['a1|x'], preventAccess: false, isFilterActive: true },
  ]);
});

test('a group or a folder that points elsewhere never leads the read out of it', async (t) => {
  const s = sandbox(t);
  s.write('data/focus-filter.json', { activeAccounts: ['escaped'] }); // what group-containers/.. would reach
  s.write('outside/focus-filter.json', { activeAccounts: ['escaped'] });
  fs.mkdirSync(path.join(s.root, 'demo'));
  fs.symlinkSync(path.join(s.root, 'outside/focus-filter.json'), path.join(s.root, 'demo/focus-filter.json'));
  for (const env of [{ KELVO_TRESK_DEMO: '0', CALVORA_APP_GROUPS: '..' }, { KELVO_TRESK_DEMO: '1' }]) {
    const helper = new HelperProcess({ env: { ...s.env, ...env } });
    await helper.end();
    // The start-up report comes whatever the file says, so the check cannot pass on no event.
    const events = focusEvents(helper);
    assert.equal(events.length, 1, helper.stdout);
    assert.ok(!events[0].activeAccounts.includes('escaped'), JSON.stringify(events[0]));
    assert.equal(events[0].isFilterActive, false);
  }
});

test('a broken file is no filter and the helper keeps serving', async (t) => {
  const s = sandbox(t);
  for (const text of ['', 'not json', '[1]', '{"activeAccounts":["a1",', '{"activeAccounts":[1],"preventAccess":"yes"}']) {
    s.write('demo/focus-filter.json', text);
    const helper = new HelperProcess({ env: s.env });
    helper.send({ id: 1, method: 'calendars.update' });
    await helper.reply(1);
    await helper.end();
    assert.deepEqual(focusEvents(helper), [NO_FILTER], text);
    assert.ok(helper.logLines.includes('I|Focus|No filter; everything stays on'));
  }
});
