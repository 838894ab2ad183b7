#pragma once

// Minion ids, the index of a minion in the registry on every device. Devices agree on
// minions only by id, so the ids follow a fixed layout of three blocks of route points:
// the first wave takes 0..82, replacements take 100..182, and 200..282 have slots (and
// route points) but no spawner hands them out.
namespace minion_ids {

constexpr int kMinionSlots = 283;  // ids 0..282
constexpr int kLastId = kMinionSlots - 1;
constexpr int kFirstWave = 83;  // the wave at the start of play: ids 0..kFirstWave-1
constexpr int kBlockSize = 100;
constexpr int kFirstReplacement = 100;  // replacements get 100, 101, ... up to 182
constexpr int kLastReplacement = kFirstReplacement + kFirstWave - 1;
constexpr int kThirdBlock = 200;

constexpr bool isMinionId(int id) {
    return id >= 0 && id < kMinionSlots;
}

// The first id of the block an id belongs to: 0, 100 or 200.
constexpr int blockBase(int id) {
    return id / kBlockSize * kBlockSize;
}

// The route point in the first block that stands for an id of any block.
constexpr int firstBlockIndex(int id) {
    return id - blockBase(id);
}

}  // namespace minion_ids
