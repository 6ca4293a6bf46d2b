// The helper's status item against the desktop's own programs rather than
// our mocks: the distribution's status notifier watcher daemon, and a panel
// that reads the quick menu with the dbusmenu client library, as GTK panels
// do.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { exitOf } from './children.mjs';
import { missingDesktopTools, missingTools, PrivateBus, startRealWatcher, StatusPanel, statusItemHelper } from './notification-bus.mjs';

const skip = missingTools();
const onDesktopLine = "I|Tray|The status item is shown in the desktop's status area on the session bus";
const MENU = '/MenuBar';

// A bus with a panel on it; the watcher is the test's to start.
async function withDesktop(t, body) {
  const missing = missingDesktopTools();
  assert.equal(missing, false, missing);
  const bus = await PrivateBus.start();
  const panel = await StatusPanel.start(bus);
  const watchers = [];
  const startWatcher = () => {
    const watcher = startRealWatcher(bus);
    watchers.push(watcher);
    return watcher;
  };
  try {
    await body({ bus, panel, startWatcher });
  } finally {
    await panel.stop();
    for (const watcher of watchers) {
      watcher.kill();
      await exitOf(watcher);
    }
    await bus.stop();
  }
}

const meeting = () => {
  const start = Date.now() + 5 * 60000 + 30000;
  return {
    accounts: [{ id: 'a1', color: '#ff0000' }],
    menuBarDisplayMode: 'nextEvent',
    events: [{ id: 'm1', accountId: 'a1', summary: 'Standup', startTime: start, endTime: start + 1800000,
      conferenceUrl: 'https://meet.example/abc' }],
  };
};

test('a watcher that starts after "tray.create", and again after it restarts, gets the item', { skip }, (t) =>
  withDesktop(t, async ({ bus, panel, startWatcher }) => {
    const helper = statusItemHelper(t, bus);
    await helper.request('tray.create');
    let watcher = startWatcher();
    await panel.host();
    await panel.untilListed(helper.service);
    await helper.until((h) => h.logLines.includes(onDesktopLine));
    assert.equal(await panel.item(helper.service, 'Title'), 'Calvora');

    // The panel restarts with its watcher, at once.
    for (let restart = 1; restart <= 3; restart++) {
      watcher.kill();
      await exitOf(watcher);
      watcher = startWatcher();
      await panel.host();
      await panel.untilListed(helper.service);
    }
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.deepEqual(helper.logLines.filter((l) => l.startsWith('W|Tray')), []);
  }));

test('the dbusmenu client library reads the quick menu, and its clicks reach the items they were meant for', { skip }, (t) =>
  withDesktop(t, async ({ bus, panel, startWatcher }) => {
    startWatcher();
    await panel.host();
    const helper = statusItemHelper(t, bus);
    await helper.request('tray.create');
    await helper.request('tray.update', meeting());
    await panel.untilListed(helper.service);

    // The client library fills in a new layout's items as their properties come.
    const settled = (items) => items.some((i) => i.label === 'Show Completed Tasks' && i['toggle-type']);
    const hasJoin = (items) => items.some((i) => i.label === 'Join \u201cStandup\u201d');
    const items = await panel.menu(helper.service, MENU, (list) => settled(list) && hasJoin(list));
    const byLabel = Object.fromEntries(items.filter((i) => i.label).map((i) => [i.label, i]));
    const completed = byLabel['Show Completed Tasks'];
    assert.deepEqual({ type: completed['toggle-type'], state: completed['toggle-state'] }, { type: 'checkmark', state: 1 });
    assert.equal(byLabel['Quit Calvora'].label, 'Quit Calvora');

    // A snapshot without the meeting; the panel clicks what it drew before.
    await helper.request('tray.update', { ...meeting(), events: [] });
    const after = await panel.menu(helper.service, MENU, (list) => settled(list) && !hasJoin(list));
    assert.equal(after.find((i) => i.label === 'Show Completed Tasks').id, completed.id);
    assert.equal(after.find((i) => i.label === 'Quit Calvora').id, byLabel['Quit Calvora'].id);
    await panel.click(helper.service, MENU, completed.id);
    await helper.until((h) => h.hostMessages.some((m) => m.method === 'tray.setShowCompletedTasks'));

    // Turned off, the item is still a checkmark: a panel keeps drawing its box.
    const off = await panel.menu(helper.service, MENU,
      (list) => list.some((i) => i.label === 'Show Completed Tasks' && i['toggle-state'] === 0));
    assert.equal(off.find((i) => i.label === 'Show Completed Tasks')['toggle-type'], 'checkmark');

    // The join item is gone: a click for it runs nothing.
    await panel.click(helper.service, MENU, byLabel['Join \u201cStandup\u201d'].id);
    await helper.request('tray.update', { menuBarDisplayMode: 'nextEvent' }); // a round trip for a late event
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.deepEqual(helper.hostMessages.filter((m) => m.method).map((m) => m.method), ['tray.setShowCompletedTasks']);
  }));

test('a panel that clicks the join item it drew before the next meeting changed never joins the other meeting', { skip }, (t) =>
  withDesktop(t, async ({ bus, panel, startWatcher }) => {
    startWatcher();
    await panel.host();
    const helper = statusItemHelper(t, bus);
    const snapshot = (...ids) => {
      const start = Date.now() + 5 * 60000 + 30000;
      return {
        accounts: [{ id: 'a1', color: '#ff0000' }],
        menuBarDisplayMode: 'nextEvent',
        events: ids.map((id, index) => ({ id, accountId: 'a1', summary: id, startTime: start + index * 300000,
          endTime: start + 1800000, conferenceUrl: `https://meet.example.com/${id}` })),
      };
    };
    const joins = () => helper.hostMessages.filter((m) => m.method === 'tray.joinCall').map((m) => m.params.url);
    const joinOf = (items, summary) => items.find((i) => i.label === `Join \u201c${summary}\u201d`);
    await helper.request('tray.create');
    await helper.request('tray.update', snapshot('Alpha', 'Beta'));
    await panel.untilListed(helper.service);
    const alpha = joinOf(await panel.menu(helper.service, MENU, (list) => joinOf(list, 'Alpha')), 'Alpha');

    // Alpha is cancelled; the panel's click on what it drew arrives after.
    await helper.request('tray.update', snapshot('Beta'));
    const items = await panel.menu(helper.service, MENU, (list) => joinOf(list, 'Beta'));
    assert.notEqual(joinOf(items, 'Beta').id, alpha.id);
    await panel.click(helper.service, MENU, alpha.id);
    await helper.request('tray.update', snapshot('Beta')); // a round trip for a late event
    assert.deepEqual(joins(), []);
    await panel.click(helper.service, MENU, joinOf(items, 'Beta').id);
    await helper.until(() => joins().length > 0);
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.deepEqual(joins(), ['https://meet.example.com/Beta']);
  }));

test('a panel that clicks "Show Completed Tasks" as it drew it, after the host changed it, never asks for the opposite', { skip }, (t) =>
  withDesktop(t, async ({ bus, panel, startWatcher }) => {
    startWatcher();
    await panel.host();
    const helper = statusItemHelper(t, bus);
    const settings = () => helper.hostMessages.filter((m) => m.method === 'tray.setShowCompletedTasks')
      .map((m) => m.params.showCompletedTasks);
    const completedAs = (state) => (items) =>
      items.find((i) => i.label === 'Show Completed Tasks' && i['toggle-state'] === state);
    await helper.request('tray.create');
    await helper.request('tray.update', { ...meeting(), showCompletedTasks: false });
    await panel.untilListed(helper.service);
    const unticked = completedAs(0)(await panel.menu(helper.service, MENU, completedAs(0)));

    // The host turns it on; the panel's click on the unticked item it drew arrives after.
    await helper.request('tray.update', { showCompletedTasks: true });
    const ticked = completedAs(1)(await panel.menu(helper.service, MENU, completedAs(1)));
    await panel.click(helper.service, MENU, unticked.id);
    await helper.request('tray.update', { menuBarDisplayMode: 'nextEvent' }); // a round trip for a late event
    assert.deepEqual(settings(), []);
    assert.notEqual(ticked.id, unticked.id, 'the ticked item is another item on the bus');

    // The item as drawn now: ticked, so a click hides them.
    await panel.click(helper.service, MENU, ticked.id);
    await helper.until(() => settings().length > 0);
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.deepEqual(settings(), [false]);
  }));
