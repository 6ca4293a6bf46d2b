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
    a.updateLabels(labels);
    a.updateAccounts(JSON.stringify({ accounts: [{ id: 'w', name: 'Work' }, { id: 'h', name: 'Høme' }], activeAccountId: 'w' }));
    a.updateInvites(JSON.stringify({ invites: [{ key: 'k1', summary: 'Lunch', isNew: true }, { key: 'k2', summary: 'Sync' }] }));
    a.attach(auto.createWindow(1400, 900, 1440, 900));
    const toolbar = auto.state().toolbar;
    const answers = [
      auto.perform({ action: 'clickItem', id: 'addTask' }),
      auto.perform({ action: 'clickItem', id: 'addEvent' }),
      auto.perform({ action: 'clickSegment', id: 'navGroup', segment: 1 }),
      auto.perform({ action: 'clickSegment', id: 'accounts', segment: 1 }),
      auto.perform({ action: 'chooseMenuItem', id: 'invites', path: ['Lunch', 'Decline'] }),
      auto.perform({ action: 'chooseMenuItem', id: 'invites', path: ['Mark all as read'] }),
      auto.perform({ action: 'clickItem', id: 'toggleSidebar' }),
      auto.perform({ action: 'clickItem', id: 'nothing' }),
      auto.perform({ action: 'search', text: 'x' }),
    ];
    return { toolbar, answers, actions: await ctx.waitForActions(7) };
  }, { args: { labels }, env: env() });
  const { toolbar } = result;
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
  assert.deepEqual(result.answers, ['ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'No toolbar item "nothing"', 'No search field']);
  assert.deepEqual(result.actions, [
    ['quickAddTask', ''], ['quickAdd', ''], ['navToday', ''], ['switchAccount', 'h'],
    ['invite:no', 'k1'], ['invitesReadAll', ''], ['toggleSidebar', ''],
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
    const before = auto.perform({ action: 'customize', op: 'remove', index: 4 });
    a.runCustomization();
    const changes = [
      auto.perform({ action: 'customize', op: 'remove', index: 4 }),
      auto.perform({ action: 'customize', op: 'insert', id: 'search', index: 2 }),
      auto.perform({ action: 'customize', op: 'remove', index: 0 }),
      auto.perform({ action: 'customize', op: 'done' }),
    ];
    a.detach();
    const detached = auto.state().toolbar.items.length;
    a.attach(handle);
    const items = auto.state().toolbar.items;
    const search = [
      auto.perform({ action: 'search', text: '   ' }),
      auto.perform({ action: 'search', text: '  team lunch\t' }),
    ];
    a.setItemEnabled('addEvent', false);
    const disabled = auto.perform({ action: 'clickItem', id: 'addEvent' });
    return { before, changes, detached, ids: items.map((i) => i.id), placeholder: items[2].searchField.placeholder,
      search, disabled, actions: await ctx.waitForActions(1) };
  }, { args: { labels }, env: env() });
  assert.equal(result.before, 'The toolbar is not being customised');
  assert.deepEqual(result.changes, ['ok', 'ok', 'The palette refused the change', 'ok']);
  assert.equal(result.detached, 0);
  assert.deepEqual(result.ids, ['accounts', 'flexibleSpace', 'search', 'navGroup', 'flexibleSpace', 'addTask', 'addEvent', 'toggleSidebar']);
  assert.equal(result.placeholder, 'Search');
  assert.deepEqual(result.search, ['ok', 'ok']);
  assert.equal(result.disabled, 'Item takes no click');
  assert.deepEqual(result.actions, [['search', 'team lunch']]);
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
