// The native toolbar from the host's side: attach it to a window through
// the add-on, act on it as a user would through the library's automation,
// and read the actions the host's callback receives.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { runHost } from './native-host.mjs';

const env = () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'calvora-toolbar-'));
  return { TZ: 'UTC', CALVORA_KEYCHAIN_DIR: path.join(dir, 'keychain'), XDG_DATA_HOME: path.join(dir, 'data') };
};

const labels = JSON.stringify({
  labels: {
    'toolbar.newTask': 'New task', 'toolbar.newEvent': 'New event', 'toolbar.nav.today': 'Today',
    'toolbar.invitations': 'Invitations', 'toolbar.invitations.tooltip.many': '{count} invitations',
    'toolbar.invite.accept': 'Accept', 'toolbar.invite.decline': 'Decline',
    'toolbar.invitations.markAllRead': 'Mark all as read', 'toolbar.search': 'Search',
  },
});

test('clicking the toolbar as a user sends the host its actions in order', async () => {
  const { result } = await runHost(async (ctx, { labels }) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const notShown = auto.perform({ surface: 'toolbar', find: { id: 'addTask' }, action: 'click' });
    a.updateLabels(labels);
    a.updateAccounts(JSON.stringify({ accounts: [{ id: 'w', name: 'Work' }, { id: 'h', name: 'Høme' }], activeAccountId: 'w' }));
    a.updateInvites(JSON.stringify({ invites: [{ key: 'k1', summary: 'Lunch', isNew: true }, { key: 'k2', summary: 'Sync' }] }));
    a.attach(auto.createWindow(1400, 900, 1440, 900));
    const toolbar = auto.state().toolbar;
    // The toolbar surface's request: `find` names a node, `action` what the
    // user does to it, `value` what the action needs.
    const perform = (find, action, value) =>
      auto.perform({ surface: 'toolbar', find, action, ...(value === undefined ? {} : { value }) });
    const answers = [
      perform({ id: 'addTask' }, 'click'),
      perform({ id: 'addEvent' }, 'click'),
      perform({ text: 'Today' }, 'click'),
      perform({ symbol: 'chevron.left' }, 'click'),
      perform({ id: 'navGroup' }, 'choose', '2'),
      perform({ id: 'accounts' }, 'choose', 'Høme'),
      perform({ id: 'accounts.0' }, 'click'),
      perform({ id: 'invites.0.2' }, 'click'),
      perform({ text: 'Mark all as read' }, 'click'),
      perform({ id: 'toggleSidebar' }, 'click'),
      perform({ id: 'nothing' }, 'click'),
      perform({ id: 'accounts' }, 'choose', 'Nobody'),
      perform({ id: 'invites.1' }, 'click'),
      perform({ id: 'search' }, 'type', 'x'),
      perform({ id: 'addTask' }, 'clickItem'),
    ];
    return { notShown, toolbar, answers, actions: await ctx.waitForActions(10) };
  }, { args: { labels }, env: env() });
  const { toolbar } = result;
  assert.equal(result.notShown, 'Surface "toolbar" is not shown');
  assert.deepEqual(toolbar.items.map((i) => i.id),
    ['accounts', 'flexibleSpace', 'navGroup', 'flexibleSpace', 'invites', 'addTask', 'addEvent', 'toggleSidebar']);
  const byId = Object.fromEntries(toolbar.items.map((i) => [i.id, i]));
  assert.equal(byId.addTask.label, 'New task');
  assert.deepEqual(byId.addTask.image, { symbol: 'circle.badge.plus', description: 'New task', template: true });
  assert.equal(byId.invites.title, '2');
  assert.equal(byId.invites.toolTip, '2 invitations');
  assert.deepEqual(byId.accounts.control.segments.map((s) => [s.label, s.toolTip]),
    [['Work', 'Work (⌘1)'], ['Høme', 'Høme (⌘2)']]);
  assert.equal(byId.accounts.control.selectedSegment, 0);
  assert.deepEqual(byId.invites.menu.map((e) => e.title ?? '—'), ['Lunch', 'Sync', '—', 'Mark all as read']);
  // The same toolbar as the surface's tree.
  const tree = toolbar.tree;
  assert.deepEqual(tree.children.map((n) => [n.kind, n.id]), [
    ['picker', 'accounts'], ['spacer', 'flexibleSpace'], ['picker', 'navGroup'], ['spacer', 'flexibleSpace'],
    ['menu', 'invites'], ['button', 'addTask'], ['button', 'addEvent'], ['button', 'toggleSidebar']]);
  const [accounts, , nav, , invites, addTask] = tree.children;
  assert.equal(accounts.selection, '0');
  assert.deepEqual(accounts.children.map((n) => [n.id, n.text, n.tag, n.help]),
    [['accounts.0', 'Work', '0', 'Work (⌘1)'], ['accounts.1', 'Høme', '1', 'Høme (⌘2)']]);
  assert.deepEqual(nav.children.map((n) => [n.text ?? '', n.symbol ?? null]),
    [['', 'chevron.left'], ['Today', null], ['', 'chevron.right']]);
  assert.deepEqual([invites.text, invites.label, invites.symbol, invites.help], ['2', 'Invitations', 'tray.full', '2 invitations']);
  assert.deepEqual(invites.children[0].children.map((n) => [n.kind, n.id, n.text ?? null]).slice(0, 3),
    [['menuItem', 'invites.0.0', 'Accept'], ['menuItem', 'invites.0.1', null], ['menuItem', 'invites.0.2', 'Decline']]);
  assert.deepEqual([addTask.text, addTask.symbol, addTask.label, addTask.enabled], ['New task', 'circle.badge.plus', 'New task', true]);
  assert.deepEqual(result.answers, [
    'ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'ok',
    'No node matches {"id":"nothing"}', 'No option "Nobody"', 'Node takes no clicks',
    'No node matches {"id":"search"}', 'Unknown action "clickItem"',
  ]);
  assert.deepEqual(result.actions, [
    ['quickAddTask', ''], ['quickAdd', ''], ['navToday', ''], ['navPrev', ''], ['navNext', ''],
    ['switchAccount', 'h'], ['switchAccount', 'w'], ['invite:no', 'k1'], ['invitesReadAll', ''], ['toggleSidebar', ''],
  ]);
});

test('a customised toolbar keeps its arrangement across attach, and its search field sends trimmed text', async () => {
  const { result } = await runHost(async (ctx, { labels }) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    a.updateLabels(labels);
    const handle = auto.createWindow(1400, 900, 1440, 900);
    a.attach(handle);
    const perform = (find, action, value) =>
      auto.perform({ surface: 'toolbar', find, action, ...(value === undefined ? {} : { value }) });
    const before = perform({ id: 'invites' }, 'remove');
    a.runCustomization();
    const changes = [
      perform({ id: 'invites' }, 'remove'),
      perform({ id: 'navGroup' }, 'insert', 'search'),
      perform({ id: 'navGroup' }, 'insert', 'search'),
      perform({ id: 'accounts' }, 'remove'),
      perform({ id: 'nothing' }, 'remove'),
      perform({ id: 'toggleSidebar' }, 'move', 5),
      perform({ id: 'toggleSidebar' }, 'move', 7),
      perform({ id: 'addTask' }, 'move', 'last'),
      perform({}, 'insert', 'space'),
      perform({ kind: 'spacer', id: 'space' }, 'remove'),
      perform({}, 'done'),
    ];
    a.detach();
    const detached = auto.state().toolbar.items.length;
    a.attach(handle);
    const items = auto.state().toolbar.items;
    const search = [
      perform({ id: 'search' }, 'type', '   '),
      perform({ id: 'search' }, 'submit'),
      perform({ id: 'search' }, 'type', '  team lunch\t'),
      perform({ id: 'search' }, 'submit'),
    ];
    return { before, changes, detached, ids: items.map((i) => i.id), placeholder: items[2].searchField.placeholder,
      field: auto.state().toolbar.tree.children[2], search, actions: await ctx.waitForActions(1) };
  }, { args: { labels }, env: env() });
  assert.equal(result.before, 'The toolbar is not being customised');
  assert.deepEqual(result.changes, [
    'ok', 'ok', 'The palette refused the change', 'The palette refused the change', 'No node matches {"id":"nothing"}',
    'ok', 'ok', 'The palette refused the change', 'ok', 'ok', 'ok',
  ]);
  assert.equal(result.detached, 0);
  assert.deepEqual(result.ids, ['accounts', 'flexibleSpace', 'search', 'navGroup', 'flexibleSpace', 'addTask', 'addEvent', 'toggleSidebar']);
  assert.equal(result.placeholder, 'Search');
  assert.deepEqual([result.field.kind, result.field.text, result.field.attributes.placeholder],
    ['textField', '  team lunch\t', 'Search']);
  assert.deepEqual(result.search, ['ok', 'ok', 'ok', 'ok']);
  assert.deepEqual(result.actions, [['search', 'team lunch']]);
});

test('a flag the host sets before the toolbar exists holds when it is shown, when the user adds the item, and at a click', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    a.updateLabels(JSON.stringify({ labels: { 'toolbar.nav.today': 'Today' } }));
    a.setItemEnabled('addEvent', false);
    a.setItemEnabled('navGroup', false);
    a.setItemEnabled('addTask', false);
    a.attach(auto.createWindow(1400, 900, 1440, 900));
    const perform = (find, action, value) =>
      auto.perform({ surface: 'toolbar', find, action, ...(value === undefined ? {} : { value }) });
    const shown = auto.state().toolbar;
    const refused = [
      perform({ id: 'addEvent' }, 'click'),
      perform({ text: 'Today' }, 'click'),
      perform({ id: 'navGroup' }, 'choose', '0'),
      perform({ id: 'addTask' }, 'click'),
    ];
    // The user takes the new-task button out and puts it back while its flag is off.
    a.runCustomization();
    const customised = [
      perform({ id: 'addTask' }, 'remove'),
      perform({ id: 'toggleSidebar' }, 'insert', 'addTask'),
      perform({}, 'done'),
    ];
    const inserted = auto.state().toolbar.items.find((i) => i.id === 'addTask').enabled;
    a.setItemEnabled('addEvent', true);
    a.setItemEnabled('navGroup', true);
    const allowed = [perform({ id: 'addEvent' }, 'click'), perform({ text: 'Today' }, 'click'), perform({ id: 'addTask' }, 'click')];
    return { shown, refused, customised, inserted, allowed, actions: await ctx.waitForActions(2) };
  }, { env: env() });
  const byId = Object.fromEntries(result.shown.items.map((i) => [i.id, i]));
  assert.deepEqual([byId.addEvent.enabled, byId.navGroup.enabled, byId.navGroup.control.enabled, byId.addTask.enabled],
    [false, false, false, false]);
  assert.equal(result.shown.tree.children.find((n) => n.id === 'addEvent').enabled, false);
  assert.deepEqual(result.refused, Array(4).fill('Node is disabled'));
  assert.deepEqual(result.customised, ['ok', 'ok', 'ok']);
  assert.equal(result.inserted, false);
  assert.deepEqual(result.allowed, ['ok', 'ok', 'Node is disabled']);
  assert.deepEqual(result.actions, [['quickAdd', ''], ['navToday', '']]);
});

// The switcher and the search field are not validated items: a flag
// reaches them only while they are in the toolbar, and one built anew (put
// back from the palette, or a toolbar attached again) is enabled whatever
// its flag says.
test('the switcher and the search field take a flag only while they are in the toolbar', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    a.updateAccounts(JSON.stringify({ accounts: [{ id: 'a', name: 'A' }, { id: 'b', name: 'B' }], activeAccountId: 'a' }));
    const perform = (find, action, value) =>
      auto.perform({ surface: 'toolbar', find, action, ...(value === undefined ? {} : { value }) });
    const tryBoth = () => [perform({ id: 'accounts' }, 'choose', '1'), perform({ id: 'search' }, 'type', 'x')];
    const insertSearch = () => {
      a.runCustomization();
      perform({ id: 'search' }, 'remove');
      perform({}, 'insert', 'search');
      perform({}, 'done');
    };
    a.setItemEnabled('accounts', false);
    a.setItemEnabled('search', false);
    const handle = auto.createWindow(1400, 900, 1440, 900);
    a.attach(handle);
    insertSearch();
    const setBefore = tryBoth();
    const flags = auto.state().toolbar.enabledFlags;
    a.setItemEnabled('accounts', false);
    a.setItemEnabled('search', false);
    const setWhileShown = tryBoth();
    insertSearch();
    a.detach();
    a.attach(handle);
    const builtAnew = tryBoth();
    return { setBefore, flags, setWhileShown, builtAnew };
  }, { env: env() });
  assert.deepEqual(result.flags, { accounts: false, search: false });
  assert.deepEqual(result.setBefore, ['ok', 'ok']);
  assert.deepEqual(result.setWhileShown, ['Node is disabled', 'Node is disabled']);
  assert.deepEqual(result.builtAnew, ['ok', 'ok']);
});

test('side buttons, swipes and sideways scrolls navigate; over the sidebar card a scroll pages its days instead', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const handle = auto.createWindow(1400, 900, 1440, 900);
    const window = Number(handle.readBigUInt64LE());
    a.attach(handle);
    a.sidebarAttach(handle);
    a.sidebarSetViewMode('week', '2025-03-12', 1);
    const send = (event) => auto.perform({ action: 'event', event: { window, ...event } });
    const outcomes = [
      send({ type: 'otherMouseDown', button: 3 }),
      send({ type: 'otherMouseUp', button: 3 }),
      send({ type: 'otherMouseUp', button: 2 }),
    ];
    // Over the page (left of the card): a sideways two-finger scroll.
    outcomes.push(send({ type: 'scrollWheel', x: 300, y: 400, scrollingDeltaX: -30, phase: ['began'] }));
    outcomes.push(send({ type: 'scrollWheel', x: 300, y: 400, phase: ['ended'] }));
    // Over the card: the same scroll pages the card's week.
    outcomes.push(send({ type: 'scrollWheel', x: 1200, y: 400, scrollingDeltaX: 30, phase: ['began'] }));
    outcomes.push(send({ type: 'scrollWheel', x: 1200, y: 400, phase: ['ended'] }));
    outcomes.push(send({ type: 'bogus' }));
    return { outcomes, actions: await ctx.waitForActions(3) };
  }, { env: env() });
  assert.deepEqual(result.outcomes,
    ['swallowed', 'swallowed', 'delivered', 'swallowed', 'delivered', 'swallowed', 'delivered', 'Unknown event type']);
  assert.deepEqual(result.actions, [['goBack', ''], ['navNext', ''], ['sidebarSelectDate', '2025-03-13']]);
});

test('the switcher keeps no selection past its last segment; a closed window takes its toolbar along', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const handle = auto.createWindow(1400, 900, 1440, 900);
    a.attach(handle);
    const switcher = () => {
      const { control } = auto.state().toolbar.items.find((i) => i.id === 'accounts');
      return { selected: control.selectedSegment, segments: control.segments.length };
    };
    const accounts = (ids, activeAccountId) =>
      a.updateAccounts(JSON.stringify({ accounts: ids.map((id) => ({ id, name: id })), activeAccountId }));
    accounts(['a', 'b', 'c'], 'c');
    const three = switcher();
    accounts(['a', 'b'], 'nobody');
    const shrunk = switcher();
    const perform = (find, action, value) =>
      auto.perform({ surface: 'toolbar', find, action, ...(value === undefined ? {} : { value }) });
    const open = perform({ id: 'addTask' }, 'click');
    await ctx.waitForActions(1);
    const closed = auto.perform({ action: 'closeWindow', window: Number(handle.readBigUInt64LE()) });
    const after = auto.state().toolbar;
    const clicks = [perform({ id: 'addTask' }, 'click'), perform({ id: 'accounts' }, 'choose', '0')];
    // A new window gets the toolbar afresh, with the accounts it was given.
    a.attach(auto.createWindow(1400, 900, 1440, 900));
    const again = switcher();
    return { three, shrunk, open, closed, after, clicks, again, actions: ctx.actions.slice() };
  }, { env: env() });
  assert.deepEqual(result.three, { selected: 2, segments: 3 });
  assert.deepEqual(result.shrunk, { selected: -1, segments: 2 });
  assert.deepEqual([result.open, result.closed], ['ok', 'ok']);
  assert.deepEqual([result.after.window, result.after.identifier, result.after.items, result.after.tree],
    [null, null, [], null]);
  assert.deepEqual(result.clicks, Array(2).fill('Surface "toolbar" is not shown'));
  assert.deepEqual(result.again, { selected: -1, segments: 2 });
  assert.deepEqual(result.actions, [['quickAddTask', '']]);
});

// A toolbar that is not shown takes no action at all, the palette's
// included: before the host attaches it, and after its window closed.
test('a toolbar not shown answers so to every action', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const requests = [
      ['click'], ['secondaryClick'], ['hover'], ['unhover'], ['toggle'], ['choose', '0'], ['type', 'x'], ['submit'],
      ['scroll', 0], ['move', 1], ['key', 'delete'], ['insert', 'addTask'], ['remove'], ['done'],
    ];
    const everyAction = () => requests.map(([action, value]) =>
      [action, auto.perform({ surface: 'toolbar', find: { id: 'addTask' }, action, ...(value === undefined ? {} : { value }) })]);
    const beforeAttach = everyAction();
    const handle = auto.createWindow(1400, 900, 1440, 900);
    a.attach(handle);
    a.runCustomization();
    const customizing = auto.state().toolbar.customizing;
    auto.perform({ action: 'closeWindow', window: Number(handle.readBigUInt64LE()) });
    const afterClose = everyAction();
    return { beforeAttach, customizing, afterClose, actions: ctx.actions.slice() };
  }, { env: env() });
  const notShown = (answers) => answers.map(([action]) => [action, 'Surface "toolbar" is not shown']);
  assert.deepEqual(result.beforeAttach, notShown(result.beforeAttach));
  assert.equal(result.customizing, true, 'the palette was open when the window closed');
  assert.deepEqual(result.afterClose, notShown(result.afterClose));
  assert.deepEqual(result.actions, []);
});
