/*
 * Keeps notifications in memory. LocalNotificationCenter holds pending requests, delivered
 * notifications with their time, categories and a weak delegate under `mutex_`; it calls
 * completions on the calling thread and always grants authorization. TestNotificationCenter
 * records each call for tests and then forwards it to the base. It can be told to refuse
 * authorization or fail adds, and it runs every completion and delegate callback on a thread of
 * its own, joined in `waitForCallbacks` and its destructor. `respond` and `presentInForeground`
 * play the system's side by calling the delegate.
 */
#include "Platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

namespace {

bool listed(const std::vector<std::string>& identifiers, const std::string& identifier)
{
    return std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
}

// Joins with commas for the removal log: {"a", "b"} gives "a,b", and an empty list gives "".
std::string joined(const std::vector<std::string>& identifiers)
{
    std::string text;
    for (const auto& identifier : identifiers)
        text += (text.empty() ? "" : ",") + identifier;
    return text;
}

} // namespace

std::shared_ptr<NotificationCenter> NotificationCenter::current()
{
    // Every call returns the same LocalNotificationCenter, built on the first call.
    static auto center = std::make_shared<LocalNotificationCenter>();
    return center;
}

void LocalNotificationCenter::setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    // Held weakly, so the center does not keep its delegate alive; `delegate()` gives null once
    // the delegate is gone.
    delegate_ = std::move(delegate);
}

std::shared_ptr<NotificationCenterDelegate> LocalNotificationCenter::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void LocalNotificationCenter::setNotificationCategories(NotificationCategorySet categories)
{
    std::lock_guard lock(mutex_);
    categories_ = std::move(categories);
}

void LocalNotificationCenter::requestAuthorization(NotificationAuthorizationOptions,
                                                   AuthorizationCompletion completion)
{
    // Completes at once on the calling thread, granted and with no error; the options are ignored.
    if (completion)
        completion(true, std::nullopt);
}

void LocalNotificationCenter::store(NotificationRequest request, bool delivered)
{
    std::lock_guard lock(mutex_);
    auto sameIdentifier = [&](const auto& identifier) { return identifier == request.identifier; };
    // Any earlier request with the same identifier is dropped from both lists first. Each
    // identifier therefore sits in at most one list, once, and re-adding replaces rather than
    // duplicates.
    std::erase_if(delivered_, [&](const Notification& n) { return sameIdentifier(n.request.identifier); });
    std::erase_if(pending_, [&](const NotificationRequest& r) { return sameIdentifier(r.identifier); });
    if (delivered)
        delivered_.push_back({std::move(request), clock_.now()});
    else
        pending_.push_back(std::move(request));
}

void LocalNotificationCenter::add(NotificationRequest request, AddCompletion completion)
{
    // `deliversAtOnce` picks the list: delivered, stamped with the clock's time, or pending.
    store(std::move(request), deliversAtOnce());
    if (completion)
        completion(std::nullopt);
}

void LocalNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    std::lock_guard lock(mutex_);
    std::erase_if(delivered_, [&](const Notification& n) { return listed(identifiers, n.request.identifier); });
}

void LocalNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    std::lock_guard lock(mutex_);
    std::erase_if(pending_, [&](const NotificationRequest& r) { return listed(identifiers, r.identifier); });
}

void LocalNotificationCenter::removeAllDeliveredNotifications()
{
    std::lock_guard lock(mutex_);
    delivered_.clear();
}

void LocalNotificationCenter::removeAllPendingNotificationRequests()
{
    std::lock_guard lock(mutex_);
    pending_.clear();
}

NotificationCategorySet LocalNotificationCenter::notificationCategories() const
{
    std::lock_guard lock(mutex_);
    return categories_;
}

std::vector<Notification> LocalNotificationCenter::deliveredNotifications() const
{
    std::lock_guard lock(mutex_);
    return delivered_;
}

std::vector<NotificationRequest> LocalNotificationCenter::pendingNotificationRequests() const
{
    std::lock_guard lock(mutex_);
    return pending_;
}

TestNotificationCenter::~TestNotificationCenter()
{
    // Joins every callback thread, so none runs on this object after it is gone.
    waitForCallbacks();
}

void TestNotificationCenter::spawn(std::function<void()> work)
{
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back(std::move(work));
}

void TestNotificationCenter::waitForCallbacks()
{
    // A callback may start another thread; join until none is left.
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(threadsMutex_);
            // Swapped out under the lock and joined outside it, so a callback can take
            // `threadsMutex_` to spawn another thread meanwhile. The next pass joins that thread.
            threads.swap(threads_);
        }
        if (threads.empty())
            return;
        for (auto& thread : threads)
            thread.join();
    }
}

void TestNotificationCenter::setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate)
{
    {
        std::lock_guard lock(mutex_);
        // Counts each call, even one that sets the same delegate again.
        ++delegateChanges_;
    }
    LocalNotificationCenter::setDelegate(std::move(delegate));
}

void TestNotificationCenter::setNotificationCategories(NotificationCategorySet categories)
{
    {
        std::lock_guard lock(mutex_);
        // Copied before the set is moved on to the base.
        categoryChanges_.push_back(categories);
    }
    LocalNotificationCenter::setNotificationCategories(std::move(categories));
}

void TestNotificationCenter::requestAuthorization(NotificationAuthorizationOptions options,
                                                  AuthorizationCompletion completion)
{
    bool granted;
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        authorizationRequests_.push_back(options);
        // Answers are read under the lock when the request is made. A later `answerAuthorization`
        // therefore does not change a completion already spawned.
        granted = granted_;
        error = authorizationError_;
    }
    if (completion)
        spawn([completion = std::move(completion), granted, error] { completion(granted, error); });
}

void TestNotificationCenter::add(NotificationRequest request, AddCompletion completion)
{
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        // Recorded even when adds fail; a failing add stores nothing and hands the error to its
        // completion.
        added_.push_back(request);
        error = addError_;
    }
    if (!error)
        store(std::move(request), deliversAtOnce());
    if (completion)
        spawn([completion = std::move(completion), error] { completion(error); });
}

void TestNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    {
        std::lock_guard lock(mutex_);
        // Logged as "removeDelivered:a,b" before the base removes them.
        removals_.push_back("removeDelivered:" + joined(identifiers));
    }
    LocalNotificationCenter::removeDeliveredNotifications(identifiers);
}

void TestNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    {
        std::lock_guard lock(mutex_);
        removals_.push_back("removePending:" + joined(identifiers));
    }
    LocalNotificationCenter::removePendingNotificationRequests(identifiers);
}

void TestNotificationCenter::removeAllDeliveredNotifications()
{
    {
        std::lock_guard lock(mutex_);
        removals_.push_back("removeAllDelivered");
    }
    LocalNotificationCenter::removeAllDeliveredNotifications();
}

void TestNotificationCenter::removeAllPendingNotificationRequests()
{
    {
        std::lock_guard lock(mutex_);
        removals_.push_back("removeAllPending");
    }
    LocalNotificationCenter::removeAllPendingNotificationRequests();
}

void TestNotificationCenter::answerAuthorization(bool granted, std::optional<std::string> error)
{
    std::lock_guard lock(mutex_);
    granted_ = granted;
    authorizationError_ = std::move(error);
}

void TestNotificationCenter::failAdds(std::optional<std::string> error)
{
    std::lock_guard lock(mutex_);
    addError_ = std::move(error);
}

void TestNotificationCenter::keepRequestsPending(bool pending)
{
    std::lock_guard lock(mutex_);
    keepPending_ = pending;
}

bool TestNotificationCenter::respond(const std::string& identifier, const std::string& actionIdentifier)
{
    std::optional<Notification> notification;
    for (const auto& delivered : deliveredNotifications())
        if (delivered.request.identifier == identifier)
            notification = delivered;
    // A pending request found after a delivered one wins and is reported with a date of 0. Since
    // `store` keeps an identifier in one list, at most one of these loops matches.
    for (const auto& pending : pendingNotificationRequests())
        if (pending.identifier == identifier)
            notification = Notification{pending, 0};
    auto target = delegate();
    // False when the identifier is in neither list or no delegate is set; nothing is spawned then.
    if (!notification || !target)
        return false;
    // The callback holds the delegate until it runs, and the completion handler it passes counts
    // answers in `responseCompletions_`.
    spawn([this, target, response = NotificationResponse{actionIdentifier, *notification}] {
        target->didReceive(response, [this] { ++responseCompletions_; });
    });
    return true;
}

std::optional<NotificationPresentationOptions> TestNotificationCenter::presentInForeground(
    const std::string& identifier)
{
    auto target = delegate();
    if (!target)
        return std::nullopt;
    // The delegate is called on this thread, so an answer comes back only if it calls the handler
    // before `willPresent` returns. An unknown identifier also gives nullopt.
    std::optional<NotificationPresentationOptions> answer;
    for (const auto& delivered : deliveredNotifications())
        if (delivered.request.identifier == identifier)
            target->willPresent(delivered, [&answer](NotificationPresentationOptions options) { answer = options; });
    return answer;
}

std::vector<NotificationRequest> TestNotificationCenter::addedRequests() const
{
    std::lock_guard lock(mutex_);
    // These accessors return copies taken under the lock.
    return added_;
}

std::vector<NotificationCategorySet> TestNotificationCenter::categoryChanges() const
{
    std::lock_guard lock(mutex_);
    return categoryChanges_;
}

std::vector<NotificationAuthorizationOptions> TestNotificationCenter::authorizationRequests() const
{
    std::lock_guard lock(mutex_);
    return authorizationRequests_;
}

int TestNotificationCenter::delegateChanges() const
{
    std::lock_guard lock(mutex_);
    return delegateChanges_;
}

std::vector<std::string> TestNotificationCenter::removals() const
{
    std::lock_guard lock(mutex_);
    return removals_;
}

} // namespace platform
