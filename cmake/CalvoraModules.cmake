# Small helpers that keep the module list in the top-level file one line each.

function(calvora_warnings target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    # Views and options are built with designated initializers that name only
    # the members they set; the rest keep their defaults on purpose.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  endif()
endfunction()

macro(calvora_apply_sanitizers)
  if(CALVORA_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(CALVORA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(NOT CALVORA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "CALVORA_SANITIZE must be empty, address or thread")
  endif()
  if(CALVORA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  # Instrumented builds are for finding faults, not for speed: light
  # optimisation and line tables only compile about twice as fast as -O2 -g
  # and still give reports with file and line. These come after the build
  # type's flags, so they win.
  if(NOT CALVORA_SANITIZE STREQUAL "" OR CALVORA_FUZZ)
    add_compile_options(-O1 -g1)
  endif()
endmacro()

# calvora_module(<target> <folder> DEPS <libs...>)
# A static library of every .cpp under <folder>; an interface library while
# the folder has no sources yet. Headers are included as "<folder>/<file>.h".
function(calvora_module target folder)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
    calvora_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# calvora_program_identity(<target> <bundle identifier> [INFO_KEY])
# Writes "<program>.identity.json" beside the built program: what its signed
# bundle would carry. Every program is entitled to the app group
# CALVORA_APP_GROUP; with INFO_KEY its Info key "AppGroupIdentifier" names the
# same group too (the extensions read their group from there).
function(calvora_program_identity target bundle_id)
  cmake_parse_arguments(I "INFO_KEY" "" "" ${ARGN})
  set(info "{}")
  if(I_INFO_KEY)
    set(info "{\"AppGroupIdentifier\": \"${CALVORA_APP_GROUP}\"}")
  endif()
  file(GENERATE OUTPUT $<TARGET_FILE:${target}>.identity.json CONTENT
"{\"bundleIdentifier\": \"${bundle_id}\",
 \"info\": ${info},
 \"entitlements\": {\"com.apple.security.application-groups\": [\"${CALVORA_APP_GROUP}\"]}}
")
endfunction()
