// The add-on's `init`: argument checks, a library that cannot be opened or
// lacks a required export, optional exports missing, a second `init`, and
// the path of actions to the callback.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { runHost } from './native-host.mjs';

test('init refuses wrong arguments with one TypeError and binds nothing', async () => {
  const { result } = await runHost((ctx) => {
    const a = ctx.addon;
    const f = () => {};
    return [
      ctx.error(() => a.init()),
      ctx.error(() => a.init(ctx.paths.recording)),
      ctx.error(() => a.init(5, f)),
      ctx.error(() => a.init(ctx.paths.recording, 'callback')),
      // A path that names the library only up to a NUL names no file.
      ctx.error(() => a.init(`${ctx.paths.recording}\u0000.old`, f)),
      ctx.error(() => a.attach(Buffer.alloc(8))),
    ];
  });
  const expected = 'TypeError: Expected (dylibPath: string, callback: function)';
  assert.deepEqual(result, [expected, expected, expected, expected, expected, 'Error: Toolbar not initialised']);
});

test('a library that cannot be opened, then one that lacks a required export, leave the add-on unbound', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const missingFile = ctx.error(() => a.init('/nonexistent/libCalvoraNative.so', ctx.callback));
    const missingSymbol = ctx.error(() => a.init(ctx.paths.missingRequired, ctx.callback));
    const stillUnbound = ctx.error(() => a.attach(Buffer.alloc(8)));
    const good = ctx.error(() => a.init(ctx.paths.recording, ctx.callback));
    a.detach();
    return { missingFile, missingSymbol, stillUnbound, good, calls: await ctx.calls(1) };
  });
  assert.match(result.missingFile, /^Error: Failed to load Calvora toolbar dylib: \/nonexistent\/libCalvoraNative\.so: /);
  assert.equal(result.missingSymbol, 'Error: Missing symbols in Calvora toolbar dylib');
  assert.equal(result.stillUnbound, 'Error: Toolbar not initialised');
  assert.equal(result.good, null);
  assert.deepEqual(result.calls, ['toolbar_detach']);
});

test('optional exports missing: their functions do nothing or answer null', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    a.init(ctx.paths.requiredOnly, ctx.callback);
    const answers = [
      a.updateInvites('{}'),
      a.sidebarSetVisible(false),
      a.localCacheKey(),
      a.groupContainerPath('group.a'),
      a.appGroupIdentifier(),
      a.setDockBadge('3'),
    ];
    a.updateAccounts('{}');
    return { answers: answers.map((v) => (v === undefined ? 'undefined' : v)), calls: await ctx.calls(1) };
  });
  assert.deepEqual(result.answers, ['undefined', 'undefined', null, null, null, 'undefined']);
  assert.deepEqual(result.calls, ['toolbar_update_accounts|{}']);
});

test('a second init keeps the first library and sends actions only to the new callback', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const first = [];
    a.init(ctx.paths.recording, (action, payload) => first.push(payload));
    a.detach();
    // Another path: not opened, so no "Missing symbols" although that file lacks one.
    const second = ctx.error(() => a.init(ctx.paths.missingRequired, ctx.callback));
    a.updateInvites('{"invites":[]}');
    const calls = await ctx.calls(1);
    return { second, calls, first };
  });
  assert.equal(result.second, null);
  assert.deepEqual(result.calls, ['toolbar_update_invites|{"invites":[]}']);
  assert.deepEqual(result.first, ['toolbar_detach']);
});

test('actions keep their order and their UTF-8 bytes; an empty payload arrives as an empty string', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    a.init(ctx.paths.recording, ctx.callback);
    a.updateLabels('{"labels":{"today":"Aujourd’hui","名前":"日本語 ✓"}}');
    a.runCustomization();
    a.updateAccounts('');
    return ctx.waitForActions(3);
  });
  assert.deepEqual(result, [
    ['call', 'toolbar_update_labels|{"labels":{"today":"Aujourd’hui","名前":"日本語 ✓"}}'],
    ['call', 'toolbar_run_customization'],
    ['call', 'toolbar_update_accounts|'],
  ]);
});
