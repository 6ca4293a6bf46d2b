// One automation contract on every surface of both programs: what a tree
// lists for a node is what "automation.perform" takes there, an action on a
// node goes to the node around it that takes it (as a user's gesture does),
// and an unknown surface is an error for the tree as for an action.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { checkAutomationContract } from './automation-contract.mjs';
import { middayZone } from './clock.mjs';
import { HelperProcess } from './helper-process.mjs';
import { runHost } from './native-host.mjs';

const hour = 3600000;

// A helper with automation on, where it is midday now (so "later today"
// is today); `call` answers the reply with the events written before it,
// `perform` the answer as a text ("ok" or the error).
function automatedHelper() {
  const helper = new HelperProcess({ env: { CALVORA_UI_AUTOMATION: '1', TZ: middayZone().TZ, LANG: 'C.UTF-8' } });
  let id = 0;
  helper.call = async (method, params) => {
    const before = helper.hostMessages.length;
    helper.send({ id: ++id, method, params });
    const reply = await helper.reply(id);
    const events = helper.hostMessages.slice(before, -1).filter((m) => m.method !== 'focusFilter.changed');
    return { reply, events };
  };
  // Reads no events: cheap enough for thousands of requests.
  helper.perform = async (surface, find, action, value) => {
    helper.send({ id: ++id, method: 'automation.perform',
      params: { surface, ...(find ? { find } : {}), action, ...(value === undefined ? {} : { value }) } });
    const reply = await helper.reply(id);
    return 'error' in reply ? reply.error : reply.result;
  };
  helper.tree = async (surface) => {
    helper.send({ id: ++id, method: 'automation.tree', params: { surface } });
    return (await helper.reply(id)).result;
  };
  return helper;
}

function* nodes(tree) {
  if (!tree) return;
  yield tree;
  for (const layer of ['children', 'backgrounds', 'overlays'])
    for (const child of tree[layer] ?? []) yield* nodes(child);
}
const findNode = (tree, pred) => [...nodes(tree)].find(pred);

// Two accounts with a calendar each, and three events later today: one with
// a call, one with a place, one plain.
function traySnapshot() {
  const start = Math.ceil(Date.now() / hour) * hour + hour;
  return {
    accounts: [{ id: 'a', name: 'Work', color: '#ff0000' }, { id: 'b', name: 'Home', color: '#00ff00' }],
    events: [
      { id: 'e1', accountId: 'a', summary: 'Standup', startTime: start, endTime: start + hour / 2,
        conferenceUrl: 'https://meet.example.com/s' },
      { id: 'e2', accountId: 'b', summary: 'Dentist', startTime: start + hour, endTime: start + 2 * hour,
        location: 'Main Street 4' },
      { id: 'e3', accountId: 'a', summary: 'Review', startTime: start + 3 * hour, endTime: start + 4 * hour },
    ],
  };
}

const settingsParams = (pane) => ({
  pane,
  settings: { openLinksIn: 'chromium' },
  accounts: [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 'a2', name: 'Home', color: '#3b82f6' }],
  browsers: [{ id: 'chromium', name: 'Chromium', isChromium: true }],
  browserProfiles: { chromium: [{ directory: 'Default', name: 'Person' }, { directory: 'Profile 2' }] },
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('every node of the helper\'s surfaces lists exactly the actions perform takes there', async () => {
  const helper = automatedHelper();
  await helper.call('tray.create', {});
  await helper.call('tray.update', traySnapshot());

  // What a taken action may have left open or closed, put back without
  // reading trees: an alert answered, the quick menu closed, a context menu
  // dismissed by a click on the surface's root (else a click there that
  // nothing takes), and the surface shown again when it closed.
  const restoreAfter = (name, root, reopen) => async () => {
    await helper.perform('alert', null, 'answer', 'Cancel');
    await helper.perform('quickMenu', null, 'close');
    await helper.perform(name, { id: root }, 'click');
    if (await helper.perform(name, { id: root }, 'unhover') === `Surface "${name}" is not shown`) await reopen();
  };
  const surface = (name, root, reopen) => ({
    tree: () => helper.tree(name),
    perform: (find, action, value) => helper.perform(name, find, action, value),
    restore: restoreAfter(name, root, reopen),
  });

  const statusItem = await checkAutomationContract({
    ...surface('statusItem'),
    restore: async () => {
      await helper.perform('quickMenu', null, 'close');
      await helper.perform('popover', null, 'close');
    },
  });
  const openPopover = async () => {
    await pause(300); // a click right after a close is the one that closed it
    assert.equal(await helper.perform('statusItem', null, 'click'), 'ok');
  };
  await openPopover();
  const popover = await checkAutomationContract(surface('popover', 'trayPopover', openPopover));
  await helper.perform('popover', null, 'close');

  const settings = {};
  await helper.call('settings.show', settingsParams('general'));
  const tabs = [...nodes(await helper.tree('settings'))].filter((n) => n.id?.startsWith('tab.')).map((n) => n.id);
  for (const tab of tabs) {
    const showTab = async () => {
      if (await helper.perform('settings', { id: tab }, 'click') === 'Surface "settings" is not shown') {
        await helper.call('settings.show', settingsParams(tab.slice(4)));
        await helper.perform('settings', { id: tab }, 'click');
      }
    };
    await showTab();
    const io = surface('settings', 'settingsWindow', showTab);
    settings[tab] = await checkAutomationContract({ ...io, restore: async () => {
      await io.restore();
      await showTab();
    } });
  }

  const results = { statusItem, popover, ...settings };
  if (process.env.CALVORA_CONTRACT_COUNTS) (await import('node:fs')).writeFileSync(process.env.CALVORA_CONTRACT_COUNTS, JSON.stringify(results, null, 1));
  for (const [name, result] of Object.entries(results)) {
    assert.deepEqual(result.failures, [], name);
    assert.ok(result.checked > 0, name);
  }
  assert.ok(tabs.includes('tab.accounts'), tabs.join());
  await helper.end();
});

// The library's environment: its own folders, UTC.
const libraryEnv = () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'calvora-contract-'));
  return { TZ: 'UTC', LANG: 'C.UTF-8', CALVORA_KEYCHAIN_DIR: path.join(dir, 'keychain'),
    XDG_DATA_HOME: path.join(dir, 'data'), CALVORA_APP_GROUPS: '' };
};

test('every node of the library\'s sidebar and toolbar lists exactly the actions perform takes there', async () => {
  const { result } = await runHost(async (ctx, { check }) => {
    // eslint-disable-next-line no-eval
    const checkAutomationContract = eval(`(${check})`);
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const tree = (surface) => auto.tree(surface).result;
    const io = (surface) => ({
      tree: () => tree(surface),
      perform: (find, action, value) =>
        auto.perform({ surface, find, action, ...(value === undefined ? {} : { value }) }),
      restore: () => {
        const alert = tree('alert');
        if (alert) auto.perform({ surface: 'alert', action: 'answer', value: 'Cancel' });
        const shown = tree(surface);
        if (shown?.contextMenu) auto.perform({ surface, find: { id: shown.id }, action: 'click' });
      },
    });
    const results = {};
    const window = auto.createWindow(1400, 900, 1440, 900);
    a.sidebarAttach(window);
    const start = Date.UTC(2025, 2, 14, 10, 0);
    a.sidebarUpdateData(JSON.stringify({
      events: [
        { id: 'ev1', accountId: 'acc', summary: 'Review', startTime: start, endTime: start + 5400000,
          conferenceUrl: 'https://meet.example/a' },
        { id: 'ev2', accountId: 'acc', summary: 'Lunch', startTime: start + 3 * 3600000, endTime: start + 4 * 3600000,
          location: 'Main Street 4' },
      ],
    }));
    for (const mode of ['week', 'day', 'schedule']) {
      a.sidebarSetViewMode(mode, '2025-03-14', 1);
      results[`sidebar ${mode}`] = await checkAutomationContract(io('sidebar'));
    }
    a.updateAccounts(JSON.stringify({ accounts: [{ id: 'w', name: 'Work' }, { id: 'h', name: 'Home' }], activeAccountId: 'w' }));
    a.updateInvites(JSON.stringify({ invites: [{ key: 'k1', summary: 'Lunch', isNew: true }] }));
    a.attach(window);
    results.toolbar = await checkAutomationContract(io('toolbar'), { move: 'The toolbar is not being customised' });
    return results;
  }, { args: { check: checkAutomationContract.toString() }, env: libraryEnv() });
  for (const [name, outcome] of Object.entries(result)) {
    assert.deepEqual(outcome.failures, [], name);
    assert.ok(outcome.checked > 0, name);
  }
});

// The places where a user's gesture lands on a node that does not take it
// itself: the node lists the action, and the action reaches the node
// around it that takes it.
test('an action on a node inside the one that takes it is listed there and reaches it', async () => {
  const helper = automatedHelper();
  await helper.call('settings.show', settingsParams('accounts'));
  await helper.call('tray.create', {});
  await helper.call('tray.update', traySnapshot());
  assert.equal(await helper.perform('statusItem', null, 'click'), 'ok');
  await pause(400); // the agenda settles

  const cases = [
    // [surface, find, action, value, the events it sends]
    ['settings', { id: 'profile.a1.Default' }, 'move', { from: 1, to: 0 },
      [{ method: 'account.reorder', params: { accountIds: ['a2', 'a1'] } }]],
    ['settings', { id: 'accountName.a1' }, 'secondaryClick', undefined, []],
  ];
  const popover = await helper.tree('popover');
  // The buttons inside the agenda's cards (ids "<account>\u001f<event>").
  const cards = [...nodes(popover)].filter((n) => /^[ab]\u001fe\d$/.test(n.id ?? ''));
  const cardButtons = cards.flatMap((card) => [...nodes(card)].filter((n) => n !== card && n.kind === 'button'));
  assert.ok(cardButtons.length >= 2, 'the cards hold buttons (Join, the place)');
  const matches = (node, find) => Object.entries(find).every(([k, v]) => node[k] === v);
  for (const button of cardButtons) {
    const find = Object.fromEntries(['kind', 'id', 'text', 'symbol', 'label'].filter((k) => button[k]).map((k) => [k, button[k]]));
    if (findNode(popover, (n) => matches(n, find)) !== button) continue; // a find reaches another first
    for (const action of ['scroll', 'hover', 'secondaryClick'])
      cases.push(['popover', find, action, action === 'scroll' ? 0 : undefined, []]);
  }
  assert.ok(cases.length >= 5, 'a button inside a card is named');
  // Last: the search closes the popover.
  cases.push(['popover', { id: 'searchMenu' }, 'type', 'lunch', []]);
  cases.push(['popover', { id: 'searchMenu' }, 'submit', undefined,
    [{ method: 'tray.search', params: { query: 'lunch', accountId: 'a' } }]]);

  const outcomes = [];
  for (const [surface, find, action, value, events] of cases) {
    const node = findNode(await helper.tree(surface), (n) => matches(n, find));
    const listed = node?.actions?.includes(action) ?? false;
    const { reply, events: sent } = await helper.call('automation.perform',
      { surface, find, action, ...(value === undefined ? {} : { value }) });
    const shown = await helper.tree(surface);
    if (shown?.contextMenu) await helper.perform(surface, { id: shown.id }, 'click'); // dismissed
    outcomes.push({ surface, find, action, listed, answer: reply.error ?? reply.result,
      events: sent.filter((e) => e.method !== 'tray.popoverOpened') });
  }
  assert.deepEqual(outcomes, cases.map(([surface, find, action, , events]) =>
    ({ surface, find, action, listed: true, answer: 'ok', events })));
  await helper.end();
});

test('the status item lists what it takes and acts only on a node it shows', async () => {
  const helper = automatedHelper();
  await helper.call('tray.create', {});
  const tree = await helper.tree('statusItem');
  assert.deepEqual([...nodes(tree)].map((n) => [n.kind, n.actions]),
    [...nodes(tree)].map((n) => [n.kind, ['click', 'secondaryClick', 'rightClick']]));
  const missing = { id: 'no such node' };
  const answers = [];
  for (const [action, modifiers] of [['click'], ['secondaryClick'], ['rightClick'], ['click', ['control']]]) {
    const { reply, events } = await helper.call('automation.perform',
      { surface: 'statusItem', find: missing, action, ...(modifiers ? { modifiers } : {}) });
    answers.push([action, reply.error, events]);
  }
  const error = 'No node matches {"id":"no such node"}';
  assert.deepEqual(answers, [
    ['click', error, []], ['secondaryClick', error, []], ['rightClick', error, []], ['click', error, []],
  ]);
  assert.equal(await helper.tree('popover'), null);
  assert.equal(await helper.tree('quickMenu'), null);
  // A node it shows takes the click: the popover opens.
  assert.equal(await helper.perform('statusItem', { kind: 'button' }, 'click'), 'ok');
  assert.notEqual(await helper.tree('popover'), null);
  await helper.end();
});

test('the tree of an unknown surface is refused as an action on it is, in both programs', async () => {
  const helper = automatedHelper();
  const tree = await helper.call('automation.tree', { surface: 'nope' });
  const perform = await helper.call('automation.perform', { surface: 'nope', action: 'click' });
  const hidden = await helper.call('automation.tree', { surface: 'popover' });
  assert.deepEqual([tree.reply.error, perform.reply.error, hidden.reply.result],
    ['Unknown surface "nope"', 'Unknown surface "nope"', null]);
  await helper.end();

  const { result } = await runHost(async (ctx) => {
    const auto = ctx.automation();
    ctx.addon.init(ctx.paths.library, ctx.callback);
    return {
      tree: auto.tree('nope'),
      perform: auto.perform({ surface: 'nope', action: 'click' }),
      hidden: auto.tree('toolbar'),
    };
  }, { env: libraryEnv() });
  assert.deepEqual(result, {
    tree: { error: 'Unknown surface "nope"' },
    perform: 'Unknown surface "nope"',
    hidden: { result: null },
  });
});
