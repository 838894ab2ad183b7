#pragma once

#include <string_view>

namespace engine {
class Device;
}

namespace desktop {

// Whether links the game asks for are handed to the system's opener (a browser) or only
// logged, as in tests and unattended runs.
struct LinkPolicy {
    bool useSystemOpener = false;
};

// Takes the links the game asked the device to open since the last call: each is logged and,
// when the policy allows and the link is a plain web address, handed to xdg-open as a single
// argument (no shell sees it). Openers that have finished are reaped.
void openRequestedLinks(engine::Device& device, const LinkPolicy& policy);

// An http or https address of printable characters without blanks or quotes, of sane length.
bool isOpenableLink(std::string_view url);

}  // namespace desktop
