// The host's Node-API module: `init` loads the window-integration library
// at run time from the path the host gives and binds its C exports by name;
// the other functions check their arguments and call the bound exports; the
// library's actions reach the host's JavaScript callback through one
// thread-safe function. Module state is per process. Every function runs
// on the host's JavaScript thread; `actionBridge` may run on any thread.

#define NAPI_VERSION 8
#define NODE_ADDON_API_DISABLE_CPP_EXCEPTIONS

#include "Platform/URL.h"
#include "Platform/Workspace.h"

#include <napi.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <string>

namespace {

using ActionCallback = void (*)(const char*, const char*);

// The library's entry points, empty until `init` binds them.
struct EntryPoints {
    void (*setCallback)(ActionCallback) = nullptr;
    void (*attach)(void*) = nullptr;
    void (*detach)() = nullptr;
    void (*updateAccounts)(const char*) = nullptr;
    void (*updateInvites)(const char*) = nullptr;
    void (*updateLabels)(const char*) = nullptr;
    void (*runCustomization)() = nullptr;
    void (*setItemEnabled)(const char*, bool) = nullptr;
    void (*updateDockDate)(std::int32_t, const char*, const char*) = nullptr;
    void (*updateDockSvg)(const char*) = nullptr;
    void (*setDockBadge)(const char*) = nullptr;
    void (*reloadWidgets)() = nullptr;
    char* (*groupContainerPath)(const char*) = nullptr;
    char* (*appGroupIdentifier)() = nullptr;
    char* (*localCacheKey)() = nullptr;
    void (*sidebarAttach)(void*) = nullptr;
    double (*sidebarSetVisible)(bool, bool) = nullptr;
    void (*sidebarUpdateData)(const char*) = nullptr;
    void (*sidebarSetViewMode)(const char*, const char*, std::int32_t) = nullptr;
    void (*sidebarSetTransparency)(bool, bool) = nullptr;
    void (*sidebarSetScrollPosition)(double, double, double, double, double) = nullptr;
};

void* dylibHandle = nullptr;
EntryPoints fns;

// The thread-safe function of the latest `init`. Its finalizer empties the
// slot under the same lock that the bridge holds while queueing, so no
// action reaches a thread-safe function that the runtime has finalised.
std::mutex tsfnLock;
napi_threadsafe_function tsfn = nullptr;

struct Action {
    std::string name;
    std::string payload;
};

// Remembers which thread-safe function a finalizer belongs to.
struct TsfnIdentity {
    napi_threadsafe_function function = nullptr;
};

void finalizeTsfn(napi_env, void* data, void*)
{
    auto* identity = static_cast<TsfnIdentity*>(data);
    {
        std::lock_guard lock(tsfnLock);
        if (tsfn == identity->function)
            tsfn = nullptr;
    }
    delete identity;
}

void callJavaScript(napi_env env, napi_value callback, void*, void* data)
{
    auto* action = static_cast<Action*>(data);
    if (env && callback) {
        napi_value arguments[2];
        napi_value receiver;
        if (napi_create_string_utf8(env, action->name.data(), action->name.size(), &arguments[0]) == napi_ok
            && napi_create_string_utf8(env, action->payload.data(), action->payload.size(), &arguments[1])
                   == napi_ok
            && napi_get_undefined(env, &receiver) == napi_ok)
            napi_call_function(env, receiver, callback, 2, arguments, nullptr);
    }
    delete action;
}

// Handed to the library: copies both strings and queues them for the
// JavaScript thread; without a thread-safe function the action is dropped.
void actionBridge(const char* name, const char* payload)
{
    try {
        std::lock_guard lock(tsfnLock);
        if (!tsfn)
            return;
        auto* action = new Action{name ? name : "", payload ? payload : ""};
        if (napi_call_threadsafe_function(tsfn, action, napi_tsfn_blocking) != napi_ok)
            delete action;
    } catch (...) {
        // Out of memory: the action is dropped.
    }
}

// Raises an Error (or with `napi_create_type_error` a TypeError) unless an
// exception is already pending: then that first one stands. Node-API
// refuses a second throw, and node-addon-api's own throw aborts the
// process when refused; plain Node-API calls only ignore the refusal.
Napi::Value raiseError(const Napi::Env& env, const std::string& message,
                  napi_status (*create)(napi_env, napi_value, napi_value, napi_value*) = napi_create_error)
{
    napi_value text = nullptr;
    napi_value error = nullptr;
    bool pending = false;
    if (napi_is_exception_pending(env, &pending) == napi_ok && !pending
        && napi_create_string_utf8(env, message.data(), message.size(), &text) == napi_ok
        && create(env, nullptr, text, &error) == napi_ok)
        napi_throw(env, error);
    return env.Undefined();
}

Napi::Value typeError(const Napi::Env& env, const char* message)
{
    return raiseError(env, message, napi_create_type_error);
}

// The whole JavaScript string as UTF-8, its length taken from the runtime
// (a NUL inside is kept, never an end); none for a value that is not a
// string. Plain Node-API queries, so no exception is left pending.
std::optional<std::string> readString(napi_env env, const Napi::Value& value)
{
    napi_valuetype type;
    std::size_t length = 0;
    if (value.IsEmpty() || napi_typeof(env, value, &type) != napi_ok || type != napi_string
        || napi_get_value_string_utf8(env, value, nullptr, 0, &length) != napi_ok)
        return std::nullopt;
    std::string text(length, '\0');
    if (napi_get_value_string_utf8(env, value, text.data(), length + 1, &length) != napi_ok)
        return std::nullopt;
    text.resize(length);
    return text;
}

// A string argument for the library. Its exports read NUL-terminated text,
// so a string holding a NUL character could only reach them cut short (a
// JSON document with trailing bytes, an anchor day with a tail): such a
// string counts as an argument of the wrong type, and each function reacts
// as its table says for one (a TypeError, nothing called, or the default).
std::optional<std::string> readLibraryText(napi_env env, const Napi::Value& value)
{
    auto text = readString(env, value);
    if (!text || text->find('\0') != std::string::npos)
        return std::nullopt;
    return text;
}

// A JavaScript string for a malloc'ed answer, which it frees; null for null.
Napi::Value answer(const Napi::Env& env, char* text)
{
    if (!text)
        return env.Null();
    Napi::Value value = Napi::String::New(env, text);
    std::free(text);
    return value;
}

bool isFiniteNumber(const Napi::Value& value)
{
    return value.IsNumber() && std::isfinite(value.As<Napi::Number>().DoubleValue());
}

// The view pointer held in the host's window handle: a Buffer or other
// Uint8Array of at least 8 bytes, read from its first 8 in native byte
// order. Anything else (a DataView, another typed array, a shorter array)
// is no handle. Plain Node-API queries: none of them leaves an exception
// pending, so the caller may still raise its own.
bool readHandle(napi_env env, const Napi::Value& value, void*& view)
{
    bool isTypedArray = false;
    if (value.IsEmpty() || napi_is_typedarray(env, value, &isTypedArray) != napi_ok || !isTypedArray)
        return false;
    napi_typedarray_type type;
    std::size_t length = 0;
    void* data = nullptr;
    if (napi_get_typedarray_info(env, value, &type, &length, &data, nullptr, nullptr) != napi_ok
        || type != napi_uint8_array || length < sizeof(void*) || !data)
        return false;
    std::memcpy(&view, data, sizeof(void*));
    return true;
}

template <typename T>
void bind(void* handle, const char* name, T& slot)
{
    slot = reinterpret_cast<T>(::dlsym(handle, name));
}

Napi::Value Init(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    auto path = readLibraryText(env, info[0]);
    if (info.Length() < 2 || !path || !info[1].IsFunction())
        return typeError(env, "Expected (dylibPath: string, callback: function)");
    if (!dylibHandle) {
        void* handle = ::dlopen(path->c_str(), RTLD_NOW);
        if (!handle) {
            const char* reason = ::dlerror();
            return raiseError(env, std::string("Failed to load Calvora toolbar dylib: ") + (reason ? reason : ""));
        }
        EntryPoints bound;
        bind(handle, "toolbar_set_callback", bound.setCallback);
        bind(handle, "toolbar_attach", bound.attach);
        bind(handle, "toolbar_detach", bound.detach);
        bind(handle, "toolbar_update_accounts", bound.updateAccounts);
        bind(handle, "toolbar_update_invites", bound.updateInvites);
        bind(handle, "toolbar_update_labels", bound.updateLabels);
        bind(handle, "toolbar_run_customization", bound.runCustomization);
        bind(handle, "toolbar_set_item_enabled", bound.setItemEnabled);
        bind(handle, "dock_tile_update_date", bound.updateDockDate);
        bind(handle, "dock_tile_update_svg", bound.updateDockSvg);
        bind(handle, "dock_tile_set_badge", bound.setDockBadge);
        bind(handle, "widgets_reload_all", bound.reloadWidgets);
        bind(handle, "widgets_group_container_path", bound.groupContainerPath);
        bind(handle, "widgets_app_group_identifier", bound.appGroupIdentifier);
        bind(handle, "localcache_key", bound.localCacheKey);
        bind(handle, "sidebar_attach", bound.sidebarAttach);
        bind(handle, "sidebar_set_visible", bound.sidebarSetVisible);
        bind(handle, "sidebar_update_data", bound.sidebarUpdateData);
        bind(handle, "sidebar_set_view_mode", bound.sidebarSetViewMode);
        bind(handle, "sidebar_set_transparency", bound.sidebarSetTransparency);
        bind(handle, "sidebar_set_scroll_position", bound.sidebarSetScrollPosition);
        if (!bound.setCallback || !bound.attach || !bound.detach || !bound.updateAccounts) {
            ::dlclose(handle);
            return raiseError(env, "Missing symbols in Calvora toolbar dylib");
        }
        dylibHandle = handle;
        fns = bound;
    }

    auto* identity = new TsfnIdentity;
    napi_value resourceName;
    napi_threadsafe_function created = nullptr;
    napi_status status = napi_create_string_utf8(env, "CalvoraToolbarAction", NAPI_AUTO_LENGTH, &resourceName);
    if (status == napi_ok)
        status = napi_create_threadsafe_function(env, info[1], nullptr, resourceName, 0, 1, identity, finalizeTsfn,
                                                 nullptr, callJavaScript, &created);
    {
        std::lock_guard lock(tsfnLock);
        identity->function = created;
        tsfn = status == napi_ok ? created : nullptr;
    }
    if (status != napi_ok) {
        delete identity;
        // The runtime's error for the failed call; an exception it left
        // pending is taken and thrown again instead (never a second throw).
        Napi::Error::New(env).ThrowAsJavaScriptException();
    }
    fns.setCallback(actionBridge);
    return env.Undefined();
}

// ---- Toolbar

Napi::Value Attach(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    if (!fns.attach)
        return raiseError(env, "Toolbar not initialised");
    void* view = nullptr;
    if (!readHandle(env, info[0], view))
        return typeError(env, "Expected (nativeWindowHandle: Buffer)");
    fns.attach(view);
    return env.Undefined();
}

Napi::Value Detach(const Napi::CallbackInfo& info)
{
    if (fns.detach)
        fns.detach();
    return info.Env().Undefined();
}

// The three JSON documents: one string argument.
template <void (*EntryPoints::*Slot)(const char*)>
Napi::Value UpdateDocument(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    auto json = readLibraryText(env, info[0]);
    if (!json)
        return typeError(env, "Expected (json: string)");
    if (auto call = fns.*Slot)
        call(json->c_str());
    return env.Undefined();
}

Napi::Value RunCustomization(const Napi::CallbackInfo& info)
{
    if (fns.runCustomization)
        fns.runCustomization();
    return info.Env().Undefined();
}

Napi::Value SetItemEnabled(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    auto itemId = readLibraryText(env, info[0]);
    if (info.Length() < 2 || !itemId || !info[1].IsBoolean())
        return typeError(env, "Expected (itemId: string, enabled: boolean)");
    if (fns.setItemEnabled)
        fns.setItemEnabled(itemId->c_str(), info[1].As<Napi::Boolean>().Value());
    return env.Undefined();
}

// ---- Dock

Napi::Value UpdateDockDate(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    auto month = readLibraryText(env, info[1]);
    if (info.Length() < 2 || !isFiniteNumber(info[0]) || !month)
        return typeError(env, "Expected (day: number, month: string, [dayOfWeek: string])");
    std::int32_t day = info[0].As<Napi::Number>().Int32Value();
    auto dayOfWeek = readLibraryText(env, info[2]);
    bool hasDayOfWeek = dayOfWeek && !dayOfWeek->empty();
    if (fns.updateDockDate)
        fns.updateDockDate(day, month->c_str(), hasDayOfWeek ? dayOfWeek->c_str() : nullptr);
    return env.Undefined();
}

Napi::Value UpdateDockSvg(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    auto svg = readLibraryText(env, info[0]);
    if (!svg)
        return typeError(env, "Expected (svgXml: string)");
    if (fns.updateDockSvg)
        fns.updateDockSvg(svg->c_str());
    return env.Undefined();
}

Napi::Value SetDockBadge(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    if (info.Length() < 1)
        return typeError(env, "Expected (badge: string | null)");
    if (!fns.setDockBadge)
        return env.Undefined();
    if (info[0].IsNull() || info[0].IsUndefined())
        fns.setDockBadge(nullptr);
    else if (auto badge = readLibraryText(env, info[0]))
        fns.setDockBadge(badge->c_str());
    return env.Undefined();
}

// ---- System query

Napi::Value HasApplicationForUrl(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    // Read whole: the URL parser, not a NUL, decides where the text ends.
    auto text = readString(env, info[0]);
    if (!text)
        return typeError(env, "Expected (url: string)");
    auto url = platform::URL::parse(*text);
    if (!url || url->scheme().empty())
        return Napi::Boolean::New(env, false);
    bool known = platform::Workspace::shared().applicationToOpenURL(url->string()).has_value();
    return Napi::Boolean::New(env, known);
}

// ---- Widgets and the cache key

Napi::Value ReloadWidgets(const Napi::CallbackInfo& info)
{
    if (fns.reloadWidgets)
        fns.reloadWidgets();
    return info.Env().Undefined();
}

Napi::Value GroupContainerPath(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    auto groupId = readLibraryText(env, info[0]);
    if (!fns.groupContainerPath || !groupId)
        return env.Null();
    return answer(env, fns.groupContainerPath(groupId->c_str()));
}

Napi::Value AppGroupIdentifier(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    return fns.appGroupIdentifier ? answer(env, fns.appGroupIdentifier()) : env.Null();
}

Napi::Value LocalCacheKey(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    return fns.localCacheKey ? answer(env, fns.localCacheKey()) : env.Null();
}

// ---- Sidebar (no argument raises)

bool booleanOr(const Napi::Value& value, bool fallback)
{
    return value.IsBoolean() ? value.As<Napi::Boolean>().Value() : fallback;
}

double numberOr(const Napi::Value& value, double fallback)
{
    return isFiniteNumber(value) ? value.As<Napi::Number>().DoubleValue() : fallback;
}

Napi::Value SidebarAttach(const Napi::CallbackInfo& info)
{
    void* view = nullptr;
    if (fns.sidebarAttach && readHandle(info.Env(), info[0], view))
        fns.sidebarAttach(view);
    return info.Env().Undefined();
}

Napi::Value SidebarSetVisible(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    if (!fns.sidebarSetVisible)
        return env.Undefined();
    return Napi::Number::New(env, fns.sidebarSetVisible(booleanOr(info[0], true), booleanOr(info[1], true)));
}

Napi::Value SidebarUpdateData(const Napi::CallbackInfo& info)
{
    auto json = readLibraryText(info.Env(), info[0]);
    if (fns.sidebarUpdateData && json)
        fns.sidebarUpdateData(json->c_str());
    return info.Env().Undefined();
}

Napi::Value SidebarSetViewMode(const Napi::CallbackInfo& info)
{
    Napi::Env env = info.Env();
    auto mode = readLibraryText(env, info[0]);
    if (!fns.sidebarSetViewMode || !mode)
        return env.Undefined();
    // An anchor that is no text for the library is no anchor: the day stays.
    auto anchor = readLibraryText(env, info[1]);
    bool hasAnchor = anchor && !anchor->empty();
    std::int32_t firstWeekday = 0;
    if (info[2].IsNumber()) {
        double weekday = info[2].As<Napi::Number>().DoubleValue();
        if (weekday >= 1 && weekday <= 7)
            firstWeekday = static_cast<std::int32_t>(weekday);
    }
    fns.sidebarSetViewMode(mode->c_str(), hasAnchor ? anchor->c_str() : nullptr, firstWeekday);
    return env.Undefined();
}

Napi::Value SidebarSetTransparency(const Napi::CallbackInfo& info)
{
    if (fns.sidebarSetTransparency)
        fns.sidebarSetTransparency(booleanOr(info[0], true), booleanOr(info[1], true));
    return info.Env().Undefined();
}

Napi::Value SidebarSetScrollPosition(const Napi::CallbackInfo& info)
{
    if (fns.sidebarSetScrollPosition && info.Length() >= 2 && isFiniteNumber(info[0]) && isFiniteNumber(info[1]))
        fns.sidebarSetScrollPosition(info[0].As<Napi::Number>().DoubleValue(),
                                     info[1].As<Napi::Number>().DoubleValue(), numberOr(info[2], 148),
                                     numberOr(info[3], 600), numberOr(info[4], 64));
    return info.Env().Undefined();
}

// Runs a function body so that no C++ exception reaches the runtime: one
// that escapes becomes a JavaScript Error.
template <Napi::Value (*Body)(const Napi::CallbackInfo&)>
Napi::Value guarded(const Napi::CallbackInfo& info)
{
    try {
        return Body(info);
    } catch (const std::exception& error) {
        return raiseError(info.Env(), error.what());
    } catch (...) {
        return raiseError(info.Env(), "Unexpected failure");
    }
}

Napi::Object InitAll(Napi::Env env, Napi::Object exports)
{
    struct Entry {
        const char* name;
        Napi::Function::Callback callback;
    };
    const Entry entries[] = {
        {"init", guarded<Init>},
        {"attach", guarded<Attach>},
        {"detach", guarded<Detach>},
        {"updateAccounts", guarded<UpdateDocument<&EntryPoints::updateAccounts>>},
        {"updateInvites", guarded<UpdateDocument<&EntryPoints::updateInvites>>},
        {"updateLabels", guarded<UpdateDocument<&EntryPoints::updateLabels>>},
        {"runCustomization", guarded<RunCustomization>},
        {"setItemEnabled", guarded<SetItemEnabled>},
        {"updateDockDate", guarded<UpdateDockDate>},
        {"updateDockSvg", guarded<UpdateDockSvg>},
        {"setDockBadge", guarded<SetDockBadge>},
        {"hasApplicationForUrl", guarded<HasApplicationForUrl>},
        {"reloadWidgets", guarded<ReloadWidgets>},
        {"groupContainerPath", guarded<GroupContainerPath>},
        {"appGroupIdentifier", guarded<AppGroupIdentifier>},
        {"localCacheKey", guarded<LocalCacheKey>},
        {"sidebarAttach", guarded<SidebarAttach>},
        {"sidebarSetVisible", guarded<SidebarSetVisible>},
        {"sidebarUpdateData", guarded<SidebarUpdateData>},
        {"sidebarSetViewMode", guarded<SidebarSetViewMode>},
        {"sidebarSetTransparency", guarded<SidebarSetTransparency>},
        {"sidebarSetScrollPosition", guarded<SidebarSetScrollPosition>},
    };
    for (const auto& entry : entries) {
        // A property that cannot be set raises the runtime's error (the
        // exception node-addon-api left pending, taken and thrown again);
        // the others are still tried.
        Napi::Function function = Napi::Function::New(env, entry.callback);
        if (function.IsEmpty() || !exports.Set(entry.name, function))
            Napi::Error::New(env).ThrowAsJavaScriptException();
    }
    return exports;
}

} // namespace

NODE_API_MODULE(calvora_addon, InitAll)
