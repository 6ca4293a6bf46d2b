// "defaults.query" and "defaults.claim" against a private XDG desktop: the
// helper reads and writes only the temporary folders the test names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { HelperProcess } from './helper-process.mjs';

function desktop() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-e2e-defaults-'));
  const write = (file, text) => {
    fs.mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
    fs.writeFileSync(path.join(root, file), text);
  };
  write('share/mime/types', 'text/plain\ntext/calendar\n');
  // Installed entries run a program found on PATH, as the desktop requires;
  // the folder's cache lists the declared types, as update-desktop-database
  // leaves it.
  write('data/applications/calvora.desktop', '[Desktop Entry]\nType=Application\nName=Calvora\nExec=true\n');
  write('share/applications/organizer.desktop',
    '[Desktop Entry]\nType=Application\nName=Organizer\nExec=true\nMimeType=text/calendar;x-scheme-handler/webcal;\n');
  write('share/applications/mimeinfo.cache',
    '[MIME Cache]\ntext/calendar=organizer.desktop;\nx-scheme-handler/webcal=organizer.desktop;\n');
  fs.mkdirSync(path.join(root, 'run'), { mode: 0o700 });
  const bundle = path.join(root, 'data/applications/calvora.desktop');
  const env = {
    XDG_CONFIG_HOME: path.join(root, 'config'),
    XDG_CONFIG_DIRS: path.join(root, 'etc'),
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_DATA_DIRS: path.join(root, 'share'),
    XDG_RUNTIME_DIR: path.join(root, 'run'),
    XDG_CURRENT_DESKTOP: '',
    CALVORA_IDENTITY_FILE: path.join(root, 'no-identity.json'),
    CALVORA_BUNDLE_PATH: bundle,
  };
  // The desktop id that the desktop's toolkit names as the type's default
  // in this sandbox ('' for none).
  const gioDefault = (type, more = {}) => {
    const output = execFileSync('gio', ['mime', type], {
      env: { PATH: process.env.PATH, LANG: 'C.UTF-8', GIO_USE_VFS: 'local', HOME: root, ...env, ...more },
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
      timeout: 30000,
    });
    return output.startsWith('Default application for ') ? output.split('\n')[0].split(': ').at(-1) : '';
  };
  return { root, env, bundle, write, gioDefault, cleanup: () => fs.rmSync(root, { recursive: true, force: true }) };
}

const entry = (target, handler, isCalvora) => ({
  target,
  label: target === 'ics' ? 'Calendar files (.ics)' : 'Calendar feeds (webcal://, ical://)',
  handler,
  isCalvora,
});

const output = (helper) => helper.hostMessages;

test('defaults.query answers the report only when it has an id', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const helper = new HelperProcess({ env: d.env });
  helper.send({ method: 'defaults.query' });
  helper.send({ id: 1, method: 'defaults.query', params: 'ignored' });
  await helper.end();
  assert.deepEqual(output(helper), [{
    id: 1,
    result: { canClaim: true, handlers: [entry('ics', 'Organizer', false), entry('webcal', 'Organizer', false)] },
  }]);
});

test('defaults.claim sends defaults.changed first, then its reply, and writes only the user mimeapps.list', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const helper = new HelperProcess({ env: d.env });
  helper.send({ id: 7, method: 'defaults.claim', params: { target: 'webcal' } });
  await helper.reply(7);
  helper.send({ id: 8, method: 'defaults.claim', params: { target: 'ics' } });
  await helper.reply(8);
  await helper.end();
  const report = (webcal, ics) => ({ canClaim: true, handlers: [ics, webcal] });
  assert.deepEqual(output(helper), [
    { method: 'defaults.changed', params: report(entry('webcal', 'Calvora', true), entry('ics', 'Organizer', false)) },
    { id: 7, result: { ok: true, error: '' } },
    { method: 'defaults.changed', params: report(entry('webcal', 'Calvora', true), entry('ics', 'Calvora', true)) },
    { id: 8, result: { ok: true, error: '' } },
  ]);
  assert.equal(
    fs.readFileSync(path.join(d.env.XDG_CONFIG_HOME, 'mimeapps.list'), 'utf8'),
    '[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\nx-scheme-handler/ical=calvora.desktop\n'
      + 'text/calendar=calvora.desktop\n',
  );
  assert.ok(helper.logLines.includes('I|Defaults|Claiming schemes webcal, ical for calvora.desktop'));
  assert.ok(helper.logLines.includes('I|Defaults|Claiming ics for calvora.desktop'));
});

// The desktop knows an entry in a subfolder of an applications folder by
// its path there, "/" written "-"; through a linked subfolder, by the link's
// name. An entry outside every applications folder, given by its own path,
// is known by the link that leads to it. The claim writes that id, the
// report calls the handler Calvora, and the desktop's own lookup agrees.
test('Calvora\'s entry in a subfolder, plain or linked, or linked from outside, is claimed under the id the desktop gives it', async (t) => {
  const cases = [
    { name: 'a subfolder', entry: 'data/applications/sub/calvora.desktop', bundle: 'data/applications/sub/calvora.desktop', id: 'sub-calvora.desktop' },
    { name: 'nested subfolders', entry: 'share/applications/vendor/suite/calvora.desktop', bundle: 'share/applications/vendor/suite/calvora.desktop', id: 'vendor-suite-calvora.desktop' },
    { name: 'a linked subfolder', entry: 'pkg/calvora.desktop', link: ['data/applications/linked', 'pkg'], bundle: 'data/applications/linked/calvora.desktop', id: 'linked-calvora.desktop' },
    { name: 'outside, its folder linked in', entry: 'opt/calvora/calvora.desktop', link: ['share/applications/calvora', 'opt/calvora'], bundle: 'opt/calvora/calvora.desktop', id: 'calvora-calvora.desktop' },
  ];
  for (const c of cases) {
    const d = desktop();
    t.after(d.cleanup);
    fs.rmSync(d.bundle);
    d.write(c.entry, '[Desktop Entry]\nType=Application\nName=Calvora\nExec=true\n');
    if (c.link) fs.symlinkSync(path.join(d.root, c.link[1]), path.join(d.root, c.link[0]));
    const env = { ...d.env, CALVORA_BUNDLE_PATH: path.join(d.root, c.bundle) };
    const helper = new HelperProcess({ env });
    helper.send({ id: 1, method: 'defaults.claim', params: { target: 'webcal' } });
    await helper.reply(1);
    helper.send({ id: 2, method: 'defaults.claim', params: { target: 'ics' } });
    await helper.reply(2);
    await helper.end();
    assert.deepEqual(output(helper).slice(-2), [
      { method: 'defaults.changed', params: { canClaim: true, handlers: [entry('ics', 'Calvora', true), entry('webcal', 'Calvora', true)] } },
      { id: 2, result: { ok: true, error: '' } },
    ], c.name);
    assert.equal(
      fs.readFileSync(path.join(d.env.XDG_CONFIG_HOME, 'mimeapps.list'), 'utf8'),
      `[Default Applications]\nx-scheme-handler/webcal=${c.id}\nx-scheme-handler/ical=${c.id}\ntext/calendar=${c.id}\n`,
      c.name,
    );
    assert.deepEqual(
      ['text/calendar', 'x-scheme-handler/webcal', 'x-scheme-handler/ical'].map((type) => d.gioDefault(type, env)),
      [c.id, c.id, c.id],
      c.name,
    );
  }
});

test('defaults.claim targets are compared exactly', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const helper = new HelperProcess({ env: d.env });
  helper.send({ id: 1, method: 'defaults.claim', params: { target: 'ICS' } });
  helper.send({ id: 2, method: 'defaults.claim' });
  helper.send({ id: 3, method: 'defaults.claim', params: { target: 42 } });
  helper.send({ id: 4, method: 'defaults.claim', params: { target: 'ical' } });
  helper.send({ id: 5, method: 'defaults.claim', params: [{ target: 'ics' }] });
  helper.send({ method: 'defaults.claim', params: { target: 'nope' } });
  helper.send({ id: 6, method: 'Defaults.claim', params: { target: 'ics' } });
  await helper.end();
  assert.deepEqual(output(helper), [
    { id: 1, error: 'Unknown target ICS' },
    { id: 2, error: 'Unknown target ' },
    { id: 3, error: 'Unknown target ' },
    { id: 4, error: 'Unknown target ical' },
    { id: 5, error: 'Unknown target ' },
    { id: 6, error: 'Unknown method: Defaults.claim' },
  ]);
  assert.ok(!fs.existsSync(path.join(d.env.XDG_CONFIG_HOME, 'mimeapps.list')));
});

test('outside an application bundle nothing can be claimed', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const helper = new HelperProcess({ env: { ...d.env, CALVORA_BUNDLE_PATH: '' } });
  helper.send({ id: 1, method: 'defaults.claim', params: { target: 'ics' } });
  await helper.end();
  const [event, reply] = output(helper);
  assert.equal(event.method, 'defaults.changed');
  assert.equal(event.params.canClaim, false);
  assert.deepEqual(reply, { id: 1, result: { ok: false, error: 'Calvora is not running from an app bundle' } });
});

test('a slow claim is answered after the replies to later requests', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const helper = new HelperProcess({ env: { ...d.env, CALVORA_TEST_WORKSPACE: 'slow' } });
  helper.send({ id: 1, method: 'defaults.claim', params: { target: 'webcal' } });
  helper.send({ id: 2, method: 'defaults.query' });
  helper.send({ id: 3, method: 'tray.nothing' });
  const first = await helper.reply(1);
  await helper.end();
  assert.deepEqual(first, { id: 1, result: { ok: true, error: '' } });
  const ids = output(helper).map((m) => m.id ?? m.method);
  assert.deepEqual(ids, [2, 3, 'defaults.changed', 1]);
  assert.equal(output(helper)[2].params.handlers[1].isCalvora, true);
});

test('a claim still in flight when input ends gets its event and reply before the exit', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const helper = new HelperProcess({ env: { ...d.env, CALVORA_TEST_WORKSPACE: 'slow' } });
  helper.send({ id: 1, method: 'defaults.claim', params: { target: 'ics' } });
  const { code } = await helper.end();
  assert.equal(code, 0);
  assert.deepEqual(output(helper).map((m) => m.id ?? m.method), ['defaults.changed', 1]);
  assert.deepEqual(output(helper)[1], { id: 1, result: { ok: true, error: '' } });
});

test('a refused claim answers ok false with the first failure, warned once', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const helper = new HelperProcess({ env: { ...d.env, CALVORA_TEST_WORKSPACE: 'failing' } });
  helper.send({ id: 4, method: 'defaults.claim', params: { target: 'webcal' } });
  await helper.reply(4); // a claim still open when the input ends is never answered
  await helper.end();
  assert.deepEqual(output(helper).at(-1), { id: 4, result: { ok: false, error: 'The operation could not be completed' } });
  assert.deepEqual(helper.logLines.filter((l) => l.startsWith('W|Defaults|')),
    ['W|Defaults|Claim for webcal failed: The operation could not be completed']);
});

test('defaults.query names the handler the desktop uses, its desktop-specific files included', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const env = { ...d.env, XDG_CURRENT_DESKTOP: 'GNOME' };
  // The system's GNOME file ranks above the system's plain file; the user's
  // plain file ranks above both.
  d.write('share/applications/mimeapps.list', '[Default Applications]\ntext/calendar=calvora.desktop\n');
  d.write('share/applications/gnome-mimeapps.list', '[Default Applications]\ntext/calendar=organizer.desktop\n');
  d.write('config/mimeapps.list',
    '[Default Applications]\nx-scheme-handler/webcal=calvora.desktop\nx-scheme-handler/ical=calvora.desktop\n');
  const helper = new HelperProcess({ env });
  helper.send({ id: 1, method: 'defaults.query' });
  await helper.end();
  assert.deepEqual(output(helper), [{
    id: 1,
    result: { canClaim: true, handlers: [entry('ics', 'Organizer', false), entry('webcal', 'Calvora', true)] },
  }]);
  assert.deepEqual(
    ['text/calendar', 'x-scheme-handler/webcal', 'x-scheme-handler/ical'].map((type) => d.gioDefault(type, env)),
    ['organizer.desktop', 'calvora.desktop', 'calvora.desktop'],
  );
});

test('defaults.claim wins over the user\'s desktop-specific file, and the desktop agrees', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const env = { ...d.env, XDG_CURRENT_DESKTOP: 'GNOME' };
  d.write('config/gnome-mimeapps.list', '[Default Applications]\ntext/calendar=organizer.desktop\n');
  const helper = new HelperProcess({ env });
  helper.send({ id: 1, method: 'defaults.claim', params: { target: 'ics' } });
  await helper.reply(1);
  await helper.end();
  assert.deepEqual(output(helper), [
    { method: 'defaults.changed', params: { canClaim: true, handlers: [entry('ics', 'Calvora', true), entry('webcal', 'Organizer', false)] } },
    { id: 1, result: { ok: true, error: '' } },
  ]);
  assert.equal(d.gioDefault('text/calendar', env), 'calvora.desktop');
  assert.equal(fs.readFileSync(path.join(env.XDG_CONFIG_HOME, 'gnome-mimeapps.list'), 'utf8'),
    '[Default Applications]\ntext/calendar=calvora.desktop\n');
});

test('defaults.query reads the association files and entries as the desktop does', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  // A program whose name holds a space, started by an entry that escapes it
  // as desktop entries do; a default whose id ends in a space names nothing.
  d.write('bin/my prog', '#!/bin/sh\n');
  fs.chmodSync(path.join(d.root, 'bin/my prog'), 0o755);
  d.write('share/applications/spaced.desktop',
    '[Desktop Entry]\nType=Application\nName=Spaced\nExec=my\\\\ prog %u\n');
  d.write('config/mimeapps.list', '[Default Applications]\ntext/calendar=calvora.desktop \n'
    + 'x-scheme-handler/webcal=spaced.desktop;calvora.desktop;\nx-scheme-handler/ical=calvora.desktop\n');
  const env = { ...d.env, PATH: `${path.join(d.root, 'bin')}:${process.env.PATH}` };
  const helper = new HelperProcess({ env });
  helper.send({ id: 1, method: 'defaults.query' });
  await helper.end();
  assert.deepEqual(output(helper), [{
    id: 1,
    result: { canClaim: true, handlers: [entry('ics', 'Organizer', false), entry('webcal', 'Spaced', false)] },
  }]);
  assert.deepEqual(
    ['text/calendar', 'x-scheme-handler/webcal', 'x-scheme-handler/ical'].map((type) => d.gioDefault(type, env)),
    ['organizer.desktop', 'spaced.desktop', 'calvora.desktop'],
  );
});

test('a claim that cannot be made says why and writes nothing', async (t) => {
  const cases = [
    {
      name: 'the program of Calvora\'s entry is not on PATH',
      files: { 'data/applications/calvora.desktop': '[Desktop Entry]\nType=Application\nName=Calvora\nExec=calvora-app %u\n' },
      error: 'calvora.desktop cannot start: the program it starts, "calvora-app", is not found on PATH',
    },
    {
      name: 'the type is not in the MIME database',
      files: { 'share/mime/types': 'text/plain\n' },
      error: 'The system does not recognize that type',
    },
  ];
  for (const c of cases) {
    const d = desktop();
    t.after(d.cleanup);
    for (const [file, text] of Object.entries(c.files)) d.write(file, text);
    const helper = new HelperProcess({ env: d.env });
    helper.send({ id: 1, method: 'defaults.claim', params: { target: 'ics' } });
    await helper.reply(1);
    await helper.end();
    assert.deepEqual(output(helper).at(-1), { id: 1, result: { ok: false, error: c.error } }, c.name);
    assert.ok(!fs.existsSync(path.join(d.env.XDG_CONFIG_HOME, 'mimeapps.list')), c.name);
  }
});

test('a claim checks every file before writing any, and answers what the desktop then uses', async (t) => {
  const d = desktop();
  t.after(d.cleanup);
  const env = { ...d.env, XDG_CURRENT_DESKTOP: 'GNOME' };
  const gnome = '[Default Applications]\ntext/calendar=organizer.desktop\n';
  const broken = '[Default Applications]\n=organizer.desktop\n';
  d.write('config/gnome-mimeapps.list', gnome);
  d.write('config/mimeapps.list', broken);
  const helper = new HelperProcess({ env });
  helper.send({ id: 1, method: 'defaults.claim', params: { target: 'ics' } });
  await helper.reply(1);
  await helper.end();
  const reply = output(helper).at(-1);
  assert.equal(reply.result.ok, false);
  assert.match(reply.result.error, /mimeapps\.list is not a valid association file/);
  assert.equal(fs.readFileSync(path.join(d.env.XDG_CONFIG_HOME, 'gnome-mimeapps.list'), 'utf8'), gnome);
  assert.equal(fs.readFileSync(path.join(d.env.XDG_CONFIG_HOME, 'mimeapps.list'), 'utf8'), broken);
  assert.equal(d.gioDefault('text/calendar', env), 'organizer.desktop');
});
