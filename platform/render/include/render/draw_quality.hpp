#pragma once

#include <string>
#include <vector>

namespace engine {
class Device;
}

namespace render {

// How finely a figure marked as one of a crowd is drawn.
enum class FigureDetail { Full, Simple };

// What the drawing may spend, in one place: the renderers and the drawing backend read it
// every frame, so a change of quality level shows on the next frame.
struct DrawQuality {
    bool shadows = true;           // blob shadows under figures and props
    float resolutionScale = 1.0f;  // the 3D picture's pixels per window pixel; the UI stays sharp
    float particleBudget = 1.0f;   // share of every effect's particles that is emitted
    FigureDetail crowdDetail = FigureDetail::Full;  // figures marked `crowd` (small followers)
};

// Limits a quality level is held to: a scale below the minimum draws an unreadable picture.
constexpr float kMinResolutionScale = 0.25f;

// One of the engine's quality levels.
struct QualityLevel {
    std::string name;
    DrawQuality drawing;
};

// A device's quality levels, lowest first, and the one in use (device.state<QualityLevels>()).
// Changing the resolution scale re-creates the drawing's framebuffers, so it is an expensive
// change: a level applied without `applyExpensive` keeps the scale in use.
class QualityLevels {
  public:
    // The levels and the one in use from the start (held inside the list).
    void setLevels(std::vector<QualityLevel> levels, int inUse);
    const std::vector<QualityLevel>& levels() const { return levels_; }
    // The level in use; -1 while the device has none.
    int current() const { return current_; }
    // Applies the level, or the nearest one when the index lies outside the list (the lowest
    // for a negative one); returns the level applied, -1 when there are none.
    int apply(int level, bool applyExpensive);
    const DrawQuality& drawing() const { return drawing_; }

  private:
    std::vector<QualityLevel> levels_;
    int current_ = -1;
    DrawQuality drawing_;
};

// Applies a quality level of the device (QualityLevels::apply); an index outside its list is
// logged with the level used instead. Returns the level applied.
int setQualityLevel(engine::Device& device, int level, bool applyExpensive);
// The device's level in use; -1 while it has none.
int qualityLevel(const engine::Device& device);
// What the device's drawing may spend: its level's, or everything while it has no levels.
DrawQuality drawQuality(const engine::Device& device);

}  // namespace render
