/*
 * Sets up the tray model tests' shared plumbing. The constructor sends unified-log output to this
 * fixture's recording sink, sends helper stderr to /dev/null and counts each objectWillChange
 * announcement from the model. Tests then feed JSON snapshots through update and read back only
 * the Tray-category messages with trayLog.
 */
#include "tests/CalvoraHelperLib/TrayModel/TrayModelTestSupport.h"

#include "HelperRPC/HelperLog.h"
#include "tests/support/TransportHarness.h"

#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace calvora::testing {

TrayModelFixture::TrayModelFixture()
{
    platform::unifiedlog::setSink(log);
    // Because it is static, this opens once per process, and every later fixture reuses the same
    // descriptor.
    static int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    rpc::HelperLog::setStandardErrorDescriptor(devNull);
    model.objectWillChange.subscribe([this] { ++announcements; });
}

TrayModelFixture::~TrayModelFixture()
{
    // A fresh sink replaces this fixture's log, so later tests cannot write into a recorder that
    // is about to be destroyed.
    platform::unifiedlog::setSink(std::make_shared<platform::RecordingLogSink>());
}

void TrayModelFixture::update(const std::string& text)
{
    auto value = json(text);
    // ASSERT_TRUE returns from this void function, so text that is not a JSON object fails the
    // test and leaves the model untouched.
    ASSERT_TRUE(value.dictValue()) << text;
    model.update(*value.dictValue());
}

std::vector<std::string> TrayModelFixture::trayLog() const
{
    std::vector<std::string> messages;
    for (const auto& record : log->records())
        if (record.category == "Tray")
            messages.push_back(record.message);
    return messages;
}

std::string eventJSON(const std::string& id, const std::string& account, double start, double end,
                      const std::string& extra)
{
    // Rounds seconds to the nearest whole millisecond before formatting, so 1.5 becomes "1500" and
    // 0.0004 becomes "0".
    auto ms = [](double seconds) { return std::to_string(static_cast<long long>(std::llround(seconds * 1000))); };
    return R"({"id":")" + id + R"(","accountId":")" + account + R"(","startTime":)" + ms(start) +
           R"(,"endTime":)" + ms(end) + (extra.empty() ? "" : "," + extra) + "}";
}

} // namespace calvora::testing
