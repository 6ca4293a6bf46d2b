// The window-integration library as the host uses it through the add-on,
// observed through its automation exports: the sidebar's event requests,
// the window's widening and shrinking, the Dock tile, the cache key, the
// app group and the widgets, and a clean exit with the library's thread
// running.
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { paths, runHost } from './native-host.mjs';

const scratch = () => mkdtempSync(path.join(tmpdir(), 'calvora-native-'));
// A private keychain and data home for every process of a test.
const isolated = (dir = scratch()) => ({
  TZ: 'UTC',
  LANG: 'C.UTF-8',
  CALVORA_KEYCHAIN_DIR: path.join(dir, 'keychain'),
  XDG_DATA_HOME: path.join(dir, 'data'),
  CALVORA_APP_GROUPS: '',
});

test('the schedule timeframe asks for events at most once per 30 days, as whole milliseconds', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    a.init(ctx.paths.library, ctx.callback);
    a.sidebarSetViewMode('schedule', '2025-03-12');
    a.sidebarSetViewMode('week', '2025-06-01'); // not the schedule timeframe
    a.sidebarSetViewMode('agenda', '2025-04-10'); // 29 days after the last request
    a.sidebarSetViewMode('Schedule', '2025-04-11'); // 30 days after it
    a.sidebarSetViewMode('AGENDA', 'not a day'); // no anchor: the last one again
    a.sidebarSetViewMode('schedule', '2030-01-01');
    return ctx.waitUntil((all) => all.some(([, p]) => p === '1893456000000'));
  }, { env: isolated() });
  assert.deepEqual(result, [
    ['sidebarEnsureRange', '1741737600000'],
    ['sidebarEnsureRange', '1744329600000'],
    ['sidebarEnsureRange', '1893456000000'],
  ]);
});

test('showing and hiding the card widens and shrinks the window around the calendar page', async () => {
  const { result } = await runHost((ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const handle = auto.createWindow(1000, 800, 1440, 900);
    a.sidebarAttach(handle);
    const attached = auto.state();
    const hidden = a.sidebarSetVisible(false, false);
    const afterHide = auto.state();
    const shown = a.sidebarSetVisible(true, true);
    const sameAgain = a.sidebarSetVisible(true, true);
    const beforeFinish = auto.state();
    auto.perform({ action: 'finishAnimations' });
    const afterShow = auto.state();
    return { attached, hidden, afterHide, shown, sameAgain, beforeFinish, afterShow };
  }, { env: isolated() });
  const { attached, afterHide, beforeFinish, afterShow } = result;
  assert.deepEqual(attached.windows[0].frame, { x: 0, y: 0, width: 1320, height: 800 });
  assert.deepEqual(attached.windows[0].minSize, { width: 1320, height: 600 });
  assert.equal(attached.sidebar.card.constraints.trailing, -8);
  assert.equal(attached.sidebar.card.constraints.top, 60);
  assert.equal(attached.sidebar.card.material, 'sidebar');
  assert.equal(result.hidden, 980);
  assert.equal(afterHide.windows[0].frame.width, 980);
  assert.deepEqual(afterHide.windows[0].minSize, { width: 980, height: 600 });
  assert.equal(afterHide.sidebar.card.hidden, true);
  assert.equal(result.shown, 1320);
  assert.equal(result.sameAgain, 0);
  assert.equal(beforeFinish.sidebar.lastExpandedDelta, 340);
  assert.deepEqual(beforeFinish.windows[0].minSize, { width: 980, height: 600 }, 'the minimum follows at the end of the animation');
  assert.deepEqual(afterShow.windows[0].minSize, { width: 1320, height: 600 });
  assert.equal(afterShow.sidebar.card.alpha, 1);
  assert.equal(afterShow.sidebar.card.hidden, false);
});

test('a closed window forgets the card; a handle of no window attaches nothing', async () => {
  const { result } = await runHost((ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    a.sidebarAttach(Buffer.from('0100000000000000', 'hex'));
    const unknown = auto.state().sidebar.window;
    const handle = auto.createWindow(1500, 900, 0, 0);
    a.sidebarAttach(handle);
    const attached = auto.state().sidebar;
    const closed = auto.perform({ action: 'closeWindow', window: Number(handle.readBigUInt64LE()) });
    const after = auto.state();
    const width = a.sidebarSetVisible(false, false);
    return { unknown, attached, closed, after, width };
  }, { env: isolated() });
  assert.equal(result.unknown, null);
  assert.equal(result.attached.card.hidden, false);
  assert.equal(result.closed, 'ok');
  assert.equal(result.after.sidebar.window, null);
  assert.equal(result.after.sidebar.card, null);
  assert.deepEqual(result.after.windows, []);
  assert.equal(result.width, 0);
});

test('the card shows the sidebar tree while it is shown, and automation acts on it as a user would', async () => {
  const { result } = await runHost((ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const before = auto.state().sidebar.tree;
    const handle = auto.createWindow(1400, 900, 1440, 900);
    a.sidebarAttach(handle);
    const shown = auto.state().sidebar.tree;
    const answers = [
      auto.perform({ surface: 'sidebar', find: { id: 'nothing here' }, action: 'click' }),
      auto.perform({ surface: 'elsewhere', find: { id: 'sidebarRoot' }, action: 'click' }),
      auto.perform({ surface: 'sidebar', find: { id: 'sidebarRoot' }, action: 'fly' }),
      auto.perform({ action: 'unheard of' }),
      auto.perform({}),
    ];
    a.sidebarSetVisible(false, false);
    const hidden = auto.state().sidebar.tree;
    const hiddenAnswer = auto.perform({ surface: 'sidebar', find: { id: 'sidebarRoot' }, action: 'click' });
    return { before, shown, answers, hidden, hiddenAnswer };
  }, { env: isolated() });
  assert.equal(result.before, null);
  assert.equal(result.shown.id, 'sidebarRoot');
  assert.equal(result.shown.kind, 'vstack');
  assert.deepEqual(result.answers, [
    'No node matches {"id":"nothing here"}',
    'Unknown surface "elsewhere"',
    'Unknown action "fly"',
    'Unknown action: unheard of',
    'No action given',
  ]);
  assert.equal(result.hidden, null);
  assert.equal(result.hiddenAnswer, 'Surface "sidebar" is not shown');
});

test('the Dock tile shows the day, the month in capitals and the badge', async () => {
  const { result } = await runHost((ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const tiles = [];
    a.updateDockDate(7, 'march', 'Tuesday');
    a.setDockBadge('3');
    tiles.push(auto.state().dockTile);
    a.updateDockDate(-1, 'straße');
    a.updateDockSvg('<svg><text id="cal-date-number">1</text></svg>');
    a.setDockBadge('');
    tiles.push(auto.state().dockTile);
    a.setDockBadge('12');
    a.setDockBadge(null);
    tiles.push(auto.state().dockTile);
    return tiles;
  }, { env: isolated() });
  assert.deepEqual(result.map(({ dayText, monthText, badge }) => [dayText, monthText, badge]), [
    ['7', 'MARCH', '3'],
    ['-1', 'STRASSE', null],
    ['-1', 'STRASSE', null],
  ]);
  assert.equal(result[0].artwork, null, 'no icon.svg beside the built library');
  // Every update draws the tile anew; the picture follows what it shows.
  assert.deepEqual(result.map(({ displayCount }) => displayCount), [2, 4, 6]);
  for (const { image } of result) {
    assert.equal(image.width, 128);
    assert.equal(image.height, 128);
    assert.match(image.checksum, /^[0-9a-f]{16}$/);
  }
  assert.notEqual(result[1].image.checksum, result[0].image.checksum, 'another date, no badge');
  assert.equal(result[2].image.checksum, result[1].image.checksum, 'a badge set and removed leaves the same picture');
});

test('the artwork is icon.svg beside the library', async () => {
  const dir = scratch();
  const library = path.join(dir, 'libCalvoraNative.so');
  copyFileSync(paths.library, library);
  writeFileSync(path.join(dir, 'icon.svg'),
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><rect width="512" height="512" fill="#fff"/>'
    + '<text id="cal-month-text">JAN</text><text id="cal-date-number">1</text></svg>');
  const { result } = await runHost((ctx, { library }) => {
    ctx.paths.library = library;
    ctx.addon.init(library, ctx.callback);
    const auto = ctx.automation();
    ctx.addon.updateDockDate(12, 'dec');
    return auto.state().dockTile;
  }, { args: { library }, env: isolated(dir) });
  assert.deepEqual(result.artwork, { source: path.join(dir, 'icon.svg'), width: 512, height: 512 });
  assert.equal(result.dayText, '12');
  assert.equal(result.image.width, 128, 'drawn with the artwork');
});

test('the cache key is made once and shared by every process; a damaged item gives null', async () => {
  const dir = scratch();
  const env = isolated(dir);
  const key = async () => (await runHost((ctx) => {
    ctx.addon.init(ctx.paths.library, ctx.callback);
    return [ctx.addon.localCacheKey(), ctx.addon.localCacheKey()];
  }, { env })).result;
  const [first, again] = await key();
  assert.match(first, /^[A-Za-z0-9+/]{43}=$/);
  assert.equal(Buffer.from(first, 'base64').length, 32);
  assert.equal(again, first);
  assert.deepEqual(await key(), [first, first], 'another process reads the same key');

  const damaged = isolated();
  mkdirSync(damaged.CALVORA_KEYCHAIN_DIR, { recursive: true, mode: 0o700 });
  const item = path.join(damaged.CALVORA_KEYCHAIN_DIR, 'hqy.buxpbxrjjh.zuclwen.cjqtdypack@v1');
  writeFileSync(item, Buffer.alloc(16, 7), { mode: 0o600 });
  const { result } = await runHost((ctx) => {
    ctx.addon.init(ctx.paths.library, ctx.callback);
    return ctx.addon.localCacheKey();
  }, { env: damaged });
  assert.equal(result, null);
  assert.deepEqual(readFileSync(item), Buffer.alloc(16, 7), 'the damaged item is left as it was');
});

test('the app group comes from the entitlement, its container from the data home', async () => {
  const dir = scratch();
  const run = (groups) => runHost((ctx) => {
    const a = ctx.addon;
    a.init(ctx.paths.library, ctx.callback);
    return [a.appGroupIdentifier(), a.groupContainerPath('group.a'), a.groupContainerPath(''),
      a.groupContainerPath('../escape')];
  }, { env: { ...isolated(dir), CALVORA_APP_GROUPS: groups } });
  assert.deepEqual((await run('group.a,group.b')).result,
    ['group.a', path.join(dir, 'data', 'group-containers', 'group.a'), null, null]);
  assert.equal((await run('')).result[0], null);
});

test('widget reloads happen on the library thread', async () => {
  const { result } = await runHost((ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    a.reloadWidgets();
    a.reloadWidgets();
    return auto.state().widgetReloads;
  }, { env: isolated() });
  assert.equal(result, 2);
});

test('process.exit with the library thread busy ends the process cleanly', async () => {
  const { result, stderr } = await runHost((ctx) => {
    const a = ctx.addon;
    a.init(ctx.paths.library, ctx.callback);
    for (let i = 0; i < 200; i++) a.sidebarSetViewMode('schedule', `20${10 + (i % 80)}-01-01`);
    a.sidebarSetVisible(false, true);
    return 'exiting';
  }, { env: isolated() });
  assert.equal(result, 'exiting');
  assert.equal(stderr, '');
});

// The host's data for the sidebar: `count` one-hour events, three hours apart
// from the morning of 2025-03-14 (UTC).
const sidebarEvents = (count) => JSON.stringify({
  events: Array.from({ length: count }, (_, i) => {
    const start = Date.UTC(2025, 2, 14, 8) + i * 3 * 3600000;
    return { id: `ev:${i}`, accountId: 'acc', summary: `Event ${i}`, location: `Room ${i}`, startTime: start,
      endTime: start + 3600000 };
  }),
});

test('the library\'s thread still draws the sidebar after the exit handlers have destroyed the statics', async () => {
  // The probe runs after every exit handler registered after it, so after
  // the destructors of everything the library built while the host ran.
  const { result, stderr } = await runHost((ctx, data) => {
    const automation = require(ctx.paths.automation);
    automation.armExitProbe(data);
    const auto = ctx.automation();
    const a = ctx.addon;
    a.init(ctx.paths.library, ctx.callback);
    a.sidebarAttach(auto.createWindow(1400, 900, 1440, 900));
    a.sidebarUpdateData(data);
    a.sidebarSetViewMode('day', '2025-03-14', 1);
    return auto.state().sidebar.tree.children.map((c) => c.id);
  }, { args: sidebarEvents(100), env: isolated() });
  assert.deepEqual(result, ['dayCompanion']);
  assert.equal(stderr, 'exit probe: the sidebar drew after the exit handlers\n');
});

test('hosts that exit while the sidebar draws end with exit code 0', async () => {
  // Each host attaches the card, sends its events, switches the layout and
  // exits at once, while the library's thread draws. Four hosts at a time.
  const cases = [
    { events: 100, layout: 'schedule', runs: 20 },
    { events: 10, layout: 'day', runs: 20 },
  ];
  const runs = cases.flatMap((c) => Array.from({ length: c.runs }, () => c));
  const env = isolated();
  while (runs.length > 0) {
    await Promise.all(runs.splice(0, 4).map(({ events, layout }) => runHost((ctx, { data, layout }) => {
      const a = ctx.addon;
      const auto = ctx.automation();
      a.init(ctx.paths.library, ctx.callback);
      a.sidebarAttach(auto.createWindow(1400, 900, 1440, 900));
      a.sidebarSetViewMode(layout, '2025-03-14', 1);
      a.sidebarUpdateData(data);
      a.sidebarSetViewMode(layout === 'day' ? 'schedule' : 'day', '2025-03-15', 1);
      a.sidebarSetViewMode(layout, '2025-03-14', 1);
      return 'exiting';
    }, { args: { data: sidebarEvents(events), layout }, env })));
  }
});
