#include "engine/data_files.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/field_codec.hpp"
#include "engine/registry.hpp"
#include "object_lookup.hpp"

namespace engine {
namespace {

using nlohmann::json;

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Check-phase view of a file: the names of its objects, for reference checks.
class CheckContext final : public LoadContext {
  public:
    CheckContext(const DataFiles& files, std::vector<const ObjectDef*> scope)
        : files_(files), scope_(std::move(scope)) {}
    bool hasObject(std::string_view reference) const override {
        if (!reference.empty() && reference.front() == '/') return true;  // the live world's
        return lookupPath<DefNode>(scope_, reference) != nullptr;
    }
    GameObject* object(std::string_view) const override { return nullptr; }
    bool hasTemplate(std::string_view name) const override { return files_.hasTemplate(name); }

  private:
    const DataFiles& files_;
    std::vector<const ObjectDef*> scope_;
};

class Parser {
  public:
    Parser(DataFiles& files, const Registry& registry, std::string file)
        : files_(files), registry_(registry), file_(std::move(file)) {}

    bool object(const json& j, const std::string& where, ObjectDef& out) {
        if (!j.is_object()) return fail(where, "an object entry");
        if (j.contains("template")) {
            if (!j["template"].is_string()) return fail(where + ".template", "a template name");
            std::string error;
            auto base = files_.templ(j["template"].get<std::string>(), error);
            if (!base) return fail(where + ".template", error);
            out = *base;
        }
        static const char* kKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                      "rotation", "scale", "components", "children", "template"};
        for (const auto& [key, value] : j.items())
            if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
                return fail(where + "." + key, "a known key (unknown key)");
        return string(j, "name", where, out.name) && string(j, "tag", where, out.tag) &&
               layer(j, where, out.layer) && boolean(j, "active", where, out.active) &&
               vec3(j, "position", where, out.position) && rotation(j, where, out.rotation) &&
               vec3(j, "scale", where, out.scale) && components(j, where, out) &&
               children(j, where, out);
    }

    // Component fields are checked once every object of the file is known.
    bool checkFields(const ObjectDef& def, const std::string& where, const LoadContext& ctx) {
        for (std::size_t i = 0; i < def.components.size(); ++i) {
            const ComponentDef& c = def.components[i];
            for (const auto& [key, value] : c.fields.items()) {
                const std::string at =
                    where + ".components[" + std::to_string(i) + "] (" + c.type->name + ")." + key;
                const FieldInfo* field = c.type->field(key);
                if (!field) return fail(at, "a field of " + c.type->name + " (unknown field)");
                if (auto e = field->check(value, ctx); !e.empty()) return fail(at, e);
            }
        }
        for (std::size_t i = 0; i < def.children.size(); ++i) {
            if (def.children[i].scope) continue;  // checked when its template was read
            if (!checkFields(def.children[i], where + ".children[" + std::to_string(i) + "]", ctx))
                return false;
        }
        return true;
    }

    const std::string& error() const { return error_; }
    bool fail(const std::string& where, const std::string& expected) {
        error_ = file_ + ": " + where + ": expected " + expected;
        return false;
    }

  private:
    bool string(const json& j, const char* key, const std::string& where, std::string& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) return fail(where + "." + key, "a string");
        out = j[key].get<std::string>();
        return true;
    }
    bool boolean(const json& j, const char* key, const std::string& where, bool& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_boolean()) return fail(where + "." + key, "a boolean");
        out = j[key].get<bool>();
        return true;
    }
    bool layer(const json& j, const std::string& where, int& out) {
        if (!j.contains("layer")) return true;
        const json& v = j["layer"];
        if (!fitsInteger<int>(v) || v.get<int>() < 0 || v.get<int>() > 31)
            return fail(where + ".layer", "an integer layer 0..31");
        out = v.get<int>();
        return true;
    }
    static bool floats(const json& v, std::size_t n) {
        return v.is_array() && v.size() == n && std::all_of(v.begin(), v.end(), isSaneNumber);
    }
    bool vec3(const json& j, const char* key, const std::string& where, glm::vec3& out) {
        if (!j.contains(key)) return true;
        const json& v = j[key];
        if (!floats(v, 3)) return fail(where + "." + key, saneNumbers("[x, y, z] of numbers"));
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        return true;
    }
    bool rotation(const json& j, const std::string& where, glm::quat& out) {
        glm::vec3 euler;
        if (!j.contains("rotation")) return true;
        if (!vec3(j, "rotation", where, euler))
            return fail(where + ".rotation", saneNumbers("Euler degrees [x, y, z]"));
        out = math::euler(euler);
        return true;
    }
    bool components(const json& j, const std::string& where, ObjectDef& out) {
        if (!j.contains("components")) return true;
        const json& list = j["components"];
        if (!list.is_array()) return fail(where + ".components", "an array");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + ".components[" + std::to_string(i) + "]";
            const json& c = list[i];
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return fail(at + ".type", "a component type name");
            const TypeInfo* type = registry_.find(c["type"].get<std::string>());
            if (!type || !type->create)
                return fail(at + ".type", "a known component type (no type '" +
                                              c["type"].get<std::string>() + "')");
            ComponentDef def{type, c};
            def.fields.erase("type");
            out.components.push_back(std::move(def));
        }
        return true;
    }
    bool children(const json& j, const std::string& where, ObjectDef& out) {
        if (!j.contains("children")) return true;
        const json& list = j["children"];
        if (!list.is_array()) return fail(where + ".children", "an array");
        for (std::size_t i = 0; i < list.size(); ++i) {
            ObjectDef child;
            if (!object(list[i], where + ".children[" + std::to_string(i) + "]", child))
                return false;
            out.children.push_back(std::move(child));
        }
        return true;
    }

    DataFiles& files_;
    const Registry& registry_;
    std::string file_;
    std::string error_;
};

}  // namespace

DataFiles::DataFiles(std::filesystem::path root, const Registry& registry)
    : root_(std::move(root)), registry_(registry) {}
DataFiles::~DataFiles() = default;

bool DataFiles::isSafeName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.' || name.front() == '/' ||
        name.back() == '/')
        return false;
    char previous = 0;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' || c == '.';
        if (!plain && c != '/') return false;
        if (c == '/' && previous == '/') return false;
        if (c == '.' && (previous == '.' || previous == '/')) return false;
        previous = c;
    }
    return true;
}

bool DataFiles::hasScene(std::string_view name) const {
    return isSafeName(name) &&
           std::filesystem::is_regular_file(root_ / "scenes" / (std::string(name) + ".json"));
}

bool DataFiles::hasTemplate(std::string_view name) const {
    return isSafeName(name) &&
           std::filesystem::is_regular_file(root_ / "templates" / (std::string(name) + ".json"));
}

std::optional<std::string> DataFiles::text(std::string_view name) const {
    if (!isSafeName(name)) return std::nullopt;
    return readFile(root_ / "text" / (std::string(name) + ".txt"));
}

std::optional<nlohmann::json> DataFiles::json(std::string_view relative, std::string& error) const {
    const std::string file = std::string(relative) + ".json";
    if (!isSafeName(relative)) {
        error = file + ": not a plain asset name";
        return std::nullopt;
    }
    auto text = readFile(root_ / file);
    if (!text) {
        error = file + ": no such data file";
        return std::nullopt;
    }
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
        error = file + ": not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

std::shared_ptr<const ObjectDef> DataFiles::scene(std::string_view name, std::string& error) {
    return load("scenes", name, true, error);
}

std::shared_ptr<const ObjectDef> DataFiles::templ(std::string_view name, std::string& error) {
    return load("templates", name, false, error);
}

void DataFiles::reportFault(std::string message) {
    if (std::find(faults_.begin(), faults_.end(), message) == faults_.end())
        faults_.push_back(std::move(message));
}

std::shared_ptr<const ObjectDef> DataFiles::load(std::string_view folder, std::string_view name,
                                                 bool isScene, std::string& error) {
    const std::string key = std::string(folder) + "/" + std::string(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (auto it = refused_.find(key); it != refused_.end()) {
        error = it->second;
        return nullptr;
    }
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
        error = key + ".json: template refers to itself";
        return nullptr;
    }
    auto def = read(key, isScene, error);
    if (!def) {
        refused_.emplace(key, error);
        reportFault(error);
        return nullptr;
    }
    cache_[key] = def;
    return def;
}

std::shared_ptr<const ObjectDef> DataFiles::read(const std::string& key, bool isScene,
                                                 std::string& error) {
    auto parsed = json(key, error);
    if (!parsed) return nullptr;
    loading_.push_back(key);
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};

    Parser parser(*this, registry_, key + ".json");
    auto def = std::make_shared<ObjectDef>();
    std::vector<const ObjectDef*> scope;
    if (isScene) {
        if (!parsed->is_object() || !parsed->contains("objects") ||
            !(*parsed)["objects"].is_array()) {
            error = key + ".json: objects: expected an array of objects";
            return nullptr;
        }
        const auto& list = (*parsed)["objects"];
        for (std::size_t i = 0; i < list.size(); ++i) {
            ObjectDef child;
            if (!parser.object(list[i], "objects[" + std::to_string(i) + "]", child)) {
                error = parser.error();
                return nullptr;
            }
            def->children.push_back(std::move(child));
        }
        for (const auto& child : def->children) scope.push_back(&child);
        CheckContext ctx(*this, scope);
        for (std::size_t i = 0; i < def->children.size(); ++i)
            if (!def->children[i].scope &&
                !parser.checkFields(def->children[i], "objects[" + std::to_string(i) + "]", ctx)) {
                error = parser.error();
                return nullptr;
            }
    } else {
        if (!parser.object(*parsed, "root", *def)) {
            error = parser.error();
            return nullptr;
        }
        def->scope = false;  // check this template's own fields, then mark it as a scope
        scope.push_back(def.get());
        CheckContext ctx(*this, scope);
        if (!parser.checkFields(*def, "root", ctx)) {
            error = parser.error();
            return nullptr;
        }
        def->scope = true;
    }
    return def;
}

}  // namespace engine
