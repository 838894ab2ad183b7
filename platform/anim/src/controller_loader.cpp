/*
 * Reads an animator controller from JSON into a ControllerDef, checking it as it goes. Node pairs
 * a JSON value with its path and throws FieldError at the first problem; ControllerReader walks
 * the nodes and resolves parameter and state names to indices. parseController catches the error
 * and returns it as text prefixed with the source name, so a caller gets either a complete
 * controller or a message, not a half-filled one.
 */
#include "anim/controller_loader.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/field_codec.hpp"

namespace anim {

namespace {

using Json = nlohmann::json;

// Thrown inside the loader only; turned into ControllerLoad::error at the top.
struct FieldError {
    std::string message;
};

// A JSON node together with the path that leads to it, so every complaint can name its field.
class Node {
  public:
    // Keeps a reference, so the parsed document must outlive its nodes.
    Node(const Json& json, std::string path) : json_(json), path_(std::move(path)) {}

    [[noreturn]] void fail(std::string_view what) const {
        throw FieldError{fmt::format("{}: {}", path_.empty() ? "(top)" : path_, what)};
    }

    // Also false when the value is not an object, so a wrong kind of value shows up as a missing
    // field.
    bool has(const char* key) const { return json_.contains(key); }

    Node field(const char* key) const {
        // Tested beforehand because at() would throw the JSON library's own exception, which
        // parseController does not catch while reading fields.
        if (!json_.contains(key)) fail(fmt::format("missing field '{}'", key));
        // The path grows with each step: "clip" below "states[2]" becomes "states[2].clip", and a
        // top-level field is just its key.
        return Node(json_.at(key), path_.empty() ? key : fmt::format("{}.{}", path_, key));
    }

    // Refuses unlisted keys, so a misspelt optional field such as "lop" is reported instead of
    // silently leaving the default in place.
    void requireObject(std::initializer_list<const char*> allowed) const {
        if (!json_.is_object()) fail("must be an object");
        for (const auto& item : json_.items()) {
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](const char* key) { return item.key() == key; });
            if (!known) fail(fmt::format("unknown field '{}'", item.key()));
        }
    }

    std::string text() const {
        if (!json_.is_string()) fail("must be a string");
        return json_.get<std::string>();
    }

    std::string name() const {
        std::string value = text();
        if (value.empty()) fail("must not be empty");
        return value;
    }

    float number() const {
        if (!json_.is_number()) fail("must be a number");
        // The check sees the original JSON number, before the conversion to float can lose
        // anything.
        if (!engine::isSaneNumber(json_)) fail(engine::saneNumbers("must be a number"));
        return json_.get<float>();
    }

    float numberIn(float low, float high) const {
        const float value = number();
        // Both ends are allowed, so an event may sit at exactly 0 or exactly 1.
        if (value < low || value > high) fail(fmt::format("must lie in [{}, {}]", low, high));
        return value;
    }

    float positive() const {
        const float value = number();
        if (value <= 0.0f) fail("must be greater than 0");
        return value;
    }

    // Accepts 3 and 3.0 but not 2.5. The result stays a float because that is how parameter values
    // are stored.
    float wholeNumber() const {
        const float value = number();
        if (std::floor(value) != value) fail("must be a whole number");
        return value;
    }

    bool flag() const {
        if (!json_.is_boolean()) fail("must be true or false");
        return json_.get<bool>();
    }

    // Calls visit(element) for each element of an array field; an absent field is empty.
    template <class Visit>
    void eachOf(const char* key, Visit&& visit) const {
        if (!has(key)) return;
        const Node list = field(key);
        if (!list.json_.is_array()) list.fail("must be an array");
        for (size_t i = 0; i < list.json_.size(); ++i) {
            visit(Node(list.json_[i], fmt::format("{}[{}]", list.path_, i)));
        }
    }

  private:
    const Json& json_;
    std::string path_;
};

ParameterType parameterType(const Node& node) {
    const std::string type = node.text();
    if (type == "float") return ParameterType::Float;
    if (type == "int") return ParameterType::Int;
    if (type == "bool") return ParameterType::Bool;
    if (type == "trigger") return ParameterType::Trigger;
    // fail does not return, so no value is needed after it.
    node.fail(fmt::format("unknown type '{}' (float, int, bool or trigger)", type));
}

float parameterDefault(const Node& node, ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return node.number();
        case ParameterType::Int:
            return node.wholeNumber();
        case ParameterType::Bool:
        case ParameterType::Trigger:
            // Flags share the float storage of the other types, and conditions test them against
            // 0.
            return node.flag() ? 1.0f : 0.0f;
    }
    return 0.0f;
}

ParameterDef readParameter(const Node& node) {
    node.requireObject({"name", "type", "default"});
    ParameterDef def;
    def.name = node.field("name").name();
    def.type = parameterType(node.field("type"));
    // The type has to be known by now, since it decides whether the default must be a number, a
    // whole number or a flag.
    if (node.has("default")) def.defaultValue = parameterDefault(node.field("default"), def.type);
    return def;
}

// Builds one controller. Its lookups go through def_, which fills up in stages, so the order of
// steps in read matters; and since read moves def_ out, a reader serves for a single call.
class ControllerReader {
  public:
    ControllerReader(std::span<const std::string> knownClips) : knownClips_(knownClips) {}

    ControllerDef read(const Node& top) {
        top.requireObject({"name", "parameters", "default_state", "states", "any_state"});
        def_.name = top.field("name").name();
        // Parameters come before the states because conditions look them up by name while
        // transitions are read.
        top.eachOf("parameters", [&](const Node& node) { addParameter(node); });
        // Names first, so transitions may point at states declared after them.
        top.eachOf("states", [&](const Node& node) { declareState(node); });
        if (def_.states.empty()) top.fail("needs at least one state in 'states'");
        size_t index = 0;
        // This second walk visits the elements in the order declareState appended them, one state
        // per element, so index finds the matching entry. The list no longer grows here, which
        // keeps the reference given to fillState valid.
        top.eachOf("states", [&](const Node& node) { fillState(node, def_.states[index++]); });
        top.eachOf("any_state", [&](const Node& node) {
            def_.anyStateTransitions.push_back(readTransition(node, true));
        });
        const Node defaultState = top.field("default_state");
        // Resolved through the same lookup as transition targets, so an undeclared default state
        // is an error and not a fallback to the first one.
        def_.defaultState = stateIndex(defaultState);
        return std::move(def_);
    }

  private:
    void addParameter(const Node& node) {
        ParameterDef parameter = readParameter(node);
        if (def_.findParameter(parameter.name) >= 0) {
            node.field("name").fail(fmt::format("parameter '{}' declared twice", parameter.name));
        }
        def_.parameters.push_back(std::move(parameter));
    }

    void declareState(const Node& node) {
        // Checked by hand because requireObject runs later, in fillState; an element that is not
        // an object is therefore reported here as lacking a name.
        if (!node.has("name")) node.fail("missing field 'name'");
        StateDef state;
        state.name = node.field("name").name();
        // Lookups return the first match, so a second state of the same name could never be
        // reached.
        if (def_.findState(state.name) >= 0) {
            node.field("name").fail(fmt::format("state '{}' declared twice", state.name));
        }
        def_.states.push_back(std::move(state));
    }

    void fillState(const Node& node, StateDef& state) {
        // "name" is listed although declareState has already read it, because it would otherwise
        // be refused as unknown.
        node.requireObject({"name", "clip", "length", "speed", "loop", "events", "transitions"});
        if (node.has("clip")) state.clip = readClipName(node.field("clip"));
        state.length = node.field("length").positive();
        if (node.has("speed")) state.speed = node.field("speed").positive();
        if (node.has("loop")) state.loop = node.field("loop").flag();
        node.eachOf("events", [&](const Node& event) { state.events.push_back(readEvent(event)); });
        node.eachOf("transitions", [&](const Node& transition) {
            state.transitions.push_back(readTransition(transition, false));
        });
    }

    std::string readClipName(const Node& node) const {
        std::string clip = node.name();
        // An empty list of known clips turns the check off and any non-empty name is accepted.
        if (!knownClips_.empty() &&
            std::find(knownClips_.begin(), knownClips_.end(), clip) == knownClips_.end()) {
            node.fail(fmt::format("no clip '{}'", clip));
        }
        return clip;
    }

    static EventDef readEvent(const Node& node) {
        node.requireObject({"time", "method"});
        EventDef event;
        event.time = node.field("time").numberIn(0.0f, 1.0f);
        event.method = node.field("method").name();
        return event;
    }

    TransitionDef readTransition(const Node& node, bool fromAnyState) const {
        // The two kinds differ in one field: a state's own transition may carry "exit_time", an
        // any-state one "to_self". Putting either in the wrong place is an unknown field.
        if (fromAnyState) {
            node.requireObject({"to", "conditions", "duration", "to_self"});
        } else {
            node.requireObject({"to", "conditions", "duration", "exit_time"});
        }
        TransitionDef transition;
        // Works for any state in the document, even one further down, since the names were all
        // declared in the first walk.
        transition.target = stateIndex(node.field("to"));
        node.eachOf("conditions", [&](const Node& condition) {
            transition.conditions.push_back(readCondition(condition));
        });
        if (node.has("exit_time"))
            transition.exitTime = node.field("exit_time").numberIn(0.0f, 1.0f);
        if (node.has("duration"))
            transition.duration = node.field("duration").numberIn(0.0f, 10.0f);
        if (node.has("to_self")) transition.toSelf = node.field("to_self").flag();
        // A transition that needs nothing would be taken on every update.
        if (transition.conditions.empty() && !transition.exitTime) {
            node.fail("needs conditions or an exit_time");
        }
        return transition;
    }

    Condition readCondition(const Node& node) const {
        node.requireObject({"parameter", "mode", "threshold"});
        Condition condition;
        const Node parameterNode = node.field("parameter");
        const std::string parameterName = parameterNode.name();
        // The index is stored, so evaluating a condition needs no name lookup; parameters must not
        // be reordered afterwards.
        condition.parameter = def_.findParameter(parameterName);
        if (condition.parameter < 0) {
            parameterNode.fail(fmt::format("no parameter '{}'", parameterName));
        }
        const ParameterDef& parameter = def_.parameters[static_cast<size_t>(condition.parameter)];
        const Node modeNode = node.field("mode");
        const std::string modeName = modeNode.text();
        const std::optional<ConditionMode> mode = conditionModeFromName(modeName);
        if (!mode) modeNode.fail(fmt::format("unknown mode '{}'", modeName));
        // For example "equals" on a float parameter or "if_not" on a trigger is refused here, with
        // the complaint placed on the mode field.
        if (!modeFitsType(*mode, parameter.type)) {
            modeNode.fail(fmt::format("mode '{}' does not apply to the {} parameter '{}'", modeName,
                                      parameterTypeName(parameter.type), parameter.name));
        }
        condition.mode = *mode;
        const bool comparesValue = *mode != ConditionMode::If && *mode != ConditionMode::IfNot;
        if (comparesValue) {
            const Node threshold = node.field("threshold");
            // An integer parameter needs a whole threshold: with 2.5, "equals" could never hold.
            condition.threshold =
                parameter.type == ParameterType::Int ? threshold.wholeNumber() : threshold.number();
        } else if (node.has("threshold")) {
            // Reported instead of ignored, as a threshold beside "if" suggests that a comparison
            // was meant.
            node.field("threshold").fail(fmt::format("mode '{}' takes no threshold", modeName));
        }
        return condition;
    }

    int stateIndex(const Node& node) const {
        const std::string stateName = node.name();
        const int index = def_.findState(stateName);
        if (index < 0) node.fail(fmt::format("no state '{}'", stateName));
        return index;
    }

    // A view of the caller's list, which must stay alive while the reader is in use.
    std::span<const std::string> knownClips_;
    ControllerDef def_;
};

}  // namespace

// On success error is left untouched and controller is set; on failure it is the reverse. Syntax
// errors and field errors are caught separately because they come from different exception types.
ControllerLoad parseController(std::string_view text, std::string_view sourceName,
                               std::span<const std::string> knownClips) {
    ControllerLoad result;
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& error) {
        result.error = fmt::format("{}: not valid JSON (byte {})", sourceName, error.byte);
        return result;
    } catch (const Json::exception& error) {  // a number beyond the parser's range
        result.error = fmt::format("{}: not valid JSON ({})", sourceName, error.what());
        return result;
    }
    try {
        ControllerReader reader(knownClips);
        // The nodes refer into json, which is declared outside the try block and lives through the
        // whole read; the finished controller owns its own copies of the strings.
        result.controller = std::make_shared<const ControllerDef>(reader.read(Node(json, "")));
    } catch (const FieldError& error) {
        result.error = fmt::format("{}: {}", sourceName, error.message);
    }
    return result;
}

ControllerLoad loadControllerFile(const std::filesystem::path& file,
                                  std::span<const std::string> knownClips) {
    // Messages carry the file name without its folder, which is why AnimationAssets puts
    // "controllers/" in front when it reports a fault.
    const std::string sourceName = file.filename().string();
    // Binary mode keeps line endings as they are on disk, so the byte position in a syntax error
    // matches the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) return ControllerLoad{nullptr, fmt::format("{}: cannot be read", sourceName)};
    std::ostringstream text;
    text << in.rdbuf();
    return parseController(text.str(), sourceName, knownClips);
}

}  // namespace anim
