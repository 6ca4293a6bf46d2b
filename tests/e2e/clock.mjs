// The programs under test run on the real clock, and much of what they show
// counts only until the end of today (the next event, the agenda's first
// day). A test that places its events minutes or hours from now runs its
// program in a zone where it is about midday now, so "later today" is today
// whatever the hour, and however long the run takes.
const hour = 3600000;
const day = 24 * hour;

// A fixed-offset zone where the local time at `now` is between 11:30 and
// 12:30: `TZ` for the program's environment, and the local calendar for the
// test's own sums.
export function middayZone(now = Date.now()) {
  const east = Math.round(12 - (now % day) / hour); // -12 … 12, each a zone of its own
  const offset = east * hour;
  const local = (instant) => new Date(instant + offset); // read with getUTC…
  return {
    // Etc/GMT's sign is POSIX's: Etc/GMT-5 is five hours east of UTC.
    TZ: east === 0 ? 'UTC' : `Etc/GMT${east > 0 ? '-' : '+'}${Math.abs(east)}`,
    // Milliseconds the local time is ahead of UTC.
    offset,
    // The local day of the month at `instant`.
    dayOfMonth: (instant = Date.now()) => local(instant).getUTCDate(),
    // The instant the local day holding `instant` starts.
    startOfDay: (instant = Date.now()) => Math.floor((instant + offset) / day) * day - offset,
    // The instant the local month holding `instant` starts, `months` later.
    startOfMonth: (instant = Date.now(), months = 0) => {
      const date = local(instant);
      return Date.UTC(date.getUTCFullYear(), date.getUTCMonth() + months, 1) - offset;
    },
    // The local date at `instant`, as YYYY-MM-DD.
    isoDate: (instant = Date.now()) => local(instant).toISOString().slice(0, 10),
  };
}
