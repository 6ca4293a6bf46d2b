// The add-on's JavaScript functions as the host calls them: every argument
// check with its exact message, and exactly what reaches the library, read
// from a recording stand-in library that reports each call it receives.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { runHost } from './native-host.mjs';

const handle = "Buffer.from('8877665544332211', 'hex')"; // 0x1122334455667788 little-endian
const typeError = (message) => ({ error: `TypeError: ${message}` });

// A window handle is a Buffer or another Uint8Array of at least 8 bytes,
// read from its first 8. Every other argument is refused as the function's
// table says (`refused`), without leaving an exception pending: the next
// call of each case still works, and the process lives on.
const handleBytes = '[0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11]';
const handleArguments = [
  ['', false],
  ["'window'", false],
  ['8', false],
  ['0x1122334455667788n', false],
  ['null', false],
  ['{}', false],
  ['{ length: 8 }', false],
  [handleBytes, false],
  ['new DataView(new ArrayBuffer(8))', false],
  ['new Float64Array(1)', false],
  ['new BigUint64Array([0x1122334455667788n])', false],
  ['new Int32Array(2)', false],
  ['new Int8Array(8)', false],
  ['new Uint8ClampedArray(8)', false],
  ['new ArrayBuffer(8)', false],
  ['new Uint8Array(7)', false],
  ['Buffer.alloc(7)', false],
  [handle, true],
  [`new Uint8Array(${handleBytes})`, true],
  [`new Uint8Array(new Uint8Array([9, ...${handleBytes}]).buffer, 1, 8)`, true],
  [`Buffer.concat([${handle}, Buffer.alloc(8, 1)])`, true],
];
function handleCases(fn, entry, refused) {
  return handleArguments.map(([argument, accepted]) =>
    [`a.${fn}(${argument})`, accepted ? { calls: [`${entry}|1122334455667788`] } : refused]);
}

// Each text with a NUL and a tail, as the library must never take it cut
// short; the same text without the tail is taken whole.
const nul = '\\u0000 and then anything';
const nulCases = [
  [`a.updateAccounts('{"accounts":[]}${nul}')`, typeError('Expected (json: string)')],
  [`a.updateInvites('{"invites":[]}${nul}')`, typeError('Expected (json: string)')],
  [`a.updateLabels('{"labels":{}}${nul}')`, typeError('Expected (json: string)')],
  [`a.updateAccounts('${nul}')`, typeError('Expected (json: string)')],
  [`a.setItemEnabled('search${nul}', false)`, typeError('Expected (itemId: string, enabled: boolean)')],
  [`a.updateDockDate(7, 'march${nul}', 'Tue')`, typeError('Expected (day: number, month: string, [dayOfWeek: string])')],
  [`a.updateDockDate(7, 'march', 'Tue${nul}')`, { calls: ['dock_tile_update_date|7|march|(null)'] }],
  [`a.updateDockSvg('<svg/>${nul}')`, typeError('Expected (svgXml: string)')],
  [`a.setDockBadge('3${nul}')`, {}],
  [`a.hasApplicationForUrl('word${nul}')`, { value: false }],
  [`a.groupContainerPath('group.a${nul}')`, { value: null }],
  [`a.sidebarUpdateData('{}${nul}')`, {}],
  [`a.sidebarSetViewMode('week${nul}', '2025-03-12', 2)`, {}],
  [`a.sidebarSetViewMode('week', '2025-03-14${nul}', 2)`, { calls: ['sidebar_set_view_mode|week|(null)|2'] }],
  [`a.sidebarSetViewMode('week', '${nul}', 2)`, { calls: ['sidebar_set_view_mode|week|(null)|2'] }],
];

// [call, expected]: expected.error is the exception; expected.calls the
// library calls it makes (none when left out); expected.value its result.
const boundCases = [
  // Toolbar
  ...handleCases('attach', 'toolbar_attach', typeError('Expected (nativeWindowHandle: Buffer)')),
  ['a.detach(1, 2)', { calls: ['toolbar_detach'] }],
  ['a.updateAccounts()', typeError('Expected (json: string)')],
  ['a.updateAccounts(5)', typeError('Expected (json: string)')],
  ["a.updateAccounts('{\"accounts\":[]}', 'extra')", { calls: ['toolbar_update_accounts|{"accounts":[]}'] }],
  ['a.updateInvites(null)', typeError('Expected (json: string)')],
  ["a.updateInvites('not json')", { calls: ['toolbar_update_invites|not json'] }],
  ['a.updateLabels({})', typeError('Expected (json: string)')],
  ["a.updateLabels('')", { calls: ['toolbar_update_labels|'] }],
  ["a.runCustomization('x')", { calls: ['toolbar_run_customization'] }],
  ["a.setItemEnabled('search')", typeError('Expected (itemId: string, enabled: boolean)')],
  ["a.setItemEnabled('search', 1)", typeError('Expected (itemId: string, enabled: boolean)')],
  ['a.setItemEnabled(1, true)', typeError('Expected (itemId: string, enabled: boolean)')],
  ["a.setItemEnabled('search', false)", { calls: ['toolbar_set_item_enabled|search|0'] }],
  // Dock
  ["a.updateDockDate(7, 'march')", { calls: ['dock_tile_update_date|7|march|(null)'] }],
  ["a.updateDockDate(7, 'march', '')", { calls: ['dock_tile_update_date|7|march|(null)'] }],
  ["a.updateDockDate(7.9, 'March', 'Tue')", { calls: ['dock_tile_update_date|7|March|Tue'] }],
  ["a.updateDockDate(-3, 'm', 5)", { calls: ['dock_tile_update_date|-3|m|(null)'] }],
  ["a.updateDockDate(2 ** 32 + 5, 'm')", { calls: ['dock_tile_update_date|5|m|(null)'] }],
  ["a.updateDockDate('7', 'march')", typeError('Expected (day: number, month: string, [dayOfWeek: string])')],
  ["a.updateDockDate(NaN, 'march')", typeError('Expected (day: number, month: string, [dayOfWeek: string])')],
  ["a.updateDockDate(-Infinity, 'march')", typeError('Expected (day: number, month: string, [dayOfWeek: string])')],
  ['a.updateDockDate(7)', typeError('Expected (day: number, month: string, [dayOfWeek: string])')],
  ['a.updateDockSvg()', typeError('Expected (svgXml: string)')],
  ["a.updateDockSvg('<svg/>')", { calls: ['dock_tile_update_svg|<svg/>'] }],
  ['a.setDockBadge()', typeError('Expected (badge: string | null)')],
  ['a.setDockBadge(null)', { calls: ['dock_tile_set_badge|(null)'] }],
  ['a.setDockBadge(undefined)', { calls: ['dock_tile_set_badge|(null)'] }],
  ["a.setDockBadge('3')", { calls: ['dock_tile_set_badge|3'] }],
  ['a.setDockBadge(3)', {}],
  ['a.setDockBadge(true)', {}],
  ['a.setDockBadge({})', {}],
  // System query
  ['a.hasApplicationForUrl(5)', typeError('Expected (url: string)')],
  ["a.hasApplicationForUrl('word')", { value: false }],
  ["a.hasApplicationForUrl('two words')", { value: false }],
  ["a.hasApplicationForUrl('')", { value: false }],
  // Widgets and the key
  ['a.reloadWidgets(1)', { calls: ['widgets_reload_all'] }],
  ['a.groupContainerPath()', { value: null }],
  ['a.groupContainerPath(5)', { value: null }],
  ["a.groupContainerPath('group.a')", { value: '/containers/group.a', calls: ['widgets_group_container_path|group.a'] }],
  ["a.groupContainerPath('')", { value: null, calls: ['widgets_group_container_path|'] }],
  ['a.appGroupIdentifier()', { value: null, calls: ['widgets_app_group_identifier'] }],
  ['a.localCacheKey()', { value: 'a2V5', calls: ['localcache_key'] }],
  // Sidebar: nothing raises
  ...handleCases('sidebarAttach', 'sidebar_attach', {}),
  ['a.sidebarSetVisible()', { value: 1320, calls: ['sidebar_set_visible|1|1'] }],
  ["a.sidebarSetVisible('no')", { value: 1320, calls: ['sidebar_set_visible|1|1'] }],
  ['a.sidebarSetVisible(false)', { value: 0, calls: ['sidebar_set_visible|0|1'] }],
  ['a.sidebarSetVisible(false, false)', { value: 0, calls: ['sidebar_set_visible|0|0'] }],
  ['a.sidebarUpdateData(5)', {}],
  ["a.sidebarUpdateData('{\"名\":\"é\"}')", { calls: ['sidebar_update_data|{"名":"é"}'] }],
  ['a.sidebarSetViewMode(5)', {}],
  ["a.sidebarSetViewMode('week')", { calls: ['sidebar_set_view_mode|week|(null)|0'] }],
  ["a.sidebarSetViewMode('week', '')", { calls: ['sidebar_set_view_mode|week|(null)|0'] }],
  ["a.sidebarSetViewMode('week', '2025-03-12', 2)", { calls: ['sidebar_set_view_mode|week|2025-03-12|2'] }],
  ["a.sidebarSetViewMode('day', 5, 0)", { calls: ['sidebar_set_view_mode|day|(null)|0'] }],
  ["a.sidebarSetViewMode('day', null, 8)", { calls: ['sidebar_set_view_mode|day|(null)|0'] }],
  ["a.sidebarSetViewMode('day', null, 7.9)", { calls: ['sidebar_set_view_mode|day|(null)|0'] }],
  ["a.sidebarSetViewMode('day', null, 1.5)", { calls: ['sidebar_set_view_mode|day|(null)|1'] }],
  ["a.sidebarSetViewMode('day', null, NaN)", { calls: ['sidebar_set_view_mode|day|(null)|0'] }],
  ["a.sidebarSetViewMode('day', null, '3')", { calls: ['sidebar_set_view_mode|day|(null)|0'] }],
  ['a.sidebarSetTransparency()', { calls: ['sidebar_set_transparency|1|1'] }],
  ["a.sidebarSetTransparency(false, 'x')", { calls: ['sidebar_set_transparency|0|1'] }],
  ['a.sidebarSetScrollPosition(9.5, 48)', { calls: ['sidebar_set_scroll_position|9.5|48|148|600|64'] }],
  ['a.sidebarSetScrollPosition(9.5)', {}],
  ["a.sidebarSetScrollPosition('9', 48)", {}],
  ['a.sidebarSetScrollPosition(NaN, 48)', {}],
  ['a.sidebarSetScrollPosition(9.5, Infinity)', {}],
  ["a.sidebarSetScrollPosition(1, 2, NaN, -Infinity, '5')", { calls: ['sidebar_set_scroll_position|1|2|148|600|64'] }],
  ['a.sidebarSetScrollPosition(1, 2, 3, 4, 5, 6)', { calls: ['sidebar_set_scroll_position|1|2|3|4|5'] }],
  // A string holding a NUL could reach the library's C strings only cut
  // short at the NUL: it counts as an argument of the wrong type.
  ...nulCases,
];

// Runs each case in order inside one host process; a marker call after each
// one separates their calls in the recorded stream.
const marker = 'toolbar_update_accounts|--end of case--';
async function runCases(ctx, { cases, library, marker }) {
  const a = ctx.addon;
  if (library) a.init(ctx.paths[library], ctx.callback);
  const outcomes = [];
  for (const [call] of cases) {
    const outcome = {};
    try {
      const value = new Function('a', `return ${call}`)(a);
      if (value !== undefined) outcome.value = value;
    } catch (e) {
      outcome.error = `${e.constructor.name}: ${e.message}`;
    }
    outcomes.push(outcome);
    a.updateAccounts(marker.slice(marker.indexOf('|') + 1));
  }
  if (!library) return { outcomes, calls: [] };
  const ends = (actions) => actions.filter(([, payload]) => payload === marker).length;
  const actions = await ctx.waitUntil((all) => ends(all) === cases.length);
  return { outcomes, calls: actions.map(([, payload]) => payload) };
}

function callsByCase(calls) {
  const groups = [[]];
  for (const call of calls) {
    if (call === marker) groups.push([]);
    else groups[groups.length - 1].push(call);
  }
  return groups;
}

test('every function checks its arguments and passes exactly what the table says', async () => {
  const { result } = await runHost(runCases, { args: { cases: boundCases, library: 'recording', marker } });
  const groups = callsByCase(result.calls);
  boundCases.forEach(([call, expected], i) => {
    const outcome = result.outcomes[i];
    assert.equal(outcome.error ?? null, expected.error ?? null, `${call}: exception`);
    assert.deepEqual(outcome.value, expected.value, `${call}: result`);
    assert.deepEqual(groups[i], expected.calls ?? [], `${call}: calls`);
  });
});

test('before init: attach raises, the others check their arguments and call nothing', async () => {
  const cases = [
    [`a.attach(${handle})`, { error: 'Error: Toolbar not initialised' }],
    ['a.attach()', { error: 'Error: Toolbar not initialised' }],
    ['a.attach(new DataView(new ArrayBuffer(8)))', { error: 'Error: Toolbar not initialised' }],
    ['a.sidebarAttach(new DataView(new ArrayBuffer(8)))', {}],
    ['a.updateAccounts(5)', typeError('Expected (json: string)')],
    ["a.updateAccounts('{}')", {}],
    ['a.setDockBadge()', typeError('Expected (badge: string | null)')],
    ["a.updateDockDate(7, 'march')", {}],
    ['a.sidebarSetVisible()', {}],
    [`a.sidebarAttach(${handle})`, {}],
    ["a.groupContainerPath('group.a')", { value: null }],
    ['a.localCacheKey()', { value: null }],
    ['a.appGroupIdentifier()', { value: null }],
    ["a.hasApplicationForUrl('no scheme here')", { value: false }],
  ];
  const { result } = await runHost(runCases, { args: { cases, library: null, marker } });
  cases.forEach(([call, expected], i) => {
    assert.equal(result.outcomes[i].error ?? null, expected.error ?? null, `${call}: exception`);
    assert.deepEqual(result.outcomes[i].value, expected.value, `${call}: result`);
  });
});

// The real library as the host drives it: each function that passes a text
// on is called with the text and a NUL-led tail, which must change nothing
// the library shows, then with the same text alone, which must be taken.
test('a text holding a NUL changes nothing in the library; the text without its tail is taken', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'calvora-nul-'));
  const env = { TZ: 'UTC', LANG: 'C.UTF-8', CALVORA_KEYCHAIN_DIR: path.join(dir, 'keychain'), XDG_DATA_HOME: path.join(dir, 'data') };
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    const window = auto.createWindow(1400, 900, 1440, 900);
    a.attach(window);
    a.sidebarAttach(window);
    a.sidebarSetViewMode('week', '2025-03-12', 2);
    const start = Date.UTC(2025, 2, 12, 10, 0);
    const json = (value) => JSON.stringify(value);
    // [what the text is, the call given the tail to add]
    const cases = [
      ['accounts', (tail) => a.updateAccounts(json({ accounts: [{ id: 'w', name: 'Work' }], activeAccountId: 'w' }) + tail)],
      ['labels', (tail) => a.updateLabels(json({ labels: { 'toolbar.newTask': 'New task' } }) + tail)],
      ['invites', (tail) => a.updateInvites(json({ invites: [{ key: 'k1', summary: 'Lunch', isNew: true }] }) + tail)],
      ['item id', (tail) => a.setItemEnabled(`addTask${tail}`, false)],
      ['sidebar data', (tail) => a.sidebarUpdateData(json({
        events: [{ id: 'ev:1', accountId: 'a', summary: 'Review', startTime: start, endTime: start + 3600000 }],
      }) + tail)],
      ['anchor day', (tail) => a.sidebarSetViewMode('week', `2025-03-19${tail}`, 2)],
      ['view mode', (tail) => a.sidebarSetViewMode(`day${tail}`, '2025-03-19', 2)],
      ['month', (tail) => a.updateDockDate(14, `Mar${tail}`, 'Fri')],
      ['badge', (tail) => a.setDockBadge(`3${tail}`)],
    ];
    const changed = (before, after) => Object.keys(after).filter((k) => json(before[k]) !== json(after[k]));
    // The state once the library's main thread has run what the calls
    // queued, without the scroll views' offsets: the day grid scrolls itself
    // to its hour on timers of its own.
    const withoutOffsets = (state) => JSON.parse(json(state), (key, value) => (key === 'scrollOffset' ? undefined : value));
    const settled = () => {
      let state = withoutOffsets(auto.state());
      for (let next = withoutOffsets(auto.state()); json(next) !== json(state); next = withoutOffsets(auto.state()))
        state = next;
      return state;
    };
    const outcomes = {};
    for (const [name, call] of cases) {
      const before = settled();
      ctx.error(() => call('\u0000 and then anything'));
      const afterRefused = settled();
      call('');
      outcomes[name] = { refused: changed(before, afterRefused), taken: changed(afterRefused, settled()) };
    }
    return outcomes;
  }, { env });
  const where = {
    accounts: 'toolbar', labels: 'toolbar', invites: 'toolbar', 'item id': 'toolbar', 'sidebar data': 'sidebar',
    'anchor day': 'sidebar', 'view mode': 'sidebar', month: 'dockTile', badge: 'dockTile',
  };
  for (const [name, surface] of Object.entries(where)) {
    assert.deepEqual(result[name].refused, [], `${name} with a NUL`);
    assert.ok(result[name].taken.includes(surface), `${name} without its tail: ${result[name].taken}`);
  }
});
