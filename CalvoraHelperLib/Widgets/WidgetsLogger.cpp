#include "CalvoraHelperLib/Widgets/WidgetsLogger.h"

#include "HelperRPC/HelperLog.h"
#include "Platform/FileDescriptor.h"
#include "Platform/ProgramIdentity.h"
#include "Platform/UnifiedLog.h"
#include "Platform/Environment.h"
#include "Platform/GroupContainer.h"

#include <cerrno>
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

// Every occurrence of `what` replaced, left to right, in one pass.
std::string replacingAll(std::string_view text, std::string_view what, std::string_view with)
{
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
        result.append(text.substr(from, at - from));
        result.append(with);
        from = at + what.size();
    }
    result.append(text.substr(from));
    return result;
}

bool isRedactableHome(std::string_view home)
{
    return !home.empty() && home != "/";
}

} // namespace

std::optional<std::string> widgetAppGroupId(const platform::ProgramIdentity& identity)
{
    auto identifier = identity.infoString("AppGroupIdentifier");
    if (!identifier || identifier->empty())
        return std::nullopt;
    return identifier;
}

std::optional<std::filesystem::path> widgetAppGroupContainer(const platform::ProgramIdentity& identity,
                                                             const platform::UserDirectories& directories)
{
    auto identifier = widgetAppGroupId(identity);
    if (!identifier)
        return std::nullopt;
    return platform::groupContainerPath(*identifier, directories);
}

WidgetsLogger& WidgetsLogger::shared()
{
    // Never destroyed: any thread may log while the process exits. Its
    // queue's worker is left running then; lines still queued are lost.
    static WidgetsLogger* logger = new WidgetsLogger([] {
        Options options;
        if (auto home = platform::UserDirectories::realUserHome())
            options.realHomeDir = home->string();
        options.processHomeDir = [] {
            auto home = platform::Environment::process().value("HOME");
            if (home && !home->empty())
                return *home;
            auto real = platform::UserDirectories::realUserHome();
            return real ? real->string() : std::string();
        };
        options.clock = &platform::SystemClock::shared();
        return options;
    }());
    return *logger;
}

WidgetsLogger::WidgetsLogger(Options options)
    : options_(std::move(options)),
      dateFormatter_(platform::DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss.SSS", platform::Locale::posix(),
                                                          platform::currentTimeZone())),
      serialQueue_(std::string(kQueueLabel))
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
        result = replacingAll(result, *options_.realHomeDir, "~");
    if (options_.processHomeDir) {
        std::string home = options_.processHomeDir();
        if (isRedactableHome(home))
            result = replacingAll(result, home, "~");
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
    // The first writer in a fresh group makes its container.
    int opened = ::open(container->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT) {
        std::error_code ignored;
        std::filesystem::create_directories(*container, ignored);
        opened = ::open(container->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    Descriptor containerFd(opened);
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

    std::string line(1, '[');
    line += dateFormatter_.format(options_.clock->now());
    line += "] [";
    line += level;
    line += "] (";
    line += kCategory;
    line += ") ";
    line += rpc::HelperLog::singleLine(redactText(message));
    line += '\n';

    Descriptor file(::openat(logsFd.fd, name.c_str(),
                             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                             0666));
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    (void)platform::writeAll(file.fd, line);
}

} // namespace calvora
