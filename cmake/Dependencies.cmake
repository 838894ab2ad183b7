# All third-party libraries come from Debian packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

# Recast/Detour ships no CMake config: link by name.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(recast_all INTERFACE)
target_include_directories(recast_all SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast_all INTERFACE ${DetourCrowd_LIBRARY} ${Detour_LIBRARY} ${Recast_LIBRARY})

if(BRAWL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(BRAWL_BENCH)
  find_package(benchmark REQUIRED)
endif()

# clang builds call the project's own instance of fmt's formatting core
# (cmake/fmt_extern_templates.hpp): every target made from here on links it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_library(brawl_fmt_instance STATIC ${CMAKE_CURRENT_LIST_DIR}/fmt_instance.cpp)
  target_link_libraries(brawl_fmt_instance PUBLIC fmt::fmt)
  link_libraries(brawl_fmt_instance)
endif()
