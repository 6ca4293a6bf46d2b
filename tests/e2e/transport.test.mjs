// The helper's command channel as the host sees it: framing, replies,
// unknown methods, bad lines, the end of input and termination.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { HelperProcess, helperPath, isolatedEnv } from './helper-process.mjs';

const unknown = (id, method) => ({ id, error: `Unknown method: ${method}` });

test('starts with its lifecycle log lines', async () => {
  const helper = new HelperProcess();
  await helper.until((h) => h.logLines.includes('I|RPC|Started reading from stdin'));
  assert.equal(helper.logLines[0], 'I|Lifecycle|CalvoraHelper started');
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
});

test('a request split across writes is dispatched once, when its newline arrives', async () => {
  const helper = new HelperProcess();
  helper.write('{"id":1,"meth');
  await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(helper.hostMessages, []);
  helper.write('od":"x.y"}\n');
  assert.deepEqual(await helper.reply(1), unknown(1, 'x.y'));
  await helper.end();
  assert.equal(helper.hostMessages.length, 1);
});

test('several requests in one write are answered in order', async () => {
  const helper = new HelperProcess();
  helper.write('{"id":1,"method":"a"}\n{"id":2,"method":"b"}\r\n\n{"id":3,"method":"c"}\n');
  await helper.end();
  assert.deepEqual(helper.hostMessages, [unknown(1, 'a'), unknown(2, 'b'), unknown(3, 'c')]);
  // Each reply is one sorted object on its own line.
  assert.ok(helper.stdout.split('\n').includes('{"error":"Unknown method: a","id":1}'));
});

test('ids: absent and null get no reply, a string id does not decode, 0 and 3.0 are ids', async () => {
  const helper = new HelperProcess();
  helper.write([
    '{"method":"noId"}',
    '{"id":null,"method":"nullId"}',
    '{"id":"5","method":"stringId"}',
    '{"id":2.5,"method":"fractionalId"}',
    '{"id":0,"method":"zero"}',
    '{"id":3.0,"method":"three"}',
    '',
  ].join('\n'));
  const { code } = await helper.end();
  assert.equal(code, 0);
  assert.deepEqual(helper.hostMessages, [unknown(0, 'zero'), unknown(3, 'three')]);
  const logs = helper.logLines;
  assert.ok(logs.includes('W|RPC|Unknown method: noId'));
  assert.ok(logs.includes('W|RPC|Unknown method: nullId'));
  assert.equal(logs.filter((l) => l === 'W|RPC|Failed to decode RPC request from stdin').length, 2);
});

test('bad lines get one warning each and the helper keeps reading', async () => {
  const helper = new HelperProcess();
  const deep = '['.repeat(100000) + ']'.repeat(100000);
  const bad = [
    'not json', '[1,2]', '"text"', '{"id":1,"method":5}', '{"id":1}',
    '{"id":99999999999999999999,"method":"big"}', '{"id":1,"method":"x","params":1e999}',
    deep, '{"id":1,"method":"x"',
    // One JSON text a line: what follows it, behind a NUL byte too, is no
    // second request and no junk to ignore: none of these runs.
    '{"id":3,"method":"c"}\0{"id":4,"method":"d"}', '{"id":1,"method":"x"}\0junk', '{"id":5,"method":"e"}\0',
    '{"id":6,"method":"f"} junk',
  ];
  helper.write(bad.join('\n') + '\n');
  helper.write(Buffer.from([0x7b, 0x22, 0x6d, 0xff, 0xfe, 0x22, 0x7d, 0x0a])); // invalid UTF-8
  helper.send({ id: 7, method: 'still.alive' });
  assert.deepEqual(await helper.reply(7), unknown(7, 'still.alive'));
  await helper.end();
  assert.equal(helper.hostMessages.length, 1);
  assert.equal(
    helper.logLines.filter((l) => l === 'W|RPC|Failed to decode RPC request from stdin').length,
    bad.length + 1,
  );
});

test('end of input: queued replies are written, a last line without newline is dropped, status 0', async () => {
  const helper = new HelperProcess();
  const many = Array.from({ length: 200 }, (_, i) => JSON.stringify({ id: i, method: 'm' })).join('\n');
  helper.write(many + '\n{"id":999,"method":"unterminated"}');
  const { code, signal } = await helper.end();
  assert.deepEqual({ code, signal }, { code: 0, signal: null });
  assert.equal(helper.hostMessages.length, 200);
  assert.deepEqual(helper.hostMessages.at(-1), unknown(199, 'm'));
  assert.ok(helper.logLines.includes('I|RPC|stdin closed — exiting helper process'));
  assert.ok(!helper.stderr.includes('unterminated'));
});

// CPU seconds the process has used so far (user and system), from /proc.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100; // utime, stime: fields 14 and 15, in ticks
}

test('a very long line costs time in proportion to its length', async () => {
  const helper = new HelperProcess();
  await helper.until((h) => h.logLines.includes('I|RPC|Started reading from stdin'));
  const chunk = Buffer.alloc(1 << 20, 0x61); // 1 MiB of "a", no newline
  // CPU seconds the helper spends on one line of `mebibytes` MiB and the
  // request after it.
  let requests = 0;
  const cost = async (mebibytes) => {
    const before = cpuSeconds(helper.child.pid);
    for (let i = 0; i < mebibytes; ++i) helper.write(chunk);
    helper.write('\n');
    const id = ++requests;
    helper.send({ id, method: 'after.long' });
    // A hang guard only: the line takes well under a second when linear.
    assert.deepEqual(await helper.reply(id, 120000), unknown(id, 'after.long'));
    return cpuSeconds(helper.child.pid) - before;
  };
  const half = await cost(48);
  const whole = await cost(96);
  await helper.end();
  // Twice the length costs about twice the time; searching the whole buffer
  // again after every read would cost four times as much. One clock tick
  // (10 ms) of slack on each side covers the resolution of the count.
  const tick = 0.01;
  assert.ok(whole <= 3 * (half + tick) + tick, `96 MiB cost ${whole} s of CPU, 48 MiB ${half} s`);
});

for (const signal of ['SIGTERM', 'SIGINT']) {
  test(`${signal} makes the helper say app.quit and exit`, async () => {
    const helper = new HelperProcess();
    await helper.until((h) => h.logLines.includes('I|RPC|Started reading from stdin'));
    helper.child.kill(signal);
    const { code } = await helper.exit();
    assert.equal(code, 0);
    assert.deepEqual(helper.hostMessages, [{ method: 'app.quit' }]);
  });
}

test('a closed standard output does not kill the helper before its input ends', async () => {
  const helper = new HelperProcess();
  helper.child.stdout.destroy();
  helper.send({ id: 1, method: 'x' });
  helper.send({ id: 2, method: 'y' });
  await helper.until((h) => h.logLines.includes('W|RPC|Unknown method: y'));
  const { code, signal } = await helper.end();
  assert.deepEqual({ code, signal }, { code: 0, signal: null });
  // The lost replies are said once, not silently dropped.
  assert.deepEqual(helper.logLines.filter((l) => l.startsWith('W|RPC|Writing to stdout failed')),
    ['W|RPC|Writing to stdout failed: Broken pipe — replies and events are lost']);
});

// What a terminal or a line reader would obey: any control character (C0
// but the line feed that ends each line, DEL, C1) and Unicode's line and
// paragraph separators.
const RAW_CONTROL = /[\u0000-\u0009\u000b-\u001f\u007f-\u009f\u2028\u2029]/u;

test('log lines carry no control character: a method name cannot clear the screen or forge a line', async () => {
  const cases = [
    ['x\u001b[2J\u001b]0;t\u0007y\u0000z', 'x\\x1b[2J\\x1b]0;t\\x07y\\x00z'],
    ['a\rW|RPC|forged', 'a\\x0dW|RPC|forged'],
    ['c1\u0085\u009b2J', 'c1\\xc2\\x85\\xc2\\x9b2J'],
    ['ls\u2028ps\u2029end', 'ls\\xe2\\x80\\xa8ps\\xe2\\x80\\xa9end'],
    ['tab\tdel\u007f', 'tab\\x09del\\x7f'],
    ['crlf\r\nlf\nend', 'crlf lf end'],
  ];
  const helper = new HelperProcess();
  cases.forEach(([method], index) => helper.send({ id: index + 1, method }));
  for (const [index, [method]] of cases.entries())
    assert.deepEqual(await helper.reply(index + 1), unknown(index + 1, method)); // the host gets the name as sent
  assert.deepEqual(await helper.end(), { code: 0, signal: null });
  assert.doesNotMatch(helper.stderr, RAW_CONTROL);
  const lines = helper.logLines;
  for (const [, shown] of cases) {
    assert.ok(lines.includes(`I|RPC|Dispatching request: ${shown}`), shown);
    assert.ok(lines.includes(`W|RPC|Unknown method: ${shown}`), shown);
  }
  assert.equal(lines.filter((l) => l.startsWith('W|RPC|forged')).length, 0);
});

test('the demo driver, reading the log line by line, shows no forged line', async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-drive-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const session = path.join(root, 'session.jsonl');
  fs.writeFileSync(session, `${JSON.stringify({ id: 1, method: 'a\rW|RPC|forged' })}\n`);
  const driver = spawnSync(process.execPath, [path.resolve('scripts/drive-helper.mjs'), helperPath, session], {
    env: { ...process.env, ...isolatedEnv(root, runtime) }, encoding: 'utf8', timeout: 120000,
  });
  assert.deepEqual({ status: driver.status, signal: driver.signal }, { status: 0, signal: null }, driver.stderr);
  const shown = driver.stdout.split('\n');
  assert.ok(shown.includes('! W|RPC|Unknown method: a\\x0dW|RPC|forged'), driver.stdout);
  assert.deepEqual(shown.filter((l) => /^(! )?W\|RPC\|forged/.test(l)), []);
  assert.equal(shown.at(-2), 'helper exited with status 0');
});
