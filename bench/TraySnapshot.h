// The "tray.update" params the benchmarks send: a year of events from
// `firstDay` over three accounts and six calendars, as JSON text. Any thread.
#pragma once

#include <string>

namespace calvora::bench {

// A year of events over three accounts and six calendars: mostly meetings,
// some all-day and multi-day events, tasks, conference links and places.
inline std::string traySnapshotText(int eventCount, double firstDay)
{
    // Eight colour strings: the six calendars take the first six by index, while events cycle
    // through all eight with i % 8.
    const char* colors[] = {"#1a73e8", "#33b679", "#e67c73", "#f6bf26", "#8e24aa", "#039be5", "#616161", "#ef6c00"};
    std::string text = R"({"accounts":[{"id":"a0","name":"Work","color":"#1a73e8","email":"w@example.com"},)"
                       R"({"id":"a1","name":"Home","color":"#33b679"},{"id":"a2","name":"Club","color":"#e67c73"}],)"
                       R"("calendars":[)";
    // Calendar c belongs to account c % 3, so each of the three accounts owns two calendars: a0
    // has c0 and c3, a1 has c1 and c4, and a2 has c2 and c5.
    for (int c = 0; c < 6; ++c)
        text += (c ? "," : "") + std::string(R"({"id":"c)") + std::to_string(c) + R"(","accountId":"a)" +
                std::to_string(c % 3) + R"(","name":"Calendar )" + std::to_string(c) + R"(","colorHex":")" +
                colors[c] + R"("})";
    // The hidden entry names c5 under a2, which matches the c % 3 ownership above.
    text += R"(],"hiddenCalendars":[{"accountId":"a2","calendarId":"c5"}],"hiddenCalendarsRevision":1,"events":[)";
    for (int i = 0; i < eventCount; ++i) {
        // Each event takes its calendar as i % 6 and its account as calendar % 3, so the event's
        // account always matches its calendar's owner.
        int calendar = i % 6;
        // Multiplying by 7919 before taking % 365 scatters consecutive events across the year. For
        // i = 1: 7919 % 365 = 254, so day 254 at hour 7 + 1 = 8, plus 900 s, gives 08:15.
        double start = firstDay + (i * 7919 % 365) * 86400.0 + (7 + i % 12) * 3600.0 + (i % 4) * 900;
        bool allDay = i % 10 == 0;
        // Every tenth event is all-day and starts at midnight of its scattered day, without the
        // hour and quarter offsets.
        if (allDay)
            start = firstDay + (i * 7919 % 365) * 86400.0;
        // All-day events last 1 to 3 days (1 + i % 3). Timed events last 30, 60 or 90 minutes; i =
        // 1 gives 1800 + 1800 = 3600 s.
        double end = allDay ? start + 86400.0 * (1 + i % 3) : start + (i % 20 == 0 ? 86400.0 * 2 : 1800.0 + (i % 3) * 1800);
        // A comma goes before every element except the first, which keeps the array valid JSON for
        // any eventCount, including zero.
        text += (i ? "," : "");
        // Times are sent as whole milliseconds. Every 25th event gets eventType 9, every 50th is
        // completed, the response status cycles from -1 to 3, every third event has a conference
        // link and every fourth has a location.
        text += R"({"id":"evt)" + std::to_string(i) + R"(","accountId":"a)" + std::to_string(calendar % 3) +
                R"(","calendarIds":["c)" + std::to_string(calendar) + R"("],"calendarName":"Calendar )" +
                std::to_string(calendar) + R"(","summary":"Meeting number )" + std::to_string(i) +
                R"( about the quarterly plan","startTime":)" + std::to_string(static_cast<long long>(start * 1000)) +
                R"(,"endTime":)" + std::to_string(static_cast<long long>(end * 1000)) +
                R"(,"isAllDay":)" + (allDay ? "true" : "false") + R"(,"eventType":)" +
                (i % 25 == 0 ? "9" : "0") + R"(,"isCompleted":)" + (i % 50 == 0 ? "true" : "false") +
                R"(,"colorHex":")" + colors[i % 8] + R"(","myResponseStatus":)" + std::to_string(i % 5 - 1) +
                (i % 3 == 0 ? R"(,"conferenceUrl":"https://meet.google.com/abc-defg-hij")" : "") +
                (i % 4 == 0 ? R"(,"location":"Room )" + std::to_string(i % 40) + R"(, Main Building")" : std::string()) +
                R"(,"organizerEmail":"boss@example.com","webUrl":"https://calendar.example.com/event?eid=)" +
                std::to_string(i) + R"("})";
    }
    // Closes the events array and adds the top-level fields that follow it.
    text += R"(],"activeAccountId":"a0","isOffline":false,"lastSyncedAt":1767225600000,"showCompletedTasks":false})";
    return text;
}

} // namespace calvora::bench
