// The helper's status item on a desktop: a private session bus with a mock
// status notifier watcher, driven as the host and the desktop's panel drive
// the helper.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { HelperProcess, isolatedEnv } from './helper-process.mjs';
import { missingTools, PrivateBus, StatusWatcher } from './notification-bus.mjs';

const skip = missingTools();
const ITEM = 'org.kde.StatusNotifierItem';
const MENU = 'com.canonical.dbusmenu';
const onDesktopLine = "I|Tray|The status item is shown in the desktop's status area on the session bus";
const inMemoryLine = 'I|Tray|No status area on the session bus \u2014 the status item is kept in memory';

// A helper on `bus` with its own folders, in UTC.
function helperOn(t, bus, extra = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-sni-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const helper = new HelperProcess({
    env: {
      ...isolatedEnv(root, runtime),
      TZ: 'UTC',
      CALVORA_BUNDLE_IDENTIFIER: 'com.duzozozizu.calvora',
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      ...extra,
    },
  });
  helper.service = `${ITEM}-${helper.child.pid}-1`;
  let id = 0;
  helper.request = async (method, params) => {
    helper.send({ id: ++id, method, params });
    return helper.reply(id);
  };
  return helper;
}

async function withWatcher(t, mode, body) {
  const bus = await PrivateBus.start();
  const watcher = mode === null ? null : await StatusWatcher.start(bus, mode);
  try {
    await body(bus, watcher);
  } finally {
    await watcher?.stop();
    await bus.stop();
  }
}

const itemProperty = (watcher, helper, name) => watcher.get(helper.service, '/StatusNotifierItem', ITEM, name);
const menuCall = (watcher, helper, method, signature, args) =>
  watcher.call(helper.service, '/MenuBar', MENU, method, signature, args);
// Waits until the helper took the item's name on the bus.
const untilRegistered = (watcher, count = 1) => watcher.callsOf('RegisterStatusNotifierItem', count);
const meetingIn = (minutes, extra = {}) => {
  const start = Date.now() + minutes * 60000 + 30000;
  return {
    accounts: [{ id: 'a1', color: '#ff0000' }],
    menuBarDisplayMode: 'nextEvent',
    events: [{ id: 'm1', accountId: 'a1', summary: 'Standup', startTime: start, endTime: start + 1800000, ...extra }],
  };
};

test('"tray.create" registers the item; its properties show the glyph and the title of each display mode', { skip }, (t) =>
  withWatcher(t, 'watcher', async (bus, watcher) => {
    const helper = helperOn(t, bus);
    await helper.request('tray.create');
    assert.deepEqual(await untilRegistered(watcher), [[helper.service]]);
    await helper.until((h) => h.logLines.includes(onDesktopLine));

    const property = (name) => itemProperty(watcher, helper, name);
    for (const [name, value] of [
      ['Category', 'ApplicationStatus'], ['Id', 'com.duzozozizu.calvora'], ['Title', 'Calvora'], ['Status', 'Active'],
      ['ItemIsMenu', false], ['Menu', '/MenuBar'], ['IconName', ''],
    ])
      assert.deepEqual(await property(name), value, name);

    // The glyph at the panels' sizes: ARGB32 squares, transparent at the
    // corners and opaque where the card's outline runs.
    const pixmaps = await property('IconPixmap');
    const sizes = pixmaps.map(([width, height]) => [width, height]);
    for (const size of [22, 44]) assert.ok(sizes.some(([w, h]) => w === size && h === size), JSON.stringify(sizes));
    for (const [width, height, bytes] of pixmaps) {
      assert.equal(bytes.length, width * height * 4);
      const alphas = bytes.filter((_, i) => i % 4 === 0);
      assert.equal(alphas[0], 0, `the corner at ${width}`);
      assert.ok(Math.max(...alphas) > (width >= 22 ? 200 : 0), `the outline at ${width}`);
    }

    const day = String(new Date().getUTCDate());
    const modes = [
      ['dayOfMonth', (label) => assert.equal(label, day)],
      ['dayAndMonth', (label) => assert.match(label, new RegExp(`^\\w+,? ${day} \\w+|^\\w+,? \\w+ ${day}$`))],
      ['nextEvent', (label) => assert.equal(label, '')],
      ['', (label) => assert.equal(label, '')],
    ];
    for (const [mode, check] of modes) {
      await helper.request('tray.update', { menuBarDisplayMode: mode });
      const label = await property('XAyatanaLabel');
      check(label);
      assert.equal(await property('XAyatanaLabelGuide'), label, mode);
      assert.deepEqual(await property('ToolTip'), ['', [], 'Calvora', label], mode);
    }
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    await watcher.untilOwner(helper.service, false); // the item leaves with the program
    assert.equal(helper.logLines.filter((l) => l === onDesktopLine).length, 1);
  }));

test('a snapshot with a meeting in five minutes changes the label and emits the signals once', { skip }, (t) =>
  withWatcher(t, 'watcher', async (bus, watcher) => {
    const helper = helperOn(t, bus);
    await helper.request('tray.create');
    await helper.request('tray.update', { menuBarDisplayMode: 'nextEvent' });
    await untilRegistered(watcher);
    await itemProperty(watcher, helper, 'Title'); // a round trip for the first appearance's signals
    const count = (name) => watcher.signals(name).length;
    const before = Object.fromEntries(['NewIcon', 'NewTitle', 'NewToolTip', 'XAyatanaNewLabel'].map((n) => [n, count(n)]));

    await helper.request('tray.update', meetingIn(5));
    await helper.request('tray.update', meetingIn(5)); // the same again: nothing changes
    assert.equal(await itemProperty(watcher, helper, 'XAyatanaLabel'), '5m: Standup');
    await watcher.output.until(() => count('XAyatanaNewLabel') > before.XAyatanaNewLabel, 'XAyatanaNewLabel');
    await itemProperty(watcher, helper, 'Title'); // a round trip for any late signal
    assert.deepEqual(watcher.signals('XAyatanaNewLabel').at(-1).args, ['5m: Standup', '5m: Standup']);
    assert.deepEqual(
      { NewIcon: count('NewIcon') - before.NewIcon, NewTitle: count('NewTitle') - before.NewTitle,
        NewToolTip: count('NewToolTip') - before.NewToolTip, XAyatanaNewLabel: count('XAyatanaNewLabel') - before.XAyatanaNewLabel },
      { NewIcon: 0, NewTitle: 0, NewToolTip: 1, XAyatanaNewLabel: 1 });
    await helper.end();
  }));

test('the quick menu over the bus: its layout, "Join …", the toggle, and the left click', { skip }, (t) =>
  withWatcher(t, 'watcher', async (bus, watcher) => {
    const helper = helperOn(t, bus);
    await helper.request('tray.create');
    await helper.request('tray.update', meetingIn(5, { conferenceUrl: 'https://meet.example/abc?pwd=1' }));
    await untilRegistered(watcher);

    const layout = async () => {
      const [revision, [rootId, root, children]] = await menuCall(watcher, helper, 'GetLayout', 'iias', [0, -1, []]);
      assert.equal(rootId, 0);
      assert.deepEqual(root, { 'children-display': 'submenu' });
      return { revision, items: children.map(([id, properties, sub]) => ({ id, ...properties, sub })) };
    };
    let { revision, items } = await layout();
    const separator = { type: 'separator' };
    const shown = (item) => item.type === 'separator' ? separator : Object.fromEntries(
      Object.entries(item).filter(([key]) => !['id', 'sub'].includes(key)));
    assert.deepEqual(items.map(shown), [
      { label: 'Join \u201cStandup\u201d' },
      { label: items[1].label, enabled: false },
      separator,
      { label: 'Open Calendar' },
      { label: 'New Event' },
      { label: 'Refresh Calendars' },
      separator,
      { label: 'Show Completed Tasks', 'toggle-type': 'checkmark', 'toggle-state': 1 },
      separator,
      { label: 'Preferences\u2026', shortcut: [['Control', 'comma']] },
      { label: 'Quit Calvora', shortcut: [['Control', 'q']] },
    ]);
    assert.match(items[1].label, /^In 5 Mins \u00b7 /);
    assert.deepEqual(await menuCall(watcher, helper, 'GetProperty', 'is', [items[0].id, 'label']), 'Join \u201cStandup\u201d');
    assert.deepEqual(await menuCall(watcher, helper, 'GetGroupProperties', 'aias', [[items[3].id], ['label']]),
      [[items[3].id, { label: 'Open Calendar' }]]);

    // A left click on the panel opens the popover.
    await watcher.call(helper.service, '/StatusNotifierItem', ITEM, 'Activate', 'ii', [0, 0]);
    await helper.until((h) => h.hostMessages.some((m) => m.method === 'tray.popoverOpened'));
    await watcher.call(helper.service, '/StatusNotifierItem', ITEM, 'Scroll', 'is', [1, 'vertical']);

    // Opening the menu on the panel rebuilds it, as a right click does.
    assert.equal(await menuCall(watcher, helper, 'AboutToShow', 'i', [0]), true);
    await watcher.output.until(() => watcher.signals('LayoutUpdated').some((s) => s.args[0] > revision), 'LayoutUpdated');
    assert.ok(helper.logLines.some((l) => l.startsWith('I|Tray|Quick menu opened: eventId=m1 joinUrl=https://meet.example/abc?<redacted>')));
    ({ revision, items } = await layout());

    const before = helper.hostMessages.length;
    await menuCall(watcher, helper, 'Event', 'isvu', [items[0].id, 'clicked', 0, 0]);
    await helper.until((h) => h.hostMessages.length > before);
    assert.deepEqual(helper.hostMessages.at(-1),
      { method: 'tray.joinCall', params: { url: 'https://meet.example/abc?pwd=1', accountId: 'a1' } });

    // The toggle: chosen on the panel, reported to the host, no longer ticked in the new layout.
    await menuCall(watcher, helper, 'EventGroup', 'a(isvu)', [[[items[7].id, 'clicked', 0, 0]]]);
    await helper.until((h) => h.hostMessages.some((m) => m.method === 'tray.setShowCompletedTasks'));
    items = (await layout()).items;
    assert.deepEqual(shown(items[7]), { label: 'Show Completed Tasks' });

    await assert.rejects(menuCall(watcher, helper, 'Event', 'isvu', [99, 'clicked', 0, 0]), /InvalidArgs/);
    await helper.end();
    assert.deepEqual(helper.hostMessages.filter((m) => m.method).map((m) => m.method),
      ['tray.popoverOpened', 'tray.joinCall', 'tray.setShowCompletedTasks']);
  }));

test('"tray.destroy" takes the item off the bus; a watcher that comes later or restarts gets the item', { skip }, (t) =>
  withWatcher(t, 'later', async (bus, watcher) => {
    const helper = helperOn(t, bus);
    await helper.request('tray.create');
    await helper.until((h) => h.logLines.includes(inMemoryLine));
    assert.equal(await watcher.hasOwner(helper.service), true, 'the item waits on the bus for a watcher');

    await watcher.appear();
    assert.deepEqual(await untilRegistered(watcher), [[helper.service]]);
    await helper.until((h) => h.logLines.includes(onDesktopLine));

    await helper.request('tray.destroy');
    await watcher.untilOwner(helper.service, false);
    await helper.request('tray.create');
    assert.deepEqual(await untilRegistered(watcher, 2), [[helper.service], [helper.service]]);
    assert.equal(await itemProperty(watcher, helper, 'Title'), 'Calvora');

    // The watcher restarts: the new one gets the item.
    await watcher.stop();
    await helper.until((h) => h.logLines.filter((l) => l === inMemoryLine).length === 2);
    const restarted = await StatusWatcher.start(bus);
    try {
      assert.deepEqual(await untilRegistered(restarted), [[helper.service]]);
      await helper.until((h) => h.logLines.filter((l) => l === onDesktopLine).length === 2);
      await helper.end();
    } finally {
      await restarted.stop();
    }
    assert.deepEqual(helper.logLines.filter((l) => l === inMemoryLine || l === onDesktopLine),
      [inMemoryLine, onDesktopLine, inMemoryLine, onDesktopLine]);
  }));

test('without a watcher the status item stays in memory, and nothing blocks', { skip }, (t) =>
  withWatcher(t, null, async (bus) => {
    const helper = helperOn(t, bus, { CALVORA_UI_AUTOMATION: '1' });
    await helper.request('tray.create');
    await helper.until((h) => h.logLines.includes(inMemoryLine));
    assert.equal((await helper.request('automation.tree', { surface: 'statusItem' })).result.label, 'Calvora');
    await helper.request('automation.perform', { surface: 'statusItem', action: 'click' });
    assert.ok(helper.hostMessages.some((m) => m.method === 'tray.popoverOpened'));
    const started = Date.now();
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.ok(Date.now() - started < 4000, `exit took ${Date.now() - started} ms`);
  }));

test('without a session bus the status item is kept in memory', async (t) => {
  const helper = helperOn(t, { address: '' }, { DBUS_SESSION_BUS_ADDRESS: undefined });
  await helper.request('tray.create');
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  assert.ok(helper.logLines.includes('I|Tray|No session bus \u2014 the status item is kept in memory'), helper.stderr);
});
