// The three programs exactly as built, with no variable naming an identity
// or a group: each takes its identity from the file the build wrote beside
// it, so all three meet in the one app-group container of the user's data
// folder. The host (Node with the library) has no such file; the variable
// stands in for its signature's group.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { HelperProcess, buildDir } from './helper-process.mjs';
import { runHost } from './native-host.mjs';

const GROUP = '7QX2R5TLW8.group.com.duzozozizu.calvora';
const program = (name) => path.join(buildDir, 'bin', name);

// A user of their own: home, data and runtime folders under a fresh folder,
// no session bus, and none of the variables that would name an identity, a
// group or the demo folder (whatever the caller's environment holds).
function freshUser(t) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-built-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const env = Object.fromEntries(Object.keys(process.env)
    .filter((name) => name.startsWith('CALVORA_') || ['KELVO_TRESK_DEMO', 'DBUS_SESSION_BUS_ADDRESS'].includes(name))
    .map((name) => [name, undefined]));
  Object.assign(env, {
    HOME: root,
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CONFIG_HOME: path.join(root, 'config'),
    XDG_RUNTIME_DIR: runtime,
    TZ: 'UTC',
    LANG: 'en_US.UTF-8',
    LC_ALL: 'en_US.UTF-8',
  });
  const container = path.join(root, 'data', 'group-containers', GROUP);
  return {
    root,
    env,
    container,
    // What the host leaves in the container.
    write(name, value) {
      fs.mkdirSync(container, { recursive: true, mode: 0o700 });
      fs.writeFileSync(path.join(container, name), JSON.stringify(value));
    },
    run(name, ...args) {
      const r = spawnSync(program(name), args, { env: { ...process.env, ...env }, encoding: 'utf8' });
      return { status: r.status, stdout: r.stdout, stderr: r.stderr };
    },
  };
}

// Both extension programs, every verb: where the answer cannot be written
// (standard output on a full device) the run fails with a log line saying
// so; with somewhere to write, the same call succeeds.
test('an extension program whose answer cannot be written exits with status 1 and says why', (t) => {
  const user = freshUser(t);
  user.write('accounts.json', [{ id: 'a1', name: 'Work', calendars: [{ id: 'primary', name: 'Main' }] }]);
  const upNext = ['--kind', 'com.duzozozizu.calvora.widget.upnext', '--family', 'small', '--now', '2026-06-10T08:30:00Z'];
  const params = JSON.stringify({ accounts: ['a1'], calendars: [], preventAccess: false });
  const calls = [
    ['CalvoraWidgets', 'describe'],
    ['CalvoraWidgets', 'entities'],
    ['CalvoraWidgets', 'placeholder', ...upNext],
    ['CalvoraWidgets', 'snapshot', ...upNext, '--text'],
    ['CalvoraWidgets', 'timeline', ...upNext],
    ['CalvoraWidgets', '--help'],
    ['CalvoraAppIntents', 'describe'],
    ['CalvoraAppIntents', 'suggested'],
    ['CalvoraAppIntents', 'entities', 'accounts'],
    ['CalvoraAppIntents', 'entities', 'calendars', '--ids', '["a1|primary"]'],
    ['CalvoraAppIntents', 'display', '--params', params],
    ['CalvoraAppIntents', 'perform', '--params', params],
    ['CalvoraAppIntents', '--help'],
  ];
  const full = fs.openSync('/dev/full', 'w');
  t.after(() => fs.closeSync(full));
  for (const [name, ...args] of calls) {
    const call = `${name} ${args.join(' ')}`;
    const written = user.run(name, ...args);
    assert.equal(written.status, 0, `${call}: ${written.stderr}`);
    assert.notEqual(written.stdout, '', call);
    const lost = spawnSync(program(name), args, {
      env: { ...process.env, ...user.env }, stdio: ['ignore', full, 'pipe'], encoding: 'utf8',
    });
    assert.deepEqual({ status: lost.status, signal: lost.signal }, { status: 1, signal: null }, `${call}: ${lost.stderr}`);
    assert.match(lost.stderr,
      /\[error\] \((Widgets|AppIntents)\) Could not write the answer to standard output: No space left on device\n$/, call);
  }
});

const focusEvents = (helper) => helper.messages.filter((m) => m.method === 'focusFilter.changed').map((m) => m.params);

test('the build gives each program its identity and the one group', () => {
  const identity = (name) => JSON.parse(fs.readFileSync(`${program(name)}.identity.json`, 'utf8'));
  const groups = { 'com.apple.security.application-groups': [GROUP] };
  assert.deepEqual(identity('CalvoraHelper'), { bundleIdentifier: 'com.duzozozizu.calvora', info: {}, entitlements: groups });
  for (const name of ['CalvoraWidgets', 'CalvoraAppIntents']) {
    assert.deepEqual(identity(name), {
      bundleIdentifier: `com.duzozozizu.calvora.${name}`,
      info: { AppGroupIdentifier: GROUP },
      entitlements: groups,
    });
  }
});

test('each extension program prints its usage for --help, on standard output with status 0', (t) => {
  const user = freshUser(t);
  for (const name of ['CalvoraWidgets', 'CalvoraAppIntents']) {
    for (const args of [['--help'], ['help']]) {
      const result = user.run(name, ...args);
      assert.deepEqual({ status: result.status, stderr: result.stderr }, { status: 0, stderr: '' }, `${name} ${args}`);
      assert.ok(result.stdout.startsWith(`usage: ${name} describe\n`), `${name} ${args}: ${result.stdout}`);
    }
  }
});

test("the extension's perform reaches the running helper as focusFilter.changed", async (t) => {
  const user = freshUser(t);
  user.write('accounts.json', [
    { id: 'a1', name: 'Work', calendars: [{ id: 'primary', name: 'Main' }] },
    { id: 'a2', name: 'Home', calendars: [{ id: 'family', name: 'Family' }] },
  ]);
  const helper = new HelperProcess({ env: user.env });
  await helper.until((h) => focusEvents(h).length === 1);

  const params = { accounts: ['a1'], calendars: ['a2|family'], preventAccess: true };
  const result = user.run('CalvoraAppIntents', 'perform', '--params', JSON.stringify(params));
  assert.equal(result.status, 0, result.stderr);
  assert.ok(fs.existsSync(path.join(user.container, 'focus-filter.json')));

  await helper.until((h) => focusEvents(h).length === 2);
  await helper.end();
  assert.deepEqual(focusEvents(helper), [
    { activeAccounts: [], activeCalendars: [], preventAccess: false, isFilterActive: false },
    { activeAccounts: ['a1'], activeCalendars: ['a2|family'], preventAccess: true, isFilterActive: true },
  ]);
  assert.ok(helper.logLines.includes('I|Focus|Filter active: 1 account(s) and 1 calendar(s) stay on'), helper.stderr);
});

test("a snapshot the host writes where the library says, in a fresh data home, reaches the widget's timeline", async (t) => {
  const user = freshUser(t);
  const at = (iso) => Date.parse(iso);
  const snapshot = JSON.stringify({
    updatedAt: at('2026-06-10T06:00:00Z'),
    events: [{ id: 'e1', accountId: 'a', calendarIds: ['work'], title: 'Standup', start: at('2026-06-10T09:00:00Z'), end: at('2026-06-10T09:15:00Z') }],
    densityDots: {},
    calendars: [{ accountId: 'a', calendarId: 'work', accountName: 'Ada', name: 'Work', colorHex: '#0b8043' }],
    hiddenCalendars: [],
    activeAccountId: 'a',
  });
  // The host, signed for the group, asks the library for the container and
  // writes its snapshot there at once, with no folder of its own making.
  const host = await runHost((ctx, args) => {
    const a = ctx.addon;
    a.init(ctx.paths.library, ctx.callback);
    const container = a.groupContainerPath(a.appGroupIdentifier());
    require('node:fs').writeFileSync(require('node:path').join(container, 'widget-cache.json'), args.snapshot);
    return container;
  }, { args: { snapshot }, env: { ...user.env, CALVORA_APP_GROUPS: GROUP } });
  assert.deepEqual([host.result, host.code, host.signal], [user.container, 0, null]);
  assert.equal(fs.statSync(user.container).mode & 0o777, 0o700);
  assert.equal(fs.statSync(path.dirname(user.container)).mode & 0o777, 0o700);

  const r = user.run('CalvoraWidgets', 'timeline', '--kind', 'com.duzozozizu.calvora.widget.upnext', '--family', 'small',
    '--now', '2026-06-10T08:30:00Z', '--text');
  assert.equal(r.status, 0, r.stderr);
  assert.match(r.stderr, /\[info\] \(Widgets\) Loaded widget cache: 1 event\(s\)/);
  assert.deepEqual(r.stdout.split('\n').filter((l) => l.startsWith('entry ')),
    ['entry 2026-06-10T08:30:00Z', 'entry 2026-06-10T09:00:00Z', 'entry 2026-06-10T09:15:00Z']);
  assert.match(r.stdout, /text "Standup"/);
  assert.ok(fs.existsSync(path.join(user.container, 'logs', 'widgets-extension.log')));
});

test("an application the helper opens starts with no signal blocked or ignored, away from the helper's channel", async (t) => {
  const user = freshUser(t);
  // A stand-in desktop opener, first on PATH, that writes to its standard
  // output and reports its signal state and standard streams (perl: a shell
  // would clear the signal mask it was started with).
  const report = path.join(user.root, 'opener-status');
  fs.mkdirSync(path.join(user.root, 'bin'));
  fs.writeFileSync(path.join(user.root, 'bin', 'xdg-open'), `#!/usr/bin/perl
$| = 1;
print "not the helper's to say\\n";
open(my $in, '<', '/proc/self/status') or die;
open(my $out, '>', '${report}.part') or die;
print {$out} <$in>;
print {$out} "stdin:\\t", readlink('/proc/self/fd/0'), "\\nstdout:\\t", readlink('/proc/self/fd/1'), "\\n";
close $out;
rename('${report}.part', '${report}');
`, { mode: 0o700 });
  const helper = new HelperProcess({
    env: { ...user.env, CALVORA_UI_AUTOMATION: '1', PATH: `${path.join(user.root, 'bin')}:${process.env.PATH}` },
  });
  helper.send({ id: 1, method: 'settings.show', params: { pane: 'notifications' } });
  assert.deepEqual(await helper.reply(1), { id: 1, result: 'ok' });
  helper.send({ id: 2, method: 'automation.perform',
    params: { surface: 'settings', find: { id: 'openFocusSettings' }, action: 'click' } });
  assert.deepEqual(await helper.reply(2), { id: 2, result: 'ok' });
  for (const deadline = Date.now() + 30000; !fs.existsSync(report);) {
    assert.ok(Date.now() < deadline, 'the opener never reported');
    await new Promise((r) => setTimeout(r, 20));
  }
  assert.deepEqual(await helper.end(), { code: 0, signal: null });

  const status = fs.readFileSync(report, 'utf8');
  const mask = (field) => BigInt(`0x${new RegExp(`^${field}:\\s*([0-9a-f]+)$`, 'm').exec(status)[1]}`);
  const holds = (bits, signal) => (bits >> BigInt(signal - 1)) & 1n;
  assert.equal(mask('SigBlk'), 0n, status);
  const SIGINT = 2; const SIGPIPE = 13; const SIGTERM = 15;
  assert.deepEqual([SIGINT, SIGPIPE, SIGTERM].filter((s) => holds(mask('SigIgn'), s)), [], status);
  // The helper's channel to the host is not the opened application's: it
  // neither reads requests meant for the helper nor writes among its replies.
  assert.match(status, /^stdin:\t\/dev\/null\nstdout:\t\/dev\/null$/m);
  assert.deepEqual(helper.hostMessages.map((m) => m.id), [1, 2]);
});
