// A transport wired to a test loop: output lines are collected as parsed
// JSON, log records go to a recording sink. For tests of anything that
// talks to the host.
#pragma once

#include "HelperRPC/JSON.h"
#include "HelperRPC/StdioTransport.h"
#include "Platform/MainLoop.h"
#include "Platform/UnifiedLog.h"

#include <memory>
#include <string>
#include <vector>

namespace calvora::testing {

class TransportHarness {
public:
    TransportHarness();
    ~TransportHarness();

    platform::TestLoop loop;
    std::shared_ptr<rpc::StdioTransport> transport;
    std::shared_ptr<platform::RecordingLogSink> log = std::make_shared<platform::RecordingLogSink>();

    // Raw output lines, each with its newline.
    std::vector<std::string> lines;
    // Output lines parsed back into values.
    std::vector<rpc::AnyCodable> output() const;
    // Log messages of one category, in order ("" for all categories).
    std::vector<std::string> logMessages(const std::string& category = "") const;

    // Feeds a request line through the transport and runs the loop.
    void send(const std::string& line);
};

// Parses JSON text for expectations; fails the test on malformed text.
rpc::AnyCodable json(const std::string& text);

} // namespace calvora::testing
