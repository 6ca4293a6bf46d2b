// What the Accounts tab edits: an observable list of the host's account
// dictionaries with the browser data that decides each account's links
// menu, and the channel on which the tab reports the user's account
// actions. Writes store and announce; they report nothing to the host.
// Main thread only.
#pragma once

#include "HelperRPC/AnyCodable.h"
#include "HelperRPC/StdioTransport.h"
#include "Platform/ObservableObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace calvora {

// Per browser id, the browser's profiles: "directory", "name", "email".
using BrowserProfiles = std::map<std::string, std::vector<std::map<std::string, std::string>>>;

class AccountListModel {
public:
    virtual ~AccountListModel() = default;

    virtual platform::ObjectWillChangePublisher& willChange() = 0;

    // The host's accounts in display order: "id", "name", "color",
    // "needsAuth", "email", "browserProfile".
    virtual const std::vector<rpc::JSONDict>& accounts() const = 0;
    virtual void setAccounts(std::vector<rpc::JSONDict> accounts) = 0;
    // Told after each `setAccounts` has stored its list.
    virtual platform::ObjectDidChangePublisher& accountsDidChange() = 0;
    virtual const BrowserProfiles& browserProfiles() const = 0;
    virtual void setBrowserProfiles(BrowserProfiles profiles) = 0;
    // Browser dictionaries: "id", "name", "bundleId", "isChromium".
    virtual const std::vector<rpc::JSONDict>& browsers() const = 0;
    virtual const rpc::JSONDict& defaultBrowser() const = 0;
    // A browser id, or "system" for the system's default browser.
    virtual const std::string& openLinksIn() const = 0;
    // Where account events go; none sends nothing.
    virtual std::shared_ptr<rpc::StdioTransport> eventTransport() const = 0;
};

} // namespace calvora
