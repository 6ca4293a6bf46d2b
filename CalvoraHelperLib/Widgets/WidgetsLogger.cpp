#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"

#include "HelperRPC/HelperLog.h"
#include "Platform/FileDescriptor.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/UnifiedLog.h"
#include "Platform/UserDatabase.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// "yyyy-MM-dd HH:mm:ss.SSS" in the device's time zone.
std::string timeStamp(double instant)
{
    double totalMillis = std::floor(instant * 1000 + 0.5);
    if (!std::isfinite(totalMillis) || std::fabs(totalMillis) > 1e17)
        totalMillis = 0;
    auto whole = static_cast<long long>(totalMillis);
    long long millis = ((whole % 1000) + 1000) % 1000;
    auto seconds = static_cast<std::time_t>((whole - millis) / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

bool isRedactableHome(std::string_view home)
{
    return !home.empty() && home != "/";
}

} // namespace

std::optional<std::string> widgetAppGroupId()
{
    return std::nullopt;
}

std::optional<std::filesystem::path> widgetAppGroupContainer()
{
    return std::nullopt;
}

WidgetsLogger& WidgetsLogger::shared()
{
    // Never destroyed: any thread may log while the process exits. Its
    // queue's worker is left running then; lines still queued are lost.
    static WidgetsLogger* logger = new WidgetsLogger([] {
        Options options;
        options.realHomeDir = platform::realUserHomeDirectory();
        options.processHomeDir = platform::processHomeDirectory;
        options.clock = &platform::SystemClock::shared();
        return options;
    }());
    return *logger;
}

WidgetsLogger::WidgetsLogger(Options options)
    : options_(std::move(options)), serialQueue_(std::string(kQueueLabel))
{
    if (!options_.clock)
        options_.clock = &platform::SystemClock::shared();
}

WidgetsLogger::~WidgetsLogger()
{
    serialQueue_.drain();
}

void WidgetsLogger::info(std::string_view message)
{
    log("info", message, false);
}

void WidgetsLogger::warn(std::string_view message)
{
    log("warn", message, true);
}

void WidgetsLogger::error(std::string_view message)
{
    log("error", message, true);
}

void WidgetsLogger::log(std::string_view level, std::string_view message, bool errorType)
{
    serialQueue_.async([this, level = std::string(level), text = std::string(message)] {
        writeToFile(level, text);
    });
    platform::unifiedlog::sink()->write(std::string(kSubsystem), std::string(kCategory),
                                        errorType ? platform::LogType::Error
                                                  : platform::LogType::Info,
                                        std::string(message));
}

std::string WidgetsLogger::redactText(std::string_view text) const
{
    std::string result(text);
    if (options_.realHomeDir && isRedactableHome(*options_.realHomeDir))
        replaceAll(result, *options_.realHomeDir, "~");
    if (options_.processHomeDir) {
        std::string home = options_.processHomeDir();
        if (isRedactableHome(home))
            replaceAll(result, home, "~");
    }
    return result;
}

// Every step works relative to the opened "logs" folder and follows no
// symbolic link there, so a line never lands outside that folder; a log
// that is not a regular file is left alone and the line dropped.
void WidgetsLogger::writeToFile(const std::string& level, const std::string& message)
{
    if (!options_.container)
        return;
    std::optional<std::filesystem::path> container = options_.container();
    if (!container)
        return;
    Descriptor containerFd(::open(container->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (containerFd.fd < 0)
        return;
    const std::string logs(kLogsFolder);
    struct stat info {};
    if (::fstatat(containerFd.fd, logs.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        (void)::mkdirat(containerFd.fd, logs.c_str(), 0777); // failure: the open below tells
    Descriptor logsFd(
        ::openat(containerFd.fd, logs.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (logsFd.fd < 0)
        return;

    // Rotation looks at the size before this line, so the file passes the
    // bound by at most one line.
    const std::string name(kLogFileName), oldName(kOldLogFileName);
    if (::fstatat(logsFd.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        static_cast<std::int64_t>(info.st_size) > options_.maxSizeBytes) {
        (void)::unlinkat(logsFd.fd, oldName.c_str(), 0);
        (void)::renameat(logsFd.fd, name.c_str(), logsFd.fd, oldName.c_str());
    }

    std::string line = "[" + timeStamp(options_.clock->now()) + "] [" + level + "] (" +
                       std::string(kCategory) + ") " +
                       rpc::HelperLog::singleLine(redactText(message)) + "\n";

    Descriptor file(::openat(logsFd.fd, name.c_str(),
                             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                             0666));
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    (void)platform::writeAll(file.fd, line);
}

} // namespace calvora
