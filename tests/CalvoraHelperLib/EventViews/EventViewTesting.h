// Fixtures for the event view tests: events with readable defaults, hover
// flags a test sets by key, handlers that write what they were called with
// to one log, and recording desktop services.
#pragma once

#include "CalvoraHelperLib/EventViews/EventContextMenu.h"
#include "CalvoraHelperLib/EventViews/EventViewContext.h"
#include "Platform/RecordingWorkspace.h"
#include "Platform/UI/ViewActions.h"

#include <map>
#include <string>
#include <vector>

namespace calvora::testing {

inline TrayEvent makeEvent(std::string id = "e1", std::string summary = "Standup")
{
    TrayEvent event;
    event.id = std::move(id);
    event.accountId = "acct";
    event.summary = std::move(summary);
    event.startTime = 1767261600; // 2026-01-01T10:00:00Z
    event.endTime = event.startTime + 1800;
    event.colorHex = "#3a7bd5";
    return event;
}

struct EventViewHarness {
    platform::RecordingWorkspace workspace;
    platform::Pasteboard pasteboard;
    platform::AlertPresenter alerts;
    platform::TestLoop loop;
    platform::Application application{loop};
    std::map<std::string, bool> hovering; // by key; true while the pointer is inside
    std::vector<std::string> log;

    EventViewContext context()
    {
        EventViewContext c;
        c.hover = [this](const std::string& key) {
            return platform::ui::HoverState{hovering[key], [this, key](bool inside) { hovering[key] = inside; }};
        };
        c.workspace = &workspace;
        c.pasteboard = &pasteboard;
        c.alerts = &alerts;
        c.application = &application;
        return c;
    }

    // Every handler given; each logs its name and arguments.
    EventMenuHandlers handlers()
    {
        return {[this] { log.push_back("select"); },
                [this](const std::string& url, const std::string& account) {
                    log.push_back("join:" + url + "|" + account);
                },
                [this](const std::string& url, const std::string& account) {
                    log.push_back("open:" + url + "|" + account);
                },
                [this](const std::string& reply) { log.push_back("rsvp:" + reply); },
                [this](const TrayEvent& event) { log.push_back("delete:" + event.id); },
                [this](const TrayEvent& event, bool completed) {
                    log.push_back("complete:" + event.id + "|" + (completed ? "true" : "false"));
                }};
    }
};

} // namespace calvora::testing
