#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch_match.hpp"

// What a batch reports of one match: one JSON line of these figures, and a summary over all.
struct MatchFigures {
    double seconds = 0.0;  // of play
    std::string winner;    // top of the end screen; empty when the match did not end
    std::vector<std::string> ranking;
    bool pilotKnockedOut = false;  // before any end: the match stopped there
    // Where a knocked-out pilot finished in a mode without a clock (1 + the fighters still
    // standing then); 0 otherwise.
    int pilotOutPlace = 0;
    int punchKnockOuts = 0;
    int landingKnockOuts = 0;
    int bombKnockOuts = 0;
    int trainKnockOuts = 0;
    int grabs = 0;
    int throws = 0;
    int escapes = 0;
    int captures = 0;
    int sideChanges = 0;
    int giftsOpened = 0;
    int trainDeaths = 0;  // minions the train killed
    int peakGroup = 0;
    int framesOver1ms = 0;
    double frameMedianMs = 0.0;
    double frameP99Ms = 0.0;
    int stuckFighters = 0;
    int stuckMinions = 0;
};

MatchFigures figuresOf(const BatchMatch& match);
nlohmann::json matchLine(const BatchMatch& match);

// The summary table of a batch, and its speed as match-seconds simulated per wall-second per
// worker.
struct BatchTotals {
    int jobs = 1;
    double wallSeconds = 0.0;
};
std::string summaryTable(const std::vector<BatchMatch>& matches, const BatchTotals& totals);
double matchSecondsPerWallSecondPerJob(const std::vector<BatchMatch>& matches,
                                       const BatchTotals& totals);
