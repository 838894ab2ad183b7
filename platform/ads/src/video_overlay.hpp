#pragma once

#include <functional>

#include "engine/ref.hpp"

namespace engine {
class Device;
class GameObject;
}  // namespace engine
namespace ui {
class Image;
class Text;
}  // namespace ui

namespace ads {

// The stand-in's video on the device's canvas, over everything else and surviving scene
// changes: a moving picture, the seconds left and a progress bar; a touch on the picture is a
// click on the ad, and the close control appears only once the video has ended. The objects
// go with the overlay.
class VideoOverlay {
  public:
    VideoOverlay(engine::Device& device, std::function<void()> onClick,
                 std::function<void()> onClose);
    ~VideoOverlay();
    VideoOverlay(const VideoOverlay&) = delete;
    VideoOverlay& operator=(const VideoOverlay&) = delete;

    // progress 0..1 of the video, and whether it has ended (the close control shows).
    void update(float progress, float secondsLeft, bool ended);

  private:
    void build(std::function<void()> onClick, std::function<void()> onClose);
    void buildPicture(std::function<void()> onClick);
    void buildProgress();
    void buildClose(std::function<void()> onClose);

    engine::Device& device_;
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> ball_;
    engine::Ref<ui::Image> bar_;
    engine::Ref<ui::Text> countdown_;
    engine::Ref<engine::GameObject> close_;
};

}  // namespace ads
