// A private session bus with a mock desktop notification service or a mock
// status notifier watcher on it, for the tests of the helper on a desktop.
// Needs dbus-daemon and a Python with python-dbusmock; `missingTools()` says
// what is absent.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { exitOf, owned } from './children.mjs';
import { middayZone } from './clock.mjs';
import { HelperProcess, isolatedEnv } from './helper-process.mjs';
import './sanitizer-options.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const serviceScript = path.join(here, 'notification-service.py');
const watcherScript = path.join(here, 'status-watcher.py');
const panelScript = path.join(here, 'status-panel.py');

// The first Python that can load python-dbusmock (the distribution's, when
// another Python comes first on the PATH).
const python = ['python3', '/usr/bin/python3'].find(
  (candidate) => spawnSync(candidate, ['-c', 'import dbusmock, gi'], { stdio: 'ignore' }).status === 0,
);

// What the tests against the desktop's own programs need besides
// `missingTools()`: the real watcher daemon and the dbusmenu client library.
// scripts/setup installs both; a test that needs them fails without them.
export function missingDesktopTools() {
  const missing = [];
  if (spawnSync('status-notifier-watcher', ['--version'], { stdio: 'ignore' }).status !== 0)
    missing.push('status-notifier-watcher (haskell-status-notifier-item-utils)');
  const client = "import gi; gi.require_version('Dbusmenu', '0.4'); from gi.repository import Dbusmenu";
  if (!python || spawnSync(python, ['-c', client], { stdio: 'ignore' }).status !== 0)
    missing.push('the dbusmenu client library (gir1.2-dbusmenu-glib-0.4)');
  return missing.length ? `not installed: ${missing.join(', ')}; scripts/setup installs them` : false;
}

export function missingTools() {
  const missing = [];
  if (spawnSync('dbus-daemon', ['--version'], { stdio: 'ignore' }).status !== 0) missing.push('dbus-daemon');
  if (!python) missing.push('python3-dbusmock');
  return missing.length ? `not installed: ${missing.join(', ')}` : false;
}

// Lines of JSON from a child's standard output, awaited one predicate at a time.
class JSONLines {
  constructor(stream) {
    this.lines = [];
    this.waiters = [];
    readline.createInterface({ input: stream }).on('line', (line) => {
      this.lines.push(JSON.parse(line));
      for (const w of this.waiters.splice(0)) w();
    });
  }

  async until(predicate, what, ms = 60000) { // a hang guard, not a speed limit
    const deadline = Date.now() + ms;
    while (!predicate(this.lines)) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`timed out waiting for ${what}; got ${JSON.stringify(this.lines)}`);
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
  }
}

// A bus of its own, with no services to start on demand, at an address
// that stays the same when it is restarted (a socket path, no guid).
export class PrivateBus {
  static async start() {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-bus-'));
    const socket = path.join(folder, 'bus');
    const config = path.join(folder, 'bus.conf');
    fs.writeFileSync(config, `<busconfig>
  <type>session</type>
  <listen>unix:path=${socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
    const bus = Object.assign(new PrivateBus(), { folder, socket, config, address: `unix:path=${socket}` });
    await bus.#run();
    return bus;
  }

  // Starts the daemon; resolves once it listens.
  async #run() {
    const child = owned(spawn('dbus-daemon', [`--config-file=${this.config}`, '--nofork', '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    }));
    await new Promise((resolve, reject) => {
      readline.createInterface({ input: child.stdout }).once('line', resolve);
      child.once('exit', (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
    });
    this.child = child;
  }

  // The daemon dies (SIGKILL: every client loses its connection at once)
  // and a new one listens at the same address; resolves once it does.
  async restart() {
    this.child.kill('SIGKILL');
    await exitOf(this.child);
    fs.rmSync(this.socket, { force: true });
    await this.#run();
  }

  async stop() {
    this.child.kill();
    fs.rmSync(this.folder, { recursive: true, force: true });
  }
}

// A mock script on the bus: `calls` are the methods called on it, in order;
// commands go to its standard input, one reply each.
class MockScript {
  static async start(bus, script, argument) {
    const child = owned(spawn(python, [script, argument], {
      stdio: ['pipe', 'pipe', 'inherit'],
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    }));
    child.stdin.on('error', () => {}); // a mock that went with its bus
    const mock = Object.assign(new this(), { child, output: new JSONLines(child.stdout) });
    await mock.output.until((lines) => lines.some((l) => l.ready), 'the mock to start');
    return mock;
  }

  get calls() {
    return this.output.lines.filter((l) => l.called).map((l) => [l.called, l.args]);
  }

  // Waits until `count` calls of `method` were made; answers their arguments.
  async callsOf(method, count) {
    const of = () => this.calls.filter(([m]) => m === method).map(([, args]) => args);
    await this.output.until(() => of().length >= count, `${count} ${method} call(s)`);
    return of();
  }

  // Sends a command; resolves with its reply.
  async command(request) {
    const done = this.output.lines.filter((l) => l.ok).length + 1;
    this.child.stdin.write(JSON.stringify(request) + '\n');
    await this.output.until((lines) => lines.filter((l) => l.ok).length >= done, request.do);
    return this.output.lines.filter((l) => l.ok)[done - 1];
  }

  async stop() {
    this.child.stdin.end();
    await exitOf(this.child);
  }
}

// The notification service (notification-service.py), which can hold its
// answers to "Notify".
export class NotificationService extends MockScript {
  static start(bus, capabilities = 'actions body') {
    return super.start(bus, serviceScript, capabilities);
  }

  // The service emits a signal.
  emit(signal, args) {
    return this.command({ do: 'emit', signal, args });
  }

  // Another program on the bus sends the same signal.
  spoof(signal, args) {
    return this.command({ do: 'spoof', signal, args });
  }

  // From now on the answers to "Notify", and with `capabilities` those to
  // "GetCapabilities" too, wait for `release()`.
  hold({ capabilities = false } = {}) {
    return this.command({ do: 'hold', capabilities });
  }

  // Answers the held calls, in order, and later ones at once.
  release() {
    return this.command({ do: 'release' });
  }
}

// The mock status notifier watcher, which is also a client of the status
// items. Modes (status-watcher.py says more): "watcher" (on the bus at once),
// "later" (once `appear()` is called), "name-first" (its object only once
// `export()` is called), "refuse-first" (the first call fails), "hostless"
// (a host only once `host()` is called).
export class StatusWatcher extends MockScript {
  static start(bus, mode = 'watcher') {
    return super.start(bus, watcherScript, mode);
  }

  appear() {
    return this.command({ do: 'appear' });
  }

  export() {
    return this.command({ do: 'export' });
  }

  host() {
    return this.command({ do: 'host' });
  }

  // The calls answered with UnknownObject so far.
  get refused() {
    return this.output.lines.filter((l) => l.refused).map((l) => l.refused);
  }

  // The signals of status items and their menus received so far, by name
  // (a signal may come in after the reply of a later call).
  signals(name) {
    return this.output.lines.filter((l) => l.signal === name);
  }

  async hasOwner(name) {
    return (await this.command({ do: 'hasOwner', name })).value;
  }

  // Waits until `name` has an owner on the bus or, with `owned` false, has
  // none: the bus learns of a name let go, or of its owner gone, in its
  // own time.
  async untilOwner(name, owned, ms = 60000) {
    const deadline = Date.now() + ms;
    while (await this.hasOwner(name) !== owned) {
      if (Date.now() > deadline) throw new Error(`${name} still ${owned ? 'has no owner' : 'owned'} after ${ms} ms`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // A property's value; throws the bus's error name (and its message).
  async get(name, path, iface, property) {
    const reply = await this.command({ do: 'get', name, path, interface: iface, property });
    if (reply.error) throw new Error(reply.error);
    return reply.value;
  }

  async call(name, path, iface, method, signature, args) {
    const reply = await this.command({ do: 'call', name, path, interface: iface, method, signature, args });
    if (reply.error) throw new Error(reply.error);
    return reply.value;
  }
}

// The real watcher daemon of the distribution on `bus`; it takes its name
// before it exports its object, as watchers do.
export function startRealWatcher(bus) {
  return owned(spawn('status-notifier-watcher', [], {
    stdio: 'ignore',
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
  }));
}

// A panel on the desktop: a status notifier host that reads menus with the
// dbusmenu client library (status-panel.py).
export class StatusPanel extends MockScript {
  static start(bus) {
    return super.start(bus, panelScript, 'panel');
  }

  async #value(request) {
    const reply = await this.command(request);
    if (reply.error) throw new Error(reply.error);
    return reply.value;
  }

  // Registers as a host with the watcher, once the watcher answers.
  async host(ms = 60000) {
    const deadline = Date.now() + ms;
    for (;;) {
      const reply = await this.command({ do: 'host' });
      if (!reply.error) return;
      if (Date.now() > deadline) throw new Error(`no watcher took the host: ${reply.error}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  watcher(property) {
    return this.#value({ do: 'watcher', property });
  }

  item(name, property) {
    return this.#value({ do: 'item', name, property });
  }

  // Waits until the watcher lists `name` among its items.
  async untilListed(name, ms = 60000) {
    const deadline = Date.now() + ms;
    while (!(await this.watcher('RegisteredStatusNotifierItems').catch(() => [])).some((n) => n.startsWith(name))) {
      if (Date.now() > deadline) throw new Error(`${name} not registered with the watcher after ${ms} ms`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // The menu's items as the client library has them, once `predicate` holds.
  async menu(name, path, predicate = (items) => items.length > 0, ms = 60000) {
    const deadline = Date.now() + ms;
    for (;;) {
      const items = await this.#value({ do: 'menu', name, path });
      if (predicate(items)) return items;
      if (Date.now() > deadline) throw new Error(`menu not as expected after ${ms} ms: ${JSON.stringify(items)}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  click(name, path, id) {
    return this.#value({ do: 'click', name, path, id });
  }
}

// A helper on `bus` with its own folders, as the host starts it, in a zone
// where it is midday now (`helper.zone`), so a meeting minutes from now is
// today's; `helper.service` is its status item's bus name and
// `helper.request(m, p)` sends a request and waits for its reply.
export function statusItemHelper(t, bus, extra = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-sni-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const runtime = path.join(root, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const zone = middayZone();
  const helper = new HelperProcess({
    env: {
      ...isolatedEnv(root, runtime),
      TZ: zone.TZ,
      CALVORA_BUNDLE_IDENTIFIER: 'com.duzozozizu.calvora',
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      ...extra,
    },
  });
  helper.zone = zone;
  helper.service = `org.kde.StatusNotifierItem-${helper.child.pid}-1`;
  let id = 0;
  helper.request = async (method, params) => {
    helper.send({ id: ++id, method, params });
    return helper.reply(id);
  };
  return helper;
}

// A unix socket standing in for a session bus that stops answering. Plain,
// it takes connections and never says a word. With `handshake`, it logs
// every client in (OK <guid> to its AUTH EXTERNAL, AGREE_UNIX_FD to
// NEGOTIATE_UNIX_FD), then takes each message after BEGIN and never answers
// one: a client's first message is the bus's "Hello", a wait that GLib
// cannot cancel. `bus.untilWaiting(n)` resolves once `n` clients sent one.
export async function silentBus(t, { handshake = false } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-silent-bus-'));
  const socket = path.join(folder, 'bus');
  const waiters = [];
  const bus = {
    address: `unix:path=${socket}`,
    waiting: 0,
    untilWaiting(count, ms = 60000) { // a hang guard, not a speed limit
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`${bus.waiting} of ${count} client(s) sent a message`)), ms);
        const check = () => {
          if (bus.waiting < count) return waiters.push(check);
          clearTimeout(timer);
          resolve();
        };
        check();
      });
    },
  };
  const sentAMessage = () => {
    bus.waiting += 1;
    for (const w of waiters.splice(0)) w();
  };
  const server = net.createServer((client) => {
    client.on('error', () => {}); // a client that went away
    if (!handshake) return;
    let input = Buffer.alloc(0);
    let credentials = false; // the NUL byte that opens the login
    let begun = false;
    client.on('data', (data) => {
      if (begun) return;
      input = Buffer.concat([input, data]);
      if (!credentials && input.length > 0) {
        credentials = true;
        input = input.subarray(1);
      }
      for (let end; !begun && (end = input.indexOf('\r\n')) >= 0;) {
        const [command, mechanism, response] = input.subarray(0, end).toString('latin1').split(' ');
        input = input.subarray(end + 2);
        if (command === 'AUTH' && !mechanism) client.write('REJECTED EXTERNAL\r\n'); // the mechanisms it takes
        else if (command === 'AUTH' && !response) client.write('DATA\r\n'); // asks for the client's identity
        else if (command === 'AUTH' || command === 'DATA') client.write(`OK ${'0123456789abcdef'.repeat(2)}\r\n`);
        else if (command === 'NEGOTIATE_UNIX_FD') client.write('AGREE_UNIX_FD\r\n');
        else if (command === 'BEGIN') begun = true;
        else client.write('ERROR\r\n');
      }
      if (begun && input.length > 0) sentAMessage();
      else if (begun) client.once('data', sentAMessage);
    });
  });
  await new Promise((resolve) => server.listen(socket, resolve));
  t.after(() => {
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });
  return bus;
}
