// Arbitrary bytes as one line of the command channel: decoding never
// crashes, a line holding a NUL byte never decodes, and whatever decodes
// survives a write and a re-read.
#include "HelperRPC/HelperLog.h"
#include "HelperRPC/JSON.h"
#include "HelperRPC/StdioTransport.h"
#include "Platform/UnifiedLog.h"

#include <cstdlib>
#include <fcntl.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::TestLoop* loop = [] {
        rpc::HelperLog::setStandardErrorDescriptor(::open("/dev/null", O_WRONLY));
        platform::unifiedlog::setSink(std::make_shared<platform::RecordingLogSink>());
        return new platform::TestLoop();
    }();
    static std::string lastOutput;
    static auto transport = [] {
        rpc::StdioTransport::Options options;
        options.outputWriter = [](std::string_view line) { lastOutput = line; };
        return rpc::StdioTransport::create(*loop, options);
    }();
    static bool installed = [] {
        transport->onMessage([](const rpc::RPCRequest& request) {
            if (request.id)
                transport->sendResponse(*request.id, request.params);
        });
        return true;
    }();
    (void)installed;

    std::string_view line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string_view::npos)
        return 0; // the reader never hands over a newline
    lastOutput.clear();
    if (transport->processLine(line)) {
        if (line.find('\0') != std::string_view::npos)
            std::abort(); // a NUL byte is never part of the one JSON text of a line
        loop->runUntilIdle();
        if (!lastOutput.empty() && !rpc::parseJSON(lastOutput.substr(0, lastOutput.size() - 1)))
            std::abort(); // everything written must read back
    }
    return 0;
}
