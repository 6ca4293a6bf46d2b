#include "Platform/DBusNotificationCenter.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <ostream>

namespace platform {
// Readable failures: the call's arguments as text.
void PrintTo(const DBusNotificationCenter::NotifyCall& call, std::ostream* out)
{
    *out << "Notify(" << call.appName << ", " << call.replacesId << ", \"" << call.summary << "\", \"" << call.body
         << "\", [";
    for (const auto& text : call.actions)
        *out << '"' << text << "\" ";
    *out << "], desktop-entry=" << call.desktopEntry << ", suppress-sound=" << call.suppressSound << ")";
}
} // namespace platform

namespace {

using platform::DBusNotificationCenter;
using platform::NotificationCategory;
using platform::NotificationRequest;
using platform::NotificationSound;

const platform::NotificationCategorySet kCategories{
    {"calvora.meeting.call", {{"calvora.join", "Join Call"}, {"calvora.snooze", "Snooze 5m"}}, {}},
    {"calvora.notice", {}, {}},
};

NotificationRequest request(std::string subtitle, std::string body, std::string category,
                            NotificationSound sound = NotificationSound::defaultSound)
{
    NotificationRequest r;
    r.identifier = "m1";
    r.content.title = "Standup <daily>";
    r.content.subtitle = std::move(subtitle);
    r.content.body = std::move(body);
    r.content.categoryIdentifier = std::move(category);
    r.content.sound = sound;
    return r;
}

TEST(DBusNotificationCenterTest, NotifyCallCarriesTitleTextButtonsAndHints)
{
    DBusNotificationCenter::Options options;
    options.appName = "Calvora";
    options.desktopEntry = "calvora";
    struct Case {
        const char* name;
        NotificationRequest request;
        std::set<std::string> capabilities;
        std::string body;
        std::vector<std::string> actions;
        bool suppressSound;
    };
    const std::vector<std::string> meetingActions{"default", "", "calvora.join", "Join Call", "calvora.snooze",
                                                  "Snooze 5m"};
    const Case cases[] = {
        {"subtitle and body on two lines, buttons of the category", request("Room 4", "Bring notes", "calvora.meeting.call"),
         {"actions", "body"}, "Room 4\nBring notes", meetingActions, false},
        {"body alone", request("", "Bring notes", "calvora.meeting.call"), {"actions"}, "Bring notes", meetingActions, false},
        {"subtitle alone", request("Room 4", "", "calvora.notice"), {"actions"}, "Room 4", {"default", ""}, false},
        {"a service without buttons gets none", request("", "", "calvora.meeting.call"), {"body"}, "", {}, false},
        {"a category the centre does not know: a click only", request("", "", "calvora.other"), {"actions"}, "",
         {"default", ""}, false},
        {"a markup body is escaped", request("Q&A", "<b>not bold</b>", "calvora.notice"), {"body-markup"},
         "Q&amp;A\n&lt;b&gt;not bold&lt;/b&gt;", {}, false},
        {"no sound", request("", "", "calvora.notice", NotificationSound::none), {}, "", {}, true},
        {"bytes that are not UTF-8, and a NUL, never reach the bus",
         request("Caf\xe9", std::string("Bring\0 notes", 12), "calvora.notice"), {}, "Caf\uFFFD\nBring", {}, false},
    };
    for (const auto& c : cases) {
        auto call = DBusNotificationCenter::makeNotifyCall(c.request, kCategories, c.capabilities, options, 7);
        DBusNotificationCenter::NotifyCall expected{"Calvora", 7, "Standup <daily>", c.body, c.actions, "calvora",
                                                    c.suppressSound};
        EXPECT_EQ(call, expected) << c.name;
    }
}

TEST(DBusNotificationCenterTest, SessionBusAddressComesFromTheEnvironmentOrTheRuntimeFolder)
{
    auto folder = std::filesystem::temp_directory_path() / ("dbus-address-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "with space");
    auto socketPath = folder / "with space" / "bus";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto plainFile = folder / "plain";
    std::filesystem::create_directories(plainFile);
    { std::FILE* f = std::fopen((plainFile / "bus").c_str(), "w"); std::fclose(f); }

    struct Case {
        platform::FixedEnvironment environment;
        std::optional<std::string> expected;
    };
    const std::string runtime = (folder / "with space").string();
    const Case cases[] = {
        {{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}, {"XDG_RUNTIME_DIR", runtime}},
         "unix:path=/run/user/1000/bus"},
        {{{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", runtime}},
         "unix:path=" + (folder / "with%20space" / "bus").string()},
        {{{"XDG_RUNTIME_DIR", (folder / "plain").string()}}, std::nullopt},
        {{{"XDG_RUNTIME_DIR", (folder / "missing").string()}}, std::nullopt},
        {{{"XDG_RUNTIME_DIR", ""}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DBusNotificationCenter::sessionBusAddress(c.environment), c.expected);
    ::close(fd);
    std::filesystem::remove_all(folder);
}

TEST(DBusNotificationCenterTest, WithoutABusPermissionIsRefusedAndPostsFailWithTheReason)
{
    DBusNotificationCenter::Options options;
    options.busAddress = "unix:path=/nonexistent/calvora-test-bus";
    DBusNotificationCenter center(options);
    std::promise<std::pair<bool, std::optional<std::string>>> authorization;
    std::promise<std::optional<std::string>> added;
    center.requestAuthorization(platform::kAuthorizeAlert, [&](bool granted, std::optional<std::string> error) {
        authorization.set_value({granted, error});
    });
    center.add(request("", "", "calvora.notice"), [&](std::optional<std::string> error) { added.set_value(error); });
    auto [granted, error] = authorization.get_future().get();
    EXPECT_FALSE(granted);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("No session bus: ", 0), 0u) << *error;
    auto addError = added.get_future().get();
    ASSERT_TRUE(addError);
    EXPECT_EQ(addError->rfind("No session bus: ", 0), 0u) << *addError;
    EXPECT_TRUE(center.deliveredNotifications().empty());
}

} // namespace
