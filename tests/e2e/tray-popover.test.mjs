// The tray popover's content driven from outside through the automation
// methods, as a user would: open it, search, hide a calendar in the filter
// menu, refresh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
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
