/*
 * Stands in for the desktop workspace: tests script which applications handle which types and
 * schemes, and queries answer from those maps, counting each. Requests to set a default go through
 * receive, which records them and then either finishes them at once or queues them until answer,
 * answerNext or a main-loop timer takes them. finish applies the change or the scripted failure,
 * then calls the completion. One mutex guards all state, and completions run with it released.
 */
#include "Platform/RecordingWorkspace.h"

#include <algorithm>
#include <filesystem>

namespace platform {

void RecordingWorkspace::addKnownContentType(const std::string& type)
{
    std::lock_guard lock(mutex_);
    knownTypes_.insert(type);
}

void RecordingWorkspace::setApplications(const std::string& type, std::vector<std::string> applications)
{
    std::lock_guard lock(mutex_);
    // Replaces the list outright; its first entry acts as the default, and finish moves a
    // successful application there.
    typeApplications_[type] = std::move(applications);
}

void RecordingWorkspace::setSchemeApplication(const std::string& scheme, std::optional<std::string> application)
{
    std::lock_guard lock(mutex_);
    // An empty optional removes the scheme, so applicationToOpenURL then answers nothing for it.
    if (application)
        schemeApplications_[scheme] = *application;
    else
        schemeApplications_.erase(scheme);
}

void RecordingWorkspace::setDisplayName(const std::string& application, std::string name)
{
    std::lock_guard lock(mutex_);
    displayNames_[application] = std::move(name);
}

void RecordingWorkspace::installApplication(const std::string& bundleIdentifier, std::string application)
{
    std::lock_guard lock(mutex_);
    installed_[bundleIdentifier] = std::move(application);
}

void RecordingWorkspace::failRequestsFor(const std::string& target, std::string error)
{
    std::lock_guard lock(mutex_);
    failures_[target] = std::move(error);
}

void RecordingWorkspace::answerImmediately()
{
    std::lock_guard lock(mutex_);
    answering_ = Answering::Immediately;
}

void RecordingWorkspace::answerWhenTold()
{
    std::lock_guard lock(mutex_);
    answering_ = Answering::WhenTold;
}

void RecordingWorkspace::answerAfter(MainLoop& loop, double seconds)
{
    std::lock_guard lock(mutex_);
    answering_ = Answering::AfterDelay;
    delayLoop_ = &loop;
    delay_ = seconds;
}

std::vector<RecordingWorkspace::Request> RecordingWorkspace::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t RecordingWorkspace::queryCount() const
{
    std::lock_guard lock(mutex_);
    return queries_;
}

std::vector<std::string> RecordingWorkspace::applicationLookups() const
{
    std::lock_guard lock(mutex_);
    return lookups_;
}

size_t RecordingWorkspace::pendingAnswers() const
{
    std::lock_guard lock(mutex_);
    return pending_.size();
}

bool RecordingWorkspace::answerNext()
{
    return answer(0);
}

bool RecordingWorkspace::answer(size_t index)
{
    Pending pending;
    {
        std::lock_guard lock(mutex_);
        if (index >= pending_.size())
            return false;
        // The request is taken out under the lock but finished outside it, because finish locks
        // the mutex itself.
        pending = std::move(pending_[index]);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    finish(std::move(pending));
    return true;
}

void RecordingWorkspace::finish(Pending pending)
{
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        const auto& request = pending.request;
        // A scripted failure for the target wins over any change: the completion gets the error
        // and the maps stay as they were.
        if (auto failure = failures_.find(request.target); failure != failures_.end()) {
            error = failure->second;
        } else if (request.kind == Request::Kind::ContentType) {
            auto& applications = typeApplications_[request.target];
            // Moves the application to the front without duplicates: [a, b, c] with b becomes [b,
            // a, c].
            std::erase(applications, request.application);
            applications.insert(applications.begin(), request.application);
        } else {
            schemeApplications_[request.target] = request.application;
        }
    }
    // Called without the lock held, so a completion may query or script this workspace without
    // deadlocking on the non-recursive mutex.
    pending.completion(std::move(error));
}

void RecordingWorkspace::receive(Request request, Completion completion)
{
    Answering answering;
    MainLoop* loop;
    double delay;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        answering = answering_;
        loop = delayLoop_;
        delay = delay_;
        // The mode is copied under the lock so a concurrent answerImmediately or answerAfter
        // cannot change it partway through one request.
        if (answering != Answering::Immediately)
            pending_.push_back({request, std::move(completion)});
    }
    if (answering == Answering::Immediately)
        finish({std::move(request), std::move(completion)});
    else if (answering == Answering::AfterDelay)
        loop->addTimer(delay, [this] { answerNext(); });
}

bool RecordingWorkspace::knowsContentType(const std::string& type) const
{
    std::lock_guard lock(mutex_);
    ++queries_;
    return knownTypes_.count(type) != 0;
}

std::vector<std::string> RecordingWorkspace::applicationsToOpenContentType(const std::string& type) const
{
    std::lock_guard lock(mutex_);
    ++queries_;
    auto found = typeApplications_.find(type);
    return found == typeApplications_.end() ? std::vector<std::string>{} : found->second;
}

std::optional<std::string> RecordingWorkspace::applicationToOpenURL(const std::string& url) const
{
    std::lock_guard lock(mutex_);
    ++queries_;
    // The scheme is the text before the first colon: mailto:someone gives mailto; with no colon
    // the whole URL is taken as the scheme.
    auto found = schemeApplications_.find(url.substr(0, url.find(':')));
    if (found == schemeApplications_.end())
        return std::nullopt;
    return found->second;
}

std::string RecordingWorkspace::displayName(const std::string& application) const
{
    std::lock_guard lock(mutex_);
    ++queries_;
    auto found = displayNames_.find(application);
    if (found != displayNames_.end())
        return found->second;
    // Without a scripted name, the file name minus its last extension: /apps/Editor.desktop gives
    // Editor.
    return std::filesystem::path(application).stem().string();
}

std::optional<std::string> RecordingWorkspace::urlForApplication(const std::string& bundleIdentifier) const
{
    // Identifiers that fail this check are rejected before locking, so they count as no query and
    // are not recorded as lookups.
    if (!isPlainBundleIdentifier(bundleIdentifier))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    ++queries_;
    lookups_.push_back(bundleIdentifier);
    auto found = installed_.find(bundleIdentifier);
    if (found != installed_.end())
        return found->second;
    return std::nullopt;
}

void RecordingWorkspace::setDefaultApplicationForContentType(const std::string& application,
                                                             const std::string& type, Completion completion)
{
    receive({Request::Kind::ContentType, application, type}, std::move(completion));
}

void RecordingWorkspace::setDefaultApplicationForURLScheme(const std::string& application,
                                                           const std::string& scheme, Completion completion)
{
    receive({Request::Kind::URLScheme, application, scheme}, std::move(completion));
}

std::vector<std::string> RecordingWorkspace::openedURLs() const
{
    std::lock_guard lock(mutex_);
    return openedURLs_;
}

void RecordingWorkspace::setOpenSucceeds(bool succeed)
{
    std::lock_guard lock(mutex_);
    openSucceeds_ = succeed;
}

bool RecordingWorkspace::open(const std::string& url)
{
    std::lock_guard lock(mutex_);
    openedURLs_.push_back(url);
    // The URL is recorded whether or not the open is scripted to succeed.
    return openSucceeds_;
}

} // namespace platform
