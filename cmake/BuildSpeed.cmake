# Measures that make the build faster and change nothing the program does.

# Every C++ file sees fmt's extern template first (see the header for why).
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/fmt_extern_templates.hpp>")

# The heavy third-party and standard headers, parsed once per target instead of once per file.
# The dev preset turns precompiled headers off, so that it still catches a file that compiles
# only thanks to them.
set(BRAWL_PRECOMPILED
  <algorithm> <array> <cstdint> <filesystem> <functional> <map> <memory> <optional> <string>
  <string_view> <unordered_map> <utility> <variant> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp> <spdlog/spdlog.h>)
set(BRAWL_PRECOMPILED_TESTS ${BRAWL_PRECOMPILED} <gtest/gtest.h> <gmock/gmock.h>)

# Unity builds compile a target's files a few at a time as one, so that the templates they share
# (JSON, logging, the standard containers) are instantiated and optimised once per batch. The
# batches stay small, so that changing one file rebuilds a few. The dev preset builds file by
# file, so that it still catches a file that compiles only thanks to another's includes.
option(BRAWL_UNITY "Build the targets in unity batches" OFF)
set(BRAWL_UNITY_BATCH 6 CACHE STRING "Files per unity batch")

# brawl_speed_up_all(DIR...): gives every C++ target defined under the folders its
# precompiled headers (the tests' include GoogleTest too) and, with BRAWL_UNITY, unity batches.
# Targets of a file or two gain nothing.
function(brawl_speed_up_all)
  foreach(dir ${ARGN})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources count)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR count LESS 3)
        continue()
      endif()
      if(BRAWL_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BRAWL_UNITY_BATCH})
        # A class of a .cpp file may hold a type of its anonymous namespace; GCC takes the
        # batch's included .cpp files for headers and warns. The file-by-file build still checks
        # the real headers.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
          target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
      endif()
      get_target_property(links ${target} LINK_LIBRARIES)
      if(links MATCHES "GTest::")
        target_precompile_headers(${target} PRIVATE ${BRAWL_PRECOMPILED_TESTS})
      else()
        target_precompile_headers(${target} PRIVATE ${BRAWL_PRECOMPILED})
      endif()
    endforeach()
    if(subdirs)
      brawl_speed_up_all(${subdirs})
    endif()
  endforeach()
endfunction()
