/*
 * Filters the links gathered in the device's facts and, when the policy asks for it, hands each
 * accepted one to xdg-open as a child process. openRequestedLinks first reaps ended children, then
 * takes the pending list, checks each link and starts openers without waiting for them.
 */
#include "desktop/link_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/device.hpp"

extern char** environ;

namespace desktop {

namespace {
constexpr std::size_t kLongestLink = 2048;
constexpr std::string_view kRefused = "\"'`<>\\{}|^";

// The openers started and not yet reaped, per device.
struct Openers {
    std::vector<pid_t> running;
};

void reapFinished(Openers& openers) {
    // waitpid gives 0 only while the child still runs; its pid, or -1 on an error, drops the
    // entry.
    std::erase_if(openers.running, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void startOpener(engine::Device& device, const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        device.log().warn("Cannot start the system's link opener");
        return;
    }
    device.state<Openers>().running.push_back(pid);
}
}  // namespace

bool isOpenableLink(std::string_view url) {
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    if (!web || url.size() > kLongestLink) return false;
    // Leaves 0x21 to 0x7e minus the refused set, so spaces, control characters and bytes from 0x80
    // up fail.
    return std::all_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f && kRefused.find(c) == std::string_view::npos;
    });
}

void openRequestedLinks(engine::Device& device, const LinkPolicy& policy) {
    reapFinished(device.state<Openers>());
    std::vector<std::string> links;
    // The swap empties the device's list, so a link is handled once, whether opened or refused.
    links.swap(device.facts().openedLinks);
    for (const std::string& url : links) {
        if (!isOpenableLink(url)) {
            device.log().warn("Link refused: not a plain web address");
            continue;
        }
        device.log().info("Link: {}", url);
        if (policy.useSystemOpener) startOpener(device, url);
    }
}

}  // namespace desktop
