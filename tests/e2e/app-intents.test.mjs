// The Focus-filter extension program as the system would run it: one call
// per run, JSON out, and an applied filter reaching a running helper of the
// same app group as "focusFilter.changed".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { owned } from './children.mjs';
import { HelperProcess, buildDir } from './helper-process.mjs';

const extensionPath = path.join(buildDir, 'bin', 'CalvoraAppIntents');
const GROUP = 'T.group.calvora';

function sandbox(t) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-intents-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const container = path.join(root, 'data', 'group-containers', GROUP);
  const env = {
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: path.join(root, 'data'),
    CALVORA_IDENTITY_FILE: path.join(root, 'no-identity.json'),
    CALVORA_APP_GROUPS: GROUP,
    CALVORA_APP_GROUP_IDENTIFIER: GROUP,
    KELVO_TRESK_DEMO: '0',
  };
  let launcher = [];
  return {
    root,
    container,
    env,
    writeAccounts(accounts) {
      fs.mkdirSync(container, { recursive: true, mode: 0o700 });
      fs.writeFileSync(path.join(container, 'accounts.json'), JSON.stringify(accounts));
    },
    // From now on the program runs without the capabilities that let root
    // pass file permissions, as an ordinary user would; still as the same
    // user, so it reaches the build wherever the checkout lies (a folder
    // only its owner may enter included). They go from the inheritable set
    // too (and so from the ambient one), which some container runtimes fill
    // for every root process: root's program keeps what it inherits.
    // `unreadable` must then be out of the program's reach; where it is not,
    // the case cannot be made here, and the test says so.
    withFilePermissionsEnforced(unreadable) {
      if (process.getuid() === 0) {
        const caps = '-dac_override,-dac_read_search';
        launcher = ['setpriv', `--inh-caps=${caps}`, `--bounding-set=${caps}`, '--'];
      }
      const read = this.runWith('cat', [unreadable]);
      assert.notEqual(read.status, 0, `${unreadable} is still readable: the program would read it too`);
      assert.match(read.stderr, /Permission denied/);
    },
    run(...args) {
      return this.runWith(extensionPath, args);
    },
    runWith(command, args, { timeout = 30000 } = {}) {
      const argv = [...launcher, command, ...args];
      const result = spawnSync(argv[0], argv.slice(1), {
        env: { ...process.env, ...env }, encoding: 'utf8', timeout,
      });
      assert.equal(result.signal, null, `${command} ${args.join(' ')} ended by ${result.signal}`);
      return { status: result.status, stdout: result.stdout, stderr: result.stderr };
    },
  };
}

const ACCOUNTS = [
  { id: 'a1', name: 'Work', email: 'w@x.com', color: '#FF0000', calendars: [{ id: 'primary', name: 'Main' }] },
  { id: 'a2', name: 'Home', calendars: [{ id: 'family', name: 'Family', color: '#00FF00' }] },
];

const focusEvents = (helper) => helper.messages.filter((m) => m.method === 'focusFilter.changed').map((m) => m.params);

test('perform while a helper of the same group runs: the helper reports the chosen filter', async (t) => {
  const s = sandbox(t);
  s.writeAccounts(ACCOUNTS);
  const helper = new HelperProcess({ env: s.env });
  await helper.until((h) => focusEvents(h).length === 1);

  const params = { accounts: ['a2'], calendars: ['a2|family', 'a1|primary'], preventAccess: true };
  const result = s.run('perform', '--params', JSON.stringify(params));
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, '{}\n');
  assert.match(result.stderr, /\[info\] \(AppIntents\) Posted com\.duzozozizu\.calvora\.focusFilterChanged\n/);

  await helper.until((h) => focusEvents(h).length === 2);
  await helper.end();
  assert.deepEqual(focusEvents(helper)[1], {
    activeAccounts: ['a2'],
    activeCalendars: ['a1|primary', 'a2|family'], // the accounts file's order
    preventAccess: true,
    isFilterActive: true,
  });
  const log = fs.readFileSync(path.join(s.container, 'logs', 'app-intents-extension.log'), 'utf8');
  assert.match(log, /\[info\] \(AppIntents\) perform: 1 account\(s\) and 2 calendar\(s\) on, preventAccess: true\n/);
});

test('entities come as JSON with their colour dots as base64 PNG', (t) => {
  const s = sandbox(t);
  s.writeAccounts(ACCOUNTS);
  const result = s.run('entities', 'accounts', '--ids', '["a1"]');
  assert.equal(result.status, 0, result.stderr);
  const answer = JSON.parse(result.stdout);
  assert.equal(answer.typeDisplayRepresentation, 'Calvora Account');
  assert.equal(answer.entities.length, 1);
  const [work] = answer.entities;
  assert.deepEqual([work.id, work.name, work.detail, work.colorHex], ['a1', 'Work', 'w@x.com', '#FF0000']);
  const png = Buffer.from(work.displayRepresentation.image, 'base64');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [72, 48]);
});

test('a broken accounts file offers nothing, and bad params do nothing with status 2', (t) => {
  const s = sandbox(t);
  fs.mkdirSync(s.container, { recursive: true, mode: 0o700 });
  fs.writeFileSync(path.join(s.container, 'accounts.json'), '{"not":"an array"}');
  const entities = s.run('entities', 'calendars');
  assert.equal(entities.status, 0);
  assert.deepEqual(JSON.parse(entities.stdout).entities, []);
  assert.match(entities.stderr, /accounts\.json unreadable; offering nothing to filter/);

  for (const params of ['not json', '{"accounts":"a1"}', '{"preventAccess":"yes"}']) {
    const result = s.run('perform', '--params', params);
    assert.equal(result.status, 2, params);
    assert.equal(result.stdout, '');
    assert.match(result.stderr, /--params/);
  }
  assert.ok(!fs.existsSync(path.join(s.container, 'focus-filter.json')));
});

test('a change notification that cannot go out is logged with its reason; the file still counts', (t) => {
  const s = sandbox(t);
  s.writeAccounts(ACCOUNTS);
  const folder = path.join(s.env.XDG_RUNTIME_DIR, 'calvora-notifications');
  fs.writeFileSync(folder, ''); // where the notification folder belongs
  const result = s.run('perform', '--params', '{"accounts":["a1"]}');
  assert.equal(result.status, 0, result.stderr);
  assert.ok(fs.existsSync(path.join(s.container, 'focus-filter.json')));
  const lines = result.stderr.split('\n').filter((l) => l).map((l) => l.replace(/^\[[^\]]*\] /, ''));
  assert.deepEqual(lines.slice(-3), [
    '[info] (AppIntents) Wrote focus-filter.json',
    `[error] (AppIntents) Distributed notifications are off: ${folder} is not a folder`,
    '[error] (AppIntents) Failed to post com.duzozozizu.calvora.focusFilterChanged',
  ]);
});

test('perform with an accounts file that cannot be read saves nothing and says why', (t) => {
  const params = JSON.stringify({ accounts: ['a1'], calendars: ['a1|primary'] });
  const text = JSON.stringify(ACCOUNTS);
  const cases = [
    ['cut short', (file) => fs.writeFileSync(file, text.slice(0, text.length / 2)), /not JSON: /],
    ['a folder', (file) => fs.mkdirSync(file), /Is a directory/],
    ['a FIFO', (file) => assert.equal(spawnSync('mkfifo', [file]).status, 0), /Not a regular file/],
    ['over the size cap', (file) => fs.writeFileSync(file, `[${' '.repeat(8 << 20)}]`), /File too large/],
    ['no permission', (file, s) => {
      fs.writeFileSync(file, text, { mode: 0o000 });
      s.withFilePermissionsEnforced(file);
    }, /Permission denied/],
  ];
  for (const [what, prepare, reason] of cases) {
    const s = sandbox(t);
    fs.mkdirSync(s.container, { recursive: true, mode: 0o700 });
    const filterFile = path.join(s.container, 'focus-filter.json');
    const previous = '{"activeAccounts":["a1"],"activeCalendars":["a1|primary"],"preventAccess":true}';
    fs.writeFileSync(filterFile, previous);
    prepare(path.join(s.container, 'accounts.json'), s);

    const result = s.run('perform', '--params', params);
    assert.equal(result.status, 1, what);
    assert.equal(result.stdout, '', what);
    const why = new RegExp(`accounts\\.json cannot be read \\(${reason.source}`);
    assert.match(result.stderr, new RegExp(`\\[error\\] \\(AppIntents\\) ${why.source}`), what);
    assert.match(result.stderr, new RegExp(`\nThe Focus filter was not saved: ${why.source}.*\n$`), what);
    const log = fs.readFileSync(path.join(s.container, 'logs', 'app-intents-extension.log'), 'utf8');
    assert.match(log, new RegExp(`\\[error\\] \\(AppIntents\\) ${why.source}.*focus-filter\\.json left as it was\n$`), what);
    assert.equal(fs.readFileSync(filterFile, 'utf8'), previous, what);
  }
});

test('a log line the disk has no room for is left out whole; the next run starts a line of its own', (t) => {
  const s = sandbox(t);
  s.writeAccounts(ACCOUNTS);
  const logFile = path.join(s.container, 'logs', 'app-intents-extension.log');
  fs.mkdirSync(path.dirname(logFile), { recursive: true });
  const earlier = '[2026-12-15 12:15:49.001] [info] (AppIntents) earlier\n'.repeat(28); // 1,512 bytes
  fs.writeFileSync(logFile, earlier);
  const params = JSON.stringify({ accounts: ['a1'] });
  // A file-size limit of 1,536 bytes with its signal ignored stops writes
  // short as a full disk does: the first line finds room for 24 bytes.
  const limited = s.runWith('sh', ['-c', 'ulimit -f 3; trap "" XFSZ; exec "$0" "$@"', extensionPath,
    'perform', '--params', params]);
  assert.equal(limited.status, 0, limited.stderr);
  assert.match(limited.stderr, /\(AppIntents\) perform: 1 account\(s\)/);
  assert.equal(fs.readFileSync(logFile, 'utf8'), earlier);

  const next = s.run('perform', '--params', params);
  assert.equal(next.status, 0, next.stderr);
  const lines = fs.readFileSync(logFile, 'utf8').split('\n');
  assert.equal(lines.pop(), '');
  for (const line of lines) {
    assert.match(line, /^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[(info|error)\] \(AppIntents\) \S/);
  }
  assert.match(lines[28], /\(AppIntents\) perform: 1 account\(s\) and 0 calendar\(s\) on/);
});

test('a logs folder another process keeps locked holds up neither the answer nor the exit', async (t) => {
  const s = sandbox(t);
  s.writeAccounts(ACCOUNTS);
  const logs = path.join(s.container, 'logs');
  fs.mkdirSync(logs);
  // The shell that flock becomes holds the folder's lock until it is killed.
  const holder = owned(spawn('flock', ['--no-fork', logs, 'sh', '-c', 'echo locked; exec cat'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  }));
  t.after(() => holder.kill('SIGKILL'));
  await once(holder.stdout, 'data');

  const started = performance.now();
  const result = s.runWith(extensionPath, ['perform', '--params', '{"accounts":["a1"]}'], { timeout: 10000 });
  const elapsed = performance.now() - started;
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, '{}\n');
  assert.ok(elapsed < 3000, `answered and exited after ${Math.round(elapsed)} ms`); // one wait of about a second
  assert.match(result.stderr, /\[info\] \(AppIntents\) perform: 1 account\(s\) and 0 calendar\(s\) on/);
  assert.ok(!fs.existsSync(path.join(logs, 'app-intents-extension.log')));
});
