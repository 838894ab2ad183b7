#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analytics/analytics_sdk.hpp"

namespace services_testing {

// An analytics client that keeps what it was given, one text per call:
//   "event ad_user ad_type=Rewarded ad_placement=Game_Reward", "screen Menu".
struct RecordingAnalytics final : analytics::AnalyticsSdk {
    std::vector<std::string>* calls;
    explicit RecordingAnalytics(std::vector<std::string>& sink) : calls(&sink) {}

    void logEvent(std::string_view name, const std::vector<analytics::Parameter>& ps) override {
        std::string text = "event " + std::string(name);
        for (const auto& p : ps) text += " " + p.name + "=" + p.value;
        calls->push_back(text);
    }
    void logScreen(std::string_view screenName) override {
        calls->push_back("screen " + std::string(screenName));
    }
};

}  // namespace services_testing
