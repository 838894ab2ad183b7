/*
 * Checks how the data directory is chosen and created: an explicit path wins, then BRAWL_DATA_DIR,
 * then XDG_DATA_HOME, then HOME. The environment comes in as a lookup function, so the tests feed
 * it from a map and leave the variables of the process alone. The result is a status with a path,
 * and a table of cases runs the choice inside a temp directory.
 */
#include "store/data_directory.hpp"

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "store_test_support.hpp"

namespace store {
namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

EnvironmentLookup lookupIn(const Environment& environment) {
    // The map is captured by reference, so it has to outlive the returned function; that is why
    // callers pass a named variable even when it is empty.
    return [&environment](std::string_view name) -> std::optional<std::string> {
        auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    };
}

struct ChoiceCase {
    const char* name;
    // Only a flag, because the path itself lies under a temp root that does not exist yet when the
    // cases are listed.
    bool explicitGiven;
    Environment environment;
    const char* expectedUnderRoot;  // relative to the test's temp directory
};

class DataDirectoryChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DataDirectoryChoice, PicksTheFirstSourceThatAppliesAndCreatesIt) {
    testing::TempDirectory root;
    const ChoiceCase& choice = GetParam();
    Environment environment;
    for (const auto& [name, value] : choice.environment) {
        // "@" stands for the temp root so that cases stay readable and land in a scratch place.
        environment[name] =
            value.starts_with("@") ? (root.path() / value.substr(1)).string() : value;
    }
    std::optional<std::filesystem::path> explicitPath;
    if (choice.explicitGiven) explicitPath = root.path() / "option";

    auto result = resolveDataDirectory(explicitPath, lookupIn(environment));

    ASSERT_EQ(result.status, StoreStatus::ok);
    EXPECT_EQ(result.path, root.path() / choice.expectedUnderRoot);
    // Nothing under the fresh root was made beforehand, so the call itself has to create the
    // directory, with any parents it needs.
    EXPECT_TRUE(std::filesystem::is_directory(result.path));
}

// The first four cases take away the strongest source one by one, so the next must win. The option
// and BRAWL_DATA_DIR are used as they are, while "brawl" is appended below the other two: "@xdg"
// gives xdg/brawl. The last two cases show that empty values and a relative XDG_DATA_HOME are
// passed over.
INSTANTIATE_TEST_SUITE_P(
    Sources, DataDirectoryChoice,
    ::testing::Values(
        ChoiceCase{"option_wins",
                   true,
                   {{"BRAWL_DATA_DIR", "@own"}, {"XDG_DATA_HOME", "@xdg"}, {"HOME", "@home"}},
                   "option"},
        ChoiceCase{"own_variable_next",
                   false,
                   {{"BRAWL_DATA_DIR", "@own"}, {"XDG_DATA_HOME", "@xdg"}, {"HOME", "@home"}},
                   "own"},
        ChoiceCase{"xdg_next", false, {{"XDG_DATA_HOME", "@xdg"}, {"HOME", "@home"}}, "xdg/brawl"},
        ChoiceCase{"home_last", false, {{"HOME", "@home"}}, "home/.local/share/brawl"},
        ChoiceCase{"empty_values_count_as_unset",
                   false,
                   {{"BRAWL_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "@home"}},
                   "home/.local/share/brawl"},
        ChoiceCase{"relative_xdg_is_ignored",
                   false,
                   {{"XDG_DATA_HOME", "relative/xdg"}, {"HOME", "@home"}},
                   "home/.local/share/brawl"}),
    testing::CaseName());

TEST(DataDirectory, FailsWithAStatusWhenNothingApplies) {
    Environment empty;
    auto result = resolveDataDirectory(std::nullopt, lookupIn(empty));
    EXPECT_EQ(result.status, StoreStatus::directoryUnavailable);
    // On failure the path stays empty, so the status is what a caller has to check.
    EXPECT_TRUE(result.path.empty());
}

TEST(DataDirectory, FailsWithAStatusWhenTheDirectoryCannotBeMade) {
    testing::TempDirectory root;
    const auto blocker = root.path() / "a-file";
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // call. A directory cannot be created beneath a regular file.
    std::ofstream(blocker) << "not a directory";
    Environment empty;
    auto result = resolveDataDirectory(blocker / "brawl", lookupIn(empty));
    EXPECT_EQ(result.status, StoreStatus::directoryUnavailable);
}

TEST(DataDirectory, SettingsFileSitsInTheDirectory) {
    // The function only joins the names; "/data" need not exist.
    EXPECT_EQ(settingsFilePath("/data"), std::filesystem::path("/data/settings.sqlite"));
}

}  // namespace
}  // namespace store
