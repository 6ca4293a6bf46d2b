// The helper's end of the command channel. A reader thread splits standard
// input into lines, which the main loop decodes and runs as requests, the
// lines of one read as one job; responses and events are written from the main thread, one JSON
// object with sorted keys per line. Output lines are gathered while the
// main loop has queued work and written together once it has run, so a
// burst of requests costs few writes and a waiting host is never kept
// waiting for more input. Either end may be non-blocking.
#pragma once

#include "HelperRPC/RPCRecords.h"
#include "Platform/MainLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rpc {

class StdioTransport : public std::enable_shared_from_this<StdioTransport> {
public:
    ~StdioTransport();
    using OutputWriter = std::function<void(std::string_view line)>;
    // Owns the request it is given: it may move the parameters out.
    using RequestHandler = std::function<void(RPCRequest&&)>;

    struct Options {
        // When set, receives each whole output line at once, newline
        // included; otherwise lines go to `outputDescriptor`, gathered.
        OutputWriter outputWriter;
        int outputDescriptor = 1;
        // Where requests are read from.
        int inputDescriptor = 0;
        // Runs on the main thread once input has ended and every request
        // read has been answered (at most `endOfInputGrace` seconds later);
        // by default it queues the loop's exit with status 0.
        std::function<void()> onEndOfInput;
        double endOfInputGrace = 10.0;
    };

    static std::shared_ptr<StdioTransport> create(platform::MainLoop& loop, Options options);
    static std::shared_ptr<StdioTransport> create(platform::MainLoop& loop)
    {
        return create(loop, Options{});
    }

    // Installs the request handler, replacing any earlier one.
    void onMessage(RequestHandler handler);
    // Starts the detached reader thread and returns at once.
    void startReading();
    // Decodes one line (without its newline) and queues its request on the
    // main loop; answers whether a request was decoded. Any thread.
    bool processLine(std::string_view line);
    // The input has ended: runs `first` (the reader's closing log line) on
    // the main loop once the lines read before have run, then
    // `onEndOfInput` after the replies still owed. Any thread.
    void endOfInput(std::function<void()> first = nullptr);

    // Writes the gathered output now. Main thread.
    void flush();

    // Main thread.
    void sendResponse(std::int64_t id, std::optional<AnyCodable> result,
                      std::optional<std::string> error = std::nullopt);
    void sendEvent(const std::string& method, std::optional<JSONDict> params = std::nullopt);

private:
    StdioTransport(platform::MainLoop& loop, Options options);
    void write(const AnyCodable& record);
    void finishIfAnswered();
    // Decodes and logs one line. Any thread.
    std::optional<RPCRequest> decodeLine(std::string_view line);
    // Queues requests on the main loop as one job, in order. Any thread.
    void queue(std::vector<RPCRequest> requests);
    // Queues the lines (each ending in a newline) as one job that decodes
    // and runs them in order. Any thread.
    void queueLines(std::string lines);
    RequestHandler handler();
    // Runs one request, counting it as owed a reply when it has an id. Main thread.
    void run(const RequestHandler& handler, RPCRequest&& request);

    platform::MainLoop& loop_;
    Options options_;
    std::mutex handlerMutex_;
    RequestHandler onRequest_;
    // Main thread.
    std::string pendingOutput_;
    int unanswered_ = 0;
    bool inputEnded_ = false;
    bool finished_ = false;
    bool outputLost_ = false; // a write has failed (logged once)
};

} // namespace rpc
