#!/usr/bin/env node
// The command channel side by side with the simplest host-side equivalent:
// the built helper and a Node `readline` handler each read the same file of
// "accounts.update" requests (three accounts each) on standard input, write
// the same two log lines per request to standard error and one reply per
// request to standard output. Both outputs are read through pipes, as a host
// does. Prints each program's median wall time (and CPU time, user plus
// system, which a busy machine disturbs less) over several rounds, and how
// many times faster the helper is.
//
//   node bench/commandChannel.mjs <build folder> [requests] [rounds]
//
// Builds nothing: the helper must already be built in the folder given.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [buildDir, requestsArg = '50000', roundsArg = '5'] = process.argv.slice(2);
if (!buildDir) {
  console.error('usage: node bench/commandChannel.mjs <build folder> [requests] [rounds]');
  process.exit(2);
}
const helper = path.join(path.resolve(buildDir), 'bin', 'CalvoraHelper');
if (!fs.existsSync(helper)) {
  console.error(`no helper at ${helper}: build it first`);
  process.exit(2);
}
const requests = Number(requestsArg);
const rounds = Number(roundsArg);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-bench-channel-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// The input: one request a line.
const account = (n) => ({ email: `person${n}@example.com`, name: `Person ${n}`, color: '#4285f4', enabled: true });
const lines = [];
for (let id = 1; id <= requests; ++id)
  lines.push(JSON.stringify({ id, method: 'accounts.update', params: { accounts: [account(1), account(2), account(3)] } }));
const input = path.join(scratch, 'requests.jsonl');
fs.writeFileSync(input, lines.join('\n') + '\n');

// The Node handler: parse, two log lines, one reply.
const nodeHandler = path.join(scratch, 'handler.mjs');
fs.writeFileSync(nodeHandler, `
import readline from 'node:readline';
const rl = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
rl.on('line', (line) => {
  const request = JSON.parse(line);
  process.stderr.write('I|RPC|Dispatching request: ' + request.method + '\\n');
  const accounts = request.params.accounts;
  process.stderr.write('I|Accounts|Accounts updated: ' + accounts.length + ' account(s)\\n');
  process.stdout.write(JSON.stringify({ id: request.id, result: 'ok' }) + '\\n');
});
`);

// The helper in a private desktop, so that it reads and writes nothing of the user's.
const home = path.join(scratch, 'home');
fs.mkdirSync(path.join(home, 'run'), { recursive: true, mode: 0o700 });
const helperEnv = {
  ...process.env,
  HOME: home,
  XDG_CONFIG_HOME: path.join(home, 'config'),
  XDG_DATA_HOME: path.join(home, 'data'),
  XDG_RUNTIME_DIR: path.join(home, 'run'),
  CALVORA_IDENTITY_FILE: path.join(home, 'no-identity.json'),
};

// Runs one program on the input under bash, whose `times` reports the CPU
// time of its children; resolves with { wall, cpu } in seconds after
// checking that every request got its reply.
const timesFile = path.join(scratch, 'times');
const seconds = (text) => {
  const [, minutes, secs] = /(\d+)m([\d.]+)s/.exec(text);
  return Number(minutes) * 60 + Number(secs);
};
function run(command, args, env) {
  return new Promise((resolve, reject) => {
    const stdin = fs.openSync(input, 'r');
    const started = process.hrtime.bigint();
    const script = '"$@"; status=$?; times > "$TIMES_FILE"; exit $status';
    const child = spawn('bash', ['-c', script, 'bash', command, ...args],
      { stdio: [stdin, 'pipe', 'pipe'], env: { ...env, TIMES_FILE: timesFile } });
    fs.closeSync(stdin);
    let replies = 0;
    let logBytes = 0;
    child.stdout.on('data', (chunk) => {
      for (const byte of chunk) if (byte === 0x0a) ++replies;
    });
    child.stderr.on('data', (chunk) => { logBytes += chunk.length; });
    child.on('error', reject);
    child.on('close', (code) => {
      const wall = Number(process.hrtime.bigint() - started) / 1e9;
      // The helper also reports its Focus filter once at start-up.
      if (code !== 0 || replies < requests || logBytes === 0) {
        reject(new Error(`${path.basename(command)}: exit ${code}, ${replies} output lines, ${logBytes} log bytes`));
        return;
      }
      const children = fs.readFileSync(timesFile, 'utf8').trim().split('\n')[1].split(' ');
      resolve({ wall, cpu: seconds(children[0]) + seconds(children[1]) });
    });
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const helperRuns = [];
const nodeRuns = [];
for (let round = 0; round < rounds; ++round) {
  helperRuns.push(await run(helper, [], helperEnv));
  nodeRuns.push(await run(process.execPath, [nodeHandler], process.env));
}
const report = (name, runs) => {
  const wall = median(runs.map((r) => r.wall));
  const cpu = median(runs.map((r) => r.cpu));
  console.log(`${name} wall ${wall.toFixed(3)} s, CPU ${cpu.toFixed(3)} s`);
  return { wall, cpu };
};
console.log(`${requests} accounts.update requests, median of ${rounds} rounds`);
const h = report('CalvoraHelper:        ', helperRuns);
const n = report('Node readline handler:', nodeRuns);
console.log(`helper is ${(n.wall / h.wall).toFixed(2)}x as fast (wall), ${(n.cpu / h.cpu).toFixed(2)}x (CPU)`);
