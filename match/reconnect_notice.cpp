/*
 * Polls the network client after each update and turns changes of its reconnecting state into a
 * single show or hide. shown_ holds the last state acted on, and banner_ refers to the object made
 * by show so that hide can destroy it. The log lines are written whether or not there is a canvas
 * for the banner.
 */
#include "match/reconnect_notice.hpp"

#include "engine/game_object.hpp"
#include "engine/transform.hpp"
#include "fighters/player_manager.hpp"
#include "match/ui_theme.hpp"
#include "netsync/network_system.hpp"
#include "ui/image.hpp"
#include "ui/rect_transform.hpp"
#include "ui/text.hpp"

namespace {

// Across the top of the reference screen, under the clock and kill count.
constexpr glm::vec2 kBannerSize{560.0f, 120.0f};
// Measured from the top edge to the banner's centre. With a height of 120 the banner covers the
// strip from 110 to 230 units below the top.
constexpr glm::vec2 kBannerOffset{0.0f, -170.0f};

// Both anchors sit on the same point, so the size is absolute and does not follow the parent's;
// the centred pivot makes the offset place the middle of the rectangle.
void anchorTopCentre(ui::RectTransform& rect, glm::vec2 size, glm::vec2 offset) {
    rect.setAnchorMin({0.5f, 1.0f});
    rect.setAnchorMax({0.5f, 1.0f});
    rect.setPivot({0.5f, 0.5f});
    rect.setSizeDelta(size);
    rect.setAnchoredPosition(offset);
}

// The anchors span the whole parent, so a size delta of zero means exactly the parent's size.
void fill(ui::RectTransform& rect) {
    rect.setAnchorMin({0.0f, 0.0f});
    rect.setAnchorMax({1.0f, 1.0f});
    rect.setSizeDelta({0.0f, 0.0f});
}

}  // namespace

void ReconnectNotice::afterUpdate() {
    const bool now = reconnecting();
    // Without this check each frame of a reconnection would log again and create another banner.
    if (now == shown_) return;
    shown_ = now;
    if (now) {
        show();
    } else {
        hide();
    }
}

net::Client* ReconnectNotice::client() const {
    auto* net = device_.findSystem<netsync::NetworkSystem>();
    return net != nullptr ? &net->client() : nullptr;
}

bool ReconnectNotice::reconnecting() const {
    const net::Client* c = client();
    // A missing client counts as not reconnecting, so a notice on screen is taken down if the
    // network system goes away.
    return c != nullptr && c->isReconnecting();
}

void ReconnectNotice::show() {
    device_.log().warn("{} the connection to the room dropped", kText);
    if (engine::GameObject* canvas = device_.find("Canvas"))
        banner_ = engine::Ref<engine::GameObject>(makeBanner(*canvas));
}

void ReconnectNotice::hide() {
    const net::Client* c = client();
    // The end of reconnecting says nothing about how it ended; being in a room is what tells
    // success from loss.
    const bool back = c != nullptr && c->isInRoom();
    const PlayerManager* own = PlayerManager::instance(device_);
    if (!back) {
        // Back in the room, a device may still have no fighter of its own, hence the third message
        // without a name.
        device_.log().warn("The room could not be reached again");
    } else if (own != nullptr) {
        device_.log().info("Back in the match with fighter {} ('{}')", own->viewId(),
                           own->Nickname);
    } else {
        device_.log().info("Back in the room");
    }
    // The reference is empty when show found no canvas, so there may be nothing to destroy.
    if (engine::GameObject* banner = banner_.get()) device_.destroy(*banner);
    banner_ = {};
}

// A panel with one line, dressed as the wait for players is; it lets touches through.
engine::GameObject* ReconnectNotice::makeBanner(engine::GameObject& canvas) {
    const UiTheme& theme = device_.state<UiTheme>();
    engine::GameObject& banner = device_.createObject("Reconnecting", &canvas.transform());
    anchorTopCentre(banner.addComponent<ui::RectTransform>(), kBannerSize, kBannerOffset);
    banner.addComponent<ui::Image>().raycastTarget = false;
    theme.apply("panel", banner);

    engine::GameObject& line = device_.createObject("Reconnecting text", &banner.transform());
    fill(line.addComponent<ui::RectTransform>());
    auto& text = line.addComponent<ui::Text>();
    text.text = kText;
    text.alignment = ui::TextAnchor::MiddleCenter;
    // The text needs this as well as the panel, since each graphic on its own could catch a touch.
    text.raycastTarget = false;
    theme.apply("heading", line);
    return &banner;
}

void installReconnectNotice(engine::Device& device) {
    // A second system would keep its own shown_ and banner_ and so put up a second banner;
    // repeated calls therefore add nothing.
    if (device.findSystem<ReconnectNotice>() == nullptr) device.addSystem<ReconnectNotice>(device);
}
