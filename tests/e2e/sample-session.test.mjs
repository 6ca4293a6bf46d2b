// The sample session (samples/host-session.jsonl) is what a host developer
// copies, so it is checked like code: every member of every record it sends
// must be one the helper reads, and what the helper makes of it must show
// the sample's value. A member the helper ignores (a calendar's `color`
// where calendars are read through `colorHex`) fails here.
//
// The sample is played as it is, except that its event is moved to later
// today (its times keep their form and its length), and a second account
// and calendar are added beside the sample's, so that the popover shows its
// calendar filter and its search menu, where calendars and accounts show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { middayZone } from './clock.mjs';
import { HelperProcess, isolatedEnv } from './helper-process.mjs';
import { missingTools, NotificationService, PrivateBus } from './notification-bus.mjs';

// The session's requests with their line numbers (a line that is no JSON,
// there to show the helper's answer to it, is left out).
const lines = fs.readFileSync('samples/host-session.jsonl', 'utf8').split('\n')
  .flatMap((text, i) => { try { return [{ line: i + 1, request: JSON.parse(text) }]; } catch { return []; } });
const sample = lines.map(({ request }) => request);
// The session's (first) request of a method, and its params.
const requestOf = (method) => sample.find((request) => request.method === method);
const sent = (method) => requestOf(method).params;

function* nodes(tree) {
  if (!tree) return;
  yield tree;
  for (const child of tree.children ?? []) yield* nodes(child);
}
const byId = (tree, id) => [...nodes(tree)].find((n) => n.id === id);
// The colour of the dot an account or calendar row draws.
const dotOf = (node) => [...nodes(node)].find((n) => n.attributes?.image === 'accountDot')?.attributes.hex;
const sameColour = (a, b) => assert.equal(a?.toLowerCase(), b.toLowerCase());
// A clock time as the helper writes it in English: "1:05 PM".
const clockTime = (zone, instant) => {
  const local = new Date(instant + zone.offset);
  const hours = local.getUTCHours();
  return `${hours % 12 || 12}:${String(local.getUTCMinutes()).padStart(2, '0')}\u202f${hours < 12 ? 'AM' : 'PM'}`;
};

// What the helper reads of each record, by where the record comes in the
// session: a request's params by its method, the records inside them by
// kind. Each member has a check of what the helper made of the sample's
// value (`seen` is what the runs below saw), or names the kind of the
// records it holds. A member with no entry is one the helper does not read.
const each = (kind) => ({ each: kind });
const reads = {
  'settings.update': { settings: { record: 'setting' } },
  setting: {
    menuBarDisplayMode: (seen, value) => assert.equal(seen.settings.menuBarDisplayMode.selection, value),
    meetingAlertsEnabled: (seen, value) => assert.equal(seen.settings.meetingAlertsEnabled.isOn, value),
    meetingAlertLeadMinutes: (seen, value) =>
      assert.equal(seen.settings.meetingAlertLeadMinutes.selection, String(value)),
  },
  'tray.update': {
    // The title in "dayAndMonth" mode: a month's name and the day, where
    // the default mode shows the glyph alone.
    menuBarDisplayMode: (seen, value) => {
      assert.equal(value, 'dayAndMonth', 'this check knows the "dayAndMonth" title');
      const title = seen.statusItem.text ?? '';
      assert.match(title, /\p{L}/u, `the title "${title}" names the month`);
      assert.match(title, new RegExp(`\\b${seen.zone.dayOfMonth()}\\b`), `the title "${title}" shows the day`);
    },
    accounts: each('trayAccount'),
    calendars: each('trayCalendar'),
    events: each('event'),
  },
  // An account of "tray.update": the popover's search menu offers it, with
  // its dot; the Focus filter knows its calendar by the account's address.
  trayAccount: {
    id: (seen, value) => assert.ok(byId(seen.popover, `searchAccount:${value}`), `the search menu offers ${value}`),
    name: (seen, value, account) => assert.equal(byId(seen.popover, `searchAccount:${account.id}`).text, value),
    color: (seen, value, account) => sameColour(dotOf(byId(seen.popover, `searchAccount:${account.id}`)), value),
    // The Focus filter keeps "<account>|<address>" on, which is the
    // account's primary calendar only through this address: the calendar
    // stays on in the filter menu, where the other account's is silenced.
    email: (seen, value, account) => {
      assert.deepEqual(seen.focus.activeCalendars, [`${account.id}|${value}`]);
      for (const calendar of sent('tray.update').calendars.filter((c) => c.accountId === account.id))
        assert.equal(byId(seen.popover, `calendar:${account.id}|${calendar.id}`).enabled, true, calendar.id);
    },
  },
  // A calendar of "tray.update": a toggle in the popover's filter menu.
  trayCalendar: {
    id: (seen, value, calendar) =>
      assert.ok(byId(seen.popover, `calendar:${calendar.accountId}|${value}`), `the filter offers ${value}`),
    accountId: (seen, value, calendar) => {
      const section = [...nodes(seen.popover)].find((n) => n.kind === 'section'
        && byId(n, `calendar:${value}|${calendar.id}`));
      const account = sent('tray.update').accounts.find((a) => a.id === value);
      assert.equal(section?.text, account.name, 'the calendar is grouped under its account');
    },
    name: (seen, value, calendar) =>
      assert.equal(byId(seen.popover, `calendar:${calendar.accountId}|${calendar.id}`).text, value),
    colorHex: (seen, value, calendar) =>
      sameColour(dotOf(byId(seen.popover, `calendar:${calendar.accountId}|${calendar.id}`)), value),
  },
  // An event of "tray.update": its card in the popover's agenda.
  event: {
    id: (seen, value, event) => assert.ok(seen.card(event), `a card for ${value}`),
    accountId: (seen, value, event) => assert.ok(seen.card(event), `a card for ${event.id} of ${value}`),
    summary: (seen, value, event) => assert.ok([...nodes(seen.card(event))].some((n) => n.text === value)),
    // Shown as moved: the same form and length, later today.
    startTime: (seen, value, event) =>
      assert.match(seen.times(event), new RegExp(`^${clockTime(seen.zone, Date.parse(seen.moved(event).startTime))} `)),
    endTime: (seen, value, event) =>
      assert.match(seen.times(event), new RegExp(` ${clockTime(seen.zone, Date.parse(seen.moved(event).endTime))}$`)),
    calendarIds: (seen, value, event) => {
      assert.ok(value.length > 0 && seen.card(event));
      assert.equal(seen.shownWhileHidden, false, 'hiding its calendars hides the card');
    },
    conferenceUrl: (seen, value, event) =>
      assert.deepEqual(seen.joined, [{ url: value, accountId: event.accountId }], 'Join sends its link'),
  },
  'automation.tree': {
    surface: (seen, value) => assert.equal(value === 'statusItem' && seen.statusItem.label, 'Calvora'),
  },
  'defaults.claim': {
    target: (seen, value) => assert.equal(seen.replyTo('defaults.claim').error, `Unknown target ${value}`),
  },
  // The settings window's accounts: a row each on the Accounts tab.
  'accounts.update': { accounts: each('windowAccount') },
  windowAccount: {
    id: (seen, value) => assert.ok(seen.settings[`account.${value}`], `a row for ${value}`),
    name: (seen, value, account) => assert.equal(seen.settings[`accountName.${account.id}`].text, value),
    color: (seen, value, account) => sameColour(seen.settings[`accountColor.${account.id}`].text, value),
    // The browser's profile with the same address, whatever its letter case.
    email: (seen, value, account) => {
      const profile = seen.profiles.find((p) => p.email.toLowerCase() === value.toLowerCase());
      assert.equal(seen.settings[`profileMenu.${account.id}`].text, profile.name);
    },
  },
  // The settings window's calendars: a checkbox each on the Notifications tab.
  'calendars.update': { calendars: each('windowCalendar') },
  windowCalendar: {
    id: (seen, value, calendar) => assert.ok(seen.settings[`calendarAlerts.${calendar.accountId}|${value}`]),
    accountId: (seen, value, calendar) => assert.ok(seen.settings[`calendarAlerts.${value}|${calendar.id}`]),
    name: (seen, value, calendar) => assert.equal(seen.settings[`calendarAlerts.${calendar.accountId}|${calendar.id}`].text, value),
    colorHex: (seen, value, calendar) =>
      sameColour(dotOf(seen.settings[`calendarAlerts.${calendar.accountId}|${calendar.id}`]), value),
  },
  // A notification, on the desktop's notification service.
  'alert.dispatch': {
    key: (seen, value) => {
      assert.deepEqual(seen.alert.closed, [[seen.alert.posted[0].id]], 'withdrawing its key closes it');
      assert.equal(seen.alert.action?.key, value);
    },
    title: (seen, value) => assert.equal(seen.alert.posted[0].summary, value),
    body: (seen, value) => assert.equal(seen.alert.posted[0].body, value),
    accountId: (seen, value) => assert.equal(seen.alert.action?.accountId, value),
    eventId: (seen, value) => assert.equal(seen.alert.action?.eventId, value),
    conferenceUrl: (seen, value) => {
      assert.ok(seen.alert.posted[0].actions.includes('calvora.join'), 'a Join Call button');
      assert.equal(seen.alert.action?.conferenceUrl, value);
    },
    // Under a Focus that silences its calendars, it is not shown.
    calendarIds: (seen, value, alert) => {
      assert.ok(value.length > 0);
      assert.equal(seen.alert.posted.length, 2, 'no banner while its calendars are silenced');
      assert.ok(seen.alert.log.includes(`I|Focus|Banner suppressed for ${alert.key}; its calendar is silenced by a Focus`));
    },
  },
  'alert.withdraw': {
    keys: (seen, value) => {
      assert.deepEqual(value, [sent('alert.dispatch').key]);
      assert.equal(seen.alert.closed.length, 1, 'the notification of that key is closed');
    },
  },
};
// The runs that see what these records show.
const onTheBus = new Set(['alert.dispatch', 'alert.withdraw']);

// Every member of the session's records: its place, its value and its check.
function members() {
  const found = [];
  const walk = (kind, record, where) => {
    for (const [member, value] of Object.entries(record)) {
      const read = reads[kind]?.[member];
      const place = `${where}.${member}`;
      if (read?.each) {
        assert.ok(Array.isArray(value), `${place} is a list`);
        value.forEach((element, i) => walk(read.each, element, `${place}[${i}]`));
      } else if (read?.record) walk(read.record, value, place);
      else found.push({ place, kind, read, check: (seen) => read(seen, value, record) });
    }
  };
  for (const { line, request } of lines)
    if (request.params) walk(request.method, request.params, `line ${line}: ${request.method}`);
  return found;
}

test('every member of every record the sample session sends is one the helper reads', () => {
  const all = members();
  assert.ok(all.length > 30, 'the session sends its records');
  assert.deepEqual(all.filter((m) => !m.read).map((m) => m.place), []);
});

// A helper kept to a scratch folder, whose Focus filter is the file
// `focusFile` (written by the test) and its change notice `postFocus()`.
function sampleHelper(t, env) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-sample-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  fs.mkdirSync(path.join(root, 'demo'));
  const focusFile = path.join(root, 'demo', 'focus-filter.json');
  const start = () => new HelperProcess({ env: { ...isolatedEnv(root, runtime), ...env } });
  const postFocus = () =>
    fs.writeFileSync(path.join(runtime, 'calvora-notifications', 'com.duzozozizu.calvora.focusFilterChanged@sample'), '');
  return { focusFile, start, postFocus };
}

const forward = (zone, event, now) => {
  // The sample's event, moved to 13:00 today where it is midday now.
  const start = Date.parse(event.startTime);
  const moved = zone.startOfDay(now) + 13 * 3600000;
  const text = (instant) => new Date(instant).toISOString();
  return { ...event, startTime: text(moved), endTime: text(moved + Date.parse(event.endTime) - start) };
};

test('what the helper makes of the tray\'s and the settings window\'s records shows the sample\'s values', async (t) => {
  const zone = middayZone();
  const scratch = sampleHelper(t, {
    CALVORA_UI_AUTOMATION: '1', TZ: zone.TZ, LANG: 'en_US.UTF-8', LC_ALL: 'en_US.UTF-8',
  });
  const snapshot = sent('tray.update');
  const [account] = snapshot.accounts;
  const now = Date.now();
  const moved = { ...snapshot, events: snapshot.events.map((event) => forward(zone, event, now)) };
  const other = { id: 'a2', name: 'Home', color: '#00aa00' };
  const tray = {
    ...moved,
    accounts: [...moved.accounts, other],
    calendars: [...moved.calendars, { id: 'home', accountId: other.id, name: 'Home', colorHex: '#00aa00' }],
  };
  // A Focus that keeps on the sample's account and, of its calendars, the
  // one its address names.
  const focus = { activeAccounts: [account.id], activeCalendars: [`${account.id}|${account.email}`], isFilterActive: true };
  fs.writeFileSync(scratch.focusFile, JSON.stringify({ ...focus, preventAccess: false, timestamp: 1 }));
  const helper = scratch.start();
  let id = 100;
  const call = async (method, params) => {
    helper.send({ id: ++id, method, params });
    const reply = await helper.reply(id);
    return reply.error ?? reply.result;
  };
  // The session, with its event moved and the second account beside its own.
  // The notifications are seen on the bus, below.
  const played = sample.filter((request) => !onTheBus.has(request.method));
  for (const request of played) helper.send(request.method === 'tray.update' ? { ...request, params: tray } : request);
  const replies = new Map();
  for (const request of played.filter((r) => 'id' in r)) replies.set(request.id, await helper.reply(request.id));

  await call('automation.perform', { surface: 'statusItem', action: 'click' });
  const popover = await call('automation.tree', { surface: 'popover' });
  const cardId = (event) => `${event.accountId}\u001f${event.id}`;
  const card = (event) => byId(popover, cardId(event));
  const [event] = moved.events;
  // Hidden with its calendars, in the filter as the host stores it.
  await call('tray.update', { hiddenCalendars: event.calendarIds.map((calendarId) => ({ accountId: event.accountId, calendarId })) });
  const shownWhileHidden = Boolean(byId(await call('automation.tree', { surface: 'popover' }), cardId(event)));
  await call('tray.update', { hiddenCalendars: [] });
  assert.equal(await call('automation.perform', { surface: 'popover', find: { id: cardId(event) }, action: 'hover' }), 'ok');
  const join = [...nodes(byId(await call('automation.tree', { surface: 'popover' }), cardId(event)))]
    .find((n) => n.kind === 'button' && n.text === 'Join');
  assert.ok(join && join.opacity !== 0, 'the hovered card shows Join');
  assert.equal(await call('automation.perform', { surface: 'popover', find: { text: 'Join' }, action: 'click' }), 'ok');
  const joined = helper.hostMessages.filter((m) => m.method === 'tray.joinCall').map((m) => m.params);

  // The settings window on each tab, with a browser whose profiles the
  // accounts' addresses find.
  const profiles = [{ directory: 'Default', name: 'Personal', email: 'someone@example.com' },
    { directory: 'Profile 1', name: 'Office', email: account.email.toUpperCase() }];
  const settings = {};
  for (const pane of ['general', 'accounts', 'appearance', 'notifications', 'advanced']) {
    await call('settings.show', {
      pane,
      browsers: [{ id: 'chromium', name: 'Chromium', bundleId: 'chromium', isChromium: true }],
      defaultBrowser: { id: 'chromium', name: 'Chromium', isChromium: true },
      browserProfiles: { chromium: profiles },
    });
    for (const node of nodes(await call('automation.tree', { surface: 'settings' })))
      if (node.id) settings[node.id] = node;
  }
  const replyTo = (method) => replies.get(requestOf(method).id);
  const seen = {
    zone, focus, popover, card, shownWhileHidden, joined, settings, profiles, replyTo,
    statusItem: replyTo('automation.tree').result,
    moved: (e) => forward(zone, e, now),
    // The card's time range, "1:00 PM – 1:15 PM".
    times: (e) => [...nodes(card(e))].map((n) => n.text ?? '').find((text) => text.includes('\u2013')) ?? '',
  };
  await helper.end();
  assert.deepEqual(helper.messages.filter((m) => m.method === 'focusFilter.changed').map((m) => m.params.activeCalendars),
    [focus.activeCalendars], 'the Focus filter was read');

  for (const member of members().filter((m) => m.read && !onTheBus.has(m.kind)))
    await t.test(member.place, () => member.check(seen));
});

test('what the helper makes of the sample\'s notification shows its values', { skip: missingTools() }, async (t) => {
  const bus = await PrivateBus.start();
  const service = await NotificationService.start(bus, 'actions body');
  t.after(async () => {
    await service.stop();
    await bus.stop();
  });
  const scratch = sampleHelper(t, { CALVORA_BUNDLE_IDENTIFIER: 'com.duzozozizu.calvora', DBUS_SESSION_BUS_ADDRESS: bus.address });
  const helper = scratch.start();
  const focusReports = (h) => h.messages.filter((m) => m.method === 'focusFilter.changed').length;
  const alertActions = (h) => h.messages.filter((m) => m.method === 'alert.action').map((m) => m.params);
  const [setup, dispatch, withdraw] = ['notify.setup', 'alert.dispatch', 'alert.withdraw'].map(requestOf);
  helper.send(setup);
  await helper.reply(setup.id);
  // Posted, then withdrawn by its key; posted again and answered with Join.
  helper.send(dispatch);
  await service.callsOf('Notify', 1);
  helper.send(withdraw);
  await service.callsOf('CloseNotification', 1);
  helper.send({ ...dispatch, id: 1001 });
  await service.callsOf('Notify', 2);
  await service.emit('ActionInvoked', [2, 'calvora.join']); // the service numbers its banners from 1
  await helper.until((h) => alertActions(h).length === 1);
  // A Focus that keeps on no account of the sample's silences its calendars.
  await helper.until((h) => focusReports(h) === 1);
  fs.writeFileSync(scratch.focusFile,
    JSON.stringify({ activeAccounts: ['someone-else'], activeCalendars: [], preventAccess: false, isFilterActive: true, timestamp: 1 }));
  scratch.postFocus();
  await helper.until((h) => focusReports(h) === 2);
  helper.send({ ...dispatch, id: 1002 });
  await helper.reply(1002);
  // Its log line comes on standard error, which may trail the reply.
  const suppressed = (h) => h.logLines.some((l) => l.startsWith('I|Focus|Banner suppressed'));
  await helper.until(suppressed, 5000).catch(() => {});
  await helper.end();

  const posted = (await service.callsOf('Notify', 2)).map((args, i) => ({ id: i + 1, summary: args[3], body: args[4], actions: args[5] }));
  const seen = {
    alert: {
      posted, closed: await service.callsOf('CloseNotification', 1), action: alertActions(helper)[0], log: helper.logLines,
    },
  };
  assert.equal(seen.alert.action.action, 'join');
  for (const member of members().filter((m) => m.read && onTheBus.has(m.kind)))
    await t.test(member.place, () => member.check(seen));
});
