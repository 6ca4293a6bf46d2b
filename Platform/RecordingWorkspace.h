// A scriptable workspace for tests (and for the helper's test switch): the
// test says which applications open which types and schemes, and how
// requests to set a default are answered: at once, when the test says so
// (from any thread), or after a delay on a main loop. Every request is
// recorded; a successful one makes the application the default, so later
// queries see it. Any thread.
#pragma once

#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

#include <map>
#include <mutex>
#include <set>

namespace platform {

class RecordingWorkspace final : public Workspace {
public:
    struct Request {
        enum class Kind { ContentType, URLScheme };
        Kind kind;
        std::string application;
        std::string target; // the content type or the scheme
        bool operator==(const Request&) const = default;
    };
    enum class Answering { Immediately, WhenTold, AfterDelay };

    RecordingWorkspace() = default;

    // Scripting; call before the code under test runs.
    void addKnownContentType(const std::string& type);
    void setApplications(const std::string& type, std::vector<std::string> applications);
    void setSchemeApplication(const std::string& scheme, std::optional<std::string> application);
    void setDisplayName(const std::string& application, std::string name);
    // The application found for a bundle identifier.
    void installApplication(const std::string& bundleIdentifier, std::string application);
    // Requests for this content type or scheme fail with `error`.
    void failRequestsFor(const std::string& target, std::string error);
    void answerImmediately();
    void answerWhenTold();
    // Answers each request `seconds` after it arrives, on `loop`.
    void answerAfter(MainLoop& loop, double seconds);

    std::vector<Request> requests() const;
    // Every URL handed to `open`, in order; `open` answers `succeed`.
    std::vector<std::string> openedURLs() const;
    void setOpenSucceeds(bool succeed);
    // How many queries (of any kind) the workspace has answered.
    size_t queryCount() const;
    // The bundle identifiers looked up, in order.
    std::vector<std::string> applicationLookups() const;
    size_t pendingAnswers() const;
    // Answers the oldest pending request on the calling thread; false when none.
    bool answerNext();
    // Answers the pending request at `index` (0 is the oldest).
    bool answer(size_t index);

    bool knowsContentType(const std::string& type) const override;
    std::vector<std::string> applicationsToOpenContentType(const std::string& type) const override;
    std::optional<std::string> applicationToOpenURL(const std::string& url) const override;
    std::string displayName(const std::string& application) const override;
    std::optional<std::string> urlForApplication(const std::string& bundleIdentifier) const override;
    void setDefaultApplicationForContentType(const std::string& application, const std::string& type,
                                             Completion completion) override;
    void setDefaultApplicationForURLScheme(const std::string& application, const std::string& scheme,
                                           Completion completion) override;
    bool open(const std::string& url) override;

private:
    struct Pending {
        Request request;
        Completion completion;
    };
    void receive(Request request, Completion completion);
    void finish(Pending pending);

    mutable std::mutex mutex_;
    std::set<std::string> knownTypes_;
    std::map<std::string, std::vector<std::string>> typeApplications_;
    std::map<std::string, std::string> schemeApplications_;
    std::map<std::string, std::string> displayNames_;
    std::map<std::string, std::string> installed_;
    mutable std::vector<std::string> lookups_;
    std::map<std::string, std::string> failures_;
    std::vector<Request> requests_;
    std::vector<std::string> openedURLs_;
    bool openSucceeds_ = true;
    mutable size_t queries_ = 0;
    std::vector<Pending> pending_;
    Answering answering_ = Answering::Immediately;
    MainLoop* delayLoop_ = nullptr;
    double delay_ = 0;
};

} // namespace platform
