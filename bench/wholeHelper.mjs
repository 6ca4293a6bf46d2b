#!/usr/bin/env node
// The whole helper with real-sized calendars: the built CalvoraHelper is
// started over its standard input and output, as the host starts it, with
// automation on, and driven with "tray.create" and "tray.update" snapshots
// of N events. Side by side in one run it reports:
//   - per tray (20 events; 200; 2,000 over 90 days; 20,000 over a year):
//     CPU per "tray.update", resident memory after five updates, CPU in a
//     real idle minute with the popover closed (the program's own 30-second
//     tick; every helper idles in the same minute), then the time from a
//     status-item click to the popover's tree (click and tree written in one
//     go, each open after a fresh "tray.update", the fastest of five) and
//     that tree's node count;
//   - 20 "tray.update" of 10,000 events against the same lines under an
//     unknown method (parsed, then refused);
//   - resident memory after 5 and after 205 updates of 2,000 events;
//   - the settings window's Notifications tab with 20 accounts and 2,000 or
//     20,000 calendars, every one muted: opening it on that tab and reading
//     its tree, then one mute turned off and the tree read again.
// CPU is the process's user plus system time from /proc; memory its VmRSS.
//
//   node bench/wholeHelper.mjs <build folder> [trays] [wire] [memory] [settings]
//
// Naming parts runs only those (all by default). Builds nothing: run it on
// a Release build.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const [buildDir, ...parts] = process.argv.slice(2);
if (!buildDir) {
  console.error('usage: node bench/wholeHelper.mjs <build folder> [trays] [wire] [memory] [settings]');
  process.exit(2);
}
const runs = (part) => parts.length === 0 || parts.includes(part);
const helperPath = path.join(path.resolve(buildDir), 'bin', 'CalvoraHelper');
if (!fs.existsSync(helperPath)) {
  console.error(`no helper at ${helperPath}: build it first`);
  process.exit(2);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'calvora-bench-whole-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
const ticksPerSecond = 100; // USER_HZ on Linux

// One helper process in a private desktop; requests answered in order of ids.
class Helper {
  constructor(name) {
    const home = path.join(scratch, name);
    fs.mkdirSync(path.join(home, 'run'), { recursive: true, mode: 0o700 });
    this.child = spawn(helperPath, [], {
      stdio: ['pipe', 'pipe', 'ignore'],
      env: {
        ...process.env,
        HOME: home,
        XDG_CONFIG_HOME: path.join(home, 'config'),
        XDG_DATA_HOME: path.join(home, 'data'),
        XDG_RUNTIME_DIR: path.join(home, 'run'),
        CALVORA_IDENTITY_FILE: path.join(home, 'no-identity.json'),
        CALVORA_UI_AUTOMATION: '1',
      },
    });
    this.nextId = 1;
    this.waiting = new Map();
    readline.createInterface({ input: this.child.stdout, crlfDelay: Infinity }).on('line', (line) => {
      const message = JSON.parse(line);
      const resolve = this.waiting.get(message.id);
      if (resolve) {
        this.waiting.delete(message.id);
        resolve(message);
      }
    });
  }
  line(method, params) {
    const id = this.nextId++;
    return { id, text: JSON.stringify({ id, method, params }) + '\n' };
  }
  // Sends prepared lines at once and waits for every reply.
  sendAll(lines) {
    const replies = lines.map(({ id }) => new Promise((resolve) => this.waiting.set(id, resolve)));
    this.child.stdin.write(lines.map((l) => l.text).join(''));
    return Promise.all(replies);
  }
  async ask(method, params) {
    return (await this.sendAll([this.line(method, params)]))[0];
  }
  // CPU seconds (user + system) so far.
  cpu() {
    const stat = fs.readFileSync(`/proc/${this.child.pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
  }
  rssMiB() {
    const status = fs.readFileSync(`/proc/${this.child.pid}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) / 1024;
  }
  end() {
    this.child.stdin.end();
    return new Promise((resolve) => this.child.on('close', resolve));
  }
}

// A "tray.update" snapshot: `count` events spread over `days` days from
// today's midnight, over three accounts and six calendars (mostly meetings;
// all-day and multi-day events, tasks, conference links and places).
function snapshot(count, days, revision = 0) {
  const colors = ['#1a73e8', '#33b679', '#e67c73', '#f6bf26', '#8e24aa', '#039be5', '#616161', '#ef6c00'];
  const midnight = new Date();
  midnight.setHours(0, 0, 0, 0);
  const firstDay = midnight.getTime() / 1000;
  const events = [];
  for (let i = 0; i < count; ++i) {
    const calendar = i % 6;
    const day = (i * 7919) % days;
    const allDay = i % 10 === 0;
    const start = allDay ? firstDay + day * 86400 : firstDay + day * 86400 + (7 + (i % 12)) * 3600 + (i % 4) * 900;
    const end = allDay ? start + 86400 * (1 + (i % 3)) : start + (i % 20 === 0 ? 86400 * 2 : 1800 + (i % 3) * 1800);
    events.push({
      id: `evt${i}`, accountId: `a${calendar % 3}`, calendarIds: [`c${calendar}`], calendarName: `Calendar ${calendar}`,
      summary: `Meeting number ${i} about the quarterly plan (${revision})`, startTime: start * 1000, endTime: end * 1000,
      isAllDay: allDay, eventType: i % 25 === 0 ? 9 : 0, isCompleted: i % 50 === 0, colorHex: colors[i % 8],
      myResponseStatus: (i % 5) - 1,
      ...(i % 3 === 0 ? { conferenceUrl: 'https://meet.example.com/abc-defg-hij' } : {}),
      ...(i % 4 === 0 ? { location: `Room ${i % 40}, Main Building` } : {}),
      organizerEmail: 'boss@example.com', webUrl: `https://calendar.example.com/event?eid=${i}`,
    });
  }
  return {
    accounts: [{ id: 'a0', name: 'Work', color: '#1a73e8', email: 'w@example.com' },
      { id: 'a1', name: 'Home', color: '#33b679' }, { id: 'a2', name: 'Club', color: '#e67c73' }],
    calendars: Array.from({ length: 6 }, (_, c) => ({ id: `c${c}`, accountId: `a${c % 3}`, name: `Calendar ${c}`, colorHex: colors[c] })),
    hiddenCalendars: [{ accountId: 'a2', calendarId: 'c5' }], hiddenCalendarsRevision: 1,
    events, activeAccountId: 'a0', isOffline: false, lastSyncedAt: Date.now(), showCompletedTasks: false,
  };
}

const nodeCount = (tree) => (tree ? 1 + [...(tree.children ?? []), ...(tree.backgrounds ?? []), ...(tree.overlays ?? [])]
  .reduce((sum, child) => sum + nodeCount(child), 0) : 0);
const seconds = async (work) => {
  const started = process.hrtime.bigint();
  const result = await work();
  return { wall: Number(process.hrtime.bigint() - started) / 1e9, result };
};
const fmt = (n, digits = 3) => n.toFixed(digits);

// ---- Trays of N events
if (runs('trays')) {
  const trays = [
    { name: '20 events', count: 20, days: 90 },
    { name: '200 events', count: 200, days: 90 },
    { name: '2,000 / 90 days', count: 2000, days: 90 },
    { name: '20,000 / year', count: 20000, days: 365 },
  ];
  for (const tray of trays) {
    tray.helper = new Helper(`tray${tray.count}`);
    await tray.helper.ask('tray.create', {});
    const lines = [];
    for (let i = 0; i < 5; ++i) lines.push(JSON.stringify(snapshot(tray.count, tray.days, i)));
    await tray.helper.ask('tray.update', JSON.parse(lines[0]));
    const before = tray.helper.cpu();
    for (let i = 1; i < 5; ++i) await tray.helper.ask('tray.update', JSON.parse(lines[i]));
    tray.cpuPerUpdate = (tray.helper.cpu() - before) / 4;
    tray.rss = tray.helper.rssMiB();
  }
  // One real idle minute, the same for every tray.
  const idleStart = trays.map((t) => t.helper.cpu());
  await new Promise((resolve) => setTimeout(resolve, 60_000));
  trays.forEach((t, i) => { t.idleCpu = t.helper.cpu() - idleStart[i]; });
  for (const tray of trays) {
    tray.clickToTree = Infinity;
    for (let round = 0; round < 5; ++round) {
      // New events each round, so the open builds the agenda's lists afresh.
      if (round > 0) {
        await tray.helper.ask('automation.perform', { surface: 'statusItem', action: 'click' });
        await tray.helper.ask('tray.update', snapshot(tray.count, tray.days, 5 + round));
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      const open = [tray.helper.line('automation.perform', { surface: 'statusItem', action: 'click' }),
        tray.helper.line('automation.tree', { surface: 'popover' })];
      const { wall, result } = await seconds(() => tray.helper.sendAll(open));
      tray.clickToTree = Math.min(tray.clickToTree, wall);
      tray.nodes = nodeCount(result[1].result);
    }
    tray.rssShown = tray.helper.rssMiB();
    await tray.helper.end();
  }
  console.log('tray                 CPU/update  idle min CPU  RSS MiB  click+tree s  nodes   RSS shown');
  for (const t of trays)
    console.log(`${t.name.padEnd(20)} ${fmt(t.cpuPerUpdate).padStart(10)}  ${fmt(t.idleCpu).padStart(12)}  ${fmt(t.rss, 1).padStart(7)}  ${fmt(t.clickToTree).padStart(12)}  ${String(t.nodes).padStart(6)}  ${fmt(t.rssShown, 1).padStart(9)}`);
  const [t20, t200, t2000, t20000] = trays;
  console.log(`RSS 2,000 / RSS 20: ${fmt(t2000.rss / t20.rss, 2)} (target <= 1.5)`);
  console.log(`idle minute, 2,000 events, popover closed: ${fmt(t2000.idleCpu)} s (target <= 0.05)`);
  console.log(`20,000/year vs 200: nodes ${fmt(t20000.nodes / t200.nodes, 2)}x, click+tree ${fmt(t20000.clickToTree / t200.clickToTree, 2)}x (targets <= 3)`);
}

// ---- 20 updates of 10,000 events against the same lines under an unknown method
if (runs('wire')) {
  const text = snapshot(10000, 365);
  const run = async (method) => {
    const helper = new Helper(`wire-${method}`);
    await helper.ask('tray.create', {});
    const lines = Array.from({ length: 20 }, () => helper.line(method, text));
    const cpu = helper.cpu();
    const { wall } = await seconds(() => helper.sendAll(lines));
    const used = helper.cpu() - cpu;
    await helper.end();
    return { wall, cpu: used };
  };
  const update = await run('tray.update');
  const unknown = await run('tray.unknownMethod');
  console.log(`20 x 10,000 events: tray.update ${fmt(update.wall)} s wall ${fmt(update.cpu)} s CPU; unknown method ` +
    `${fmt(unknown.wall)} s wall ${fmt(unknown.cpu)} s CPU; ratio ${fmt(update.wall / unknown.wall, 2)}x wall ` +
    `${fmt(update.cpu / unknown.cpu, 2)}x CPU (target <= 2)`);
}

// ---- Memory over many updates of 2,000 events
if (runs('memory')) {
  const helper = new Helper('memory');
  await helper.ask('tray.create', {});
  let after5 = 0;
  for (let i = 0; i < 205; ++i) {
    await helper.ask('tray.update', snapshot(2000, 90, i));
    if (i === 4) after5 = helper.rssMiB();
  }
  const after205 = helper.rssMiB();
  await helper.end();
  console.log(`2,000 events: RSS after 5 updates ${fmt(after5, 2)} MiB, after 205 ${fmt(after205, 2)} MiB ` +
    `(difference ${fmt(after205 - after5, 2)}, target <= 1)`);
}

// ---- The Notifications tab with 20 accounts and every calendar muted
async function notificationsTab(count) {
  const helper = new Helper(`settings${count}`);
  const accounts = Array.from({ length: 20 }, (_, i) => ({ id: `a${i}`, name: `Account ${i}`, color: '#1a73e8' }));
  const calendars = Array.from({ length: count }, (_, i) => ({ id: `c${i}`, accountId: `a${i % 20}`, name: `Calendar ${i}`, colorHex: '#33b679' }));
  await helper.ask('accounts.update', { accounts });
  await helper.ask('calendars.update', { calendars });
  await helper.ask('settings.update', { settings: { disabledAlertCalendarIds: calendars.map((c) => `${c.accountId}|${c.id}`) } });
  const open = await seconds(async () => {
    await helper.ask('settings.show', { pane: 'Notifications' });
    return (await helper.ask('automation.tree', { surface: 'settings' })).result;
  });
  const redraw = await seconds(async () => {
    await helper.ask('automation.perform', { surface: 'settings', find: { id: 'calendarAlerts.a1|c1' }, action: 'toggle' });
    return (await helper.ask('automation.tree', { surface: 'settings' })).result;
  });
  await helper.end();
  return { open: open.wall, redraw: redraw.wall, nodes: nodeCount(open.result) };
}
if (runs('settings')) {
  const small = await notificationsTab(2000);
  const large = await notificationsTab(20000);
  console.log(`Notifications tab, 2,000 calendars and mutes: open+tree ${fmt(small.open)} s, toggle+tree ${fmt(small.redraw)} s, ${small.nodes} nodes`);
  console.log(`Notifications tab, 20,000 calendars and mutes: open+tree ${fmt(large.open)} s, toggle+tree ${fmt(large.redraw)} s, ${large.nodes} nodes`);
  console.log(`ratio 20,000 / 2,000: open ${fmt(large.open / small.open, 2)}x, toggle ${fmt(large.redraw / small.redraw, 2)}x (target <= 15)`);
}
