#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_match.hpp"

// `brawl batch`: many headless matches with seeds S, S+1, ... on worker threads (each match
// its own device and in-process server), one JSON line per match in seed order, a summary
// table, and a progress bar while it runs.
struct BatchOptions {
    BatchMatchSettings match;
    int matches = 10;
    std::uint64_t seed = 1;
    int jobs = 1;
    std::string out;
};

struct BatchOutcome {
    std::vector<BatchMatch> matches;  // in seed order
    std::string summary;
    std::string error;  // the output could not be written, or a match met broken data
};

// `progress` (may be null) receives the progress bar.
BatchOutcome runBatch(const BatchOptions& options, std::FILE* progress);

// The command: parses its options (a clear error and exit status 2 when they are bad), runs
// the batch, prints the summary; 1 when the batch failed.
int batchMain(int argc, char** argv);
