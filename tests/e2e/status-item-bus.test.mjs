// The helper's status item on a desktop: a private session bus with a mock
// status notifier watcher, driven as the host and the desktop's panel drive
// the helper.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { missingTools, PrivateBus, silentBus, StatusWatcher, statusItemHelper } from './notification-bus.mjs';

const skip = missingTools();
const ITEM = 'org.kde.StatusNotifierItem';
const MENU = 'com.canonical.dbusmenu';
const onDesktopLine = "I|Tray|The status item is shown in the desktop's status area on the session bus";
const inMemoryLine = 'I|Tray|No status area on the session bus \u2014 the status item is kept in memory';
const noBusLine = 'I|Tray|No session bus \u2014 the status item is kept in memory';
const backLine = 'I|Tray|The session bus is back \u2014 the status item is on it again';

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
    const helper = statusItemHelper(t, bus);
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

    const day = String(helper.zone.dayOfMonth());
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
    const helper = statusItemHelper(t, bus);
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
    const helper = statusItemHelper(t, bus);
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
    assert.deepEqual(shown(items[7]), { label: 'Show Completed Tasks', 'toggle-type': 'checkmark', 'toggle-state': 0 });

    await assert.rejects(menuCall(watcher, helper, 'Event', 'isvu', [99, 'clicked', 0, 0]), /InvalidArgs/);
    await helper.end();
    assert.deepEqual(helper.hostMessages.filter((m) => m.method).map((m) => m.method),
      ['tray.popoverOpened', 'tray.joinCall', 'tray.setShowCompletedTasks']);
  }));

test('"tray.destroy" takes the item off the bus; a watcher that comes later or restarts gets the item', { skip }, (t) =>
  withWatcher(t, 'later', async (bus, watcher) => {
    const helper = statusItemHelper(t, bus);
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

test('the session bus goes away and comes back at the same address: the item registers with the new watcher by itself', { skip }, async (t) => {
  const bus = await PrivateBus.start();
  const watchers = [await StatusWatcher.start(bus)];
  try {
    const helper = statusItemHelper(t, bus);
    await helper.request('tray.create');
    await helper.request('tray.update', meetingIn(5));
    await untilRegistered(watchers[0]);
    await helper.until((h) => h.logLines.includes(onDesktopLine));

    for (let outage = 1; outage <= 2; outage++) {
      await bus.restart(); // every client on it loses its connection
      await helper.until((h) => h.logLines.filter((l) => l === noBusLine).length === outage);
      assert.deepEqual((await helper.request('tray.update', meetingIn(6))).result, 'ok');
      const watcher = await StatusWatcher.start(bus);
      watchers.push(watcher);
      // No "tray.destroy" and "tray.create": the item comes back on its own,
      // within a few seconds (its first try after the bus went is 1 s later).
      const started = Date.now();
      assert.deepEqual(await watcher.callsOf('RegisterStatusNotifierItem', 1), [[helper.service]]);
      assert.ok(Date.now() - started < 5000, `registered again after ${Date.now() - started} ms`);
      await helper.until((h) => h.logLines.filter((l) => l === onDesktopLine).length === outage + 1);
      // The item and its menu are exported again, as they were last shown.
      assert.equal(await itemProperty(watcher, helper, 'XAyatanaLabel'), '6m: Standup');
      const labels = (await menuLabels(watcher, helper)).map(([label]) => label);
      assert.ok(labels.includes('Show Completed Tasks') && labels.includes('Quit Calvora'), JSON.stringify(labels));
    }
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    // One warning for each time the bus went, before the line that says where the item is.
    const lostLine = 'W|Tray|Lost the connection to the session bus';
    assert.deepEqual(helper.logLines.filter((l) => l.startsWith('W|Tray')).map((l) => l.split(':')[0]),
      [lostLine, lostLine], helper.stderr);
    assert.deepEqual(
      helper.logLines.filter((l) => l === noBusLine || l === backLine || l === onDesktopLine || l.startsWith(lostLine))
        .map((l) => (l.startsWith(lostLine) ? lostLine : l)),
      [onDesktopLine, lostLine, noBusLine, backLine, onDesktopLine, lostLine, noBusLine, backLine, onDesktopLine]);
  } finally {
    for (const watcher of watchers) await watcher.stop();
    await bus.stop();
  }
});

test('without a watcher the status item stays in memory, and nothing blocks', { skip }, (t) =>
  withWatcher(t, null, async (bus) => {
    const helper = statusItemHelper(t, bus, { CALVORA_UI_AUTOMATION: '1' });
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
  const helper = statusItemHelper(t, { address: '' }, { DBUS_SESSION_BUS_ADDRESS: undefined });
  await helper.request('tray.create');
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  assert.ok(helper.logLines.includes('I|Tray|No session bus \u2014 the status item is kept in memory'), helper.stderr);
});

// The quick menu's items by label, with their ids, from the helper's menu object.
async function menuByLabel(watcher, helper) {
  const [, [, , children]] = await menuCall(watcher, helper, 'GetLayout', 'iias', [0, -1, []]);
  return Object.fromEntries(children.filter(([, p]) => p.label).map(([id, p]) => [p.label.replace(/^Join .*/, 'Join'), id]));
}

test('an id names one item for the menu\'s life: a click meant for an older layout never runs another command', { skip }, (t) =>
  withWatcher(t, 'watcher', async (bus, watcher) => {
    const helper = statusItemHelper(t, bus);
    await helper.request('tray.create');
    await helper.request('tray.update', meetingIn(5, { conferenceUrl: 'https://meet.example/abc' }));
    await untilRegistered(watcher);
    const before = await menuByLabel(watcher, helper);
    assert.ok(before.Join && before['Quit Calvora'], JSON.stringify(before));

    // The meeting is gone: three items fewer, each of the rest keeps its id.
    await helper.request('tray.update', { menuBarDisplayMode: 'nextEvent', events: [] });
    const after = await menuByLabel(watcher, helper);
    assert.equal(after.Join, undefined);
    for (const [label, id] of Object.entries(after)) assert.equal(id, before[label], label);
    assert.deepEqual(Object.values(after).filter((id) => Object.values(before).includes(id)), Object.values(after));

    // Clicks sent for the layout that had the meeting.
    await assert.rejects(menuCall(watcher, helper, 'Event', 'isvu', [before.Join, 'clicked', 0, 0]), /InvalidArgs/);
    await assert.rejects(menuCall(watcher, helper, 'EventGroup', 'a(isvu)', [[[before.Join, 'clicked', 0, 0]]]),
      /InvalidArgs/);
    assert.deepEqual(await menuCall(watcher, helper, 'EventGroup', 'a(isvu)',
      [[[before.Join, 'clicked', 0, 0], [before['Show Completed Tasks'], 'clicked', 0, 0]]]), [before.Join]);
    await helper.until((h) => h.hostMessages.some((m) => m.method === 'tray.setShowCompletedTasks'));
    await helper.request('tray.update', { menuBarDisplayMode: 'nextEvent' }); // a round trip for any late event
    assert.deepEqual(helper.hostMessages.filter((m) => m.method).map((m) => m.method), ['tray.setShowCompletedTasks']);
    await helper.end();
  }));

// Meetings of account a1 starting `minutes` from now (and half a minute),
// each with its own link, as the next-event title shows them.
const meetingsSnapshot = (...meetings) => ({
  accounts: [{ id: 'a1', color: '#ff0000' }],
  menuBarDisplayMode: 'nextEvent',
  events: meetings.map(([id, summary, minutes]) => {
    const start = Date.now() + minutes * 60000 + 30000;
    return { id, accountId: 'a1', summary, startTime: start, endTime: start + 1800000,
      conferenceUrl: `https://meet.example.com/${id}` };
  }),
});
// The quick menu's labelled items as [label, id], from the helper's menu object.
async function menuLabels(watcher, helper) {
  const [, [, , children]] = await menuCall(watcher, helper, 'GetLayout', 'iias', [0, -1, ['label']]);
  return children.filter(([, p]) => p.label).map(([id, p]) => [p.label, id]);
}
const idOf = (labels, start) => labels.find(([label]) => label.startsWith(start))?.[1];

test('a click on the join item read before the next meeting changed never joins the other meeting', { skip }, (t) =>
  withWatcher(t, 'watcher', async (bus, watcher) => {
    const helper = statusItemHelper(t, bus);
    const alpha = ['alpha', 'Alpha', 5];
    const beta = ['beta', 'Beta', 10];
    const joins = () => helper.hostMessages.filter((m) => m.method === 'tray.joinCall').map((m) => m.params.url);
    await helper.request('tray.create');
    await helper.request('tray.update', meetingsSnapshot(alpha, beta));
    await untilRegistered(watcher);
    const withAlpha = await menuLabels(watcher, helper);
    const joinAlpha = idOf(withAlpha, 'Join \u201cAlpha\u201d');
    const countdownAlpha = idOf(withAlpha, 'In 5 Mins');
    assert.ok(joinAlpha && countdownAlpha, JSON.stringify(withAlpha));

    // Alpha is cancelled: Beta is next, as another item with another id.
    await helper.request('tray.update', meetingsSnapshot(beta));
    const withBeta = await menuLabels(watcher, helper);
    const joinBeta = idOf(withBeta, 'Join \u201cBeta\u201d');
    assert.ok(joinBeta, JSON.stringify(withBeta));
    assert.deepEqual(withBeta.filter(([, id]) => id === joinAlpha || id === countdownAlpha), []);
    assert.equal(idOf(withBeta, 'Quit Calvora'), idOf(withAlpha, 'Quit Calvora'));

    // The click the panel sent for what it showed: an error, and nothing runs.
    for (const id of [joinAlpha, countdownAlpha])
      await assert.rejects(menuCall(watcher, helper, 'Event', 'isvu', [id, 'clicked', 0, 0]),
        /InvalidArgs.*Unknown menu item id/);
    await helper.request('tray.update', meetingsSnapshot(beta)); // a round trip for a late event
    assert.deepEqual(joins(), []);
    await menuCall(watcher, helper, 'Event', 'isvu', [joinBeta, 'clicked', 0, 0]);
    await helper.until(() => joins().length === 1);
    assert.deepEqual(joins(), ['https://meet.example.com/beta']);

    // In flight: the host's snapshot and the panel's click cross (the host
    // does not wait for its reply). The click joins the meeting it showed,
    // or answers the error and runs nothing; never the other meeting.
    await helper.request('tray.update', meetingsSnapshot(alpha, beta));
    const again = idOf(await menuLabels(watcher, helper), 'Join \u201cAlpha\u201d');
    helper.send({ id: 1000, method: 'tray.update', params: meetingsSnapshot(beta) });
    const answered = await menuCall(watcher, helper, 'Event', 'isvu', [again, 'clicked', 0, 0]).then(
      () => 'taken', (error) => String(error.message ?? error));
    await helper.reply(1000);
    await helper.request('tray.update', meetingsSnapshot(beta)); // a round trip for a late event
    const late = joins().slice(1);
    assert.ok(late.every((url) => url === 'https://meet.example.com/alpha'), JSON.stringify({ answered, late }));
    if (answered !== 'taken') assert.deepEqual(late, [], answered);
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
  }));

test('a title is plain text: markup characters are escaped in the tooltip, control characters and separators become spaces', { skip }, (t) =>
  withWatcher(t, 'watcher', async (bus, watcher) => {
    const helper = statusItemHelper(t, bus);
    await helper.request('tray.create');
    await helper.request('tray.update', meetingIn(5, { summary: 'Q&A <x>\u0000y\tz', conferenceUrl: 'https://m.example/' }));
    await untilRegistered(watcher);
    const label = '5m: Q&A <x> y z';
    assert.equal(await itemProperty(watcher, helper, 'XAyatanaLabel'), label);
    assert.deepEqual(await itemProperty(watcher, helper, 'ToolTip'), ['', [], 'Calvora', '5m: Q&amp;A &lt;x&gt; y z']);
    const [, [, , children]] = await menuCall(watcher, helper, 'GetLayout', 'iias', [0, -1, ['label']]);
    assert.equal(children[0][1].label, 'Join \u201cQ&A <x> y z\u201d');

    // Unicode's line and paragraph separators and the C1 controls too.
    await helper.request('tray.update', meetingIn(5, { summary: 'para\u2028line\u2029x\u0085nel\u009bcsi',
      conferenceUrl: 'https://m.example/' }));
    const shown = [await itemProperty(watcher, helper, 'XAyatanaLabel'),
      (await itemProperty(watcher, helper, 'ToolTip'))[3], (await menuLabels(watcher, helper))[0][0]];
    assert.deepEqual(shown, ['5m: para line x nel\u2026', '5m: para line x nel\u2026', 'Join \u201cpara line x nel csi\u201d']);
    for (const text of shown) assert.doesNotMatch(text, /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/u, JSON.stringify(text));
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
  }));

test('a watcher that takes its name before its object, or refuses the first call, gets the item', { skip }, async (t) => {
  for (const mode of ['name-first', 'refuse-first'])
    await withWatcher(t, mode, async (bus, watcher) => {
      const helper = statusItemHelper(t, bus);
      await helper.request('tray.create');
      await watcher.output.until(() => watcher.refused.includes('RegisterStatusNotifierItem'), `${mode}: a refusal`);
      if (mode === 'name-first') await watcher.export();
      assert.deepEqual(await untilRegistered(watcher), [[helper.service]], mode);
      await helper.until((h) => h.logLines.includes(onDesktopLine));
      assert.equal(await itemProperty(watcher, helper, 'Title'), 'Calvora');
      await helper.end();
      assert.deepEqual(helper.logLines.filter((l) => l.startsWith('W|Tray')), [], mode);
    });
});

test('a watcher that keeps refusing: the failure is logged once tries run out, and a new host brings the item', { skip }, (t) =>
  withWatcher(t, 'name-first', async (bus, watcher) => {
    const helper = statusItemHelper(t, bus);
    await helper.request('tray.create');
    const givenUp = (h) => h.logLines.some((l) => l.startsWith('W|Tray|The status notifier watcher did not take the status item: '));
    await helper.until((h) => givenUp(h) && h.logLines.includes(inMemoryLine));
    assert.equal(watcher.refused.length, 7, 'the first call and six tries');
    assert.ok(!helper.logLines.includes(onDesktopLine));

    await watcher.export();
    await watcher.host(); // "StatusNotifierHostRegistered"
    assert.deepEqual(await untilRegistered(watcher), [[helper.service]]);
    await helper.until((h) => h.logLines.includes(onDesktopLine));
    await helper.end();
  }));

test('"shown in the desktop\'s status area" only once the watcher has a host', { skip }, (t) =>
  withWatcher(t, 'hostless', async (bus, watcher) => {
    const helper = statusItemHelper(t, bus);
    await helper.request('tray.create');
    await untilRegistered(watcher);
    await helper.until((h) => h.logLines.includes(inMemoryLine));
    await itemProperty(watcher, helper, 'Title'); // a round trip for a late line
    assert.ok(!helper.logLines.includes(onDesktopLine));

    await watcher.host();
    assert.equal((await untilRegistered(watcher, 2)).length, 2, 'registered again for the new host');
    await helper.until((h) => h.logLines.includes(onDesktopLine));
    await helper.end();
  }));

test('a watcher replaced at once by another (a panel restarting) gets the item', { skip }, (t) =>
  withWatcher(t, 'watcher', async (bus, watcher) => {
    const helper = statusItemHelper(t, bus);
    await helper.request('tray.create');
    await untilRegistered(watcher);
    const replacement = await StatusWatcher.start(bus, 'name-first'); // takes the name from the running one
    try {
      await replacement.output.until(() => replacement.refused.length > 0, 'a call to the new watcher');
      await replacement.export();
      assert.deepEqual(await untilRegistered(replacement), [[helper.service]]);
      await helper.end();
    } finally {
      await replacement.stop();
    }
  }));

test('a session bus that takes the connection and never answers does not hold up the exit', async (t) => {
  const helper = statusItemHelper(t, await silentBus(t));
  await helper.request('tray.create');
  await helper.request('notify.setup');
  const started = Date.now();
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  const took = Date.now() - started;
  assert.ok(took < 1000, `exit took ${took} ms`);
  assert.deepEqual(helper.logLines.filter((l) => /session bus|status area/.test(l)), []);
});

test('with a bad bus address the tray and the notifications say the same', async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-no-bus-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const helper = statusItemHelper(t, { address: `unix:path=${path.join(folder, 'none')}` });
  await helper.request('tray.create');
  await helper.request('notify.setup');
  await helper.until((h) => h.logLines.filter((l) => l.startsWith('I|') && l.includes('No session bus')).length === 2);
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  const lines = helper.logLines.filter((l) => /session bus|status area/.test(l));
  assert.deepEqual(lines.filter((l) => l.startsWith('I|')).sort(), [
    'I|Notifications|No session bus \u2014 notifications are not shown',
    'I|Tray|No session bus \u2014 the status item is kept in memory',
  ]);
  assert.ok(lines.some((l) => l.startsWith('W|Tray|Cannot connect to the session bus: ')), helper.stderr);
});
