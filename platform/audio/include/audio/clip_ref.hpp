#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/field_codec.hpp"

namespace audio {

// A clip named in scene data ("clip": "button"), resolved by the device's AudioSystem when a
// source plays it: clips are made at start-up, after the scene files were checked, so a name
// the device does not know is reported when it is played, not when the file is read.
struct ClipRef {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const ClipRef&, const ClipRef&) = default;
};

}  // namespace audio

namespace engine {

template <>
struct FieldCodec<audio::ClipRef> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return detail::expect(j.is_string(), "a clip name");
    }
    static void apply(audio::ClipRef& f, const nlohmann::json& j, const LoadContext&) {
        f.name = j.get<std::string>();
    }
};

}  // namespace engine
