/*
 * Turns object definitions into live objects in three phases: create makes the tree and records
 * each object in built, applyFields sets the component fields, and adopt hands the roots to the
 * device. The order matters because a field may refer to an object defined later in the same file,
 * so all of them must exist before the first field is applied. ApplyContext resolves those
 * references while applyFields runs.
 */
#include "scene_loader.hpp"

#include "engine/registry.hpp"
#include "object_lookup.hpp"

namespace engine {

// One created object with its definition. Entries are in creation order, a parent before its
// children.
struct SceneLoader::Built {
    const ObjectDef* def;
    GameObject* object;
    GameObject* scope;  // the template root this object belongs to, or nullptr (file level)
};

namespace {

// Apply-phase resolution: the object's own template first, then the file, then the world.
class ApplyContext final : public LoadContext {
  public:
    // scope is kept by value but file by reference, so the list of file roots must outlive the
    // context.
    ApplyContext(Device& device, std::vector<GameObject*> scope,
                 const std::vector<GameObject*>& file)
        : device_(device), scope_(std::move(scope)), file_(file) {}
    bool hasObject(std::string_view reference) const override { return object(reference); }
    GameObject* object(std::string_view reference) const override {
        // An absolute path names a root of this file first: they are not in the scene yet.
        if (!reference.empty() && reference.front() == '/') {
            if (auto* o = lookupPath<LiveNode>(file_, reference)) return o;
            return device_.find(reference);
        }
        // scope_ is empty for file-level objects; a lookup over no roots finds nothing and falls
        // through to the file.
        if (auto* o = lookupPath<LiveNode>(scope_, reference)) return o;
        if (auto* o = lookupPath<LiveNode>(file_, reference)) return o;
        return device_.find(reference);
    }
    bool hasTemplate(std::string_view name) const override {
        return device_.data().hasTemplate(name);
    }

  private:
    Device& device_;
    std::vector<GameObject*> scope_;
    const std::vector<GameObject*>& file_;
};

}  // namespace

GameObject& SceneLoader::create(const ObjectDef& def, Transform* parent,
                                std::vector<Built>& built) {
    GameObject& object = device_.newObject(def.name);
    object.setTag(def.tag);
    object.setLayer(def.layer);
    object.activeSelf_ = def.active;
    // Passing false leaves the local pose alone, since the definition's pose is written right
    // after.
    if (parent) object.transform().setParent(parent, false);
    object.transform().setLocalPosition(def.position);
    object.transform().setLocalRotation(def.rotation);
    object.transform().setLocalScale(def.scale);
    GameObject* scope = def.scope ? &object : nullptr;
    if (!def.scope && parent) {
        // The parent was recorded earlier in this build, unless it is the outside parent given to
        // build, in which case scope stays nullptr. A parent that starts a template is itself the
        // scope; otherwise its own scope is inherited.
        for (auto it = built.rbegin(); it != built.rend(); ++it)
            if (it->object == &parent->gameObject()) {
                scope = it->def->scope ? it->object : it->scope;
                break;
            }
    }
    // Attach order must follow the definition: applyFields pairs component i of the definition
    // with comps[i].
    for (const ComponentDef& c : def.components) object.attach(c.type->create());
    // Recorded before the children are created, because their scope search looks for this entry.
    built.push_back({&def, &object, scope});
    for (const ObjectDef& child : def.children) create(child, &object.transform(), built);
    return object;
}

void SceneLoader::applyFields(std::vector<Built>& built,
                              const std::vector<GameObject*>& fileRoots) {
    // Inactive objects must still be found by references in data, so resolve while every new
    // object is visible and restore the flags afterwards.
    std::vector<bool> activeFlags;
    activeFlags.reserve(built.size());
    // LiveNode::visible reads activeInHierarchy_, so both flags are raised on all new objects
    // before the first lookup.
    for (auto& b : built) {
        activeFlags.push_back(b.object->activeSelf_);
        b.object->activeSelf_ = true;
        b.object->activeInHierarchy_ = true;
    }
    for (auto& b : built) {
        std::vector<GameObject*> scope;
        if (b.scope) scope.push_back(b.scope);
        ApplyContext ctx(device_, scope, fileRoots);
        const auto& comps = b.object->components();
        for (std::size_t i = 0; i < b.def->components.size(); ++i) {
            const ComponentDef& c = b.def->components[i];
            // Keys for which the type has no field are skipped.
            for (const auto& [key, value] : c.fields.items())
                if (const FieldInfo* f = c.type->field(key)) f->apply(*comps[i], value, ctx);
        }
    }
    // Only activeSelf_ gets its old value back. activeInHierarchy_ goes to false even for active
    // objects, and the callers adopt the roots only after this.
    for (std::size_t i = 0; i < built.size(); ++i) {
        built[i].object->activeSelf_ = activeFlags[i];
        built[i].object->activeInHierarchy_ = false;
    }
}

GameObject& SceneLoader::build(const ObjectDef& def, Transform* parent, bool active,
                               const glm::vec3& position, const glm::quat& rotation) {
    std::vector<Built> built;
    GameObject& root = create(def, parent, built);
    // The given world pose replaces the definition's local one; the definition's scale stays.
    root.transform().setPositionAndRotation(position, rotation);
    applyFields(built, {&root});
    // The argument can only switch the root off: a definition marked inactive stays inactive when
    // active is true.
    if (!active) root.activeSelf_ = false;
    device_.adopt(root);
    return root;
}

void SceneLoader::buildScene(const ObjectDef& scene) {
    std::vector<Built> built;
    std::vector<GameObject*> roots;
    // All roots come first, so that fields of one root can refer to objects under another.
    for (const ObjectDef& def : scene.children) roots.push_back(&create(def, nullptr, built));
    applyFields(built, roots);
    for (GameObject* root : roots) device_.adopt(*root);
}

}  // namespace engine
