/*
 * Formats each record as a "letter|category|message" line for standard error and also hands the
 * raw message to the unified-log sink under the current subsystem. Lines go out one at a time, or
 * are held per thread while a Gathering lives and flushed together. The subsystem sits behind a
 * mutex, and a change counter lets each thread keep its own copy and refresh it only after
 * setSubsystem.
 */
#include "HelperRPC/HelperLog.h"

#include "Platform/FileDescriptor.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/Text.h"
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

// Starts as the bundle identifier, or the fixed fallback without one. It is read and written only
// under subsystemMutex, and never destroyed, like the mutex.
std::string& subsystemStorage()
{
    static auto* subsystem = new std::string(
        platform::ProgramIdentity::shared().bundleIdentifier.value_or("com.duzozozizu.zaviveze"));
    return *subsystem;
}

// Counts changes of the subsystem, so that a thread copies it only after one.
std::atomic<unsigned> subsystemChanges{0};

// This thread's copy of the subsystem, for records: taken again only after
// the subsystem has changed, so a record copies no text.
const std::string& subsystemForRecords()
{
    thread_local std::string copy;
    thread_local unsigned copied = 0;
    thread_local bool taken = false;
    // The acquire load pairs with the release increment in setSubsystem, so a thread that sees a
    // new count also sees the new text.
    if (!taken || copied != subsystemChanges.load(std::memory_order_acquire)) {
        std::lock_guard lock(subsystemMutex());
        copy = subsystemStorage();
        copied = subsystemChanges.load(std::memory_order_relaxed);
        taken = true;
    }
    return copy;
}

// Descriptor 2 until setStandardErrorDescriptor changes it; atomic because any thread may write
// while it is changed.
std::atomic<int> standardError{2};

constexpr size_t kMaxGathered = 1 << 16;

struct GatheredLines {
    // Counts the nested Gathering objects alive on this thread; lines are held while it is above
    // zero.
    int depth = 0;
    std::string lines;
};
thread_local GatheredLines gathered;

void writeStandardError(std::string_view lines)
{
    // One writer at a time, so a line longer than the pipe's atomic
    // size still arrives whole.
    static auto* writeMutex = new std::mutex;
    std::lock_guard lock(*writeMutex);
    platform::writeAll(standardError.load(), lines);
}

void appendLine(std::string& out, char letter, std::string_view category, std::string_view message)
{
    // The extra 4 covers the letter, the two separators and the newline; escaping may still grow
    // the message.
    out.reserve(out.size() + category.size() + message.size() + 4);
    out += letter;
    out += '|';
    out += category;
    out += '|';
    platform::text::appendOneLineLogText(out, message);
    out += '\n';
}

void record(char letter, platform::LogType type, std::string_view category, std::string_view message)
{
    if (gathered.depth > 0) {
        appendLine(gathered.lines, letter, category, message);
        // Flushing at the threshold bounds a long burst's buffer; gathering continues afterwards.
        if (gathered.lines.size() >= kMaxGathered) {
            writeStandardError(gathered.lines);
            gathered.lines.clear();
        }
    } else {
        std::string line;
        appendLine(line, letter, category, message);
        writeStandardError(line);
    }
    // The unified log gets the message at once even while stderr lines are held, so the two
    // outputs can differ in timing.
    platform::unifiedlog::sink()->write(subsystemForRecords(), category, type, message);
}

} // namespace

HelperLog::Gathering::Gathering()
{
    ++gathered.depth;
}

HelperLog::Gathering::~Gathering()
{
    // Only the outermost Gathering flushes.
    if (--gathered.depth == 0 && !gathered.lines.empty()) {
        writeStandardError(gathered.lines);
        gathered.lines.clear();
    }
}

void HelperLog::info(std::string_view category, std::string_view message)
{
    record('I', platform::LogType::Info, category, message);
}

void HelperLog::warn(std::string_view category, std::string_view message)
{
    // Warnings use the unified log's Error type; only the 'W' letter tells them apart from errors.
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
    subsystemChanges.fetch_add(1, std::memory_order_release);
}

void HelperLog::setStandardErrorDescriptor(int fd)
{
    standardError.store(fd);
}

} // namespace rpc
