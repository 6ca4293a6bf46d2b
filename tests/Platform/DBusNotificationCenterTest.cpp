/*
 * Tests a D-Bus notification centre from three sides: the Notify call it builds, how it finds the
 * session bus address, and how it behaves with no bus or with a bus that logs clients in and then
 * stays silent. A PrintTo overload lets gtest show NotifyCall values when a comparison fails. The
 * request helper builds one fixed request that varies only in subtitle, body, category and sound.
 * SilentAfterLoginBus serves a Unix socket on its own poll thread. It speaks just enough of the
 * D-Bus text login for clients to begin, then counts the clients that send anything, so a test can
 * wait for that point before tearing the centre down.
 */
#include "Platform/DBusNotificationCenter.h"

#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <ostream>
#include <thread>

namespace platform {
// Readable failures: the call's arguments as text.
void PrintTo(const DBusNotificationCenter::NotifyCall& call, std::ostream* out)
{
    *out << "Notify(" << call.appName << ", " << call.replacesId << ", \"" << call.summary << "\", \"" << call.body
         << "\", [";
    // Each action string is printed quoted on its own, so identifier and label pairs appear flat,
    // as the bus receives them.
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

// The meeting category carries two buttons as identifier and label pairs, and the notice category
// carries none. Any category not listed here is one the centre does not know.
const platform::NotificationCategorySet kCategories{
    {"calvora.meeting.call", {{"calvora.join", "Join Call"}, {"calvora.snooze", "Snooze 5m"}}, {}},
    {"calvora.notice", {}, {}},
};

// Identifier and title are fixed, so each expected NotifyCall differs only in body, actions and
// the sound flag. The angle brackets in the title show that only the body is escaped, even when
// the bus reports body-markup.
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
    // The expected actions begin with "default" and an empty label, then each button's identifier
    // and label in category order.
    const std::vector<std::string> meetingActions{"default", "", "calvora.join", "Join Call", "calvora.snooze",
                                                  "Snooze 5m"};
    // The capabilities decide the outcome. Without "actions" there are no actions, even for the
    // meeting category. With "body-markup", "Q&A" plus "<b>…" becomes "Q&amp;A\n&lt;b&gt;…". The
    // last case needs the explicit length 12 to embed the NUL: the body is cut there, and the
    // invalid byte after "Caf" becomes U+FFFD.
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
        // The 7 passed here must come back as replacesId.
        auto call = DBusNotificationCenter::makeNotifyCall(c.request, kCategories, c.capabilities, options, 7);
        DBusNotificationCenter::NotifyCall expected{"Calvora", 7, "Standup <daily>", c.body, c.actions, "calvora",
                                                    c.suppressSound};
        EXPECT_EQ(call, expected) << c.name;
    }
}

TEST(DBusNotificationCenterTest, SessionBusAddressComesFromTheEnvironmentOrTheRuntimeFolder)
{
    // The process id in the folder name keeps concurrent runs from sharing paths.
    auto folder = std::filesystem::temp_directory_path() / ("dbus-address-test-" + std::to_string(::getpid()));
    // The space in the directory name checks escaping: it must appear as %20 in the resulting
    // address.
    std::filesystem::create_directories(folder / "with space");
    auto socketPath = folder / "with space" / "bus";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // Binding creates a real socket file at runtime/bus, the only candidate here that should yield
    // an address.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto plainFile = folder / "plain";
    // Creates a folder named plain holding a regular file called bus, which must not count as a
    // bus.
    std::filesystem::create_directories(plainFile);
    { std::FILE* f = std::fopen((plainFile / "bus").c_str(), "w"); std::fclose(f); }

    struct Case {
        platform::FixedEnvironment environment;
        std::optional<std::string> expected;
    };
    const std::string runtime = (folder / "with space").string();
    // A non-empty DBUS_SESSION_BUS_ADDRESS wins verbatim. An empty one falls back to the runtime
    // folder. A regular file, a missing folder, an empty XDG_RUNTIME_DIR or no variables at all
    // give nullopt.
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
    // No socket can exist at this path, so connecting fails.
    options.busAddress = "unix:path=/nonexistent/calvora-test-bus";
    DBusNotificationCenter center(options);
    // Promises let the test block until each callback has run, on whatever thread delivers it.
    std::promise<std::pair<bool, std::optional<std::string>>> authorization;
    std::promise<std::optional<std::string>> added;
    center.requestAuthorization(platform::kAuthorizeAlert, [&](bool granted, std::optional<std::string> error) {
        authorization.set_value({granted, error});
    });
    center.add(request("", "", "calvora.notice"), [&](std::optional<std::string> error) { added.set_value(error); });
    auto [granted, error] = authorization.get_future().get();
    EXPECT_FALSE(granted);
    ASSERT_TRUE(error);
    // rfind from position 0 is a prefix test: the reason must start with "No session bus: ".
    EXPECT_EQ(error->rfind("No session bus: ", 0), 0u) << *error;
    auto addError = added.get_future().get();
    ASSERT_TRUE(addError);
    EXPECT_EQ(addError->rfind("No session bus: ", 0), 0u) << *addError;
    // A failed add leaves nothing in the delivered list.
    EXPECT_TRUE(center.deliveredNotifications().empty());
}

// A session bus that logs its clients in (OK to AUTH EXTERNAL, AGREE_UNIX_FD
// to NEGOTIATE_UNIX_FD) and then never answers a message: a client's first
// message is the bus's "Hello", whose answer GLib waits for without a way
// to cancel the wait.
class SilentAfterLoginBus {
public:
    // The stop pipe and listener must both be ready before the thread starts, because serve polls
    // both from its first pass.
    SilentAfterLoginBus()
    {
        listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (scratch_ / "bus").c_str());
        bool listening = ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                         && ::listen(listening_, 8) == 0 && ::pipe2(stop_, O_CLOEXEC) == 0;
        EXPECT_TRUE(listening);
        if (listening)
            thread_ = std::thread([this] { serve(); });
    }
    // Closing the pipe's write end makes the read end report, which wakes poll and ends serve. The
    // read end is closed only after the join, and the listener last.
    ~SilentAfterLoginBus()
    {
        if (thread_.joinable()) {
            ::close(stop_[1]);
            thread_.join();
            ::close(stop_[0]);
        }
        ::close(listening_);
    }

    std::string address() const { return "unix:path=" + (scratch_ / "bus").string(); }

    // Waits (a guard of 30 s against a hang) until `count` clients sent a message.
    bool untilWaiting(int count)
    {
        std::unique_lock lock(mutex_);
        // The predicate is checked under mutex_. The call returns false if 30 s pass without
        // enough clients.
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_ >= count; });
    }

private:
    struct Client {
        int fd;
        std::string input;
        bool greeted = false; // the byte that opens the login came
        bool begun = false;
        bool waiting = false; // sent a message after the login
    };

    // The pollfd list is rebuilt each pass: index 0 is the stop pipe, 1 the listener, and i+2 is
    // client i. Any event on the pipe, or a poll error, ends the loop.
    void serve()
    {
        std::vector<Client> clients;
        for (;;) {
            std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
            for (const auto& client : clients)
                fds.push_back({client.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0 || fds[0].revents)
                break;
            // Closed clients are only marked with fd -1 here and erased afterwards, so indices
            // stay aligned with fds during this loop.
            for (std::size_t i = 0; i < clients.size(); ++i)
                if (fds[i + 2].revents && !read(clients[i])) {
                    ::close(clients[i].fd);
                    clients[i].fd = -1;
                }
            std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
            // A client accepted here is first polled on the next pass. Its flags start false.
            if (fds[1].revents & POLLIN)
                if (int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                    clients.push_back({fd, {}});
        }
        for (const auto& client : clients)
            ::close(client.fd);
    }

    // Takes what the client sent; false once it closed its end.
    bool read(Client& client)
    {
        char buffer[4096];
        // A count of 0 (end of stream) or below (error) returns false, and serve then closes the
        // descriptor.
        ssize_t count = ::read(client.fd, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        // After BEGIN, any bytes count as a message. Their content is discarded.
        if (client.begun) {
            sentAMessage(client);
            return true;
        }
        client.input.append(buffer, static_cast<std::size_t>(count));
        // A client's first byte comes before the login lines and is not part of them, so it is
        // dropped once.
        if (!client.greeted) {
            client.greeted = true;
            client.input.erase(0, 1);
        }
        // Each complete CRLF line gets a reply. The loop stops at BEGIN, so bytes that followed it
        // in the same read stay in input.
        for (std::size_t end; !client.begun && (end = client.input.find("\r\n")) != std::string::npos;) {
            std::string line = client.input.substr(0, end);
            client.input.erase(0, end + 2);
            // Bare AUTH is rejected with EXTERNAL offered. AUTH EXTERNAL without data asks for
            // DATA. EXTERNAL with data, or a DATA line, is accepted with a fixed id. Fd passing is
            // agreed, BEGIN gets no reply, and anything else gets ERROR.
            const char* reply = line == "AUTH"                        ? "REJECTED EXTERNAL\r\n"
                                : line == "AUTH EXTERNAL"             ? "DATA\r\n"
                                : line.starts_with("AUTH EXTERNAL ") || line.starts_with("DATA")
                                    ? "OK 0123456789abcdef0123456789abcdef\r\n"
                                : line == "NEGOTIATE_UNIX_FD" ? "AGREE_UNIX_FD\r\n"
                                : line == "BEGIN"             ? ""
                                                              : "ERROR\r\n";
            client.begun = line == "BEGIN";
            // For BEGIN the reply is empty, so the write must return 0.
            EXPECT_EQ(::write(client.fd, reply, std::strlen(reply)), static_cast<ssize_t>(std::strlen(reply)));
        }
        // This catches a message that arrived in the same read as BEGIN.
        if (client.begun && !client.input.empty())
            sentAMessage(client);
        return true;
    }

    // Each client counts once, however many messages it sends.
    void sentAMessage(Client& client)
    {
        if (client.waiting)
            return;
        client.waiting = true;
        std::lock_guard lock(mutex_);
        ++waiting_;
        changed_.notify_all();
    }

    // scratch_ is declared first, so its folder exists before the constructor body binds inside
    // it.
    calvora::testing::ScratchDirectory scratch_;
    int listening_ = -1;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    std::thread thread_;
};

TEST(DBusNotificationCenterTest, ABusThatNeverAnswersAfterTheLoginHoldsUpNeitherTheCallersNorTheEnd)
{
    SilentAfterLoginBus bus;
    std::atomic<int> completions{0};
    std::atomic<int> connectionReports{0};
    // This timestamp is taken inside the scope, so the measurement covers only the centre's
    // destruction.
    std::chrono::steady_clock::time_point ending;
    {
        DBusNotificationCenter::Options options;
        options.busAddress = bus.address();
        options.connectionChanged = [&](const std::optional<std::string>&) { ++connectionReports; };
        DBusNotificationCenter center(options);
        center.requestAuthorization(platform::kAuthorizeAlert, [&](bool, std::optional<std::string>) { ++completions; });
        center.add(request("", "", "calvora.notice"), [&](std::optional<std::string>) { ++completions; });
        // All three calls are queued while the connection is still waiting on the silent bus.
        center.removeDeliveredNotifications({"m1"});
        // One waiting client means the centre has logged in and sent its first message, which will
        // never be answered.
        ASSERT_TRUE(bus.untilWaiting(1));
        ending = std::chrono::steady_clock::now();
    }
    // The end gives up on the connection within the grace, however long the
    // bus keeps its silence; what waited for the bus is dropped unanswered.
    auto took = std::chrono::steady_clock::now() - ending;
    EXPECT_LT(took, std::chrono::seconds(2)) << std::chrono::duration<double>(took).count() << " s";
    // No callback ran and no connection change was reported: the pending work was dropped at
    // destruction.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(connectionReports, 0);
}

} // namespace
