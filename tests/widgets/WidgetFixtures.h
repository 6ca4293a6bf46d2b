// Small snapshot records for the widget view tests, written as wall-clock
// times with their offsets, and short ways to read a view tree.
#pragma once

#include "CalvoraHelperLib/Widgets/WidgetCache.h"
#include "Platform/RecordingWorkspace.h"
#include "Platform/UI/ViewActions.h"
#include "tests/support/DateTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvora::testing {

// An event of calendar "a|work"; chain the optional fields.
struct EventBuilder {
    CachedEvent event;

    EventBuilder(std::string id, std::string_view start, std::string_view end)
    {
        event.id = id;
        event.accountId = "a";
        event.calendarIds = {"work"};
        event.title = std::move(id);
        event.start = at(start) * 1000;
        event.end = at(end) * 1000;
    }
    EventBuilder& title(std::string value) { event.title = std::move(value); return *this; }
    EventBuilder& allDay() { event.isAllDay = true; return *this; }
    EventBuilder& completedTask() { event.eventType = 9; event.isCompleted = true; return *this; }
    EventBuilder& color(std::string value) { event.colorHex = std::move(value); return *this; }
    EventBuilder& join(std::string url) { event.joinUrl = std::move(url); return *this; }
    EventBuilder& service(std::string name) { event.conferenceService = std::move(name); return *this; }
    EventBuilder& open(std::string url) { event.openUrl = std::move(url); return *this; }
    operator CachedEvent() const { return event; }
};

inline WidgetCache snapshotOf(std::vector<CachedEvent> events)
{
    WidgetCache cache;
    cache.events = std::move(events);
    return cache;
}

// The link URLs of the tree's link nodes, in order.
inline std::vector<std::string> linkURLs(const platform::ui::ViewNode& tree)
{
    std::vector<std::string> urls;
    for (const auto* node : platform::ui::findAll(tree, platform::ui::Match{.kind = platform::ui::kind::link}))
        urls.push_back(node->string("url").value_or(""));
    return urls;
}

// The ids of the event cards, in order.
inline std::vector<std::string> cardIds(const platform::ui::ViewNode& tree)
{
    std::vector<std::string> ids;
    for (const auto* node : platform::ui::findAll(tree, [](const platform::ui::ViewNode& n) {
             return n.kind == platform::ui::kind::link && n.id.rfind("event:", 0) == 0;
         }))
        ids.push_back(node->id.substr(6));
    return ids;
}

// Installs a recording workspace as the program's for one test.
inline platform::RecordingWorkspace& recordingWorkspace()
{
    auto workspace = std::make_unique<platform::RecordingWorkspace>();
    auto& recording = *workspace;
    platform::Workspace::setShared(std::move(workspace));
    return recording;
}

} // namespace calvora::testing
