// The sidebar card's views as the host drives them through the add-on: the
// host updates the data and switches modes, automation clicks a day pill,
// an event on the time grid and the settings menu's refresh and scrolls the
// day grid, and the actions reach the host's callback with their exact
// payloads.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { runHost } from './native-host.mjs';

const isolated = (dir = mkdtempSync(path.join(tmpdir(), 'calvora-sidebar-'))) => ({
  TZ: 'UTC',
  LANG: 'C.UTF-8',
  CALVORA_KEYCHAIN_DIR: path.join(dir, 'keychain'),
  XDG_DATA_HOME: path.join(dir, 'data'),
  CALVORA_APP_GROUPS: '',
});

test('the host switches the sidebar between layouts and its clicks and scrolls come back as sidebar actions', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    a.sidebarAttach(auto.createWindow(1400, 900, 1440, 900));
    const start = Date.UTC(2025, 2, 14, 10, 0);
    a.sidebarUpdateData(JSON.stringify({
      events: [{ id: 'ev:1', accountId: 'acc|1', summary: 'Review', startTime: start, endTime: start + 5400000,
        conferenceUrl: 'https://meet.example/a?b=1|2' }],
    }));
    // A card's id is its event's identity: the account id, U+001F, the event id.
    const card = 'acc|1\u001fev:1';
    const layouts = {};
    const find = ctx.findNode;
    a.sidebarSetViewMode('week', '2025-03-12', 1);
    let tree = auto.state().sidebar.tree;
    layouts.week = tree.children.map((c) => c.id);
    const range = find(tree, 'weekRange')?.text;
    const pill = auto.perform({ surface: 'sidebar', find: { id: 'pill:2025-03-14' }, action: 'click' });
    await ctx.waitForActions(1);
    const clicked = auto.perform({ surface: 'sidebar', find: { id: card }, action: 'click' });
    const refresh = auto.perform({ surface: 'sidebar', find: { id: 'sidebarRefresh' }, action: 'click' });
    const again = auto.perform({ surface: 'sidebar', find: { id: 'sidebarRefresh' }, action: 'click' });
    a.sidebarSetViewMode('day', '2025-03-14', 1);
    tree = auto.state().sidebar.tree;
    layouts.day = tree.children.map((c) => c.id);
    const gridCardTop = find(tree, card)?.attributes?.offsetY;
    // The user scrolls the day grid (through a card inside it) once the host has reported its own hour.
    a.sidebarSetScrollPosition(6.875, 48, 148, 600, 64);
    const gridSizes = (({ contentHeight, visibleHeight }) => ({ contentHeight, visibleHeight }))(
      find(auto.state().sidebar.tree, 'dayTimeGrid').attributes);
    const scrolls = [
      auto.perform({ surface: 'sidebar', find: { id: card }, action: 'scroll', value: 'far' }),
      auto.perform({ surface: 'sidebar', find: { id: card }, action: 'scroll', value: 480 }),
    ];
    await ctx.waitForActions(4);
    const gridOffset = find(auto.state().sidebar.tree, 'dayTimeGrid').attributes.scrollOffset;
    a.sidebarSetViewMode('schedule', '2025-03-14', 1);
    layouts.schedule = auto.state().sidebar.tree.children.map((c) => c.id);
    const actions = await ctx.waitForActions(4);
    return { layouts, range, answers: [pill, clicked, refresh, again], gridCardTop, gridSizes, scrolls, gridOffset, actions };
  }, { env: isolated() });
  assert.deepEqual(result.layouts, {
    week: ['weekCompanion'],
    day: ['dayCompanion'],
    schedule: ['sidebarAgendaLayout'],
  });
  assert.equal(result.range, 'Mar 9 \u2013 15, 2025');
  assert.deepEqual(result.answers, ['ok', 'ok', 'ok', 'Node is disabled']);
  assert.equal(result.gridCardTop, 480);
  assert.deepEqual(result.gridSizes, { contentHeight: 1152, visibleHeight: 600 });
  assert.deepEqual(result.scrolls, ['Invalid scroll offset', 'ok']);
  assert.equal(result.gridOffset, 480);
  assert.deepEqual(result.actions, [
    ['sidebarSelectDate', '2025-03-14'],
    ['sidebarOpenEvent', 'ev:1'],
    ['sidebarRefresh', ''],
    ['sidebarScroll', '10.0000'],
  ]);
});

// A card's context menu acts on its event: the host re-sending what it sent
// (its scroll place, many times a second; its transparency; the same view
// mode or data) leaves the menu open and "Open in Calvora" then opens the
// event; the event edited or removed, or the card hidden, closes the menu.
test('a card\'s context menu stays through host pushes that change nothing and goes with its event', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    a.sidebarAttach(auto.createWindow(1400, 900, 1440, 900));
    const start = Date.UTC(2025, 2, 14, 10, 0);
    const data = (events) => JSON.stringify({ events });
    const review = (summary) => ({ id: 'ev:1', accountId: 'acc', summary, startTime: start, endTime: start + 3600000 });
    const layout = () => {
      a.sidebarUpdateData(data([review('Review')]));
      a.sidebarSetViewMode('day', '2025-03-14', 1);
      a.sidebarSetScrollPosition(6.875, 48, 148, 600, 64);
      a.sidebarSetTransparency(true, false);
    };
    const pushes = {
      'the same scroll place': () => a.sidebarSetScrollPosition(6.875, 48, 148, 600, 64),
      'the same transparency': () => a.sidebarSetTransparency(true, false),
      'the same view mode': () => a.sidebarSetViewMode('day', '2025-03-14', 1),
      'the same data': () => a.sidebarUpdateData(data([review('Review')])),
      'its event edited': () => a.sidebarUpdateData(data([review('Review moved')])),
      'its event removed': () => a.sidebarUpdateData(data([])),
      'the card hidden and shown': () => {
        a.sidebarSetVisible(false, false);
        a.sidebarSetVisible(true, false);
      },
    };
    const outcomes = {};
    for (const [name, push] of Object.entries(pushes)) {
      layout();
      const before = ctx.actions.length;
      const opened = auto.perform({ surface: 'sidebar', find: { id: 'acc\u001fev:1' }, action: 'secondaryClick' });
      push();
      const shown = 'contextMenu' in (auto.state().sidebar.tree ?? {});
      const chosen = auto.perform({ surface: 'sidebar', find: { text: 'Open in Calvora' }, action: 'click' });
      if (chosen === 'ok') await ctx.waitUntil((actions) => actions.slice(before).some(([action]) => action === 'sidebarOpenEvent'));
      const sent = ctx.actions.slice(before).filter(([action]) => action === 'sidebarOpenEvent');
      outcomes[name] = { opened, shown, chosen, sent };
    }
    return outcomes;
  }, { env: isolated() });
  const stays = { opened: 'ok', shown: true, chosen: 'ok', sent: [['sidebarOpenEvent', 'ev:1']] };
  const goes = { opened: 'ok', shown: false, chosen: 'No node matches {"text":"Open in Calvora"}', sent: [] };
  assert.deepEqual(result, {
    'the same scroll place': stays,
    'the same transparency': stays,
    'the same view mode': stays,
    'the same data': stays,
    'its event edited': goes,
    'its event removed': goes,
    'the card hidden and shown': goes,
  });
});

// The host moves the grid and the user scrolls it in one turn, as a page
// that reports its place many times a second meets the user's wheel: the
// user's scroll reaches the host, and the host's place sent again after it
// brings the grid back to the page.
test('a user\'s scroll in the turn of the host\'s reaches the host, and the host\'s place sent again moves the grid back', async () => {
  const { result } = await runHost(async (ctx) => {
    const a = ctx.addon;
    const auto = ctx.automation();
    a.init(ctx.paths.library, ctx.callback);
    a.sidebarAttach(auto.createWindow(1400, 900, 1440, 900));
    a.sidebarUpdateData(JSON.stringify({ events: [] }));
    a.sidebarSetViewMode('day', '2025-03-14', 1);
    const offset = () => ctx.findNode(auto.state().sidebar.tree, 'dayTimeGrid').attributes.scrollOffset;
    // The grid lays itself out and the hook brings it to the day's first hour (8:00).
    for (let tries = 0; offset() !== 384; tries++) {
      if (tries === 500) throw new Error(`the grid stays at ${offset()}`);
      await new Promise((r) => setTimeout(r, 10));
    }
    a.sidebarSetScrollPosition(2, 48, 148, 600, 64);
    const scrolled = auto.perform({ surface: 'sidebar', find: { id: 'dayTimeGrid' }, action: 'scroll', value: 400 });
    const afterUser = offset();
    a.sidebarSetScrollPosition(2, 48, 148, 600, 64);
    const afterHost = offset();
    // Every action sent before the refresh has arrived once the refresh has.
    const refreshed = auto.perform({ surface: 'sidebar', find: { id: 'sidebarRefresh' }, action: 'click' });
    const actions = await ctx.waitUntil((received) => received.some(([action]) => action === 'sidebarRefresh'));
    return { scrolled, refreshed, afterUser, afterHost, actions };
  }, { env: isolated() });
  assert.deepEqual(result, {
    scrolled: 'ok',
    refreshed: 'ok',
    afterUser: 400,
    afterHost: 96,
    actions: [['sidebarScroll', '8.3333'], ['sidebarRefresh', '']],
  });
});
