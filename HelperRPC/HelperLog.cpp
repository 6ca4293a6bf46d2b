#include "HelperRPC/HelperLog.h"

#include "Platform/FileDescriptor.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/UnifiedLog.h"

#include <atomic>
#include <mutex>

namespace rpc {

namespace {

std::mutex& subsystemMutex()
{
    static auto* mutex = new std::mutex; // never destroyed: any thread may log at exit
    return *mutex;
}

std::string& subsystemStorage()
{
    static auto* subsystem = new std::string(
        platform::ProgramIdentity::shared().bundleIdentifier.value_or("com.duzozozizu.zaviveze"));
    return *subsystem;
}

std::atomic<int> standardError{2};

void record(char letter, platform::LogType type, std::string_view category, std::string_view message)
{
    std::string line;
    line.reserve(category.size() + message.size() + 5);
    line += letter;
    line += '|';
    line += category;
    line += '|';
    line += HelperLog::singleLine(message);
    line += '\n';
    {
        // One writer at a time, so a line longer than the pipe's atomic
        // size still arrives whole.
        static auto* writeMutex = new std::mutex;
        std::lock_guard lock(*writeMutex);
        platform::writeAll(standardError.load(), line);
    }
    platform::unifiedlog::sink()->write(HelperLog::subsystem(), std::string(category), type,
                                        std::string(message));
}

} // namespace

std::string HelperLog::singleLine(std::string_view message)
{
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        char c = message[i];
        if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

void HelperLog::info(std::string_view category, std::string_view message)
{
    record('I', platform::LogType::Info, category, message);
}

void HelperLog::warn(std::string_view category, std::string_view message)
{
    record('W', platform::LogType::Error, category, message);
}

void HelperLog::error(std::string_view category, std::string_view message)
{
    record('E', platform::LogType::Error, category, message);
}

std::string HelperLog::subsystem()
{
    std::lock_guard lock(subsystemMutex());
    return subsystemStorage();
}

void HelperLog::setSubsystem(std::string subsystem)
{
    std::lock_guard lock(subsystemMutex());
    subsystemStorage() = std::move(subsystem);
}

void HelperLog::setStandardErrorDescriptor(int fd)
{
    standardError.store(fd);
}

} // namespace rpc
