// Arbitrary JSON as the parameters of "alert.dispatch": never crashes, and
// every posted banner has the key and title the parameters gave it.
#include "CalvoraHelperLib/Notifications/NotificationController.h"
#include "HelperRPC/HelperLog.h"
#include "HelperRPC/JSON.h"
#include "Platform/UnifiedLog.h"

#include <cstdlib>
#include <fcntl.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The loop, identity and transport are function statics, built on the first input and shared
    // by every later run. Error output goes to /dev/null and logs go to a recording sink, so
    // repeated runs do not flood the terminal.
    static platform::TestLoop* loop = [] {
        rpc::HelperLog::setStandardErrorDescriptor(::open("/dev/null", O_WRONLY));
        platform::unifiedlog::setSink(std::make_shared<platform::RecordingLogSink>());
        return new platform::TestLoop();
    }();
    static platform::ProgramIdentity identity = [] {
        platform::ProgramIdentity id;
        id.bundleIdentifier = "com.duzozozizu.calvora";
        return id;
    }();
    static auto transport = [] {
        rpc::StdioTransport::Options options;
        // Replies written by the transport are dropped, because only the notification center's
        // deliveries are checked.
        options.outputWriter = [](std::string_view) {};
        return rpc::StdioTransport::create(*loop, options);
    }();

    // A Focus that silences calendars named like a member of the params.
    struct Focus final : calvora::FocusSilencing {
        // Borrowed pointer to the parsed params. It is set before the controller is built and
        // stays valid only while `dict` lives in this call.
        const rpc::JSONDict* params = nullptr;
        bool isSilenced(std::string_view calendarId, std::string_view) const override
        {
            // A calendar is silenced exactly when its id is a key of the params object, so the
            // input decides the silencing. For example, params {"work": 1} silence calendar
            // "work".
            return params->find(calendarId) != params->end();
        }
        bool isFilterActive() const override { return true; }
    };

    auto params = rpc::parseJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    // Only a JSON object is dispatched; unparsable text and any other JSON value end the run.
    if (!params || !params->dictValue())
        return 0;
    const auto& dict = *params->dictValue();
    Focus focus;
    focus.params = &dict;
    auto center = std::make_shared<platform::InMemoryUserNotificationCenter>();
    auto controller = std::make_shared<calvora::NotificationController>(
        calvora::NotificationControllerBase::Collaborators{center, &identity, loop}, focus);
    controller->dispatch(transport, dict);
    // Runs the queued work so that anything posted later reaches the center before it is read.
    loop->runUntilIdle();
    for (const auto& notification : center->deliveredNotifications()) {
        // A delivered banner requires "key" and "title" to be strings in the params. Any banner
        // delivered without them, or with another identifier or title, aborts.
        auto* key = dict.at("key").stringValue();
        auto* title = dict.at("title").stringValue();
        if (!key || !title || notification.request.identifier != *key
            || notification.request.content.title != *title)
            std::abort();
    }
    return 0;
}
