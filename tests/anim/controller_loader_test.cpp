/*
 * Checks that controller JSON becomes a ControllerDef, and that bad input comes back as a failed
 * load whose message names the file and says what is wrong. The tests share one small valid
 * document, built anew on each call. One test reads it back field by field, while the
 * parameterized suite changes a single value in its own copy, serializes it and searches the
 * message for the expected text. The last tests cover clip names, malformed text and an unreadable
 * path.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "anim/controller_loader.hpp"

namespace anim {
namespace {

using Json = nlohmann::json;

// A small valid controller that each bad case below breaks in one place.
Json validController() {
    return Json::parse(R"({
      "name": "test",
      "parameters": [ { "name": "Speed", "type": "float" }, { "name": "go", "type": "trigger" },
                      { "name": "dir", "type": "int", "default": 1 } ],
      "default_state": "A",
      "states": [
        { "name": "A", "clip": "idle", "length": 1.0, "loop": true,
          "events": [ { "time": 0.5, "method": "step" } ],
          "transitions": [ { "to": "B", "conditions": [ { "parameter": "go", "mode": "if" } ] } ] },
        { "name": "B", "length": 0.5,
          "transitions": [ { "to": "A", "exit_time": 1.0, "duration": 0.1 } ] }
      ],
      "any_state": [ { "to": "A", "conditions": [
        { "parameter": "dir", "mode": "equals", "threshold": 3 } ] } ]
    })");
}

TEST(ControllerLoader, ReadsEveryPartOfAValidController) {
    const ControllerLoad load = parseController(validController().dump(), "test.json");
    // A failed load holds a null controller, so the test stops here rather than dereference it
    // below.
    ASSERT_TRUE(load) << load.error;
    const ControllerDef& c = *load.controller;
    EXPECT_EQ(c.name, "test");
    ASSERT_EQ(c.parameters.size(), 3u);
    EXPECT_EQ(c.parameters[1].type, ParameterType::Trigger);
    EXPECT_EQ(c.parameters[2].defaultValue, 1.0f);
    ASSERT_EQ(c.states.size(), 2u);
    EXPECT_EQ(c.states[0].events.at(0).method, "step");
    // The target name is resolved to a state index: "B" is the second state, hence 1.
    EXPECT_EQ(c.states[0].transitions.at(0).target, 1);
    // An omitted exit_time stays empty instead of becoming 0, which is itself a valid exit time in
    // [0, 1].
    EXPECT_FALSE(c.states[0].transitions.at(0).exitTime.has_value());
    EXPECT_EQ(c.states[1].transitions.at(0).exitTime.value(), 1.0f);
    EXPECT_FLOAT_EQ(c.states[1].transitions.at(0).duration, 0.1f);
    // State "B" gives neither speed nor loop, so these two lines check the defaults.
    EXPECT_EQ(c.states[1].speed, 1.0f);
    EXPECT_FALSE(c.states[1].loop);
    ASSERT_EQ(c.anyStateTransitions.size(), 1u);
    EXPECT_EQ(c.anyStateTransitions[0].conditions.at(0).threshold, 3.0f);
    EXPECT_EQ(c.defaultState, 0);
}

struct BadCase {
    const char* pointer;  // JSON pointer of the value to replace, or to remove when `value` is null
    Json value;
    const char* expected;  // text the message must contain
};

class ControllerLoaderRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ControllerLoaderRefuses, NamingTheFileAndTheField) {
    const BadCase& bad = GetParam();
    Json json = validController();
    const Json::json_pointer at(bad.pointer);
    if (bad.value.is_null()) {
        // The key is erased from its parent: for "/any_state/0/conditions/0/threshold" the
        // condition object loses its "threshold". Erasing by key needs an object as the parent;
        // nlohmann::json throws if it is an array.
        json[at.parent_pointer()].erase(at.back());
    } else {
        // Writing through a pointer also adds a missing key, which is how the "/states/0/lenght"
        // case puts in an unknown field.
        json[at] = bad.value;
    }
    const ControllerLoad load = parseController(json.dump(), "ctl.json", {});
    ASSERT_FALSE(load);
    EXPECT_EQ(load.controller, nullptr);
    EXPECT_NE(load.error.find("ctl.json: "), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(bad.expected), std::string::npos) << load.error;
}

// Some edits break a reference as well: renaming "B" to "A" leaves a transition to "B" dangling,
// yet the message must still report the duplicate. The threshold -3e38 would fit in a float, so
// the accepted range is narrower than the type's. An exit_time is legal on a state's transition
// but counts as an unknown field on an any_state one.
INSTANTIATE_TEST_SUITE_P(
    BadFields, ControllerLoaderRefuses,
    ::testing::Values(
        BadCase{"/name", nullptr, "missing field 'name'"},
        BadCase{"/states", Json::array(), "needs at least one state"},
        BadCase{"/default_state", "C", "default_state: no state 'C'"},
        BadCase{"/parameters/0/type", "double", "parameters[0].type: unknown type 'double'"},
        BadCase{"/parameters/1/name", "Speed", "declared twice"},
        BadCase{"/parameters/2/default", 1.5, "parameters[2].default: must be a whole number"},
        BadCase{"/states/1/name", "A", "state 'A' declared twice"},
        BadCase{"/states/0/length", 0, "states[0].length: must be greater than 0"},
        BadCase{"/states/0/length", "1", "states[0].length: must be a number"},
        BadCase{"/states/0/length", 1e300, "states[0].length: must be a number from"},
        BadCase{"/any_state/0/conditions/0/threshold", -3e38, "threshold: must be a number from"},
        BadCase{"/states/0/lenght", 1, "states[0]: unknown field 'lenght'"},
        BadCase{"/states/0/events/0/time", 1.5, "states[0].events[0].time: must lie in [0, 1]"},
        BadCase{"/states/0/transitions/0/to", "Z", "states[0].transitions[0].to: no state 'Z'"},
        BadCase{"/states/0/transitions/0/conditions/0/parameter", "nope", "no parameter 'nope'"},
        BadCase{"/states/0/transitions/0/conditions/0/mode", "greater",
                "mode 'greater' does not apply to the trigger parameter 'go'"},
        BadCase{"/states/0/transitions/0/conditions/0/mode", "grater", "unknown mode 'grater'"},
        BadCase{"/states/0/transitions/0/conditions", nullptr, "needs conditions or an exit_time"},
        BadCase{"/states/1/transitions/0/exit_time", 2, "exit_time: must lie in [0, 1]"},
        BadCase{"/any_state/0/exit_time", 0.5, "any_state[0]: unknown field 'exit_time'"},
        BadCase{"/any_state/0/conditions/0/threshold", nullptr, "missing field 'threshold'"}));

// Without a clip list the name "idle" goes unchecked; with a list that holds only "walk" it is
// refused.
TEST(ControllerLoader, RefusesUnknownClipsOnlyWhenClipNamesAreGiven) {
    const std::string text = validController().dump();
    const std::string clips[] = {"walk"};
    EXPECT_TRUE(parseController(text, "a.json"));
    const ControllerLoad load = parseController(text, "a.json", clips);
    EXPECT_NE(load.error.find("states[0].clip: no clip 'idle'"), std::string::npos) << load.error;
}

TEST(ControllerLoader, RefusesBrokenJsonAndMissingFiles) {
    const ControllerLoad broken = parseController("{\"name\": ", "broken.json");
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.error.find("broken.json: not valid JSON"), std::string::npos) << broken.error;
    // A number too large for the parser is refused like any other malformed text.
    const ControllerLoad huge = parseController("{\"name\": 2e99999}", "huge.json");
    EXPECT_FALSE(huge);
    EXPECT_NE(huge.error.find("huge.json: not valid JSON"), std::string::npos) << huge.error;
    // The message carries only the last part of the path, without the directories.
    const ControllerLoad missing = loadControllerFile("no/such/dir/gone.json");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, "gone.json: cannot be read");
}

}  // namespace
}  // namespace anim
