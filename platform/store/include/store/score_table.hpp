#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace store {

struct ScoreRow {
    std::string name;
    std::int64_t score = 0;
};

// Best scores by name on named boards, in an SQLite file of its own. A board keeps only its
// best kKeptPerBoard names, so that no number of names can grow the file without end. Every
// value reaches SQL as a bound parameter. One thread only.
class ScoreTable {
  public:
    static constexpr int kKeptPerBoard = 100;

    // Opens (creating when missing) the file; nullptr with `error` set when it cannot be used.
    static std::unique_ptr<ScoreTable> open(const std::filesystem::path& file, std::string& error);
    ~ScoreTable();
    ScoreTable(const ScoreTable&) = delete;
    ScoreTable& operator=(const ScoreTable&) = delete;

    // Keeps `score` as `name`'s best on `board` when it beats the one kept; false when the
    // write failed.
    bool report(std::string_view board, std::string_view name, std::int64_t score);
    // Up to `count` rows from place `offset` (0: the best), best first; equal scores by name.
    std::vector<ScoreRow> top(std::string_view board, int offset, int count) const;

  private:
    struct Impl;
    explicit ScoreTable(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace store
