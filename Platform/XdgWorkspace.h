// The workspace of a freedesktop.org desktop: default applications come from
// the mimeapps.list files of the XDG configuration and data directories,
// applications are the desktop entries in the "applications" folders, URL
// schemes are the types "x-scheme-handler/<scheme>", and the MIME database
// ("mime/types") says which types exist. Setting a default rewrites the
// user's own mimeapps.list atomically (through a symbolic link to its
// target, keeping the link), dropping the application from that file's
// removed associations of the type, and succeeds only when the application
// then reads back as the default. Queries run on the caller's thread; writes
// run one at a time on the workspace's own thread, which answers them.
// Destroying the workspace waits for the writes asked for.
#pragma once

#include "Platform/SerialQueue.h"
#include "Platform/UserDirectories.h"
#include "Platform/Workspace.h"

#include <filesystem>

namespace platform {

class XdgWorkspace final : public Workspace {
public:
    explicit XdgWorkspace(UserDirectories directories);

    bool knowsContentType(const std::string& type) const override;
    std::vector<std::string> applicationsToOpenContentType(const std::string& type) const override;
    std::optional<std::string> applicationToOpenURL(const std::string& url) const override;
    std::string displayName(const std::string& application) const override;
    std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const override;
    void setDefaultApplicationForContentType(const std::string& application, const std::string& type,
                                             Completion completion) override;
    void setDefaultApplicationForURLScheme(const std::string& application, const std::string& scheme,
                                           Completion completion) override;

private:
    std::vector<std::filesystem::path> associationFiles() const;
    std::vector<std::filesystem::path> applicationFolders() const;
    std::optional<std::filesystem::path> resolve(const std::string& desktopId) const;
    // The applications that open the type, the default first; only the
    // first when `firstOnly` (which spares reading every desktop entry).
    std::vector<std::string> openers(const std::string& type, bool firstOnly) const;
    std::optional<std::string> setDefault(const std::string& application, const std::string& type);

    UserDirectories directories_;
    SerialQueue writes_{"xdg-workspace"}; // last: joined before the rest goes
};

} // namespace platform
