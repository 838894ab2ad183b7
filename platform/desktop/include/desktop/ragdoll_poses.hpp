#pragma once

namespace engine {
class Device;
}

namespace desktop {

// Makes skeleton figures follow their ragdoll: while a RagdollController on the figure's
// object (or above or below it) is active, the bones with muscles are drawn where the
// simulated bodies are, so hits and throws visibly sway the figure; kinematic and disabled
// ragdolls leave the animated pose. Once per device; Client::draw does it for the device it
// draws.
void installRagdollPoses(engine::Device& device);

}  // namespace desktop
