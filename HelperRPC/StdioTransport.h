// The helper's end of the command channel. A reader thread splits standard
// input into lines and decodes each as a request, which runs on the main
// loop; responses and events are written from the main thread, one JSON
// object with sorted keys per line.
#pragma once

#include "HelperRPC/RPCRecords.h"
#include "Platform/MainLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace rpc {

class StdioTransport : public std::enable_shared_from_this<StdioTransport> {
public:
    using OutputWriter = std::function<void(std::string_view line)>;
    using RequestHandler = std::function<void(const RPCRequest&)>;

    struct Options {
        // Receives each whole output line, newline included.
        OutputWriter outputWriter = standardOutputWriter();
        // Where requests are read from.
        int inputDescriptor = 0;
        // Runs on the reader thread at the end of input, after the closing
        // log line; by default it queues the loop's exit with status 0.
        std::function<void()> onEndOfInput;
    };

    static std::shared_ptr<StdioTransport> create(platform::MainLoop& loop, Options options);
    static std::shared_ptr<StdioTransport> create(platform::MainLoop& loop)
    {
        return create(loop, Options{});
    }

    // Writes each line to the process's standard output.
    static OutputWriter standardOutputWriter();

    // Installs the request handler, replacing any earlier one.
    void onMessage(RequestHandler handler);
    // Starts the detached reader thread and returns at once.
    void startReading();
    // Decodes one line (without its newline) and queues its request on the
    // main loop; answers whether a request was decoded. Reader thread.
    bool processLine(std::string_view line);

    // Main thread.
    void sendResponse(std::int64_t id, std::optional<AnyCodable> result,
                      std::optional<std::string> error = std::nullopt);
    void sendEvent(const std::string& method, std::optional<JSONDict> params = std::nullopt);

private:
    StdioTransport(platform::MainLoop& loop, Options options);
    void write(const AnyCodable& record);

    platform::MainLoop& loop_;
    Options options_;
    std::mutex handlerMutex_;
    RequestHandler onRequest_;
};

} // namespace rpc
