# Every target of the project calls brawl_warnings(target).
function(brawl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual -Wnull-dereference)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false -Wrestrict positives inside std::string at -O2 and above, and
    # false -Wmaybe-uninitialized ones inside std::variant and std::optional of containers
    # once the sanitizers instrument them.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
    # Optimised, GCC 12 also reports "potential null pointer dereference" after every checked
    # `ref && ref->...` on an engine::Ref: the check and the use each read the object's life
    # anew, an atomic load it cannot fold. The unoptimised build and clang keep the warning.
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-null-dereference>)
  endif()
  if(BRAWL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The ci test preset runs these builds with ASAN_OPTIONS intercept_tls_get_addr=0. With it on,
# the sanitizer runtime of clang 14 and GCC 12 guesses a dynamic TLS block's bounds from a glibc
# header that glibc stopped writing in 2.25: when a block of a dlopen'ed library (the GL driver)
# happens to start 16 bytes into a page it records a garbage range, and the leak checker's
# tracer dies scanning it at exit ("Tracer caught signal 11") after the tests have passed.
# Those blocks stay reachable through the thread's DTV, so leaks are still found without it.
if(BRAWL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
