// Included first in every C++ file of the project (cmake/BuildSpeed.cmake).
//
// fmt 9 compiles its formatting core (the format-string parser and the writers of integers
// and floating-point numbers) into the shared library, but its header declares no extern
// template for it, so every file that logs a line with arguments compiled and optimised a
// copy of its own: most of a typical file's build time. This declaration makes them call one
// instance instead. fmt 10 declares it itself; a header-only fmt has no instance.
//
// GCC, which built the library, calls the library's instance. clang spells that symbol
// differently (the `std::conditional` in its signature), so a clang build calls the project's
// own instance, compiled once in cmake/fmt_instance.cpp and linked into every target.
#pragma once

#include <fmt/format.h>

#if !defined(FMT_HEADER_ONLY) && FMT_VERSION >= 90000 && FMT_VERSION < 100000
#if defined(__clang__)
#define BRAWL_FMT_OWN_INSTANCE 1
#define BRAWL_FMT_INSTANCE_API
#elif defined(__GNUC__)
#define BRAWL_FMT_INSTANCE_API FMT_API
#endif
#endif

#if defined(BRAWL_FMT_INSTANCE_API)
FMT_BEGIN_NAMESPACE
namespace detail {
extern template BRAWL_FMT_INSTANCE_API void vformat_to<char>(
    buffer<char>&, basic_string_view<char>,
    basic_format_args<FMT_BUFFER_CONTEXT(type_identity_t<char>)>, locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
#endif
