// "settings.update", "accounts.update" and "calendars.update": every shape
// of parameters is answered "ok", logged, and never echoed to the host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { HelperProcess } from './helper-process.mjs';

const replies = (helper) => helper.hostMessages;

test('settings.update answers ok, logs, and sends no settings.changed', async () => {
  const helper = new HelperProcess();
  helper.send({ id: 1, method: 'settings.update', params: { settings: { theme: 'dark', launchAtLogin: 'yes' } } });
  helper.send({ method: 'settings.update', params: { settings: { hideSidebar: true } } });
  helper.send({ id: 2, method: 'settings.update', params: 'not an object' });
  helper.send({ id: 3, method: 'settings.update', params: { settings: [], calendars: { id: 'c1' } } });
  helper.send({ id: 4, method: 'settings.update' });
  await helper.end();
  assert.deepEqual(replies(helper), [1, 2, 3, 4].map((id) => ({ id, result: 'ok' })));
  assert.equal(helper.logLines.filter((l) => l === 'I|Settings|Settings updated').length, 5);
});

test('accounts.update counts the accounts it got, missing or mistyped as none', async () => {
  const helper = new HelperProcess();
  helper.send({ id: 1, method: 'accounts.update' });
  helper.send({ id: 2, method: 'accounts.update', params: { accounts: [{ id: 'a1' }, { id: 'a2', name: 7 }] } });
  helper.send({ id: 3, method: 'accounts.update', params: { accounts: [{ id: 'a1' }, 'a2'], browserProfiles: 5 } });
  helper.send({ id: 4, method: 'accounts.update', params: [{ accounts: [] }] });
  await helper.end();
  assert.deepEqual(replies(helper), [1, 2, 3, 4].map((id) => ({ id, result: 'ok' })));
  assert.deepEqual(helper.logLines.filter((l) => l.startsWith('I|Accounts|')), [
    'I|Accounts|Accounts updated: 0 account(s)',
    'I|Accounts|Accounts updated: 2 account(s)',
    'I|Accounts|Accounts updated: 0 account(s)',
    'I|Accounts|Accounts updated: 0 account(s)',
  ]);
});

test('calendars.update whose calendars is a text empties the list', async () => {
  const helper = new HelperProcess();
  helper.send({ id: 1, method: 'calendars.update', params: { calendars: 'c1' } });
  helper.send({ id: 2, method: 'calendars.update', params: { calendars: [{ id: 'c1' }, { id: 'c2', colorHex: 3 }] } });
  helper.send({ method: 'calendars.update', params: { calendars: null } });
  await helper.end();
  assert.deepEqual(replies(helper), [1, 2].map((id) => ({ id, result: 'ok' })));
  assert.deepEqual(helper.logLines.filter((l) => l.startsWith('I|Calendars|')), [
    'I|Calendars|Calendars updated: 0 calendar(s)',
    'I|Calendars|Calendars updated: 2 calendar(s)',
    'I|Calendars|Calendars updated: 0 calendar(s)',
  ]);
});

test('huge lists are taken whole and the helper keeps serving', async () => {
  const helper = new HelperProcess();
  const calendars = Array.from({ length: 20000 }, (_, i) => ({ id: `c${i}`, accountId: `a${i % 7}`, name: 'x'.repeat(50) }));
  helper.send({ id: 1, method: 'calendars.update', params: { calendars } });
  helper.send({ id: 2, method: 'settings.update', params: { settings: { disabledAlertCalendarIds: calendars.map((c) => c.id) } } });
  helper.send({ id: 3, method: 'accounts.update', params: { accounts: calendars } });
  await helper.reply(3, 20000);
  await helper.end();
  assert.deepEqual(replies(helper), [1, 2, 3].map((id) => ({ id, result: 'ok' })));
  assert.ok(helper.logLines.includes('I|Calendars|Calendars updated: 20000 calendar(s)'));
});

test('method names are exact', async () => {
  const helper = new HelperProcess();
  helper.send({ id: 1, method: 'Calendars.update' });
  helper.send({ id: 2, method: 'accounts.Update' });
  await helper.end();
  assert.deepEqual(replies(helper), [
    { id: 1, error: 'Unknown method: Calendars.update' },
    { id: 2, error: 'Unknown method: accounts.Update' },
  ]);
});

test('settings.show logs the pane as sent, switches to it and answers ok', async () => {
  const helper = new HelperProcess();
  helper.send({ id: 1, method: 'settings.show', params: { pane: 'NOTIFICATIONS', settings: { theme: 'dark' } } });
  helper.send({ id: 2, method: 'settings.show', params: { pane: 3 } });
  helper.send({ id: 3, method: 'settings.show', params: 'general' });
  await helper.end();
  assert.deepEqual(replies(helper), [1, 2, 3].map((id) => ({ id, result: 'ok' })));
  assert.deepEqual(helper.logLines.filter((l) => l.startsWith('I|Settings|')), [
    'I|Settings|Showing settings window, pane=NOTIFICATIONS',
    'I|Settings|Switched settings pane to NOTIFICATIONS',
    'I|Settings|Showing settings window, pane=default',
    'I|Settings|Showing settings window, pane=default',
  ]);
  assert.ok(!helper.hostMessages.some((m) => m.method === 'settings.changed'), 'host values are not echoed');
});
