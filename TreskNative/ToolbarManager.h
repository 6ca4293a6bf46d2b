// The one toolbar manager of the host window, on which every toolbar export
// acts: which window it is attached to and the host's accounts, invitations
// and labels documents, kept until a toolbar shows them. Main thread only.
#pragma once

#include "Platform/Desktop/HostWindow.h"

#include <map>
#include <memory>
#include <string>

namespace calvora {

class ToolbarManager {
public:
    // Made on first use, never destroyed.
    static ToolbarManager& shared();

    void attach(const std::shared_ptr<platform::HostWindow>& window);
    void detach();
    void updateAccounts(const std::string& json) { accountsJSON_ = json; }
    void updateInvites(const std::string& json) { invitesJSON_ = json; }
    void updateLabels(const std::string& json) { labelsJSON_ = json; }
    void runCustomization() { ++customizationRuns_; }
    void setItemEnabled(const std::string& id, bool enabled) { enabledItems_[id] = enabled; }

    std::shared_ptr<platform::HostWindow> window() const { return window_.lock(); }
    const std::string& accountsJSON() const { return accountsJSON_; }
    const std::string& invitesJSON() const { return invitesJSON_; }
    const std::string& labelsJSON() const { return labelsJSON_; }
    int customizationRuns() const { return customizationRuns_; }
    const std::map<std::string, bool>& enabledItems() const { return enabledItems_; }

private:
    std::weak_ptr<platform::HostWindow> window_;
    std::string accountsJSON_, invitesJSON_, labelsJSON_;
    int customizationRuns_ = 0;
    std::map<std::string, bool> enabledItems_;
};

} // namespace calvora
