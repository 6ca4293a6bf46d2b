// The workspace of a freedesktop.org desktop. Which application opens a type
// follows the desktop's own order of association files: for each level
// ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications,
// $XDG_DATA_DIRS/applications) the "<desktop>-mimeapps.list" of each name in
// XDG_CURRENT_DESKTOP, then "mimeapps.list", then (data levels) the legacy
// "defaults.list" and the "mimeinfo.cache" of the applications' declared
// types; a type's defaults come before its added associations, removals hide
// associations of the levels below, and a type without an opener falls back
// to its parent types (the MIME database's "aliases" and "subclasses").
// Applications are the desktop entries of the "applications" folders (linked
// subfolders included, link loops not followed) that load as applications
// (Type=Application, TryExec and Exec found on PATH); an entry's desktop id is
// its path below its applications folder with "/" written "-", the one given
// a claim included. A claim given an entry outside every applications folder
// uses the first id, in the folders' order, under which an installed link
// leads to that very file. Every one of these files is read with the
// desktop's own key-file parser (KeyFile), so escapes, whitespace and what
// makes a file invalid (then ignored whole) are what the desktop sees, and
// `gio mime` prints the same answers. The files are read afresh for every
// question, so a change by anyone is seen at once. URL schemes are the types
// "x-scheme-handler/<scheme>", and the MIME database ("mime/types") says
// which types exist.
//
// Setting a default writes it where it wins: the user's mimeapps.list
// (atomically, through a symbolic link to its target, keeping the link,
// dropping the application from that file's removed associations of the
// type), and the type's entry in each of the user's
// "<desktop>-mimeapps.list" files that rank above it and name the type. All
// or nothing: every file is loaded and checked before any is written, and
// none is written when one is not a valid key file (then the claim succeeds
// only when the application already is the default). It succeeds only when
// the application then reads back as the default.
// Queries run on the caller's thread; writes run one at a time on the
// workspace's own thread, which answers them. Destroying the workspace waits
// for the writes asked for.
#pragma once

#include "Platform/Environment.h"
#include "Platform/SerialQueue.h"
#include "Platform/UserDirectories.h"
#include "Platform/Workspace.h"

#include <filesystem>

namespace platform {

class XdgWorkspace final : public Workspace {
public:
    // The desktop's names come from XDG_CURRENT_DESKTOP and the program
    // search path from PATH, both read once here.
    explicit XdgWorkspace(UserDirectories directories, const Environment& environment = Environment::process());

    bool knowsContentType(const std::string& type) const override;
    std::vector<std::string> applicationsToOpenContentType(const std::string& type) const override;
    std::optional<std::string> applicationToOpenURL(const std::string& url) const override;
    std::string displayName(const std::string& application) const override;
    std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const override;
    void setDefaultApplicationForContentType(const std::string& application, const std::string& type,
                                             Completion completion) override;
    void setDefaultApplicationForURLScheme(const std::string& application, const std::string& scheme,
                                           Completion completion) override;

    // The lowercased names of XDG_CURRENT_DESKTOP that may name a file
    // (letters, digits, "-" and "_"), in order.
    static std::vector<std::string> desktopNames(std::string_view currentDesktop);

private:
    class Registry;
    Registry registry() const;
    std::optional<std::string> setDefault(const std::string& application, const std::string& type);

    UserDirectories directories_;
    std::vector<std::string> desktops_;
    std::optional<std::string> searchPath_;
    SerialQueue writes_{"xdg-workspace"}; // last: joined before the rest goes
};

} // namespace platform
