// scripts/setup on the machines it meets, played with stand-in commands on
// an otherwise empty PATH: it installs what the distribution calls the
// compiler runtime of the clang it finds, installs Node.js and npm only
// where there is no such command, and stops with what to do when the
// machine's Node.js is too old for the tests.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const setup = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'scripts', 'setup');
// What the script may use of the machine itself.
const tools = ['bash', 'dirname', 'grep', 'sed', 'sort', 'uname', 'id', 'cp'];
const nodeHeaders = ['/usr/include/node', '/usr/local/include/node'].some((dir) => fs.existsSync(path.join(dir, 'node_api.h')));

const script = (body) => `#!/bin/bash\n${body}\n`;
const nodeCommand = (version) => script(`[ "$1" = --version ] && echo ${version}`);
const clangCommand = (versionLine, withRuntime) => script(`case "$1" in
  --version) echo "${versionLine}"; echo "Target: x86_64-pc-linux-gnu" ;;
  -print-file-name=*) ${withRuntime ? 'echo "$0"' : 'echo "${1#-print-file-name=}"'} ;;
esac`);

// A machine with `commands` on its PATH (name → script), the Debian
// packages `installed` ('*': all but those of `except`), an archive
// offering `archive`, and `provides` (package → commands its installation
// brings).
function machine(t, { commands = {}, installed = [], except = [], archive = [], provides = {} }) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-setup-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const bin = path.join(root, 'bin');
  const log = path.join(root, 'apt.log');
  fs.mkdirSync(bin);
  for (const tool of tools) {
    const found = ['/usr/bin', '/bin'].map((dir) => path.join(dir, tool)).find((file) => fs.existsSync(file));
    fs.symlinkSync(found, path.join(bin, tool));
  }
  const put = (dir, name, body) => fs.writeFileSync(path.join(dir, name), body, { mode: 0o755 });
  for (const [name, body] of Object.entries(commands)) put(bin, name, body);
  const store = path.join(root, 'provides');
  fs.mkdirSync(store);
  for (const [pkg, bodies] of Object.entries(provides)) {
    fs.mkdirSync(path.join(store, pkg));
    for (const [name, body] of Object.entries(bodies)) put(path.join(store, pkg), name, body);
  }
  const all = installed === '*';
  put(bin, 'dpkg-query', script(`pkg="\${@: -1}"
for p in ${except.join(' ')}; do [ "$p" = "$pkg" ] && exit 1; done
for p in ${all ? '"$pkg"' : installed.join(' ')}; do [ "$p" = "$pkg" ] && { echo -n "install ok installed"; exit 0; }; done
exit 1`));
  put(bin, 'apt-cache', script(`for p in ${archive.join(' ')}; do [ "$p" = "$2" ] && exit 0; done; exit 100`));
  put(bin, 'apt-get', script(`echo "$*" >> ${log}
for p in "$@"; do [ -d ${store}/"$p" ] && cp ${store}/"$p"/* ${bin}/; done; exit 0`));
  put(bin, 'sudo', script('exec "$@"'));
  return {
    run() {
      const r = spawnSync(path.join(bin, 'bash'), [setup], { env: { PATH: bin, HOME: root }, encoding: 'utf8' });
      const calls = fs.existsSync(log) ? fs.readFileSync(log, 'utf8').trim().split('\n') : [];
      // The packages of each "apt-get install".
      const installs = calls.filter((call) => call.startsWith('install '))
        .map((call) => call.split(' ').filter((word) => word !== 'install' && !word.startsWith('-')));
      return { status: r.status, stderr: r.stderr, updates: calls.filter((call) => call.startsWith('update')).length, installs };
    },
  };
}

const npm = script('exit 0');
const runtimes = ['libclang-rt-14-dev', 'libclang-rt-16-dev', 'libclang-rt-19-dev'];

test('setup takes the compiler runtime of the clang it finds, and Debian npm only where there is no npm', (t) => {
  const headers = nodeHeaders ? [] : ['libnode-dev'];
  const cases = [
    {
      name: 'a fresh machine whose release has clang 19 and Node.js 20',
      machine: {
        archive: runtimes,
        provides: {
          clang: { clang: clangCommand('Debian clang version 19.1.7 (3+b1)', false) },
          nodejs: { node: nodeCommand('v20.19.2') },
          npm: { npm },
        },
      },
      // The packages, then what depends on the clang and the node they brought.
      installs: [['clang', 'cmake', 'nodejs'], ['libclang-rt-19-dev', 'npm', ...headers]],
    },
    {
      name: 'clang 16 with a node from outside Debian that carries its own npm',
      machine: {
        commands: { node: nodeCommand('v22.3.0'), npm, clang: clangCommand('Debian clang version 16.0.6 (15~deb12u1)', false) },
        installed: '*',
        except: runtimes,
        archive: runtimes,
      },
      installs: [['libclang-rt-16-dev', ...headers]],
    },
    {
      name: 'everything there already',
      machine: {
        commands: { node: nodeCommand('v20.11.0'), npm, clang: clangCommand('Debian clang version 14.0.6', true) },
        installed: '*',
        except: ['nodejs', 'npm', ...runtimes],
        archive: runtimes,
      },
      installs: headers.length ? [headers] : [],
    },
  ];
  for (const c of cases) {
    const result = machine(t, c.machine).run();
    assert.equal(result.status, 0, `${c.name}: ${result.stderr}`);
    assert.equal(result.installs.length, c.installs.length, `${c.name}: ${JSON.stringify(result.installs)}`);
    // The first call holds the whole package list: only some are named here.
    c.installs.forEach((expected, i) => {
      const got = result.installs[i];
      if (i === 0 && c.installs.length === 2) for (const pkg of expected) assert.ok(got.includes(pkg), `${c.name}: ${pkg} in ${got}`);
      else assert.deepEqual([...got].sort(), [...expected].sort(), c.name);
    });
    assert.ok(!result.installs.flat().some((pkg) => pkg === 'npm') || !('npm' in (c.machine.commands ?? {})), c.name);
    assert.ok(result.updates <= 1, `${c.name}: one update`);
  }
});

test('setup stops, naming the Node.js the tests need, on a machine whose node is older', (t) => {
  const cases = [
    { name: "Debian 12's own nodejs", machine: { archive: runtimes, provides: { nodejs: { node: nodeCommand('v18.20.4') } } }, version: 'v18.20.4' },
    { name: 'a Node.js 20 before --test-timeout', machine: { commands: { node: nodeCommand('v20.10.0'), npm }, installed: '*' }, version: 'v20.10.0' },
  ];
  for (const c of cases) {
    const result = machine(t, c.machine).run();
    assert.equal(result.status, 1, c.name);
    assert.match(result.stderr, /the tests need Node\.js 20\.11\.0 or later; this machine's node is /, c.name);
    assert.ok(result.stderr.includes(c.version), c.name);
    assert.ok(!result.installs.flat().includes('npm'), `${c.name}: no npm for a node that cannot run the tests`);
  }
});

test('setup stops with what to do when the archive has no runtime for the clang it finds', (t) => {
  const result = machine(t, {
    commands: { node: nodeCommand('v20.20.2'), npm, clang: clangCommand('clang version 21.0.0git (https://example.invalid 1234)', false) },
    installed: '*',
    except: runtimes,
    archive: runtimes,
  }).run();
  assert.equal(result.status, 1);
  assert.match(result.stderr, /clang 21 has no libFuzzer runtime, and the package archive has no libclang-rt-21-dev/);
  assert.deepEqual(result.installs, []);
});
