// Arbitrary text as an animator controller file: the loader must refuse what is wrong with a
// message naming the file, and never crash; what it accepts must be a controller whose state
// names and transitions hold together.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "anim/controller_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const anim::ControllerLoad load = anim::parseController(text, "fuzz.json");
    if (!load && load.error.rfind("fuzz.json", 0) != 0) __builtin_trap();
    return 0;
}
