// A tray model on a manual clock with its announcements counted and the
// helper log recorded, plus small builders of snapshot JSON.
#pragma once

#include "CalvoraHelperLib/TrayModel/TrayModel.h"
#include "Platform/UnifiedLog.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace calvora::testing {

// A Focus filter that silences the listed (account id, calendar id) pairs.
class ScriptedFocus final : public FocusSilencing {
public:
    std::set<std::pair<std::string, std::string>> silenced;
    bool active = false;
    mutable int questions = 0;
    bool isSilenced(std::string_view calendarId, std::string_view accountId) const override
    {
        ++questions;
        return active && silenced.contains({std::string(accountId), std::string(calendarId)});
    }
    bool isFilterActive() const override { return active; }
};

class TrayModelFixture {
public:
    TrayModelFixture();
    ~TrayModelFixture();

    platform::ManualClock clock{1767261600}; // 2026-01-01T10:00:00Z
    ScriptedFocus focus;
    TrayModel model{clock, &focus};
    int announcements = 0;
    std::shared_ptr<platform::RecordingLogSink> log = std::make_shared<platform::RecordingLogSink>();

    void update(const std::string& json);
    std::vector<std::string> trayLog() const;
};

// One event object: {"id":id,"accountId":account,"startTime":ms,"endTime":ms, extra...}
std::string eventJSON(const std::string& id, const std::string& account, double start, double end,
                      const std::string& extra = "");

} // namespace calvora::testing
