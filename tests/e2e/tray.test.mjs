// The menu-bar tray as the host drives it: "tray.create", "tray.destroy" and
// "tray.update", the meeting-transition log lines, and the Focus filter's
// prune after every snapshot.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { middayZone } from './clock.mjs';
import { HelperProcess, isolatedEnv } from './helper-process.mjs';

// A helper with its own Focus-filter folder (demo mode), in a zone where it
// is midday now, so a meeting about to start is today's.
function sandbox(t, filter) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-tray-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  if (filter) {
    fs.mkdirSync(path.join(root, 'demo'));
    fs.writeFileSync(path.join(root, 'demo', 'focus-filter.json'), JSON.stringify(filter));
  }
  return { TZ: middayZone().TZ, ...isolatedEnv(root, runtime) };
}

// The tray's lines apart from where the status item is shown.
const trayLines = (helper) => helper.logLines.filter((l) => l.startsWith('I|Tray|') && !l.includes('the status item'));

test('the tray methods answer "ok" whatever their params, and only with an id', async (t) => {
  const helper = new HelperProcess({ env: sandbox(t) });
  helper.send({ method: 'tray.create' });
  helper.send({ id: 1, method: 'tray.create' });
  helper.send({ id: 2, method: 'tray.update', params: { accounts: [{ id: 'a1' }], menuBarDisplayMode: 'dayOfMonth' } });
  for (const [id, params] of [[3, [1, 2]], [4, 'text'], [5, null], [6, 42]])
    helper.send({ id, method: 'tray.update', params });
  helper.send({ id: 7, method: 'tray.update' });
  helper.send({ id: 8, method: 'tray.destroy' });
  helper.send({ id: 9, method: 'tray.destroy' });
  helper.send({ id: 10, method: 'Tray.create' });
  await helper.reply(10);
  await helper.end();
  const replies = helper.hostMessages;
  assert.deepEqual(replies.slice(0, 9), [1, 2, 3, 4, 5, 6, 7, 8, 9].map((id) => ({ id, result: 'ok' })));
  assert.deepEqual(replies[9], { id: 10, error: 'Unknown method: Tray.create' });
  assert.equal(replies.length, 10, 'the request without an id is not answered');
});

test('meetings starting and ending are logged once each, on time', async (t) => {
  const helper = new HelperProcess({ env: sandbox(t) });
  helper.send({ id: 1, method: 'tray.create' });
  // The meeting's times count from a helper that is up and answering: on a
  // loaded machine its start alone can take longer than the second ahead.
  await helper.reply(1);
  const now = Date.now();
  helper.send({
    id: 2,
    method: 'tray.update',
    params: {
      accounts: [{ id: 'a1', color: '#ff0000' }],
      menuBarDisplayMode: 'nextEvent',
      events: [{ id: 'standup', accountId: 'a1', summary: 'Stand-up', startTime: now + 1000, endTime: now + 2000 }],
    },
  });
  await helper.until((h) => h.logLines.includes('I|Tray|Active meeting ended: no active meeting'), 10000);
  await helper.end();
  const lines = trayLines(helper);
  assert.equal(lines.length, 4, lines.join('\n'));
  assert.match(lines[0], /^I\|Tray\|Upcoming meeting transition: eventId=standup start=\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000 end=.* secondsUntilStart=[01]$/);
  assert.match(lines[1], /^I\|Tray\|Active meeting transition: eventId=standup start=.* remainingSeconds=[01]$/);
  assert.equal(lines[2], 'I|Tray|Upcoming meeting transition: no upcoming meetings left today');
  assert.equal(lines[3], 'I|Tray|Active meeting ended: no active meeting');
});

test('every snapshot prunes the Focus filter to the accounts it lists', async (t) => {
  const helper = new HelperProcess({ env: sandbox(t, { activeAccounts: ['a1', 'gone'], activeCalendars: ['gone|c'] }) });
  helper.send({ id: 1, method: 'tray.update', params: { accounts: [{ id: 'a1' }, { id: 'a2' }] } });
  helper.send({ id: 2, method: 'tray.update', params: { accounts: [{ id: 'a1' }] } });
  helper.send({ id: 3, method: 'tray.update', params: {} }); // no accounts: nothing to prune to
  await helper.reply(3);
  await helper.end();
  const changes = helper.messages.filter((m) => m.method === 'focusFilter.changed').map((m) => m.params);
  assert.deepEqual(changes.map((c) => c.activeAccounts), [['a1', 'gone'], ['a1']]);
  assert.deepEqual(changes[1].activeCalendars, []);
  assert.equal(helper.logLines.filter((l) => l.startsWith('I|Focus|Dropped filter entries')).length, 1);
  assert.ok(helper.logLines.includes('I|Focus|Dropped filter entries for 1 removed account(s)'));
});

test('automation is offered only when the helper starts with it on', async (t) => {
  for (const value of [undefined, '0', 'yes']) {
    const env = sandbox(t);
    if (value !== undefined) env.CALVORA_UI_AUTOMATION = value;
    const helper = new HelperProcess({ env });
    helper.send({ id: 1, method: 'automation.tree', params: { surface: 'statusItem' } });
    assert.deepEqual(await helper.reply(1), { id: 1, error: 'Unknown method: automation.tree' }, String(value));
    await helper.end();
  }
});

test('clicks through automation: the popover, the quick menu and its items', async (t) => {
  const helper = new HelperProcess({ env: { ...sandbox(t), CALVORA_UI_AUTOMATION: '1' } });
  let id = 0;
  // The events a request sent before its reply, and the reply.
  const call = async (method, params) => {
    const before = helper.hostMessages.length;
    helper.send({ id: ++id, method, params });
    const reply = await helper.reply(id);
    const sent = helper.hostMessages.slice(before);
    return { events: sent.slice(0, -1).map((m) => m.method), reply, last: sent.at(-1) };
  };
  const perform = (params) => call('automation.perform', params);
  const tree = async (surface) => (await call('automation.tree', { surface })).reply.result;

  assert.equal(await tree('statusItem'), null, 'no status item before "tray.create"');
  await call('tray.create', {});
  assert.equal((await tree('statusItem')).label, 'Calvora');

  let step = await perform({ surface: 'statusItem', action: 'click' });
  assert.deepEqual(step.events, ['tray.popoverOpened']);
  assert.deepEqual(step.last, { id, result: 'ok' }, 'the event comes before the reply');
  assert.equal((await tree('popover')).id, 'trayPopover');

  for (const press of [{ action: 'rightClick' }, { action: 'click', modifiers: ['control'] }]) {
    step = await perform({ surface: 'statusItem', ...press });
    assert.deepEqual(step.events, [], JSON.stringify(press));
    assert.equal(await tree('popover'), null, 'the quick menu closes the popover');
    const menu = await tree('quickMenu');
    assert.deepEqual(menu.children.map((c) => c.text ?? c.kind),
      ['Open Calendar', 'New Event', 'Refresh Calendars', 'divider', 'Show Completed Tasks', 'divider',
        'Preferences…', 'Quit Calvora']);
    step = await perform({ surface: 'quickMenu', find: { kind: 'menuItem', text: 'Open Calendar' }, action: 'click' });
    assert.deepEqual(step.events, ['tray.openApp']);
    assert.equal(await tree('quickMenu'), null);
  }
  step = await perform({ surface: 'quickMenu', find: { text: 'Quit Calvora' }, action: 'click' });
  assert.deepEqual(step.reply, { id, error: 'Surface "quickMenu" is not shown' });
  await helper.end();
});

// A menu tracks until it is chosen or dismissed: with the quick menu open, a
// click on the status item closes it and goes no further, so no popover
// opens and "Refresh Calendars" can no longer be chosen. The requests are
// written in one go, as a busy host does.
test('a click on the status item while the quick menu is open only closes the menu', async (t) => {
  const helper = new HelperProcess({ env: { ...sandbox(t), CALVORA_UI_AUTOMATION: '1' } });
  const requests = [
    { method: 'tray.create', params: {} },
    { method: 'automation.perform', params: { surface: 'statusItem', action: 'rightClick' } },
    { method: 'automation.perform', params: { surface: 'statusItem', action: 'click' } },
    { method: 'automation.perform', params: { surface: 'quickMenu', find: { text: 'Refresh Calendars' }, action: 'click' } },
    { method: 'automation.tree', params: { surface: 'popover' } },
    { method: 'automation.tree', params: { surface: 'quickMenu' } },
  ];
  requests.forEach((request, index) => helper.send({ id: index + 1, ...request }));
  await helper.reply(requests.length);
  await helper.end();
  const replies = helper.hostMessages.filter((m) => m.id !== undefined);
  assert.deepEqual(replies, [
    { id: 1, result: 'ok' },
    { id: 2, result: 'ok' },
    { id: 3, error: 'The open menu was dismissed; the action went no further' },
    { id: 4, error: 'Surface "quickMenu" is not shown' },
    { id: 5, result: null },
    { id: 6, result: null },
  ]);
  assert.deepEqual(helper.hostMessages.filter((m) => m.method).map((m) => m.method), [],
    'neither "tray.popoverOpened" nor "tray.refresh"');
});
