// The C exports of libCalvoraNative, the only symbols the library shows.
// Strings in are NUL-terminated UTF-8 owned by the caller and copied before
// an export returns; strings out are malloc'ed and freed by the caller.
// No exception and no NULL dereference crosses an export: a NULL required
// string means no work, a getter given NULL answers NULL. Any thread.
#pragma once

#include <cstdint>

#define CALVORA_EXPORT extern "C" __attribute__((visibility("default")))

typedef void (*CalvoraActionCallback)(const char* action, const char* payload);

// Toolbar and the action callback.
CALVORA_EXPORT void toolbar_set_callback(CalvoraActionCallback callback);
CALVORA_EXPORT void toolbar_attach(void* view);
CALVORA_EXPORT void toolbar_detach(void);
CALVORA_EXPORT void toolbar_update_accounts(const char* json);
CALVORA_EXPORT void toolbar_update_invites(const char* json);
CALVORA_EXPORT void toolbar_update_labels(const char* json);
CALVORA_EXPORT void toolbar_run_customization(void);
CALVORA_EXPORT void toolbar_set_item_enabled(const char* itemId, bool enabled);

// The sidebar card.
CALVORA_EXPORT void sidebar_attach(void* view);
CALVORA_EXPORT double sidebar_set_visible(bool visible, bool animated);
CALVORA_EXPORT void sidebar_update_data(const char* json);
CALVORA_EXPORT void sidebar_set_view_mode(const char* mode, const char* anchorDate, std::int32_t firstWeekday);
CALVORA_EXPORT void sidebar_set_transparency(bool transparent, bool isDark);
CALVORA_EXPORT void sidebar_set_scroll_position(double hour, double hourHeight, double gridTop, double gridHeight,
                                                double cardTop);

// The Dock tile.
CALVORA_EXPORT void dock_tile_update_date(std::int32_t day, const char* month, const char* dayOfWeek);
CALVORA_EXPORT void dock_tile_update_svg(const char* svgXml);
CALVORA_EXPORT void dock_tile_set_badge(const char* badge);

// The cache key and the widgets. The group container path names a folder
// that exists (made for the user alone on first use), so the host can write
// its widget snapshot there at once.
CALVORA_EXPORT char* localcache_key(void);
CALVORA_EXPORT void widgets_reload_all(void);
CALVORA_EXPORT char* widgets_group_container_path(const char* groupId);
CALVORA_EXPORT char* widgets_app_group_identifier(void);

// Automation, for tests from outside (not bound by the add-on): a window of
// the stand-in desktop (answers the handle the host would pass), the state
// of everything shown as malloc'ed JSON, one surface's tree, and one user
// action. The tree comes as the helper's "automation.tree" answers it:
// {"result":tree} (null while the surface is not shown) or
// {"error":"Unknown surface \"S\""}.
CALVORA_EXPORT std::uint64_t calvora_automation_create_window(double width, double height, double screenWidth,
                                                              double screenHeight);
CALVORA_EXPORT char* calvora_automation_state(void);
CALVORA_EXPORT char* calvora_automation_tree(const char* surface);
CALVORA_EXPORT char* calvora_automation_perform(const char* json);
