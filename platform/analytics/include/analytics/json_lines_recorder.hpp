#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "analytics/analytics_sdk.hpp"

namespace analytics {

// Writes every event and screen view as one JSON object per line, flushed at once so that a
// run that stops early keeps what it recorded:
//   {"event":"ad_user","parameters":{"ad_type":"Rewarded","ad_placement":"Game_Reward"}}
//   {"screen":"Menu"}
// Parameters keep their order. Bytes that are not UTF-8 are written as U+FFFD.
class JsonLinesRecorder final : public AnalyticsSdk {
  public:
    // The file is emptied first; nullptr (with `error` set) when it cannot be opened.
    static std::unique_ptr<JsonLinesRecorder> open(const std::filesystem::path& path,
                                                   std::string& error);

    void logEvent(std::string_view name, const std::vector<Parameter>& parameters) override;
    void logScreen(std::string_view screenName) override;

  private:
    explicit JsonLinesRecorder(std::ofstream out) : out_(std::move(out)) {}
    void writeLine(const std::string& line);

    std::ofstream out_;
};

}  // namespace analytics
