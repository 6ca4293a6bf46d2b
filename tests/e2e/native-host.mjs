// Runs host code in a fresh Node process that loads the add-on as the host
// does. Each run is its own process because the add-on binds its library
// once per process and its thread-safe function keeps the process alive:
// the child ends with process.exit, as the host application does, and the
// run fails unless it ends with the exit status it should.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { exitOf, owned } from './children.mjs';
import './sanitizer-options.mjs';

export const buildDir = process.env.CALVORA_BUILD_DIR ?? path.resolve('build');
const lib = (name) => path.join(buildDir, 'lib', name);
export const paths = {
  addon: lib('calvora_addon.node'),
  library: lib('libCalvoraNative.so'),
  automation: lib('calvora_automation_fixture.node'),
  recording: lib('libCalvoraFixtureRecording.so'),
  requiredOnly: lib('libCalvoraFixtureRequiredOnly.so'),
  missingRequired: lib('libCalvoraFixtureMissingRequired.so'),
};

// A sanitizer build's shared objects need the sanitizer's runtime loaded
// first into the plain node binary.
function sanitizerEnv() {
  let cache = '';
  try {
    cache = readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8');
  } catch {
    return {};
  }
  const sanitizer = /^CALVORA_SANITIZE:STRING=(address|thread)$/m.exec(cache)?.[1];
  if (!sanitizer) return {};
  const compiler = /^CMAKE_CXX_COMPILER:[A-Z]+=(.*)$/m.exec(cache)?.[1] ?? 'c++';
  const runtimeOf = (name) => execFileSync(compiler, [`-print-file-name=${name}`], { encoding: 'utf8' }).trim();
  if (sanitizer === 'thread') return { LD_PRELOAD: runtimeOf('libtsan.so') };
  return { LD_PRELOAD: runtimeOf('libasan.so'), ASAN_OPTIONS: 'detect_leaks=0' };
}
const sanitizer = sanitizerEnv();

// The prelude of every child: `ctx` with the add-on, the automation module,
// the paths, the actions the callback received and a way to wait for them.
const prelude = `
const ctx = {
  paths: ${JSON.stringify(paths)},
  addon: require(${JSON.stringify(paths.addon)}),
  actions: [],
  waiters: [],
  callback(action, payload) {
    ctx.actions.push([action, payload]);
    for (const w of ctx.waiters.splice(0)) w();
  },
  // Resolves once the actions received satisfy the predicate.
  async waitUntil(predicate) {
    while (!predicate(ctx.actions)) await new Promise((r) => ctx.waiters.push(r));
    return ctx.actions;
  },
  // Resolves once at least n actions have arrived.
  async waitForActions(n) {
    return (await ctx.waitUntil((actions) => actions.length >= n)).slice(0, n);
  },
  // The calls a recording stand-in reported, once n have arrived.
  async calls(n) {
    return (await ctx.waitForActions(n)).map(([, payload]) => payload);
  },
  automation() {
    const automation = require(ctx.paths.automation);
    automation.load(ctx.paths.library);
    return {
      createWindow: (...size) => automation.createWindow(...size),
      state: () => JSON.parse(automation.state()),
      tree: (surface) => JSON.parse(automation.tree(surface)),
      perform: (request) => automation.perform(JSON.stringify(request)),
    };
  },
  // The node of a state's tree (children, backgrounds, overlays) with this id.
  findNode(node, id) {
    if (!node) return null;
    if (node.id === id) return node;
    for (const child of [...(node.children ?? []), ...(node.backgrounds ?? []), ...(node.overlays ?? [])]) {
      const found = ctx.findNode(child, id);
      if (found) return found;
    }
    return null;
  },
  error(f) {
    try { f(); } catch (e) { return e.constructor.name + ': ' + e.message; }
    return null;
  },
};
`;

// Runs `body(ctx, args)` in a child and answers what it returned. The body
// is sent as source: it sees only `ctx`, `args` and `require`. The child
// must end with `exit` (by default exit code 0 and no signal: the host's
// process.exit(0) with the library's thread still running); a child that
// has not ended after `timeoutMs` is killed and fails the run.
export async function runHost(body, { args = null, env = {}, timeoutMs = 60000, exit = { code: 0, signal: null } } = {}) {
  const script = `${prelude}
(async () => {
  try {
    const result = await (${body.toString()})(ctx, ${JSON.stringify(args)});
    process.stdout.write(JSON.stringify({ result: result ?? null }) + '\\n');
    process.exit(0);
  } catch (e) {
    process.stdout.write(JSON.stringify({ error: String(e && e.stack || e) }) + '\\n');
    process.exit(0);
  }
})();`;
  const child = owned(spawn(process.execPath, ['-e', script], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...sanitizer, ...env },
  }));
  const closed = once(child, 'close');
  let stdout = '';
  let stderr = '';
  child.stdout.setEncoding('utf8').on('data', (d) => (stdout += d));
  child.stderr.setEncoding('utf8').on('data', (d) => (stderr += d));
  const { code, signal } = await exitOf(child, timeoutMs, () => `; stderr:\n${stderr}`);
  await closed; // the last of its output read
  const ended = `host process ended with exit code ${code} and signal ${signal}`;
  const line = stdout.trim().split('\n').pop() ?? '';
  let answer;
  try {
    answer = JSON.parse(line);
  } catch {
    throw new Error(`${ended} and no answer; stderr:\n${stderr}`);
  }
  if (answer.error) throw new Error(`host code failed: ${answer.error}\nstderr:\n${stderr}`);
  assert.deepEqual({ code, signal }, exit, `${ended}; stderr:\n${stderr}`);
  return { result: answer.result, code, signal, stderr };
}
