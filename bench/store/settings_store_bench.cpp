/*
 * Times single reads and writes of the settings store against real files. Each benchmark opens its
 * own store in a fresh temporary directory before the timed loop and deletes the directory
 * afterwards, so no run sees another's data.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>

#include "store/settings_store.hpp"

namespace {

// A store in a scratch directory, removed afterwards.
class ScratchStore {
  public:
    ScratchStore() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brawl-store-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the directory's name is known only after this
        // call.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        directory_ = pattern;
        auto logger = std::make_shared<spdlog::logger>(
            "bench", std::make_shared<spdlog::sinks::null_sink_mt>());
        auto opened = store::SettingsStore::open({directory_, logger});
        if (!opened.store) std::abort();
        store_.emplace(std::move(*opened.store));
    }
    ~ScratchStore() {
        // The store is closed before its files are removed.
        store_.reset();
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    store::SettingsStore& get() { return *store_; }

  private:
    std::filesystem::path directory_;
    std::optional<store::SettingsStore> store_;
};

// A durable write: one committed transaction with a full sync.
void SetInt(benchmark::State& state) {
    ScratchStore scratch;
    int value = 0;
    for (auto _ : state) {
        // The value grows each time, so no write repeats the stored one.
        benchmark::DoNotOptimize(scratch.get().setInt("best", ++value));
    }
}
BENCHMARK(SetInt);

void GetInt(benchmark::State& state) {
    ScratchStore scratch;
    for (int i = 0; i < 16; ++i) scratch.get().setInt("key" + std::to_string(i), i);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scratch.get().getInt("key7"));
    }
}
BENCHMARK(GetInt);

void GetString(benchmark::State& state) {
    ScratchStore scratch;
    scratch.get().setString("PlayerName", "Player 1234");
    for (auto _ : state) {
        benchmark::DoNotOptimize(scratch.get().getString("PlayerName"));
    }
}
BENCHMARK(GetString);

}  // namespace
