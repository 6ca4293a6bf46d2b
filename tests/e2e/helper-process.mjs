// Starts the built helper as the host does and talks JSON lines to it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { exitOf, owned } from './children.mjs';
import './sanitizer-options.mjs';

export const buildDir = process.env.CALVORA_BUILD_DIR ?? path.resolve('build');
export const helperPath = path.join(buildDir, 'bin', 'CalvoraHelper');

// Environment that keeps a helper to folders under `root`: its runtime
// folder `runtime` (made by the caller, mode 0700), data home, no identity
// or app group, and the demo folder `root/demo` for the Focus-filter file.
export function isolatedEnv(root, runtime) {
  return {
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: path.join(root, 'data'),
    CALVORA_IDENTITY_FILE: path.join(root, 'no-identity.json'),
    CALVORA_APP_GROUPS: '',
    KELVO_TRESK_DEMO: '1',
    CALVORA_USER_DATA_DIR: path.join(root, 'demo'),
  };
}

export class HelperProcess {
  constructor({ env = {} } = {}) {
    this.child = owned(spawn(helperPath, [], {
      stdio: ['pipe', 'pipe', 'pipe'],
      env: { ...process.env, ...env },
    }));
    this.stdout = '';
    this.unparsed = '';
    this.parsed = [];
    this.replies = new Map();
    this.stderr = '';
    this.waiters = [];
    this.child.stdout.setEncoding('utf8');
    this.child.stderr.setEncoding('utf8');
    this.child.stdout.on('data', (d) => { this.stdout += d; this.unparsed += d; this.#wake(); });
    this.child.stderr.on('data', (d) => { this.stderr += d; this.#wake(); });
  }

  #wake() {
    for (const w of this.waiters.splice(0)) w();
  }

  // Writes raw bytes (a string or a Buffer) to the helper's standard input.
  write(bytes) {
    this.child.stdin.write(bytes);
  }

  send(request) {
    this.write(JSON.stringify(request) + '\n');
  }

  // Parses the output lines that are complete, each once, so that a long
  // conversation stays cheap to read; notes the first reply to each id.
  #parse() {
    const end = this.unparsed.lastIndexOf('\n') + 1;
    if (end === 0) return;
    const complete = this.unparsed.slice(0, end);
    this.unparsed = this.unparsed.slice(end);
    for (const line of complete.split('\n')) {
      if (line.length === 0) continue;
      const message = JSON.parse(line);
      this.parsed.push(message);
      if (message && 'id' in message && !('method' in message) && !this.replies.has(message.id))
        this.replies.set(message.id, message);
    }
  }

  // Output lines parsed as JSON; a line still arriving is left for later.
  get messages() {
    this.#parse();
    return this.parsed.slice();
  }

  // The output without the Focus filter's report at start-up (the first
  // "focusFilter.changed", which every helper sends once it has read the
  // Focus-filter file).
  get hostMessages() {
    const messages = this.messages;
    const first = messages.findIndex((m) => m.method === 'focusFilter.changed');
    return first < 0 ? messages : messages.filter((_, i) => i !== first);
  }

  get logLines() {
    return this.stderr.split('\n').filter((l) => l.length > 0);
  }

  // Waits until `predicate(this)` holds, or fails after `ms` milliseconds: a
  // guard against a hang, wide enough for a sanitizer build on a busy machine.
  async until(predicate, ms = 60000) {
    const deadline = Date.now() + ms;
    while (!predicate(this)) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`timed out; stdout:\n${this.stdout}\nstderr:\n${this.stderr}`);
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
  }

  // Resolves with the reply to `id` once it arrives.
  async reply(id, ms) {
    await this.until(() => {
      this.#parse();
      return this.replies.has(id);
    }, ms);
    return this.replies.get(id);
  }

  // Resolves with the exit code and signal once the helper exits; fails (and
  // kills the helper) when it does not exit within `ms`.
  exit(ms) {
    return exitOf(this.child, ms, () => `; stderr:\n${this.stderr}`);
  }

  // Closes standard input and resolves as `exit` does, once the helper has
  // ended as it should: status 0 and no signal, or `expected` (null takes
  // whatever it ends with).
  async end(ms, expected = { code: 0, signal: null }) {
    this.child.stdin.end();
    const status = await this.exit(ms);
    if (expected) assert.deepEqual(status, expected, `how the helper ended; stderr:\n${this.stderr}`);
    return status;
  }
}
