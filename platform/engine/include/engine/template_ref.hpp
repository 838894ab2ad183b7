#pragma once

#include <string>

namespace engine {

// A reference to a template (data/templates/NAME.json) held in scene data; instantiate it
// with Device::instantiate(ref.name, ...). An empty name means no template was assigned.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
};

}  // namespace engine
