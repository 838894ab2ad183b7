/*
 * Draws the playing video as a canvas of its own with a moving ball, a countdown, a progress bar
 * and a close button. The constructor builds the tree under one root and hands the two callbacks
 * to the buttons. The overlay keeps no time itself, so update must be called with the current
 * progress to move anything. The objects it changes later are held through references that may
 * come back null, which update and the destructor test before use.
 */
#include "video_overlay.hpp"

#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/device.hpp"
#include "ui/button.hpp"
#include "ui/canvas.hpp"
#include "ui/image.hpp"
#include "ui/rect_transform.hpp"
#include "ui/text.hpp"

namespace ads {

namespace {
constexpr int kSortOrder = 1000;  // over every canvas of the game, the loading overlay included
constexpr glm::vec2 kReference{1280.0f, 720.0f};
constexpr float kBallSize = 120.0f;
constexpr float kBallTravel = 900.0f;  // canvas units from side to side
constexpr float kBounces = 3.0f;       // passes over the whole video

// Equal anchors pin the element to a point of its parent, with size as its extent; anchors from 0
// to 1 with the default zero size make it fill the parent.
struct Placement {
    glm::vec2 anchorMin;
    glm::vec2 anchorMax;
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
};

engine::GameObject& element(engine::Device& device, const char* name, engine::Transform& parent,
                            const Placement& at) {
    engine::GameObject& object = device.createObject(name, &parent);
    auto& rect = object.addComponent<ui::RectTransform>();
    rect.setAnchorMin(at.anchorMin);
    rect.setAnchorMax(at.anchorMax);
    rect.setSizeDelta(at.size);
    rect.setAnchoredPosition(at.position);
    return object;
}

// Only the picture and the close button catch touches; the ball and the bar let them through, so a
// press there still counts as one on the picture.
ui::Image& paint(engine::GameObject& object, glm::vec4 colour, bool catchesTouches) {
    auto& image = object.addComponent<ui::Image>();
    image.color = colour;
    image.raycastTarget = catchesTouches;
    return image;
}

ui::Text& write(engine::GameObject& object, std::string text, int size) {
    auto& label = object.addComponent<ui::Text>();
    label.text = std::move(text);
    label.fontSize = size;
    label.alignment = ui::TextAnchor::MiddleCenter;
    label.color = glm::vec4(1.0f);
    label.raycastTarget = false;
    return label;
}

void onPress(engine::GameObject& object, std::function<void()> action) {
    object.addComponent<ui::Button>().onClick.addListener(std::move(action));
}

// Where the picture's ball is at `progress`: side to side and back, kBounces times.
float ballX(float progress) {
    // The phase runs from 0 to 1 three times over the video: progress 0.25 gives 0.75.
    const float phase = std::fmod(progress * kBounces, 1.0f);
    // A triangle wave around the centre: phase 0 gives 450, 0.5 gives -450 and 0.75 gives 0, so
    // each pass starts and ends on the same side.
    return kBallTravel * (std::abs(phase * 2.0f - 1.0f) - 0.5f);
}
}  // namespace

VideoOverlay::VideoOverlay(engine::Device& device, std::function<void()> onClick,
                           std::function<void()> onClose)
    : device_(device) {
    build(std::move(onClick), std::move(onClose));
}

VideoOverlay::~VideoOverlay() {
    if (engine::GameObject* root = root_.get()) {
        // Hidden first, so the overlay is out of sight even if the destruction takes effect later.
        root->setActive(false);
        device_.destroy(*root);
    }
}

void VideoOverlay::build(std::function<void()> onClick, std::function<void()> onClose) {
    engine::GameObject& root = device_.createObject("AdVideo");
    // A scene change during the video must not take the overlay away.
    device_.dontDestroyOnLoad(root);
    root.addComponent<ui::RectTransform>();
    auto& canvas = root.addComponent<ui::Canvas>();
    canvas.sortOrder = kSortOrder;
    canvas.scaleMode = ui::ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = kReference;
    canvas.matchWidthOrHeight = 0.5f;
    // Set before the build steps below, which reach the root through it.
    root_ = engine::Ref<engine::GameObject>(root);
    buildPicture(std::move(onClick));
    buildProgress();
    buildClose(std::move(onClose));
}

// The whole screen, a ball crossing it; a touch anywhere on it is a click on the ad.
void VideoOverlay::buildPicture(std::function<void()> onClick) {
    engine::Transform& top = root_->transform();
    engine::GameObject& picture = element(device_, "Picture", top, {glm::vec2(0), glm::vec2(1)});
    paint(picture, {0.08f, 0.1f, 0.22f, 1.0f}, true);
    onPress(picture, std::move(onClick));
    const glm::vec2 mid(0.5f);
    // A child of the picture, so that the offsets from ballX count from the picture's middle.
    engine::GameObject& ball =
        element(device_, "Ball", picture.transform(), {mid, mid, {0, 0}, {kBallSize, kBallSize}});
    paint(ball, {0.99f, 0.78f, 0.25f, 1.0f}, false);
    ball_ = engine::Ref<engine::GameObject>(ball);
    write(element(device_, "Title", top, {{0.5f, 0.85f}, {0.5f, 0.85f}, {0, 0}, {900, 80}}),
          "Rewarded video", 56);
}

void VideoOverlay::buildProgress() {
    engine::Transform& top = root_->transform();
    countdown_ = engine::Ref<ui::Text>(
        write(element(device_, "Countdown", top, {{0.5f, 0.2f}, {0.5f, 0.2f}, {0, 0}, {900, 60}}),
              "", 36));
    engine::GameObject& track =
        element(device_, "Track", top, {{0.5f, 0.1f}, {0.5f, 0.1f}, {0, 0}, {900, 16}});
    paint(track, {1.0f, 1.0f, 1.0f, 0.25f}, false);
    ui::Image& bar = paint(element(device_, "Bar", track.transform(), {glm::vec2(0), glm::vec2(1)}),
                           {0.95f, 0.35f, 0.3f, 1.0f}, false);
    // A filled image shows only the part set by setFillAmount, so the bar grows without its
    // rectangle changing.
    bar.type = ui::ImageType::Filled;
    bar.fillMethod = ui::FillMethod::Horizontal;
    bar_ = engine::Ref<ui::Image>(bar);
}

// Hidden until the video has played to its end.
void VideoOverlay::buildClose(std::function<void()> onClose) {
    engine::GameObject& close = element(device_, "Close", root_->transform(),
                                        {{1.0f, 1.0f}, {1.0f, 1.0f}, {-110, -60}, {180, 70}});
    paint(close, {0.0f, 0.0f, 0.0f, 0.7f}, true);
    onPress(close, std::move(onClose));
    write(element(device_, "Label", close.transform(), {glm::vec2(0), glm::vec2(1)}), "Close  X",
          32);
    close.setActive(false);
    close_ = engine::Ref<engine::GameObject>(close);
}

void VideoOverlay::update(float progress, float secondsLeft, bool ended) {
    if (ui::Image* bar = bar_.get()) bar->setFillAmount(progress);
    // Rounded up, so 4.2 s reads as 5 and 0 does not show while time is left. The end text appears
    // before the reward event, which StandInAds fires on closing.
    if (ui::Text* countdown = countdown_.get())
        countdown->text = ended ? std::string("Reward earned")
                                : fmt::format("Reward in {:.0f} s", std::ceil(secondsLeft));
    if (engine::GameObject* ball = ball_.get())
        if (auto* rect = ball->getComponent<ui::RectTransform>())
            rect->setAnchoredPosition({ballX(progress), 0.0f});
    // Set on each call, so the button follows the flag both ways; StandInAds ignores a close
    // before the end anyway.
    if (engine::GameObject* close = close_.get()) close->setActive(ended);
}

}  // namespace ads
