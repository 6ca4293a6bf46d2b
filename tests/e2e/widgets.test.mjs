// The widget extension program as the system would call it: one request per
// run, the snapshot read from the app-group container, JSON on standard
// output, the extension log written and mirrored on standard error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { buildDir } from './helper-process.mjs';

const program = path.join(buildDir, 'bin', 'CalvoraWidgets');
const GROUP = 'T.group.calvora.widgets';
const UP_NEXT = 'com.duzozozizu.calvora.widget.upnext';

function sandbox(t) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-widgets-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const container = path.join(root, 'data', 'group-containers', GROUP);
  const env = {
    ...process.env,
    HOME: root,
    XDG_DATA_HOME: path.join(root, 'data'),
    CALVORA_IDENTITY_FILE: path.join(root, 'no-identity.json'),
    CALVORA_APP_GROUP_IDENTIFIER: GROUP,
    TZ: 'Europe/Berlin',
    LANG: 'en_US.UTF-8',
    LC_ALL: 'en_US.UTF-8',
  };
  return {
    container,
    env,
    writeSnapshot(value) {
      fs.mkdirSync(container, { recursive: true });
      fs.writeFileSync(path.join(container, 'widget-cache.json'), typeof value === 'string' ? value : JSON.stringify(value));
    },
    run(args, extraEnv = {}) {
      const r = spawnSync(program, args, { env: { ...env, ...extraEnv }, encoding: 'utf8' });
      return { status: r.status, signal: r.signal, stdout: r.stdout, stderr: r.stderr };
    },
    logLines() {
      const file = path.join(container, 'logs', 'widgets-extension.log');
      return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n').filter((l) => l) : [];
    },
  };
}

const ms = (iso) => Date.parse(iso);

export const FIXTURE = {
  updatedAt: ms('2026-06-10T06:00:00Z'),
  events: [
    { id: 'standup', accountId: 'a', calendarIds: ['work'], title: 'Standup', start: ms('2026-06-10T09:00:00+02:00'), end: ms('2026-06-10T09:15:00+02:00'), colorHex: '#0b8043', joinUrl: 'https://meet.example/abc', conferenceService: 'Meet', openUrl: 'https://calendar.example/e/standup' },
    { id: 'gym', accountId: 'a', calendarIds: ['home'], title: 'Gym', start: ms('2026-06-10T18:00:00+02:00'), end: ms('2026-06-10T19:00:00+02:00') },
    { id: 'trip', accountId: 'a', calendarIds: ['home'], title: 'Trip', start: ms('2026-06-11T00:00:00Z'), end: ms('2026-06-12T00:00:00Z'), isAllDay: true },
  ],
  densityDots: { '2026-06-10': [{ accountId: 'a', calendarId: 'work', colorHex: '#0b8043' }] },
  calendars: [
    { accountId: 'a', calendarId: 'work', accountName: 'Ada', name: 'Work', colorHex: '#0b8043' },
    { accountId: 'a', calendarId: 'home', accountName: 'Ada', name: 'Home', colorHex: '#8e24aa' },
  ],
  hiddenCalendars: [],
  activeAccountId: 'a',
};

test('describe lists the three widgets in gallery order', (t) => {
  const r = sandbox(t).run(['describe']);
  assert.equal(r.status, 0);
  assert.deepEqual(JSON.parse(r.stdout).map((w) => [w.kind, w.families]), [
    [UP_NEXT, ['small', 'medium']],
    ['com.duzozozizu.calvora.widget.agenda', ['medium', 'large']],
    ['com.duzozozizu.calvora.widget.month', ['medium', 'large']],
  ]);
});

test('a timeline comes from the snapshot in the group container and is logged', (t) => {
  const s = sandbox(t);
  s.writeSnapshot(FIXTURE);
  const r = s.run(['timeline', '--kind', UP_NEXT, '--family', 'small', '--now', '2026-06-10T08:30:00+02:00', '--selection', '["a|work"]']);
  assert.equal(r.status, 0, r.stderr);
  const out = JSON.parse(r.stdout);
  assert.deepEqual(out.entries.map((e) => e.date), ['2026-06-10T06:30:00Z', '2026-06-10T07:00:00Z', '2026-06-10T07:15:00Z']);
  assert.equal(out.reloadAfter, '2026-06-10T06:45:00Z');
  const lines = s.logLines();
  assert.deepEqual(lines.map((l) => l.replace(/^\[[^\]]*\] /, '')), [
    '[info] (Widgets) timeline requested',
    '[info] (Widgets) Loaded widget cache: 3 event(s), 1 day(s) with dots',
  ]);
  assert.match(lines[0], /^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] /);
  assert.deepEqual(r.stderr.split('\n').filter((l) => l), lines, 'standard error mirrors the log');
});

// The texts of a view tree in pre-order, as a reader would go through it.
function texts(node) {
  const own = node.kind === 'text' ? [node.text] : [];
  return own.concat(...(node.children ?? []).map(texts));
}

test('each entry carries its view and its links, as of its own instant', (t) => {
  const s = sandbox(t);
  s.writeSnapshot(FIXTURE);
  const r = s.run(['timeline', '--kind', UP_NEXT, '--family', 'small', '--now', '2026-06-10T08:30:00+02:00']);
  assert.equal(r.status, 0, r.stderr);
  const entries = JSON.parse(r.stdout).entries.map((e) => ({ date: e.date, texts: texts(e.view), links: e.links }));
  const hero = (pill) => ['Calvora', pill, 'Standup', '9:00\u202fAM \u2013 9:15\u202fAM \u00b7 Meet', 'Join'];
  const gym = (pill) => ['Calvora', pill, 'Gym', '6:00\u202fPM \u2013 7:00\u202fPM'];
  const links = ['calvora://open', 'calvora://quick-add'];
  assert.deepEqual(entries.slice(0, 4), [
    { date: '2026-06-10T06:30:00Z', texts: hero('IN 30 MINS'), links: [...links, 'https://meet.example/abc'] },
    { date: '2026-06-10T07:00:00Z', texts: hero('NOW'), links: [...links, 'https://meet.example/abc'] },
    { date: '2026-06-10T07:15:00Z', texts: gym('6:00\u202fPM'), links },
    { date: '2026-06-10T16:00:00Z', texts: gym('NOW'), links },
  ]);
  const pill = JSON.parse(r.stdout).entries[1].view.children[0].children.find((n) => n.id === 'countdown');
  assert.equal(pill.foreground, 'system:systemGreen');
  assert.deepEqual(pill.font, { size: 9.5, weight: 'bold', design: 'default', monospacedDigits: false });
  assert.equal(pill.attributes.tracking, 1);
});

test('--now takes a lower-case z for UTC as an upper-case one', (t) => {
  const s = sandbox(t);
  s.writeSnapshot(FIXTURE);
  const [upper, lower] = ['Z', 'z'].map((zone) =>
    s.run(['timeline', '--kind', UP_NEXT, '--family', 'small', '--now', `2026-06-10T06:30:00${zone}`]));
  assert.equal(lower.status, 0, lower.stderr);
  assert.equal(lower.stdout, upper.stdout);
  assert.equal(JSON.parse(lower.stdout).entries[0].date, '2026-06-10T06:30:00Z');
});

test('--text prints each entry as its text dump', (t) => {
  const s = sandbox(t);
  s.writeSnapshot(FIXTURE);
  const r = s.run(['snapshot', '--kind', 'com.duzozozizu.calvora.widget.month', '--family', 'large', '--now', '2026-06-10T08:30:00+02:00', '--text']);
  assert.equal(r.status, 0, r.stderr);
  assert.match(r.stdout, /^entry 2026-06-10T06:30:00Z\n/);
  assert.match(r.stdout, /text "Standup"/);
  assert.match(r.stdout, /link .*url/);
});

test('the month grid links each day with the account as written, other scripts included', (t) => {
  const s = sandbox(t);
  s.writeSnapshot({ ...FIXTURE, activeAccountId: 'Zo\u00eb \u00d6+1' });
  const r = s.run(['snapshot', '--kind', 'com.duzozozizu.calvora.widget.month', '--family', 'large', '--now', '2026-06-10T08:30:00+02:00']);
  assert.equal(r.status, 0, r.stderr);
  const days = JSON.parse(r.stdout).entries[0].links.filter((l) => l.startsWith('calvora://date?'));
  assert.ok(days.length >= 28, days.join('\n'));
  for (const link of days) assert.match(link, /^calvora:\/\/date\?account=Zo\u00eb%20\u00d6%2B1&at=\d{4}%2D\d\d%2D\d\dT22%3A00%3A00Z$/);
  assert.ok(days.includes('calvora://date?account=Zo\u00eb%20\u00d6%2B1&at=2026%2D06%2D09T22%3A00%3A00Z'));
});

test('a snapshot that is missing or broken gives one entry for now, never a crash', (t) => {
  const s = sandbox(t);
  const args = ['timeline', '--kind', UP_NEXT, '--family', 'medium', '--now', '2026-06-10T08:30:00Z'];
  const missing = s.run(args);
  assert.equal(missing.status, 0);
  assert.equal(JSON.parse(missing.stdout).entries.length, 1);
  assert.match(missing.stderr, /\[warn\] \(Widgets\) widget-cache.json not found at ~\//);
  for (const broken of [JSON.stringify(FIXTURE).slice(0, 200), '{"events": 3}', '[]', '\u0000\u0001']) {
    s.writeSnapshot(broken);
    const r = s.run(args);
    assert.equal(r.status, 0, r.stderr);
    assert.equal(JSON.parse(r.stdout).entries.length, 1);
    assert.match(r.stderr, /\[error\] \(Widgets\) Failed to decode widget-cache.json: /);
  }
  const noGroup = s.run(args, { CALVORA_APP_GROUP_IDENTIFIER: '' });
  assert.equal(noGroup.status, 0);
  assert.match(noGroup.stderr, /No App Group container/);
});

test('a log line never carries a control character raw, in the file or on standard error', (t) => {
  const s = sandbox(t);
  // A data folder whose name a terminal would obey: the warning names it.
  const odd = 'data\u001b[2J\u001b]0;t\u0007\rW|x\u0085\u009b\u2028\u2029';
  const dataHome = path.join(s.env.HOME, odd);
  const r = s.run(['timeline', '--kind', UP_NEXT, '--family', 'small', '--now', '2026-06-10T08:30:00Z'],
    { XDG_DATA_HOME: dataHome });
  assert.deepEqual({ status: r.status, signal: r.signal }, { status: 0, signal: null }, r.stderr);
  const file = fs.readFileSync(path.join(dataHome, 'group-containers', GROUP, 'logs', 'widgets-extension.log'), 'utf8');
  const shown = 'data\\x1b[2J\\x1b]0;t\\x07\\x0dW|x\\xc2\\x85\\xc2\\x9b\\xe2\\x80\\xa8\\xe2\\x80\\xa9';
  for (const text of [file, r.stderr]) {
    assert.doesNotMatch(text, /[\u0000-\u0009\u000b-\u001f\u007f-\u009f\u2028\u2029]/u);
    const lines = text.split('\n').filter((l) => l);
    assert.deepEqual(lines.map((l) => l.replace(/^\[[^\]]*\] /, '')), [
      '[info] (Widgets) timeline requested',
      `[warn] (Widgets) widget-cache.json not found at ~/${shown}/group-containers/${GROUP}/widget-cache.json`,
    ]);
  }
});

test('a request the program cannot take exits with status 2', (t) => {
  const s = sandbox(t);
  for (const args of [[], ['timeline', '--kind', 'nope', '--family', 'small'], ['timeline', '--kind', UP_NEXT, '--family', 'small', '--now', 'soon'], ['snapshot', '--kind', UP_NEXT, '--family', 'small', '--selection', '"a|work"']]) {
    const r = s.run(args);
    assert.equal(r.status, 2, args.join(' '));
    assert.equal(r.stdout, '');
    assert.match(r.stderr, /^CalvoraWidgets: /);
  }
});
