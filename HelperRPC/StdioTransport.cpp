#include "HelperRPC/StdioTransport.h"

#include "HelperRPC/HelperLog.h"
#include "HelperRPC/JSON.h"
#include "Platform/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace rpc {

namespace {

// Output gathered beyond this is written at once rather than at the end of
// the loop's current work.
constexpr size_t kMaxGatheredOutput = 1 << 16;

} // namespace

StdioTransport::StdioTransport(platform::MainLoop& loop, Options options)
    : loop_(loop), options_(std::move(options))
{
    if (!options_.onEndOfInput)
        options_.onEndOfInput = [&loop] { loop.postExit(0); };
}

StdioTransport::~StdioTransport()
{
    flush();
}

std::shared_ptr<StdioTransport> StdioTransport::create(platform::MainLoop& loop, Options options)
{
    return std::shared_ptr<StdioTransport>(new StdioTransport(loop, std::move(options)));
}

void StdioTransport::onMessage(RequestHandler handler)
{
    std::lock_guard lock(handlerMutex_);
    onRequest_ = std::move(handler);
}

void StdioTransport::startReading()
{
    HelperLog::info("RPC", "Started reading from stdin");
    std::weak_ptr<StdioTransport> weak = weak_from_this();
    int fd = options_.inputDescriptor;
    std::thread([weak, fd] {
        std::string buffer;
        size_t scanned = 0; // bytes of `buffer` known to hold no newline
        char chunk[65536];
        std::optional<int> failure;
        for (;;) {
            ssize_t count = ::read(fd, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A non-blocking pipe with nothing in it yet: wait for data.
                if (platform::waitUntilReady(fd, POLLIN))
                    continue;
            }
            if (count < 0)
                failure = errno;
            if (count <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(count));
            // The complete lines of this read go to the main loop as one
            // job; a line still being read stays.
            size_t newline = std::string_view(buffer).substr(scanned).rfind('\n');
            if (newline == std::string::npos) {
                scanned = buffer.size();
                continue;
            }
            size_t end = scanned + newline + 1;
            std::string lines;
            if (end == buffer.size())
                lines.swap(buffer);
            else {
                lines.assign(buffer, 0, end);
                buffer.erase(0, end);
            }
            scanned = buffer.size();
            if (auto transport = weak.lock())
                transport->queueLines(std::move(lines));
        }
        auto logEnd = [failure] {
            if (failure)
                HelperLog::warn("RPC", std::string("Reading stdin failed: ") + std::strerror(*failure)
                                           + " — exiting helper process");
            else
                HelperLog::info("RPC", "stdin closed — exiting helper process");
        };
        // After the log lines of the requests read before.
        if (auto transport = weak.lock())
            transport->endOfInput(logEnd);
        else
            logEnd();
    }).detach();
}

void StdioTransport::endOfInput(std::function<void()> first)
{
    // Posted behind every request already read, so those have started.
    loop_.post([self = shared_from_this(), first = std::move(first)] {
        if (first)
            first();
        if (self->inputEnded_)
            return;
        self->inputEnded_ = true;
        self->finishIfAnswered();
        if (!self->finished_)
            self->loop_.addTimer(self->options_.endOfInputGrace, [self] {
                if (!self->finished_) {
                    HelperLog::warn("RPC", "Requests still unanswered at the end of input: "
                                               + std::to_string(self->unanswered_));
                    self->finished_ = true;
                    self->flush();
                    self->options_.onEndOfInput();
                }
            });
    });
}

void StdioTransport::finishIfAnswered()
{
    if (!inputEnded_ || finished_ || unanswered_ > 0)
        return;
    finished_ = true;
    options_.onEndOfInput();
}

std::optional<RPCRequest> StdioTransport::decodeLine(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    std::optional<RPCRequest> request;
    if (auto json = parseJSON(line))
        request = RPCRequest::decode(std::move(*json));
    if (!request) {
        HelperLog::warn("RPC", "Failed to decode RPC request from stdin");
        return std::nullopt;
    }
    HelperLog::info("RPC", "Dispatching request: " + request->method);
    return request;
}

StdioTransport::RequestHandler StdioTransport::handler()
{
    std::lock_guard lock(handlerMutex_);
    return onRequest_;
}

void StdioTransport::run(const RequestHandler& handler, RPCRequest&& request)
{
    if (!handler)
        return;
    if (request.id)
        ++unanswered_;
    handler(std::move(request));
}

void StdioTransport::queue(std::vector<RPCRequest> requests)
{
    if (requests.empty())
        return;
    loop_.post([self = shared_from_this(), handler = handler(), requests = std::move(requests)]() mutable {
        HelperLog::Gathering gathering;
        for (auto& request : requests)
            self->run(handler, std::move(request));
    });
}

void StdioTransport::queueLines(std::string lines)
{
    // Read, built and freed on one thread, requests cost the allocator
    // least: decoding here, not on the reader thread, halved the time of a
    // burst of small requests.
    loop_.post([self = shared_from_this(), lines = std::move(lines)] {
        auto handler = self->handler();
        HelperLog::Gathering gathering;
        std::string_view rest(lines);
        for (size_t newline; (newline = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(newline + 1))
            if (auto request = self->decodeLine(rest.substr(0, newline)))
                self->run(handler, std::move(*request));
    });
}

bool StdioTransport::processLine(std::string_view line)
{
    auto request = decodeLine(line);
    if (!request)
        return false;
    std::vector<RPCRequest> one;
    one.push_back(std::move(*request));
    queue(std::move(one));
    return true;
}

void StdioTransport::write(const AnyCodable& record)
{
    std::string line = toJSONText(record);
    line += '\n';
    if (options_.outputWriter) {
        options_.outputWriter(line);
        return;
    }
    bool first = pendingOutput_.empty();
    pendingOutput_ += line;
    if (pendingOutput_.size() >= kMaxGatheredOutput)
        flush();
    else if (first)
        // Runs after the work queued now: the replies of a burst of
        // requests leave together, and a lone reply leaves at once.
        loop_.post([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->flush();
        });
}

void StdioTransport::flush()
{
    if (pendingOutput_.empty())
        return;
    // A failed write (the host has gone) drops the output, said once in the
    // log; the helper still ends normally when its input closes.
    if (!platform::writeAll(options_.outputDescriptor, pendingOutput_) && !outputLost_) {
        outputLost_ = true;
        HelperLog::warn("RPC", std::string("Writing to stdout failed: ") + std::strerror(errno)
                                   + " — replies and events are lost");
    }
    pendingOutput_.clear();
}

void StdioTransport::sendResponse(std::int64_t id, std::optional<AnyCodable> result,
                                  std::optional<std::string> error)
{
    write(RPCResponse{id, std::move(result), std::move(error)}.encode());
    if (unanswered_ > 0)
        --unanswered_;
    finishIfAnswered();
}

void StdioTransport::sendEvent(const std::string& method, std::optional<JSONDict> params)
{
    RPCEvent event{method, std::nullopt};
    if (params)
        event.params.emplace(std::move(*params));
    write(event.encode());
}

} // namespace rpc
