// The widget exports: the app group of the running program and its shared
// container (on the calling thread), and the reload of every widget
// timeline (on the main thread).
#include "CalvoraHelperLib/Core/AppGroup.h"
#include "Platform/GroupContainer.h"
#include "TreskNative/WidgetReloader.h"
#include "native/CStrings.h"
#include "native/MainQueue.h"
#include "native/NativeExports.h"

using namespace calvora::native;

void widgets_reload_all()
{
    try {
        runAsync([] { calvora::WidgetReloader::reloadAllTimelines(); });
    } catch (...) {
    }
}

char* widgets_group_container_path(const char* groupId)
{
    try {
        auto identifier = copyCString(groupId);
        if (!identifier)
            return nullptr;
        auto path = platform::groupContainer(*identifier, platform::UserDirectories::current());
        if (!path)
            return nullptr;
        auto text = path->string();
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        return mallocCString(text);
    } catch (...) {
        return nullptr;
    }
}

char* widgets_app_group_identifier()
{
    try {
        auto identifier = calvora::AppGroup::identifier();
        return identifier ? mallocCString(*identifier) : nullptr;
    } catch (...) {
        return nullptr;
    }
}
