// The helper's notifications on a desktop: a private session bus with a mock
// notification service, driven as the host drives the helper.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { HelperProcess } from './helper-process.mjs';
import { missingTools, NotificationService, PrivateBus, silentBus, statusItemHelper } from './notification-bus.mjs';

const skip = missingTools();
const onBus = (bus) => ({
  env: {
    CALVORA_BUNDLE_IDENTIFIER: 'com.duzozozizu.calvora',
    CALVORA_BUNDLE_PATH: '/usr/share/applications/calvora.desktop',
    DBUS_SESSION_BUS_ADDRESS: bus.address,
  },
});
const isAuthorization = (m) => m.method === 'notify.authorization';
const actions = (h) => h.messages.filter((m) => m.method === 'alert.action').map((m) => m.params);
const meeting = {
  key: 'm1',
  title: 'Standup',
  subtitle: 'Room 4',
  body: 'Bring notes',
  conferenceUrl: 'https://meet.example/abc',
  accountId: 'a1',
  eventId: 'e1',
  deepLink: 'calvora://event/e1',
};
const hints = { 'desktop-entry': 'calvora' };
const clickAction = ['default', ''];
const meetingCallActions = [...clickAction, 'calvora.join', 'Join Call', 'calvora.snooze', 'Snooze 5m'];
const inviteActions = [...clickAction, 'calvora.rsvp.yes', 'Yes', 'calvora.rsvp.maybe', 'Maybe', 'calvora.rsvp.no', 'No'];

async function withBus(capabilities, body) {
  const bus = await PrivateBus.start();
  const service = capabilities === null ? null : await NotificationService.start(bus, capabilities);
  try {
    await body(bus, service);
  } finally {
    await service?.stop();
    await bus.stop();
  }
}

test('permission, posting, replacing, withdrawing and clearing go to the notification service', { skip }, () =>
  withBus('actions body', async (bus, service) => {
    const helper = new HelperProcess(onBus(bus));
    helper.send({ id: 1, method: 'notify.setup' });
    await helper.until((h) => h.messages.some(isAuthorization));
    assert.deepEqual(helper.messages.find(isAuthorization).params, { granted: true, error: '' });

    helper.send({ id: 2, method: 'alert.dispatch', params: meeting });
    assert.deepEqual(await service.callsOf('Notify', 1), [
      ['Calvora', 0, '', 'Standup', 'Room 4\nBring notes', meetingCallActions, hints, -1],
    ]);

    // The same key replaces the notification; another key is a second one.
    helper.send({ id: 3, method: 'alert.dispatch', params: { ...meeting, title: 'Standup (moved)', subtitle: '' } });
    helper.send({ id: 4, method: 'alert.dispatch', params: { key: 'i1', title: 'Review', kind: 'invite' } });
    // The replacement waits for the answer to the first post of m1; the
    // other key does not, so the two may reach the service in either order.
    const notify = await service.callsOf('Notify', 3);
    const bySummary = (a, b) => a[3].localeCompare(b[3]);
    assert.deepEqual(notify.slice(1).sort(bySummary), [
      ['Calvora', 0, '', 'Review', '', inviteActions, hints, -1],
      ['Calvora', 1, '', 'Standup (moved)', 'Bring notes', meetingCallActions, hints, -1],
    ]);

    helper.send({ id: 5, method: 'alert.withdraw', params: { keys: ['m1', 'unknown'] } });
    assert.deepEqual(await service.callsOf('CloseNotification', 1), [[1]]);
    helper.send({ id: 6, method: 'notify.clearAll' });
    assert.deepEqual(await service.callsOf('CloseNotification', 2), [[1], [2]]);

    // After clearing, the categories are gone: a banner keeps only its click.
    helper.send({ id: 7, method: 'alert.dispatch', params: meeting });
    assert.deepEqual((await service.callsOf('Notify', 4))[3], ['Calvora', 0, '', 'Standup', 'Room 4\nBring notes', clickAction, hints, -1]);

    // A withdrawal just before the end of input still closes the notification.
    helper.send({ id: 8, method: 'alert.withdraw', params: { keys: ['m1'] } });
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.deepEqual(await service.callsOf('CloseNotification', 3), [[1], [2], [3]]);
    assert.ok(
      helper.logLines.includes("I|Notifications|Notifications go to the desktop's notification service on the session bus"),
      helper.stderr,
    );
    assert.equal(helper.messages.filter(isAuthorization).length, 1);
    assert.ok(!helper.logLines.some((l) => l.startsWith('E|')), helper.stderr);
  }));

test('what the host sends while the bus is still being reached gets there once it answers, in order', { skip }, () =>
  withBus('actions body', async (bus, service) => {
    const helper = new HelperProcess(onBus(bus));
    helper.send({ id: 1, method: 'notify.setup' });
    helper.send({ id: 2, method: 'alert.dispatch', params: meeting });
    helper.send({ id: 3, method: 'alert.dispatch', params: { key: 'i1', title: 'Review', kind: 'invite' } });
    helper.send({ id: 4, method: 'alert.withdraw', params: { keys: ['m1'] } });
    await service.callsOf('CloseNotification', 1);
    assert.deepEqual(service.calls.map(([method, args]) => [method, method === 'Notify' ? args[3] : args]), [
      ['GetCapabilities', []],
      ['Notify', 'Standup'],
      ['Notify', 'Review'],
      ['CloseNotification', [1]],
    ]);
    await helper.until((h) => h.messages.some(isAuthorization));
    assert.deepEqual(helper.messages.find(isAuthorization).params, { granted: true, error: '' });
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
  }));

test("the user's answers become alert.action; other programs' signals are ignored", { skip }, () =>
  withBus('actions body', async (bus, service) => {
    const helper = new HelperProcess(onBus(bus));
    const payload = { key: 'm1', accountId: 'a1', eventId: 'e1', deepLink: 'calvora://event/e1', conferenceUrl: 'https://meet.example/abc' };
    for (const [id, key] of [[1, 'm1'], [2, 'm2'], [3, 'm3'], [4, 'm4']]) {
      helper.send({ id, method: 'alert.dispatch', params: { ...meeting, key } });
      await service.callsOf('Notify', id);
    }
    await service.emit('ActionInvoked', [1, 'calvora.join']);
    await service.emit('ActionInvoked', [2, 'default']);
    // Dismissed by the user: these categories do not ask to hear of it.
    await service.emit('NotificationClosed', [3, 2]);
    await service.emit('ActionInvoked', [3, 'calvora.snooze']);
    // A notification of another program, and a signal from another program
    // that pretends to be the service.
    await service.emit('ActionInvoked', [99, 'calvora.join']);
    await service.spoof('ActionInvoked', [4, 'calvora.join']);
    // An answered notification is gone: a second answer is ignored.
    await service.emit('ActionInvoked', [1, 'calvora.snooze']);
    await service.emit('ActionInvoked', [4, 'calvora.snooze']);
    await helper.until((h) => actions(h).length >= 3);

    // Every notification was answered or closed: clearing has nothing left
    // to close, and the next withdrawal closes only its own.
    helper.send({ id: 9, method: 'notify.clearAll' });
    helper.send({ id: 10, method: 'alert.dispatch', params: { ...meeting, key: 'm5' } });
    helper.send({ id: 11, method: 'alert.withdraw', params: { keys: ['m5'] } });
    assert.deepEqual(await service.callsOf('CloseNotification', 1), [[5]]);
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.deepEqual(actions(helper), [
      { ...payload, action: 'join' },
      { ...payload, key: 'm2', action: 'open' },
      { ...payload, key: 'm4', action: 'snooze' },
    ]);
    assert.ok(helper.logLines.includes('I|Notifications|Response received: action=calvora.join id=m1'), helper.stderr);
    assert.deepEqual(service.calls.filter(([method]) => method === 'CloseNotification'), [['CloseNotification', [5]]]);
  }));

test('a press that came before the answer to a replacing banner is reported for the banner it was made on', { skip }, () =>
  withBus('actions body', async (bus, service) => {
    const helper = new HelperProcess(onBus(bus));
    const a = { ...meeting, key: 'k', eventId: 'A', conferenceUrl: 'https://c/A' };
    const b = { ...meeting, key: 'k', eventId: 'B', conferenceUrl: 'https://c/B' };
    helper.send({ id: 1, method: 'alert.dispatch', params: a });
    await service.callsOf('Notify', 1);
    await service.hold();
    helper.send({ id: 2, method: 'alert.dispatch', params: b });
    assert.equal((await service.callsOf('Notify', 2))[1][1], 1, 'B replaces A');
    // The user pressed Join while the banner showed A; the service answers after.
    await service.emit('ActionInvoked', [1, 'calvora.join']);
    await service.release();
    await helper.until((h) => actions(h).length === 1);
    // The answer showed B under the same id: a press on it now is B's.
    await service.emit('ActionInvoked', [1, 'calvora.join']);
    await helper.until((h) => actions(h).length === 2);
    const { deepLink } = meeting;
    assert.deepEqual(actions(helper), [
      { key: 'k', accountId: 'a1', eventId: 'A', deepLink, conferenceUrl: 'https://c/A', action: 'join' },
      { key: 'k', accountId: 'a1', eventId: 'B', deepLink, conferenceUrl: 'https://c/B', action: 'join' },
    ]);
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
  }));

test('a press on a button the banner did not offer is dropped, and the banner stays', { skip }, () =>
  withBus('actions body', async (bus, service) => {
    const helper = new HelperProcess(onBus(bus));
    const cases = [
      { params: { key: 'm', title: 'Standup', eventId: 'm' }, pressed: 'calvora.rsvp.yes' }, // a meeting reminder
      { params: { key: 'i', title: 'Review', kind: 'invite', eventId: 'i' }, pressed: 'calvora.join' },
      { params: { key: 'n', title: 'Synced', kind: 'notice', eventId: 'n' }, pressed: 'calvora.rsvp.no' },
    ];
    for (const [index, { params, pressed }] of cases.entries()) {
      const id = index + 1;
      helper.send({ id, method: 'alert.dispatch', params });
      await service.callsOf('Notify', id);
      await service.emit('ActionInvoked', [id, pressed]);
      await service.emit('ActionInvoked', [id, 'default']); // after the dropped one: the order holds
      await helper.until((h) => actions(h).length === id);
      assert.deepEqual(actions(helper).map((a) => [a.key, a.action]).at(-1), [params.key, 'open'], pressed);
    }
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
  }));

test('a service that restarts gets the later posts, and its answers count', { skip }, () =>
  withBus('actions body', async (bus, first) => {
    const helper = new HelperProcess(onBus(bus));
    helper.send({ id: 1, method: 'alert.dispatch', params: meeting });
    await first.callsOf('Notify', 1);
    await first.stop();
    const second = await NotificationService.start(bus, 'actions body-markup');
    try {
      helper.send({ id: 2, method: 'alert.dispatch', params: { ...meeting, body: 'Notes & pens' } });
      // The new service knows nothing of the old notification, and its
      // capabilities are asked again: it reads markup.
      assert.deepEqual(await second.callsOf('Notify', 1), [
        ['Calvora', 0, '', 'Standup', 'Room 4\nNotes &amp; pens', meetingCallActions, hints, -1],
      ]);
      await second.emit('ActionInvoked', [1, 'default']);
      await helper.until((h) => actions(h).length === 1);
      assert.equal(actions(helper)[0].action, 'open');
      assert.deepEqual(await helper.end(), { code: 0, signal: null });
    } finally {
      await second.stop();
    }
  }));

test('a service that takes the name over before the first answers is asked, and its buttons go on the banner', { skip }, () =>
  withBus('actions body', async (bus, first) => {
    // The first service holds its answers, capabilities included, when a
    // second one takes the name over; the first stays on the bus, silent.
    await first.hold({ capabilities: true });
    const helper = new HelperProcess(onBus(bus));
    helper.send({ id: 1, method: 'alert.dispatch', params: meeting });
    await first.callsOf('GetCapabilities', 1);
    const second = await NotificationService.start(bus, 'actions body');
    try {
      assert.deepEqual(await second.callsOf('Notify', 1), [
        ['Calvora', 0, '', 'Standup', 'Room 4\nBring notes', meetingCallActions, hints, -1],
      ]);
      await helper.until((h) => h.messages.some(isAuthorization));
      assert.deepEqual(helper.messages.find(isAuthorization).params, { granted: true, error: '' });
      await second.emit('ActionInvoked', [1, 'calvora.join']);
      await helper.until((h) => actions(h).length === 1);
      assert.equal(actions(helper)[0].action, 'join');
      // The first one's late answers change nothing.
      await first.release();
      helper.send({ id: 2, method: 'alert.dispatch', params: { ...meeting, key: 'm2' } });
      assert.equal((await second.callsOf('Notify', 2))[1][1], 0);
      assert.deepEqual(first.calls.filter(([method]) => method === 'Notify'), []);
      assert.deepEqual(await helper.end(), { code: 0, signal: null });
    } finally {
      await second.stop();
    }
  }));

test('a service there from the start that never answers its capabilities costs one timeout, not two', { skip }, () =>
  withBus('actions body', async (bus, service) => {
    await service.hold({ capabilities: true });
    const helper = new HelperProcess(onBus(bus));
    const started = Date.now();
    helper.send({ id: 1, method: 'notify.setup' });
    helper.send({ id: 2, method: 'alert.dispatch', params: meeting });
    await helper.until((h) => h.messages.some(isAuthorization));
    const took = Date.now() - started;
    assert.deepEqual(helper.messages.find(isAuthorization).params, { granted: false, error: 'Timeout was reached' });
    // The banner goes out on that one answer, without buttons the service never offered.
    assert.deepEqual(await service.callsOf('Notify', 1), [
      ['Calvora', 0, '', 'Standup', 'Room 4\nBring notes', [], hints, -1],
    ]);
    assert.equal(service.calls.filter(([method]) => method === 'GetCapabilities').length, 1);
    assert.ok(took < 19000, `permission was answered after ${took} ms`); // one 10-second timeout, not two
    await service.release();
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
  }));

test('with no service on the bus, permission is refused with its error and nothing crashes', { skip }, () =>
  withBus(null, async (bus) => {
    const helper = new HelperProcess(onBus(bus));
    helper.send({ id: 1, method: 'notify.setup' });
    helper.send({ id: 2, method: 'alert.dispatch', params: meeting });
    helper.send({ id: 3, method: 'alert.withdraw', params: { keys: ['m1'] } });
    helper.send({ id: 4, method: 'notify.clearAll' });
    const unknown = 'The name org.freedesktop.Notifications was not provided by any .service files';
    const failedPost = `E|Notifications|Failed to dispatch: ${unknown}`;
    await helper.until((h) => h.messages.some(isAuthorization) && h.logLines.includes(failedPost));
    assert.deepEqual(helper.messages.find(isAuthorization).params, { granted: false, error: unknown });
    for (const id of [1, 2, 3, 4]) assert.deepEqual(await helper.reply(id), { id, result: 'ok' });
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.ok(helper.logLines.includes(`E|Notifications|Auth error: ${unknown}`), helper.stderr);
  }));

test('without a session bus, notifications are kept in memory', async () => {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-runtime-'));
  try {
    const helper = new HelperProcess({
      env: { CALVORA_BUNDLE_IDENTIFIER: 'com.duzozozizu.calvora', DBUS_SESSION_BUS_ADDRESS: undefined, XDG_RUNTIME_DIR: runtime },
    });
    helper.send({ id: 1, method: 'notify.setup' });
    await helper.until((h) => h.messages.some(isAuthorization));
    assert.deepEqual(helper.messages.find(isAuthorization).params, { granted: true, error: '' });
    assert.deepEqual(await helper.end(), { code: 0, signal: null });
    assert.ok(helper.logLines.includes('I|Notifications|No session bus \u2014 notifications are kept in memory'), helper.stderr);
  } finally {
    fs.rmSync(runtime, { recursive: true, force: true });
  }
});

test('a bus that never answers holds up neither the replies nor the exit', async (t) => {
  const helper = statusItemHelper(t, await silentBus(t));
  helper.send({ id: 1, method: 'notify.setup' });
  helper.send({ id: 2, method: 'alert.dispatch', params: meeting });
  helper.send({ id: 3, method: 'alert.withdraw', params: { keys: ['m1'] } });
  // Each call to this bus times out after 10 s: waiting for one, in a reply
  // or at exit, is the fault. The guards stay below that and far above
  // what the helper needs, however slow the machine.
  const belowCallTimeout = 9000;
  for (const id of [1, 2, 3]) assert.deepEqual(await helper.reply(id, belowCallTimeout), { id, result: 'ok' });
  const started = Date.now();
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  assert.ok(Date.now() - started < belowCallTimeout, `exit took ${Date.now() - started} ms`);
});

// A bus that logged the helper in and then never answers leaves each of its
// connections waiting for the bus's first answer, a wait that GLib cannot
// cancel; the helper still ends within its 2 s grace (plus room for a
// sanitizer build), measured from the end of its input or the signal.
const exitBound = 2000 + 500;
for (const { what, requests, connections, end } of [
  { what: 'a notification, then the end of input', requests: [['alert.dispatch', meeting]], connections: 1, end: 'input' },
  { what: 'a notification, then SIGTERM', requests: [['alert.dispatch', meeting]], connections: 1, end: 'SIGTERM' },
  { what: 'the notification set-up, then the end of input', requests: [['notify.setup']], connections: 1, end: 'input' },
  {
    what: 'the status item and a notification, then the end of input',
    requests: [['tray.create'], ['alert.dispatch', meeting]],
    connections: 2,
    end: 'input',
  },
]) {
  test(`on a bus that never answers after the login: ${what} ends within the grace`, async (t) => {
    const bus = await silentBus(t, { handshake: true });
    const helper = statusItemHelper(t, bus);
    for (const [method, params] of requests) assert.equal((await helper.request(method, params)).result, 'ok');
    await bus.untilWaiting(connections);
    const started = Date.now();
    if (end === 'SIGTERM') helper.child.kill('SIGTERM');
    const status = end === 'SIGTERM' ? await helper.exit() : await helper.end(undefined, null);
    const took = Date.now() - started;
    assert.deepEqual(status, { code: 0, signal: null }, helper.stderr);
    assert.ok(took < exitBound, `exit took ${took} ms`);
    if (end === 'SIGTERM') assert.deepEqual(helper.hostMessages.filter((m) => m.method), [{ method: 'app.quit' }]);
    assert.deepEqual(helper.logLines.filter((l) => /session bus|status area/.test(l)), []);
  });
}
