# libCalvoraNative.so, the window-integration library the host loads into its
# own Node process, and calvora_addon.node, the Node-API module that loads it.
# Both show only their own entry points, and neither may need the system
# libcrypto: node exports its own OpenSSL, which would stand in for it.

file(GLOB native_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/native/*.cpp)
list(REMOVE_ITEM native_sources ${CMAKE_SOURCE_DIR}/native/calvora_addon.cpp)
# The library's code as objects: the shared library is made of them, and the
# tests link them directly.
add_library(CalvoraNativeObjects OBJECT ${native_sources})
target_include_directories(CalvoraNativeObjects PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(CalvoraNativeObjects PUBLIC TreskNative CalvoraHelperLib PkgConfig::GLIB)
calvora_warnings(CalvoraNativeObjects)

# Links only what is referenced, keeps every symbol of the static libraries
# local, and exports exactly the names in `map`.
function(calvora_shared_object_exports target map)
  target_link_options(${target} PRIVATE -Wl,--as-needed -Wl,--exclude-libs,ALL -Wl,--version-script=${map})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

add_library(CalvoraNative SHARED $<TARGET_OBJECTS:CalvoraNativeObjects>)
target_link_libraries(CalvoraNative PRIVATE TreskNative CalvoraHelperLib PkgConfig::GLIB)
calvora_shared_object_exports(CalvoraNative ${CMAKE_SOURCE_DIR}/native/CalvoraNative.map)
if(CALVORA_SANITIZE STREQUAL "" AND NOT CALVORA_FUZZ)
  target_link_options(CalvoraNative PRIVATE -Wl,-z,defs)
endif()

# The add-on: node-addon-api from the pinned npm package, Node's own headers.
find_path(NODE_API_INCLUDE_DIR node_api.h PATHS /usr/include/node /usr/local/include/node)
set(NODE_ADDON_API_DIR ${CMAKE_SOURCE_DIR}/node_modules/node-addon-api)
if(NODE_API_INCLUDE_DIR AND EXISTS ${NODE_ADDON_API_DIR}/napi.h)
  add_library(calvora_addon MODULE ${CMAKE_SOURCE_DIR}/native/calvora_addon.cpp)
  set_target_properties(calvora_addon PROPERTIES PREFIX "" SUFFIX ".node")
  target_include_directories(calvora_addon PRIVATE ${NODE_ADDON_API_DIR} ${NODE_API_INCLUDE_DIR})
  target_link_libraries(calvora_addon PRIVATE CalvoraPlatform)
  calvora_shared_object_exports(calvora_addon ${CMAKE_SOURCE_DIR}/native/calvora_addon.map)
  calvora_warnings(calvora_addon)
else()
  # A build without the add-on would pass for a whole one: refuse it.
  message(FATAL_ERROR "calvora_addon cannot be built: Node's headers (node_api.h) or the npm package "
    "node-addon-api are missing. Run scripts/setup first; it installs both.")
endif()
