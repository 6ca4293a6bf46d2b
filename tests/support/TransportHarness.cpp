/*
 * Points the global log sink at the harness's recording sink, silences the helper's stderr, and
 * builds a StdioTransport on a test loop whose output writer appends each line to lines. send
 * hands one line to the transport and then runs the loop until idle, so work the transport queued
 * on the loop has written its replies before the test looks.
 */
#include "tests/support/TransportHarness.h"

#include "HelperRPC/HelperLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace calvora::testing {

TransportHarness::TransportHarness()
{
    platform::unifiedlog::setSink(log);
    // Keep the test output clean; stderr lines are checked end to end.
    static int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    rpc::HelperLog::setStandardErrorDescriptor(devNull);
    rpc::StdioTransport::Options options;
    options.outputWriter = [this](std::string_view line) { lines.emplace_back(line); };
    options.onEndOfInput = [] {};
    transport = rpc::StdioTransport::create(loop, std::move(options));
}

TransportHarness::~TransportHarness()
{
    // A fresh sink replaces this harness's log, so later records no longer reach it.
    platform::unifiedlog::setSink(std::make_shared<platform::RecordingLogSink>());
}

std::vector<rpc::AnyCodable> TransportHarness::output() const
{
    std::vector<rpc::AnyCodable> values;
    for (const auto& line : lines)
        values.push_back(json(line));
    return values;
}

std::vector<std::string> TransportHarness::logMessages(const std::string& category) const
{
    std::vector<std::string> messages;
    for (const auto& record : log->records())
        if (category.empty() || record.category == category)
            messages.push_back(record.message);
    return messages;
}

void TransportHarness::send(const std::string& line)
{
    transport->processLine(line);
    loop.runUntilIdle();
}

rpc::AnyCodable json(const std::string& text)
{
    std::string error;
    auto value = rpc::parseJSON(text, &error);
    EXPECT_TRUE(value.has_value()) << error << " in " << text;
    return value.value_or(rpc::AnyCodable());
}

} // namespace calvora::testing
