/*
 * Reports which application opens calendar files and calendar feeds, and asks the workspace to
 * make this program's bundle their default. Each target maps either to a content type (ics) or to
 * URL schemes (webcal, ical). current() asks the workspace about each type or scheme and compares
 * its answer with the identity's bundle, report() turns both targets into the RPC reply, and
 * claim() sends change requests whose answers are posted back to the main loop before the
 * completion runs.
 */
#include "CalvoraHelperLib/Core/DefaultHandler.h"

#include "HelperRPC/HelperLog.h"
#include "Platform/Localization.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace calvora {

using rpc::AnyCodable;

std::optional<DefaultHandler::Target> DefaultHandler::target(std::string_view rawValue)
{
    if (rawValue == "ics")
        return Target::ics;
    if (rawValue == "webcal")
        return Target::webcal;
    return std::nullopt;
}

std::string DefaultHandler::rawValue(Target target)
{
    return target == Target::ics ? "ics" : "webcal";
}

std::string DefaultHandler::label(Target target)
{
    return platform::localization::localized(target == Target::ics ? "Calendar files (.ics)"
                                                     : "Calendar feeds (webcal://, ical://)");
}

std::optional<std::string> DefaultHandler::contentType(Target target)
{
    if (target == Target::ics)
        return "text/calendar";
    return std::nullopt;
}

std::vector<std::string> DefaultHandler::urlSchemes(Target target)
{
    if (target == Target::webcal)
        return {"webcal", "ical"};
    return {};
}

DefaultHandler::DefaultHandler(platform::Workspace& workspace, platform::MainLoop& loop,
                               const platform::ProgramIdentity& identity)
    : workspace_(workspace), loop_(loop), identity_(identity)
{
}

DefaultHandler& DefaultHandler::shared()
{
    static DefaultHandler handler(platform::Workspace::shared(), platform::MainLoop::shared(),
                                  platform::ProgramIdentity::shared());
    return handler;
}

std::optional<std::string> DefaultHandler::appBundle() const
{
    // Only a bundle path with the platform's application-bundle extension counts; a bare
    // executable path, or none, makes canClaim() false.
    if (!identity_.bundlePath
        || std::filesystem::path(*identity_.bundlePath).extension() != platform::kApplicationBundleExtension)
        return std::nullopt;
    return identity_.bundlePath;
}

bool DefaultHandler::canClaim() const
{
    return appBundle().has_value();
}

// The workspace names an application by the path the desktop finds it at,
// which may be a link to Calvora's entry: the same file counts as Calvora.
bool DefaultHandler::isCalvora(const std::string& application) const
{
    auto bundle = appBundle();
    if (!bundle)
        return false;
    std::error_code error;
    // The lexical match is tried first; equivalent() then catches links to the same file, and any
    // error it reports (a missing path) counts as no match.
    return std::filesystem::path(application).lexically_normal()
               == std::filesystem::path(*bundle).lexically_normal()
        || std::filesystem::equivalent(application, *bundle, error);
}

std::optional<DefaultHandler::Handler> DefaultHandler::current(Target target) const
{
    if (auto type = contentType(target)) {
        // A type the workspace does not know gives no handler rather than an error; otherwise only
        // the first listed application is taken.
        if (!workspace_.knowsContentType(*type))
            return std::nullopt;
        auto applications = workspace_.applicationsToOpenContentType(*type);
        if (applications.empty())
            return std::nullopt;
        return Handler{workspace_.displayName(applications.front()), isCalvora(applications.front())};
    }

    // Both schemes in one answer: Calvora only when it handles every scheme,
    // otherwise the first other application found.
    bool anyFound = false, allCalvora = true;
    std::optional<std::string> calvoraName, otherName;
    for (const auto& scheme : urlSchemes(target)) {
        auto application = workspace_.applicationToOpenURL(scheme + ":");
        if (!application) {
            allCalvora = false;
            continue;
        }
        anyFound = true;
        if (isCalvora(*application)) {
            if (!calvoraName)
                calvoraName = workspace_.displayName(*application);
        } else {
            allCalvora = false;
            if (!otherName)
                otherName = workspace_.displayName(*application);
        }
    }
    // Worked case: webcal opens with this program but ical with nothing, so allCalvora is false
    // and no other name was found, giving an empty name with isCalvora false; if neither scheme
    // answers, there is no handler.
    if (!anyFound)
        return std::nullopt;
    if (allCalvora)
        return Handler{calvoraName.value_or(""), true};
    return Handler{otherName.value_or(""), false};
}

rpc::JSONDict DefaultHandler::report() const
{
    rpc::JSONList handlers;
    for (auto target : allTargets) {
        // A target with no handler still gets an entry, with an empty name and isCalvora false, so
        // the list holds both targets in allTargets order.
        auto handler = current(target).value_or(Handler{});
        handlers.emplace_back(rpc::JSONDict{{"target", rawValue(target)},
                                            {"label", label(target)},
                                            {"handler", handler.name},
                                            {"isCalvora", handler.isCalvora}});
    }
    return rpc::JSONDict{{"canClaim", canClaim()}, {"handlers", std::move(handlers)}};
}

void DefaultHandler::claim(Target target, Completion completion) const
{
    auto bundle = appBundle();
    if (!bundle) {
        // Without a bundle, the completion runs at once, before claim returns.
        completion(platform::localization::localized("Calvora is not running from an app bundle"));
        return;
    }
    std::string bundleName = std::filesystem::path(*bundle).filename().string();
    auto& loop = loop_;

    // The workspace's answer may come on any thread, so it is posted to the main loop before it is
    // logged and the completion runs.
    if (auto type = contentType(target); type && workspace_.knowsContentType(*type)) {
        rpc::HelperLog::info("Defaults", "Claiming " + rawValue(target) + " for " + bundleName);
        workspace_.setDefaultApplicationForContentType(
            *bundle, *type, [&loop, completion](std::optional<std::string> error) {
                loop.post([completion, error] {
                    if (error)
                        rpc::HelperLog::warn("Defaults", "Claim failed: " + *error);
                    completion(error);
                });
            });
        return;
    }

    auto schemes = urlSchemes(target);
    // Reached by ics when the workspace does not know its type, since ics has no schemes: it fails
    // at once.
    if (schemes.empty()) {
        completion(platform::localization::localized("The system does not recognize that type"));
        return;
    }
    std::string joined;
    for (const auto& scheme : schemes)
        joined += (joined.empty() ? "" : ", ") + scheme;
    rpc::HelperLog::info("Defaults", "Claiming schemes " + joined + " for " + bundleName);

    // The answers may come on any thread; the count and the first failure
    // are touched only on the main thread.
    struct Group {
        size_t remaining;
        std::optional<std::string> firstFailure;
    };
    // Shared by every scheme's answer, so the group lives until the last answer arrives.
    auto group = std::make_shared<Group>(Group{schemes.size(), std::nullopt});
    for (const auto& scheme : schemes) {
        workspace_.setDefaultApplicationForURLScheme(
            *bundle, scheme, [&loop, group, scheme, completion](std::optional<std::string> error) {
                loop.post([&loop, group, scheme, completion, error] {
                    if (error && !group->firstFailure) {
                        rpc::HelperLog::warn("Defaults", "Claim for " + scheme + " failed: " + *error);
                        group->firstFailure = error;
                    }
                    // Worked case: webcal fails and ical succeeds, so once both have answered, the
                    // completion runs once with webcal's error.
                    if (--group->remaining == 0)
                        loop.post([completion, failure = group->firstFailure] { completion(failure); });
                });
            });
    }
}

} // namespace calvora
