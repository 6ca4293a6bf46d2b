// The tray popover's content driven from outside through the automation
// methods, as a user would: open it, search, hide a calendar in the filter
// menu, refresh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { middayZone } from './clock.mjs';
import { HelperProcess } from './helper-process.mjs';

test('the popover: search, filter a calendar, refresh', async () => {
  const helper = new HelperProcess({ env: { CALVORA_UI_AUTOMATION: '1' } });
  let id = 0;
  // The events a request sent before its reply, and the reply.
  const call = async (method, params) => {
    const before = helper.hostMessages.length;
    helper.send({ id: ++id, method, params });
    const reply = await helper.reply(id);
    const events = helper.hostMessages.slice(before, -1).filter((m) => m.method !== 'focusFilter.changed');
    return { events, reply };
  };
  const perform = (find, action, value) =>
    call('automation.perform', { surface: 'popover', find, action, ...(value === undefined ? {} : { value }) });

  await call('tray.create', {});
  await call('tray.update', {
    accounts: [{ id: 'a', name: 'Work', color: '#ff0000' }, { id: 'b', name: 'Home', color: '#00ff00' }],
    events: [],
  });
  const opened = await call('automation.perform', { surface: 'statusItem', action: 'click' });
  assert.deepEqual(opened.events.map((e) => e.method), ['tray.popoverOpened']);

  let step = await perform({ id: 'traySearchField' }, 'type', '  lunch ');
  assert.deepEqual(step.reply.result, 'ok');
  step = await perform({ id: 'traySearchField' }, 'submit');
  assert.deepEqual(step.events, [{ method: 'tray.search', params: { query: 'lunch', accountId: 'a' } }]);

  // The search closed the popover; a click right after a close is the one that
  // closed it, so reopen a moment later.
  await new Promise((resolve) => setTimeout(resolve, 300));
  const reopened = await call('automation.perform', { surface: 'statusItem', action: 'click' });
  assert.deepEqual(reopened.events.map((e) => e.method), ['tray.popoverOpened']);
  step = await perform({ id: 'calendar:b|b' }, 'toggle');
  assert.deepEqual(step.events, [
    { method: 'tray.setHiddenCalendars', params: { hiddenCalendars: [{ accountId: 'b', calendarId: 'b' }] } },
  ]);
  const tree = (await call('automation.tree', { surface: 'popover' })).reply.result;
  const nodes = function* walk(node) {
    yield node;
    for (const child of node.children ?? []) yield* walk(child);
  };
  const filter = [...nodes(tree)].find((n) => n.id === 'calendarFilter');
  assert.equal(filter.symbol, 'line.3.horizontal.decrease.circle.fill');
  assert.equal(filter.help, 'Filter Calendars (Active)');

  step = await perform({ id: 'refreshCalendars' }, 'click');
  assert.deepEqual(step.events, [{ method: 'tray.refresh', params: {} }]);
  step = await perform({ id: 'refreshCalendars' }, 'click');
  assert.deepEqual(step.reply.error, 'Node is disabled');
  await helper.end();
});

// The agenda builds only the rows near its viewport: its last row asks for
// more days once, when it is built after the list settled. The long list is
// the current month's days, so that the day at the top never changes the
// month (which asks for its own range). Days and months are the helper's,
// in a zone where it is midday now, so neither changes during the test.
test('the agenda: one "tray.ensureRange" at the end of a long list, none for a short one', async () => {
  const day = 86400000;
  const zone = middayZone();
  const monthStart = zone.startOfMonth();
  const monthDays = Math.round((zone.startOfMonth(Date.now(), 1) - monthStart) / day);
  const today = zone.startOfDay();
  const eventsOver = (first, days) => Array.from({ length: days }, (_, d) => ({
    id: `e${d}`, accountId: 'a', title: `Event ${d}`, startTime: first + d * day + 12 * 3600000,
    endTime: first + d * day + 13 * 3600000,
  }));
  const walk = function* walk(node) {
    yield node;
    for (const child of node.children ?? []) yield* walk(child);
  };
  const settle = () => new Promise((resolve) => setTimeout(resolve, 400));

  for (const { first, days, expected } of [
    { first: monthStart, days: monthDays, expected: 1 },
    { first: today, days: 2, expected: 0 },
  ]) {
    const helper = new HelperProcess({ env: { CALVORA_UI_AUTOMATION: '1', TZ: zone.TZ } });
    let id = 0;
    const call = async (method, params) => {
      helper.send({ id: ++id, method, params });
      return (await helper.reply(id)).result;
    };
    const ensureRanges = () => helper.hostMessages.filter((m) => m.method === 'tray.ensureRange').length;
    const perform = (find, action, value) =>
      call('automation.perform', { surface: 'popover', find, action, ...(value === undefined ? {} : { value }) });

    await call('tray.create', {});
    await call('tray.update', { accounts: [{ id: 'a', name: 'Work', color: '#ff0000' }], events: eventsOver(first, days) });
    const before = ensureRanges();
    await call('automation.perform', { surface: 'statusItem', action: 'click' });
    await settle(); // the initial jump settles
    const list = [...walk(await call('automation.tree', { surface: 'popover' }))].find((n) => n.id === 'scheduleScroll');
    const rows = list.children[0];
    const rowCount = rows.attributes.rowCount;
    if (days > 2) {
      assert.ok(rowCount >= days, `every day is a row: ${rowCount}`);
      assert.ok(rows.children.length < 12, `only rows near the viewport are built: ${rows.children.length}`);
      for (const offset of [300, 800, 1e9, 1e9 - 1, 1e9]) {
        assert.equal(await perform({ id: 'scheduleScroll' }, 'scroll', offset), 'ok');
      }
      const lastDay = zone.isoDate(first + (days - 1) * day);
      assert.equal(await perform({ id: 'scheduleScroll' }, 'choose', lastDay), 'ok');
      const refused = await call('automation.perform', {
        surface: 'popover', find: { id: 'scheduleScroll' }, action: 'choose', value: 'no-such-row',
      });
      assert.equal(refused, undefined);
      assert.equal(helper.messages.find((m) => m.id === id).error, 'No row "no-such-row"');
    } else {
      assert.equal(rows.children.length, rowCount, 'a short list is built whole');
      assert.equal(await perform({ id: 'monthTitle' }, 'click'), 'ok');
      await settle();
    }
    await call('automation.tree', { surface: 'popover' });
    assert.equal(ensureRanges() - before, expected, `${days} days`);
    await helper.end();
  }
});

// Every node of a tree, depth first.
function* walk(node) {
  yield node;
  for (const child of node.children ?? []) yield* walk(child);
}

// A helper, where it is midday now, whose popover is open on `snapshot`;
// `call` answers a reply's result or error.
async function popoverOn(snapshot) {
  const helper = new HelperProcess({ env: { CALVORA_UI_AUTOMATION: '1', TZ: middayZone().TZ } });
  let id = 0;
  const call = async (method, params) => {
    helper.send({ id: ++id, method, params });
    const reply = await helper.reply(id);
    return reply.error ?? reply.result;
  };
  await call('tray.create', {});
  await call('tray.update', snapshot);
  await call('automation.perform', { surface: 'statusItem', action: 'click' });
  return { helper, call };
}

// A popover open on meetings with a call, hours from now and today, one for
// each number n (event "e<n>" of account "a").
function popoverWithMeetings(numbers) {
  const hour = 3600000;
  const start = Math.ceil(Date.now() / hour) * hour + hour;
  return popoverOn({
    accounts: [{ id: 'a', name: 'Work', color: '#ff0000' }],
    events: numbers.map((n) => ({
      id: `e${n}`, accountId: 'a', title: `Meeting ${n}`, startTime: start + n * hour, endTime: start + n * hour + hour / 2,
      conferenceUrl: `https://meet.example.com/m${n}`,
    })),
  });
}

// The pointer is in one place: hovering one card after another leaves the
// card before, so one card shows its Join button at a time.
test('hovering cards one after another leaves the card before', async () => {
  const { helper, call } = await popoverWithMeetings([1, 2, 3]);
  const shownJoins = async () => {
    const tree = await call('automation.tree', { surface: 'popover' });
    return [...walk(tree)].filter((n) => n.kind === 'button' && n.text === 'Join' && n.opacity !== 0).length;
  };
  const before = await shownJoins();
  for (const n of [2, 3, 1]) {
    assert.equal(await call('automation.perform', { surface: 'popover', find: { id: `a\u001fe${n}` }, action: 'hover' }), 'ok');
  }
  assert.equal(await shownJoins(), before + 1, 'only the last card hovered shows its Join');
  await helper.end();
});

// A secondary click is made where the pointer is: after a hover on one
// card, a secondary click on another moves the pointer there, so the first
// card leaves its hover (its Join goes) and the second has it.
test('a secondary click moves the one pointer to its card', async () => {
  const { helper, call } = await popoverWithMeetings([1, 2, 3, 4]);
  // The cards whose Join shows: those the pointer is over.
  const joinsShown = async () => {
    const tree = await call('automation.tree', { surface: 'popover' });
    return [2, 3, 4].filter((n) => [...walk([...walk(tree)].find((c) => c.id === `a\u001fe${n}`))]
      .some((b) => b.kind === 'button' && b.text === 'Join' && b.opacity !== 0));
  };
  const steps = [];
  for (const [n, action] of [[2, 'hover'], [3, 'secondaryClick'], [4, 'secondaryClick']]) {
    const answer = await call('automation.perform', { surface: 'popover', find: { id: `a\u001fe${n}` }, action });
    steps.push([n, action, answer, await joinsShown()]);
    // The menu it opened goes with a click elsewhere, which goes no further.
    if (action === 'secondaryClick')
      await call('automation.perform', { surface: 'popover', find: { id: 'trayPopover' }, action: 'click' });
  }
  assert.deepEqual(steps, [[2, 'hover', 'ok', [2]], [3, 'secondaryClick', 'ok', [3]], [4, 'secondaryClick', 'ok', [4]]]);
  await helper.end();
});

// A calendar's toggle in the filter menu is known by its account and its
// own id, whatever they hold: "a|b" with "c" and "a" with "b|c" are two.
test('calendar ids that hold the separator name each their own toggle', async () => {
  const helper = new HelperProcess({ env: { CALVORA_UI_AUTOMATION: '1', TZ: 'UTC' } });
  let id = 0;
  const call = async (method, params) => {
    const before = helper.hostMessages.length;
    helper.send({ id: ++id, method, params });
    const reply = await helper.reply(id);
    return { reply, events: helper.hostMessages.slice(before, -1).filter((m) => m.method !== 'focusFilter.changed') };
  };
  await call('tray.create', {});
  await call('tray.update', {
    accounts: [{ id: 'a|b', name: 'Work', color: '#ff0000' }, { id: 'a', name: 'Home', color: '#00ff00' }],
    calendars: [
      { id: 'c', accountId: 'a|b', name: 'Work calendar', colorHex: '#ff0000' },
      { id: 'b|c', accountId: 'a', name: 'Home calendar', colorHex: '#00ff00' },
    ],
    events: [],
  });
  await call('automation.perform', { surface: 'statusItem', action: 'click' });
  const tree = (await call('automation.tree', { surface: 'popover' })).reply.result;
  const toggles = [...walk(tree)].filter((n) => n.id?.startsWith('calendar:')).map((n) => [n.id, n.text]);
  assert.deepEqual(toggles, [['calendar:a%7Cb|c', 'Work calendar'], ['calendar:a|b%7Cc', 'Home calendar']]);
  const hidden = [];
  for (const [toggle] of toggles) {
    const { events } = await call('automation.perform', { surface: 'popover', find: { id: toggle }, action: 'toggle' });
    hidden.push(events.map((e) => e.params.hiddenCalendars));
  }
  assert.deepEqual(hidden, [
    [[{ accountId: 'a|b', calendarId: 'c' }]],
    [[{ accountId: 'a', calendarId: 'b|c' }, { accountId: 'a|b', calendarId: 'c' }]],
  ]);
  await helper.end();
});

// A card's context menu acts on its event. Hosts push often, and most
// pushes leave the event alone: a flag set to what it was or the same
// snapshot again, written in one go with the click on the menu's item, keep
// the menu open and "Open in Calvora" sends the event. A snapshot that
// edits or removes the event closes the menu: the click finds no item and
// nothing is sent for the old snapshot.
test('a card\'s context menu stays through pushes that leave its event alone, and never acts after its event changed', async () => {
  const helper = new HelperProcess({ env: { CALVORA_UI_AUTOMATION: '1', TZ: middayZone().TZ } });
  let id = 0;
  const call = async (method, params) => {
    helper.send({ id: ++id, method, params });
    return helper.reply(id);
  };
  const start = Date.now() + 30 * 60000;
  const standup = (minutes) =>
    ({ id: 'standup', accountId: 'a', summary: 'Standup', startTime: start, endTime: start + minutes * 60000 });
  const snapshot = (events) => ({ accounts: [{ id: 'a', name: 'Work', color: '#ff0000' }], events, isOffline: false });
  const focusEvents = () => helper.hostMessages.filter((m) => m.method === 'tray.focusEvent');
  const cases = [
    { push: null, acts: true },
    { push: { isOffline: false }, acts: true },
    { push: snapshot([standup(30)]), acts: true },
    { push: snapshot([standup(45)]), acts: false },
    { push: snapshot([]), acts: false },
  ];
  await call('tray.create', {});
  for (const { push, acts } of cases) {
    const name = JSON.stringify(push);
    await call('tray.update', snapshot([standup(30)]));
    if ((await call('automation.tree', { surface: 'popover' })).result === null) {
      await new Promise((resolve) => setTimeout(resolve, 300)); // past the click that closed it
      await call('automation.perform', { surface: 'statusItem', action: 'click' });
      await new Promise((resolve) => setTimeout(resolve, 400)); // the agenda settles
    }
    const sentBefore = focusEvents().length;
    assert.deepEqual(await call('automation.perform', { surface: 'popover', find: { text: 'Standup' }, action: 'secondaryClick' }),
      { id, result: 'ok' }, name);
    const first = id + 1;
    const requests = [
      ...(push ? [['tray.update', push]] : []),
      ['automation.tree', { surface: 'popover' }],
      ['automation.perform', { surface: 'popover', find: { text: 'Open in Calvora' }, action: 'click' }],
    ];
    for (const [method, params] of requests) helper.send({ id: ++id, method, params });
    await helper.reply(id);
    const replies = helper.messages.filter((m) => m.id >= first && m.id <= id);
    if (push) assert.deepEqual(replies.shift(), { id: first, result: 'ok' }, name);
    const [tree, chosen] = replies;
    assert.equal('contextMenu' in tree.result, acts, name);
    assert.deepEqual(chosen, acts ? { id, result: 'ok' } : { id, error: 'No node matches {"text":"Open in Calvora"}' }, name);
    assert.deepEqual(focusEvents().slice(sentBefore).map((m) => m.params),
      acts ? [{ accountId: 'a', eventId: 'standup' }] : [], name);
  }
  await helper.end();
});
