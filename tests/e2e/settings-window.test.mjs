// The settings window driven from outside through the automation methods,
// as a user would: show it on a pane, change settings, ask for
// diagnostics, add and reset accounts, close it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { HelperProcess } from './helper-process.mjs';

// A helper with automation on, and a request helper that returns the reply
// together with the events written since the previous request.
function automatedHelper() {
  const helper = new HelperProcess({ env: { CALVORA_UI_AUTOMATION: '1' } });
  let nextId = 100;
  let seen = 0;
  helper.ask = async (method, params) => {
    const id = nextId++;
    helper.send({ id, method, params });
    const reply = await helper.reply(id);
    const messages = helper.hostMessages;
    const events = messages.slice(seen).filter((m) => 'method' in m && m.method !== 'focusFilter.changed');
    seen = messages.length;
    return { reply, events };
  };
  helper.perform = (find, action, value) =>
    helper.ask('automation.perform', { surface: 'settings', find, action, ...(value === undefined ? {} : { value }) });
  // Writes every request in one write, as a busy host does, then waits for
  // all the replies: the replies in order, and the events written meanwhile.
  helper.burst = async (requests) => {
    const ids = requests.map(() => nextId++);
    helper.write(requests.map(([method, params], i) => JSON.stringify({ id: ids[i], method, params }) + '\n').join(''));
    const replies = [];
    for (const id of ids) replies.push(await helper.reply(id));
    const messages = helper.hostMessages;
    const events = messages.slice(seen).filter((m) => 'method' in m && m.method !== 'focusFilter.changed');
    seen = messages.length;
    return { replies: replies.map((r) => ('error' in r ? { error: r.error } : r.result)), events };
  };
  return helper;
}

// One automation request on the settings window.
const act = (find, action, value) =>
  ['automation.perform', { surface: 'settings', find, action, ...(value === undefined ? {} : { value }) }];

// Every node of a tree, depth first.
function* nodes(tree) {
  if (!tree) return;
  yield tree;
  for (const child of tree.children ?? []) yield* nodes(child);
}
const findNode = (tree, pred) => [...nodes(tree)].find(pred);

test('show on a pane, toggle a setting, collect diagnostics twice, add an account, close', async () => {
  const helper = automatedHelper();
  const shown = await helper.ask('settings.show', {
    pane: 'Appearance',
    settings: { hideSidebar: false },
    accounts: [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 'a2', name: 'Home', color: '#123456' }],
  });
  assert.deepEqual(shown.reply, { id: 100, result: 'ok' });
  assert.deepEqual(shown.events, []);

  let tree = (await helper.ask('automation.tree', { surface: 'settings' })).reply.result;
  assert.equal(tree.kind, 'window');
  assert.equal(tree.text, 'Calvora Settings');
  const tabs = findNode(tree, (n) => n.id === 'tabBar').children.map((n) => [n.id, n.text, n.symbol]);
  assert.deepEqual(tabs, [
    ['tab.general', 'General', 'gearshape'],
    ['tab.accounts', 'Accounts', 'person.2'],
    ['tab.appearance', 'Appearance', 'paintbrush'],
    ['tab.notifications', 'Notifications', 'bell'],
    ['tab.advanced', 'Advanced', 'wrench.adjustable'],
  ]);
  assert.equal(findNode(tree, (n) => n.id === 'hideSidebar').isOn, false);

  const toggled = await helper.perform({ id: 'hideSidebar' }, 'toggle');
  assert.deepEqual(toggled.reply, { id: 102, result: 'ok' });
  assert.deepEqual(toggled.events, [{ method: 'settings.changed', params: { key: 'hideSidebar', value: true } }]);

  await helper.perform({ id: 'tab.advanced' }, 'click');
  const diagnostics = [];
  for (let i = 0; i < 2; i++)
    diagnostics.push(...(await helper.perform({ kind: 'button', text: 'Collect Diagnostics…' }, 'click')).events);
  assert.deepEqual(diagnostics, Array(2).fill({ method: 'settings.changed', params: { key: 'collectDiagnostics', value: true } }));

  await helper.perform({ id: 'tab.accounts' }, 'click');
  const added = await helper.perform({ id: 'addAccount' }, 'click');
  assert.deepEqual(added.events, [{ method: 'account.add', params: { color: '#3b82f6', name: 'New Account' } }]);

  const closed = await helper.ask('automation.perform', { surface: 'settings', action: 'close' });
  assert.deepEqual(closed.reply.result, 'ok');
  tree = (await helper.ask('automation.tree', { surface: 'settings' })).reply.result;
  assert.equal(tree, null);
  await helper.end();
  const settingsLog = helper.logLines.filter((l) => l.startsWith('I|Settings|'));
  assert.deepEqual(settingsLog, [
    'I|Settings|Showing settings window, pane=Appearance',
    'I|Settings|Switched settings pane to Appearance',
    'I|Settings|Settings window will close',
    'I|Settings|Settings window closed',
  ]);
});

test('resetting a session asks through an alert answered both ways; disabled controls refuse', async () => {
  const helper = automatedHelper();
  await helper.ask('settings.show', {
    pane: 'accounts',
    accounts: [{ id: 'a1', name: 'Work', color: '#a855f7' }],
  });
  const refused = await helper.perform({ id: 'removeAccount' }, 'click');
  assert.deepEqual(refused.reply.error, 'Node is disabled');

  await helper.perform({ id: 'resetSession' }, 'click');
  const alert = (await helper.ask('automation.tree', { surface: 'alert' })).reply.result;
  assert.equal(findNode(alert, (n) => n.id === 'message').text, 'Reset the session for “Work”?');
  assert.equal(alert.attributes.presentation, 'sheet');
  const cancelled = await helper.ask('automation.perform', { surface: 'alert', action: 'answer', value: 'Cancel' });
  assert.deepEqual(cancelled.events, []);

  await helper.perform({ id: 'resetSession' }, 'click');
  const reset = await helper.ask('automation.perform', { surface: 'alert', action: 'answer', value: 'Reset' });
  assert.deepEqual(reset.events, [{ method: 'account.resetSession', params: { accountId: 'a1' } }]);
  assert.equal((await helper.ask('automation.tree', { surface: 'alert' })).reply.result, null);

  const renamed = await helper.perform({ id: 'accountName.a1' }, 'type', ' Office ');
  assert.deepEqual(renamed.events, []);
  const submitted = await helper.perform({ id: 'accountName.a1' }, 'submit');
  assert.deepEqual(submitted.events, [{ method: 'account.update', params: { accountId: 'a1', color: '#a855f7', name: 'Office' } }]);
  await helper.end();
});

test('accounts are reordered by dragging, removed with the Delete key, and pinned to a profile per account', async () => {
  const helper = automatedHelper();
  await helper.ask('settings.show', {
    pane: 'accounts',
    settings: { openLinksIn: 'chromium' },
    accounts: [
      { id: 'a1', name: 'Work', color: '#a855f7' },
      { id: 'a2', name: 'Home', color: '#3b82f6' },
      { id: 'a3', name: 'Club', color: '#22c55e' },
    ],
    browsers: [{ id: 'chromium', name: 'Chromium', isChromium: true }],
    browserProfiles: { chromium: [{ directory: 'Default', name: 'Me' }, { directory: 'Profile 2', name: 'Kit' }] },
  });
  const listed = async () => {
    const tree = (await helper.ask('automation.tree', { surface: 'settings' })).reply.result;
    return findNode(tree, (n) => n.id === 'accountList').children.map((n) => n.id);
  };

  const moved = await helper.perform({ id: 'accountList' }, 'move', { from: 1, to: 0 });
  assert.deepEqual(moved.reply.result, 'ok');
  assert.deepEqual(moved.events, [{ method: 'account.reorder', params: { accountIds: ['a2', 'a1', 'a3'] } }]);
  assert.deepEqual(await listed(), ['account.a2', 'account.a1', 'account.a3'], 'shown before the host answers');
  // A value that names no two rows says what is wrong with it, and moves nothing.
  const invalid = [
    [{ from: 1 }, 'Invalid move: "to" is missing'],
    [{ to: 1 }, 'Invalid move: "from" is missing'],
    [{ from: 0.5, to: 1 }, 'Invalid move: "from" is 0.5, not a row number'],
    [{ from: '1', to: 0 }, 'Invalid move: "from" is "1", not a row number'],
    [{ from: 1, to: null }, 'Invalid move: "to" is null, not a row number'],
    [{ from: 1e12, to: 0 }, 'Invalid move: "from" is 1000000000000, not a row number'],
    ['1,0', 'Invalid move: the value is not an object {"from":i,"to":j}'],
  ];
  const refused = [];
  for (const [value] of invalid) {
    const { reply, events } = await helper.perform({ id: 'accountList' }, 'move', value);
    refused.push([value, reply.error, events]);
  }
  assert.deepEqual(refused, invalid.map(([value, error]) => [value, error, []]));

  await helper.perform({ id: 'account.a3' }, 'click'); // selects it
  const deleted = await helper.perform({ id: 'accountList' }, 'key', 'delete');
  assert.deepEqual(deleted.events, [{ method: 'account.remove', params: { accountId: 'a3' } }]);
  assert.deepEqual((await helper.perform({ id: 'accountList' }, 'key', 'tab')).reply.error, 'Unknown key "tab"');

  const pinned = await helper.perform({ id: 'profile.a1.Profile 2' }, 'toggle');
  assert.deepEqual(pinned.events, [{
    method: 'account.update',
    params: { accountId: 'a1', browserProfile: 'Profile 2', color: '#a855f7', name: 'Work' },
  }]);
  const none = await helper.perform({ id: 'profile.a2._none' }, 'toggle');
  // On already (the account matches no profile): unchecking it returns the
  // account to the choice by e-mail.
  assert.deepEqual(none.events, [{
    method: 'account.update',
    params: { accountId: 'a2', browserProfile: '_auto', color: '#3b82f6', name: 'Home' },
  }]);
  await helper.end();
});

// The names a tree lists as a node's actions: those automation.perform takes.
const performed = ['click', 'secondaryClick', 'hover', 'unhover', 'toggle', 'choose', 'type', 'submit', 'scroll', 'move', 'key'];

test('the account list refuses what it cannot do, names every node once and lists only actions it takes', async () => {
  const helper = automatedHelper();
  await helper.ask('settings.show', {
    pane: 'accounts',
    settings: { openLinksIn: 'chromium' },
    accounts: [
      { id: 'a', name: 'A', color: '#a855f7' },
      { id: 'a.b', name: 'AB', color: '#3b82f6' },
      { id: 'c', name: 'C', color: '#22c55e' },
    ],
    browsers: [{ id: 'chromium', name: 'Chromium', isChromium: true }],
    browserProfiles: { chromium: [{ directory: 'b.c' }, { directory: 'c' }, { name: 'Loose' }, { name: 'Also loose' }] },
  });
  const tree = (await helper.ask('automation.tree', { surface: 'settings' })).reply.result;
  const ids = [...nodes(tree)].map((n) => n.id).filter(Boolean);
  assert.deepEqual(ids.filter((id, i) => ids.indexOf(id) !== i), [], 'every id once');
  assert.ok(ids.includes('profile.a.b%2Ec') && ids.includes('profile.a%2Eb.c'));
  const listed = new Set([...nodes(tree)].flatMap((n) => n.actions ?? []));
  assert.deepEqual([...listed].filter((name) => !performed.includes(name)), []);
  assert.deepEqual(findNode(tree, (n) => n.id === 'accountList').actions, ['move', 'key']);

  const refusals = [
    await helper.perform({ id: 'accountList' }, 'move', { from: -1, to: 0 }),
    await helper.perform({ id: 'accountList' }, 'move', { from: 0, to: 4 }),
    await helper.perform({ id: 'accountColor.a' }, 'type', 'red'),
    await helper.perform({ id: 'accountColor.a' }, 'type', '#12345G'),
  ];
  assert.deepEqual(refusals.map((r) => r.reply.error), [
    'No move from row -1 to 0: the list has 3 rows',
    'No move from row 0 to 4: the list has 3 rows',
    'Not a colour "red"',
    'Not a colour "#12345G"',
  ]);
  assert.deepEqual(refusals.flatMap((r) => r.events), []);

  // Each listed action works by its name: a row's context menu by
  // secondaryClick, shown as the tree's "contextMenu" while it is open.
  assert.ok(findNode(tree, (n) => n.id === 'account.a').actions.includes('secondaryClick'));
  assert.deepEqual((await helper.perform({ id: 'account.a' }, 'secondaryClick')).reply.result, 'ok');
  const menu = (await helper.ask('automation.tree', { surface: 'settings' })).reply.result.contextMenu;
  assert.deepEqual(menu.children.map((n) => [n.kind, n.text]), [['menuItem', 'Remove Account']]);
  const removed = await helper.perform({ kind: 'menuItem', text: 'Remove Account' }, 'click');
  assert.deepEqual(removed.events, [{ method: 'account.remove', params: { accountId: 'a' } }]);
  await helper.end();
});

test('removing counts every account the host holds, also one whose id is not a text', async () => {
  const helper = automatedHelper();
  await helper.ask('settings.show', {
    pane: 'accounts',
    accounts: [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 7, name: 'Numbered', color: '#3b82f6' }],
  });
  const tree = (await helper.ask('automation.tree', { surface: 'settings' })).reply.result;
  assert.deepEqual(findNode(tree, (n) => n.id === 'accountList').children.map((n) => n.id), ['account.a1']);
  assert.equal(findNode(tree, (n) => n.id === 'removeAccount').enabled, true);
  const deleted = await helper.perform({ id: 'accountList' }, 'key', 'delete');
  assert.deepEqual(deleted.events, [{ method: 'account.remove', params: { accountId: 'a1' } }]);
  await helper.end();
});

// The three ways to remove an account, with the host holding one account
// and two: with one, each is refused with its reason and no removal reaches
// the host (minus and the row's menu item are shown disabled, the Delete
// key answers why); with two, each removes the selected account.
test('minus, Delete and "Remove Account" refuse the last account with their reason and remove one of two', async () => {
  const ways = {
    minus: async (helper) => [await helper.perform({ id: 'removeAccount' }, 'click')],
    delete: async (helper) => [await helper.perform({ id: 'accountList' }, 'key', 'delete')],
    menu: async (helper) => [
      await helper.perform({ id: 'account.a1' }, 'secondaryClick'),
      await helper.perform({ kind: 'menuItem', text: 'Remove Account' }, 'click'),
    ],
  };
  const one = [{ id: 'a1', name: 'Work', color: '#a855f7' }];
  const two = [...one, { id: 'a2', name: 'Home', color: '#3b82f6' }];
  const removed = [{ method: 'account.remove', params: { accountId: 'a1' } }];
  const cases = [
    { way: 'minus', accounts: one, answer: { error: 'Node is disabled' }, events: [] },
    { way: 'delete', accounts: one, answer: { error: 'The last account cannot be removed' }, events: [] },
    { way: 'menu', accounts: one, answer: { error: 'Node is disabled' }, events: [] },
    { way: 'minus', accounts: two, answer: 'ok', events: removed },
    { way: 'delete', accounts: two, answer: 'ok', events: removed },
    { way: 'menu', accounts: two, answer: 'ok', events: removed },
  ];
  for (const { way, accounts, answer, events } of cases) {
    const name = `${way} with ${accounts.length} account(s)`;
    const helper = automatedHelper();
    await helper.ask('settings.show', { pane: 'accounts', accounts });
    await helper.perform({ id: 'account.a1' }, 'click'); // selects it
    const answers = await ways[way](helper);
    const last = answers.at(-1).reply;
    assert.deepEqual('error' in last ? { error: last.error } : last.result, answer, name);
    assert.deepEqual(answers.flatMap((a) => a.events), events, name);
    const tree = (await helper.ask('automation.tree', { surface: 'settings' })).reply.result;
    assert.deepEqual(findNode(tree, (n) => n.id === 'accountList').children.map((n) => n.id),
      accounts.map((a) => `account.${a.id}`), `${name}: the host removes an account, never the window`);
    await helper.end();
  }
});

test('a picker takes only its options; Return on a blank name shows the old name at once', async () => {
  const helper = automatedHelper();
  await helper.ask('settings.show', { pane: 'general', accounts: [{ id: 'a1', name: 'Work', color: '#a855f7' }] });
  const evil = await helper.perform({ id: 'openLinksIn' }, 'choose', 'evil-value');
  assert.deepEqual(evil.reply.error, 'No option "evil-value"');
  assert.deepEqual(evil.events, []);

  await helper.perform({ id: 'tab.accounts' }, 'click');
  await helper.perform({ id: 'accountName.a1' }, 'type', '   ');
  const submitted = await helper.perform({ id: 'accountName.a1' }, 'submit');
  assert.deepEqual(submitted.events, []);
  const tree = (await helper.ask('automation.tree', { surface: 'settings' })).reply.result;
  assert.equal(findNode(tree, (n) => n.id === 'accountName.a1').text, 'Work');
  await helper.end();
});

test('the reset sheet holds its window: close and the window\'s controls are refused until it is answered', async () => {
  const helper = automatedHelper();
  await helper.ask('settings.show', {
    pane: 'accounts',
    accounts: [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 'a2', name: 'Home', color: '#3b82f6' }],
  });
  await helper.perform({ id: 'resetSession' }, 'click');
  const refused = 'An alert is in front: Reset the session for “Work”?';
  assert.deepEqual((await helper.ask('automation.perform', { surface: 'settings', action: 'close' })).reply.error, refused);
  assert.deepEqual((await helper.perform({ id: 'resetSession' }, 'click')).reply.error, refused);
  await helper.ask('settings.show', {});
  const reset = await helper.ask('automation.perform', { surface: 'alert', action: 'answer', value: 'Reset' });
  assert.deepEqual(reset.events, [{ method: 'account.resetSession', params: { accountId: 'a1' } }]);
  const closed = await helper.ask('automation.perform', { surface: 'settings', action: 'close' });
  assert.deepEqual(closed.reply.result, 'ok');
  await helper.end();
});

// A host that does not wait for replies: each request is handled before the
// redraw the one before it asked for, and must still act on what a user
// would see by then.
// An account row's menu acts on its account: pushes written in one go with
// the click on its item that leave the account alone (setting values, the
// same accounts) keep it, and "Remove Account" removes the account; the
// account gone closes it and nothing is sent.
test('an account row\'s context menu stays through pushes that leave its account alone', async () => {
  const helper = automatedHelper();
  const accounts = [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 'a2', name: 'Home', color: '#3b82f6' },
    { id: 'a3', name: 'Club', color: '#22c55e' }];
  const cases = [
    { push: ['settings.update', { settings: { hideSidebar: true, openLinksIn: 'default' } }], acts: true },
    { push: ['accounts.update', { accounts }], acts: true },
    { push: ['accounts.update', { accounts: [accounts[0], accounts[2]] }], acts: false },
  ];
  await helper.ask('settings.show', { pane: 'accounts', settings: { hideSidebar: false }, accounts });
  for (const { push, acts } of cases) {
    const name = JSON.stringify(push);
    await helper.ask('accounts.update', { accounts });
    assert.equal((await helper.perform({ id: 'account.a2' }, 'secondaryClick')).reply.result, 'ok', name);
    const { replies, events } = await helper.burst([
      push,
      ['automation.tree', { surface: 'settings' }],
      act({ kind: 'menuItem', text: 'Remove Account' }, 'click'),
    ]);
    assert.equal(replies[0], 'ok', name);
    assert.equal('contextMenu' in replies[1], acts, name);
    assert.deepEqual(replies[2], acts ? 'ok' : { error: 'No node matches {"kind":"menuItem","text":"Remove Account"}' }, name);
    assert.deepEqual(events.filter((e) => e.method === 'account.remove'),
      acts ? [{ method: 'account.remove', params: { accountId: 'a2' } }] : [], name);
  }
  await helper.end();
});

// The selection names an account the list shows. A push that drops the
// selected account leaves nothing selected (not another account), so minus,
// Delete and "Reset Session…" refuse as with no selection and nothing
// reaches the host, also when the account comes back; a push that keeps it,
// reordered or renamed, keeps it selected. The host writes the push and the
// actions in one go, as a busy host does.
test('a selection whose account is gone selects nothing and removes or resets nothing', async () => {
  const helper = automatedHelper();
  const [a1, a2, a3] = [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 'a2', name: 'Home', color: '#3b82f6' },
    { id: 'a3', name: 'Club', color: '#22c55e' }];
  const cases = [
    { name: 'a2 gone', pushes: [[a1, a3]], selected: undefined },
    { name: 'a2 gone and back', pushes: [[a1, a3], [a1, a2, a3]], selected: undefined },
    { name: 'the same accounts', pushes: [[a1, a2, a3]], selected: 'a2' },
    { name: 'reordered and renamed', pushes: [[a3, { ...a2, name: 'House' }, a1]], selected: 'a2' },
    { name: 'another account gone', pushes: [[a2, a3]], selected: 'a2' },
  ];
  await helper.ask('settings.show', { pane: 'accounts', accounts: [a1, a2, a3] });
  for (const { name, pushes, selected } of cases) {
    await helper.ask('accounts.update', { accounts: [a1, a2, a3] });
    assert.equal((await helper.perform({ id: 'account.a2' }, 'click')).reply.result, 'ok', name);
    const { replies, events } = await helper.burst([
      ...pushes.map((accounts) => ['accounts.update', { accounts }]),
      ['automation.tree', { surface: 'settings' }],
      act({ id: 'resetSession' }, 'click'),
      ['automation.tree', { surface: 'alert' }],
      ['automation.perform', { surface: 'alert', action: 'answer', value: 'Cancel' }],
      act({ id: 'accountList' }, 'key', 'delete'),
      act({ id: 'removeAccount' }, 'click'),
    ]);
    const [tree, reset, alert, , deleted, minus] = replies.slice(pushes.length);
    assert.equal(findNode(tree, (n) => n.id === 'accountList').selection, selected, name);
    assert.equal(findNode(tree, (n) => n.id === 'removeAccount').enabled, Boolean(selected), name);
    assert.equal(findNode(tree, (n) => n.id === 'resetSession').enabled, Boolean(selected), name);
    if (selected) {
      const shownName = pushes.at(-1).find((a) => a.id === 'a2').name;
      assert.equal(reset, 'ok', name);
      assert.ok(findNode(alert, (n) => n.text === `Reset the session for “${shownName}”?`), name);
      assert.equal(deleted, 'ok', name);
      assert.deepEqual(events, [{ method: 'account.remove', params: { accountId: 'a2' } }], name);
    } else {
      assert.deepEqual(reset, { error: 'Node is disabled' }, name);
      assert.equal(alert, null, name);
      assert.deepEqual(deleted, { error: 'No account is selected' }, name);
      assert.deepEqual(events, [], name);
    }
    assert.deepEqual(minus, { error: 'Node is disabled' }, `${name}: nothing is selected now`);
  }
  await helper.end();
});

// A push written with the answer while the reset sheet is up: one that
// drops the account the sheet asks about ends the sheet as cancelled, so
// "Reset" finds no alert, nothing is sent and the window takes actions
// again; one that keeps it, reordered and renamed, leaves the sheet up and
// "Reset" resets that account.
test('the reset sheet goes when a push drops its account and stays when the account is kept', async () => {
  const helper = automatedHelper();
  const [a1, a2, a3] = [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 'a2', name: 'Home', color: '#3b82f6' },
    { id: 'a3', name: 'Club', color: '#22c55e' }];
  const cases = [
    { name: 'a2 gone', accounts: [a1, a3], stays: false },
    { name: 'reordered and renamed', accounts: [a3, { ...a2, name: 'House' }, a1], stays: true },
  ];
  await helper.ask('settings.show', { pane: 'accounts', accounts: [a1, a2, a3] });
  for (const { name, accounts, stays } of cases) {
    await helper.ask('accounts.update', { accounts: [a1, a2, a3] });
    assert.equal((await helper.perform({ id: 'account.a2' }, 'click')).reply.result, 'ok', name);
    assert.equal((await helper.perform({ id: 'resetSession' }, 'click')).reply.result, 'ok', name);
    const { replies, events } = await helper.burst([
      ['accounts.update', { accounts }],
      ['automation.perform', { surface: 'alert', action: 'answer', value: 'Reset' }],
      act({ id: 'account.a1' }, 'click'),
    ]);
    assert.deepEqual(replies, ['ok', stays ? 'ok' : { error: 'No alert is shown' }, 'ok'], name);
    assert.deepEqual(events, stays ? [{ method: 'account.resetSession', params: { accountId: 'a2' } }] : [], name);
  }
  await helper.end();
});

test('requests written in one go act on the window as it is after the requests before them', async () => {
  const helper = automatedHelper();
  const changed = (key, value) => ({ method: 'settings.changed', params: { key, value } });
  const muted = (value) => changed('disabledAlertCalendarIds', value);
  const toggleSidebar = act({ id: 'hideSidebar' }, 'toggle');

  const toggled = await helper.burst([
    ['settings.show', { pane: 'appearance', settings: { hideSidebar: false } }],
    toggleSidebar, toggleSidebar, toggleSidebar,
  ]);
  assert.deepEqual(toggled.replies, ['ok', 'ok', 'ok', 'ok']);
  assert.deepEqual(toggled.events, [changed('hideSidebar', true), changed('hideSidebar', false), changed('hideSidebar', true)]);

  const updated = await helper.burst([
    ['settings.update', { settings: { hideSidebar: false } }],
    toggleSidebar,
    ['automation.tree', { surface: 'settings' }],
  ]);
  assert.deepEqual(updated.events, [changed('hideSidebar', true)]);
  assert.equal(findNode(updated.replies[2], (n) => n.id === 'hideSidebar').isOn, true);

  const calendarToggle = act({ id: 'calendarAlerts.a1|c1' }, 'toggle');
  const mutes = await helper.burst([
    ['settings.show', {
      pane: 'notifications',
      settings: { disabledAlertCalendarIds: [] },
      accounts: [{ id: 'a1', name: 'Work', color: '#a855f7' }],
      calendars: [{ id: 'c1', accountId: 'a1', name: 'One' }, { id: 'c2', accountId: 'a1', name: 'Two' }],
    }],
    calendarToggle, calendarToggle,
  ]);
  assert.deepEqual(mutes.replies, ['ok', 'ok', 'ok']);
  assert.deepEqual(mutes.events, [muted(['a1|c1']), muted([])]);

  const renamed = await helper.burst([
    act({ id: 'tab.accounts' }, 'click'),
    act({ id: 'accountName.a1' }, 'type', 'Office'),
    act({ id: 'accountName.a1' }, 'submit'),
    act({ id: 'tab.general' }, 'click'),
  ]);
  assert.deepEqual(renamed.replies, ['ok', 'ok', 'ok', 'ok']);
  assert.deepEqual(renamed.events, [
    { method: 'account.update', params: { accountId: 'a1', color: '#a855f7', name: 'Office' } },
  ], 'the second commit finds the model renamed already');
  await helper.end();
});

// A name field that lost the focus when its tab left the screen begins a
// new edit with the next key: typing sends nothing, a host rename written
// with the typing leaves it alone, and Return sends the rename once.
test('a rename after a tab switch is sent once, on Return, and survives a host rename while typing', async () => {
  const helper = automatedHelper();
  const [a1, a2] = [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 'a2', name: 'Home', color: '#3b82f6' }];
  const update = (name) => ({ method: 'account.update', params: { accountId: 'a1', color: '#a855f7', name } });
  await helper.ask('settings.show', { pane: 'accounts', accounts: [a1, a2] });
  const first = await helper.burst([
    act({ id: 'accountName.a1' }, 'type', 'First'),
    act({ id: 'accountName.a1' }, 'submit'),
    ['accounts.update', { accounts: [{ ...a1, name: 'First' }, a2] }],
  ]);
  assert.deepEqual(first.events, [update('First')]);
  await helper.perform({ id: 'tab.general' }, 'click');
  await helper.perform({ id: 'tab.accounts' }, 'click');

  const typed = await helper.perform({ id: 'accountName.a1' }, 'type', 'Second');
  assert.deepEqual(typed.events, [], 'typing sends nothing');
  const submitted = await helper.burst([
    act({ id: 'accountName.a1' }, 'type', 'Second'),
    ['accounts.update', { accounts: [{ ...a1, name: 'First' }, a2] }],
    act({ id: 'accountName.a1' }, 'submit'),
  ]);
  assert.deepEqual(submitted.replies, ['ok', 'ok', 'ok']);
  assert.deepEqual(submitted.events, [update('Second')], 'one rename, on Return');

  const kept = await helper.burst([
    act({ id: 'accountName.a1' }, 'type', 'Sec'),
    ['accounts.update', { accounts: [{ ...a1, name: 'Other' }, a2] }],
    ['automation.tree', { surface: 'settings' }],
  ]);
  assert.equal(findNode(kept.replies[2], (n) => n.id === 'accountName.a1').text, 'Sec', 'the typing is kept');
  assert.deepEqual(kept.events, []);
  await helper.end();
});

test('a name or colour the host puts back after a commit shows once the field is not focused, and the next commit sends it', async () => {
  const helper = automatedHelper();
  const [a1, a2] = [{ id: 'a1', name: 'Work', color: '#a855f7' }, { id: 'a2', name: 'Home', color: '#3b82f6' }];
  const update = (name, color) => ({ method: 'account.update', params: { accountId: 'a1', color, name } });
  const row = (tree) => ['accountName.a1', 'accountColor.a1'].map((id) => findNode(tree, (n) => n.id === id).text);
  const shown = async () => row((await helper.ask('automation.tree', { surface: 'settings' })).reply.result);
  await helper.ask('settings.show', { pane: 'accounts', accounts: [a1, a2] });

  // The rename is sent as the tab switches; the host names the account back while the tab is away.
  assert.deepEqual((await helper.perform({ id: 'accountName.a1' }, 'type', 'Mine')).events, []);
  assert.deepEqual((await helper.perform({ id: 'tab.general' }, 'click')).events, [update('Mine', '#a855f7')]);
  await helper.ask('accounts.update', { accounts: [a1, a2] });
  await helper.perform({ id: 'tab.accounts' }, 'click');
  assert.deepEqual(await shown(), ['Work', '#a855f7']);
  assert.deepEqual((await helper.perform({ id: 'accountColor.a1' }, 'type', '#123456')).events,
    [update('Work', '#123456')]);

  // The focus moves to the other name field as the host puts the old colour and name back, in one write.
  const moved = await helper.burst([
    act({ id: 'accountName.a1' }, 'type', 'Mine'),
    act({ id: 'accountName.a2' }, 'type', 'Home'),
    ['accounts.update', { accounts: [a1, a2] }],
    ['automation.tree', { surface: 'settings' }],
  ]);
  assert.deepEqual(moved.events, [update('Mine', '#123456')]);
  assert.deepEqual(row(moved.replies[3]), ['Work', '#a855f7']);
  assert.deepEqual((await helper.perform({ id: 'accountColor.a1' }, 'type', '#abcdef')).events,
    [update('Work', '#abcdef')]);
  await helper.end();
});

test('the Delete key goes to the focused control: a name field loses a character, a colour well takes none', async () => {
  const helper = automatedHelper();
  const typed = await helper.burst([
    ['settings.show', {
      pane: 'accounts',
      accounts: [
        { id: 'a1', name: 'Work', color: '#a855f7' },
        { id: 'a2', name: 'Home', color: '#3b82f6' },
        { id: 'a3', name: 'Club', color: '#22c55e' },
      ],
    }],
    act({ id: 'accountName.a2' }, 'type', 'Hom'),
    act({ id: 'accountName.a2' }, 'key', 'delete'),
    act({ id: 'accountColor.a2' }, 'key', 'delete'),
    ['automation.tree', { surface: 'settings' }],
  ]);
  assert.deepEqual(typed.replies.slice(0, 4), ['ok', 'ok', 'ok', { error: 'Node takes no Delete' }]);
  assert.deepEqual(typed.events, [], 'no account removed');
  const tree = typed.replies[4];
  assert.equal(findNode(tree, (n) => n.id === 'accountName.a2').text, 'Ho');
  assert.equal(findNode(tree, (n) => n.id === 'accountList').selection, 'a1');

  const removed = await helper.burst([act({ id: 'accountList' }, 'key', 'delete')]);
  assert.deepEqual(removed.events, [{ method: 'account.remove', params: { accountId: 'a1' } }]);
  await helper.end();
});

test('without the switch the window cannot be reached from outside', async () => {
  const helper = new HelperProcess();
  helper.send({ id: 1, method: 'settings.show' });
  helper.send({ id: 2, method: 'automation.tree', params: { surface: 'settings' } });
  await helper.end();
  assert.deepEqual(helper.hostMessages.filter((m) => m.id !== undefined), [
    { id: 1, result: 'ok' },
    { id: 2, error: 'Unknown method: automation.tree' },
  ]);
});
