/*
 * Keeps notification requests in memory, in a delivered and a pending list guarded by mutex_, plus
 * a test double that records each call before forwarding it to the in-memory behaviour. store is
 * where every accepted request lands: it drops any earlier entry with the same identifier from
 * both lists, then appends to the list deliversAtOnce picks, which the double switches with
 * keepRequestsPending. The double takes mutex_ only around its own records and releases it before
 * calling the base, which locks mutex_ again. Its completions and delegate responses run on
 * threads started by spawn and joined by waitForCallbacks and the destructor.
 */
#include "Platform/UserNotificationCenter.h"

#include <algorithm>

namespace platform {

namespace {

bool listed(const std::vector<std::string>& identifiers, const std::string& identifier)
{
    return std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
}

std::string joined(const std::vector<std::string>& identifiers)
{
    std::string text;
    for (const auto& identifier : identifiers)
        text += (text.empty() ? "" : ",") + identifier;
    return text;
}

} // namespace

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::current()
{
    // A function-local static, created once in a thread-safe way, so every call shares the same
    // in-memory centre.
    static auto center = std::make_shared<InMemoryUserNotificationCenter>();
    return center;
}

void InMemoryUserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<UserNotificationCenterDelegate> InMemoryUserNotificationCenter::delegate() const
{
    std::lock_guard lock(mutex_);
    // Null once the delegate has been destroyed, since only a weak reference is kept.
    return delegate_.lock();
}

void InMemoryUserNotificationCenter::setNotificationCategories(NotificationCategorySet categories)
{
    std::lock_guard lock(mutex_);
    categories_ = std::move(categories);
}

void InMemoryUserNotificationCenter::requestAuthorization(NotificationAuthorizationOptions,
                                                   AuthorizationCompletion completion)
{
    // The options are ignored; permission is granted on the calling thread before this returns.
    if (completion)
        completion(true, std::nullopt);
}

void InMemoryUserNotificationCenter::store(NotificationRequest request, bool delivered)
{
    std::lock_guard lock(mutex_);
    auto sameIdentifier = [&](const auto& identifier) { return identifier == request.identifier; };
    // Clearing both lists first keeps each identifier in at most one entry, so re-adding a pending
    // request after delivery is switched on moves it to the delivered list.
    std::erase_if(delivered_, [&](const Notification& n) { return sameIdentifier(n.request.identifier); });
    std::erase_if(pending_, [&](const NotificationRequest& r) { return sameIdentifier(r.identifier); });
    // Delivered entries are stamped with the clock's current time; pending ones carry no date.
    if (delivered)
        delivered_.push_back({std::move(request), clock_.now()});
    else
        pending_.push_back(std::move(request));
}

void InMemoryUserNotificationCenter::add(NotificationRequest request, AddCompletion completion)
{
    // deliversAtOnce is true here, so the request is delivered, and the completion then reports
    // success on the calling thread.
    store(std::move(request), deliversAtOnce());
    if (completion)
        completion(std::nullopt);
}

void InMemoryUserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    std::lock_guard lock(mutex_);
    std::erase_if(delivered_, [&](const Notification& n) { return listed(identifiers, n.request.identifier); });
}

void InMemoryUserNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    std::lock_guard lock(mutex_);
    std::erase_if(pending_, [&](const NotificationRequest& r) { return listed(identifiers, r.identifier); });
}

void InMemoryUserNotificationCenter::removeAllDeliveredNotifications()
{
    std::lock_guard lock(mutex_);
    delivered_.clear();
}

void InMemoryUserNotificationCenter::removeAllPendingNotificationRequests()
{
    std::lock_guard lock(mutex_);
    pending_.clear();
}

NotificationCategorySet InMemoryUserNotificationCenter::notificationCategories() const
{
    std::lock_guard lock(mutex_);
    return categories_;
}

std::vector<Notification> InMemoryUserNotificationCenter::deliveredNotifications() const
{
    std::lock_guard lock(mutex_);
    return delivered_;
}

std::vector<NotificationRequest> InMemoryUserNotificationCenter::pendingNotificationRequests() const
{
    std::lock_guard lock(mutex_);
    return pending_;
}

TestUserNotificationCenter::~TestUserNotificationCenter()
{
    // Joins every callback thread first; respond's threads use this object through a captured
    // pointer.
    waitForCallbacks();
}

void TestUserNotificationCenter::spawn(std::function<void()> work)
{
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back(std::move(work));
}

void TestUserNotificationCenter::waitForCallbacks()
{
    // A callback may start another thread; join until none is left.
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(threadsMutex_);
            // Swapping under threadsMutex_ and joining outside it lets a running callback call
            // spawn without deadlocking; the next pass of the loop picks up the threads it added.
            threads.swap(threads_);
        }
        if (threads.empty())
            return;
        for (auto& thread : threads)
            thread.join();
    }
}

void TestUserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate)
{
    {
        std::lock_guard lock(mutex_);
        // The inner scope releases mutex_ before the base call, which locks the same non-recursive
        // mutex again.
        ++delegateChanges_;
    }
    InMemoryUserNotificationCenter::setDelegate(std::move(delegate));
}

void TestUserNotificationCenter::setNotificationCategories(NotificationCategorySet categories)
{
    {
        std::lock_guard lock(mutex_);
        // A copy is recorded because the original is moved to the base.
        categoryChanges_.push_back(categories);
    }
    InMemoryUserNotificationCenter::setNotificationCategories(std::move(categories));
}

void TestUserNotificationCenter::requestAuthorization(NotificationAuthorizationOptions options,
                                                  AuthorizationCompletion completion)
{
    bool granted;
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        authorizationRequests_.push_back(options);
        // The scripted answer is read at request time, so answerAuthorization affects only later
        // requests; the completion runs on its own thread, outside the lock, and may run after
        // this returns.
        granted = granted_;
        error = authorizationError_;
    }
    if (completion)
        spawn([completion = std::move(completion), granted, error] { completion(granted, error); });
}

void TestUserNotificationCenter::add(NotificationRequest request, AddCompletion completion)
{
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        // Every request is recorded, refused ones included.
        added_.push_back(request);
        error = addError_;
    }
    // With a scripted error nothing is stored and the completion receives that error.
    if (!error)
        store(std::move(request), deliversAtOnce());
    if (completion)
        spawn([completion = std::move(completion), error] { completion(error); });
}

void TestUserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    {
        std::lock_guard lock(mutex_);
        // Recorded as "removeDelivered:a,b" for identifiers a and b.
        removals_.push_back("removeDelivered:" + joined(identifiers));
    }
    InMemoryUserNotificationCenter::removeDeliveredNotifications(identifiers);
}

void TestUserNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    {
        std::lock_guard lock(mutex_);
        removals_.push_back("removePending:" + joined(identifiers));
    }
    InMemoryUserNotificationCenter::removePendingNotificationRequests(identifiers);
}

void TestUserNotificationCenter::removeAllDeliveredNotifications()
{
    {
        std::lock_guard lock(mutex_);
        removals_.push_back("removeAllDelivered");
    }
    InMemoryUserNotificationCenter::removeAllDeliveredNotifications();
}

void TestUserNotificationCenter::removeAllPendingNotificationRequests()
{
    {
        std::lock_guard lock(mutex_);
        removals_.push_back("removeAllPending");
    }
    InMemoryUserNotificationCenter::removeAllPendingNotificationRequests();
}

void TestUserNotificationCenter::answerAuthorization(bool granted, std::optional<std::string> error)
{
    std::lock_guard lock(mutex_);
    granted_ = granted;
    authorizationError_ = std::move(error);
}

void TestUserNotificationCenter::failAdds(std::optional<std::string> error)
{
    std::lock_guard lock(mutex_);
    addError_ = std::move(error);
}

void TestUserNotificationCenter::keepRequestsPending(bool pending)
{
    std::lock_guard lock(mutex_);
    // Read by deliversAtOnce on each later add; requests already stored stay in their list.
    keepPending_ = pending;
}

bool TestUserNotificationCenter::respond(const std::string& identifier, const std::string& actionIdentifier)
{
    std::optional<Notification> notification;
    // Searches copies of both lists taken under the lock; a pending match is wrapped with date 0
    // because it was never delivered.
    for (const auto& delivered : deliveredNotifications())
        if (delivered.request.identifier == identifier)
            notification = delivered;
    for (const auto& pending : pendingNotificationRequests())
        if (pending.identifier == identifier)
            notification = Notification{pending, 0};
    auto target = delegate();
    if (!notification || !target)
        return false;
    // The response runs on a spawned thread, so true only means it was handed on; the delegate's
    // completion handler bumps the atomic counter that responseCompletions reads.
    spawn([this, target, response = NotificationResponse{actionIdentifier, *notification}] {
        target->didReceive(response, [this] { ++responseCompletions_; });
    });
    return true;
}

std::optional<NotificationPresentationOptions> TestUserNotificationCenter::presentInForeground(
    const std::string& identifier)
{
    auto target = delegate();
    if (!target)
        return std::nullopt;
    std::optional<NotificationPresentationOptions> answer;
    // Only delivered notifications are presented; the answer is nothing when there is no match or
    // the handler was not called during willPresent.
    for (const auto& delivered : deliveredNotifications())
        if (delivered.request.identifier == identifier)
            target->willPresent(delivered, [&answer](NotificationPresentationOptions options) { answer = options; });
    return answer;
}

std::vector<NotificationRequest> TestUserNotificationCenter::addedRequests() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so tests can read it while callbacks keep running.
    return added_;
}

std::vector<NotificationCategorySet> TestUserNotificationCenter::categoryChanges() const
{
    std::lock_guard lock(mutex_);
    return categoryChanges_;
}

std::vector<NotificationAuthorizationOptions> TestUserNotificationCenter::authorizationRequests() const
{
    std::lock_guard lock(mutex_);
    return authorizationRequests_;
}

int TestUserNotificationCenter::delegateChanges() const
{
    std::lock_guard lock(mutex_);
    return delegateChanges_;
}

std::vector<std::string> TestUserNotificationCenter::removals() const
{
    std::lock_guard lock(mutex_);
    return removals_;
}

} // namespace platform
