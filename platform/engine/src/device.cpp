/*
 * Runs the frame loop and manages the life of game objects, components, routines and delayed
 * calls. tick is the spine: it advances the clock, starts newly enabled components, runs the
 * fixed, normal and late steps with system hooks around them, then frees what was destroyed.
 * Destruction has two phases: destroy marks or queues, and flushDestroyed later runs the callbacks
 * and releases memory, so a destroy call made inside a step does not free the object under it.
 * Components remember their index in tickList_ and the step lists; detaching nulls the slot and
 * compactTickList closes the gaps.
 */
#include "engine/device.hpp"

#include <algorithm>
#include <chrono>

#include "engine/data_files.hpp"
#include "engine/log.hpp"
#include "object_lookup.hpp"
#include "scene_loader.hpp"

namespace engine {

// Sole owner of a coroutine frame: the destructor destroys the handle, and with it the locals of a
// routine that never finished. Entries live behind unique_ptr, so their address holds while
// routines_ grows and no copy can destroy the handle twice.
struct Device::RoutineEntry {
    RoutineId id;
    Ref<Component> owner;
    const Component* ownerKey;  // identity for stopAllRoutines, never dereferenced
    Routine::Handle handle;
    bool stopped = false;
    ~RoutineEntry() {
        if (handle) handle.destroy();
    }
};

// One pending call by method name. The name is looked up when the call falls due, so a misspelt
// one is reported then and not when it is scheduled.
struct Device::InvokeEntry {
    Ref<Component> owner;
    const Component* ownerKey;
    std::string method;
    double remaining;
    float repeat;  // < 0: once
    bool cancelled = false;
};

struct Device::TimedDestroy {
    Ref<GameObject> object;
    double remaining;
};

namespace {
// Frame times summed in floats drift: a wait of 0.5 s over five 0.1 s frames must end on the fifth.
constexpr float kTimeEpsilon = 1e-5f;

std::uint64_t clockSeed() {
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}
LogSettings defaultLog(const std::string& name) {
    LogSettings s;
    s.name = name;
    return s;
}
}  // namespace

// The default logger is built from name_ because settings.name has already been moved from; name_
// must therefore be declared before logger_, as members initialise in declaration order. Without a
// seed the clock supplies one, so a repeatable run needs an explicit seed.
Device::Device(DeviceSettings settings)
    : name_(std::move(settings.name)),
      logger_(settings.logger ? settings.logger : makeLogger(defaultLog(name_))),
      facts_(std::move(settings.facts)),
      random_(settings.seed.value_or(clockSeed())),
      data_(std::make_unique<DataFiles>(settings.dataDir, registry_)),
      scenes_(std::make_unique<Scenes>(*this)) {}

Device::~Device() {
    // Objects first (their components may unregister from systems), then state in reverse.
    for (const auto& o : objects_)
        if (!o->transform().parent()) destroy(*o);
    // destroy has only queued the roots. The flush runs onDisable and onDestroy while systems_ and
    // states_ still exist.
    flushDestroyed();
    routines_.clear();
    systems_.clear();
    for (auto it = stateOrder_.rbegin(); it != stateOrder_.rend(); ++it) states_.erase(*it);
}

// ---- frame

void Device::tick(float unscaledDelta) {
    inFrame_ = true;
    time_.unscaledDeltaTime = std::max(0.0f, unscaledDelta);
    time_.deltaTime = time_.unscaledDeltaTime * std::max(0.0f, time_.timeScale);
    time_.time += time_.deltaTime;
    time_.unscaledTime += time_.unscaledDeltaTime;
    ++time_.frameCount;

    runStarts();
    // A long frame adds at most maximumDeltaTime, which bounds the catch-up work. With a fixed
    // step of 0.02 and a frame of 0.05, two steps run and about 0.01 carries over to the next
    // tick. The loop also demands a positive step, since a step of zero would never drain the
    // accumulator.
    fixedAccumulator_ += std::min(time_.deltaTime, time_.maximumDeltaTime);
    while (time_.fixedDeltaTime > 0.0f && fixedAccumulator_ >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        runStep(kFixedSteps, [](Component& c) {
            if (c.isActiveAndEnabled()) c.fixedUpdate();
        });
        for (System* s : systems_) s->fixedStep(time_.fixedDeltaTime);
    }
    for (System* s : systems_) s->beforeUpdate();
    // Components enabled during the fixed steps or beforeUpdate get their start here, ahead of
    // their first update.
    runStarts();
    runUpdates();
    runInvokes();
    runRoutines();
    for (System* s : systems_) s->afterUpdate();
    runLateUpdates();
    for (System* s : systems_) s->afterLateUpdate();
    // Timers that run out call destroy ahead of the flush, so their objects go in this same frame.
    runTimedDestroys();
    flushDestroyed();
    scenes_->processEndOfFrame();
    // Picks up whatever was queued for destruction while the scenes did their end-of-frame work.
    flushDestroyed();
    compactTickList();
    inFrame_ = false;
}

// Repeats until the queue is empty, because a start may enable further components. Moving the
// batch out first keeps those additions from disturbing the iteration. A component that is
// inactive now is dropped, and refreshEnabled queues it again when it is next enabled; started_
// keeps one queued twice from starting twice.
void Device::runStarts() {
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (const auto& ref : batch) {
            Component* c = ref.get();
            if (!c || c->started_ || !c->isActiveAndEnabled() || c->gameObject().isBeingDestroyed())
                continue;
            c->started_ = true;
            c->start();
        }
    }
}

// Over the components filed when the step began: one attached by a step waits for the next.
template <class Step>
void Device::runStep(StepList list, Step step) {
    const std::vector<Component*>& members = stepLists_[list];
    // Access by index with a fixed count tolerates a push_back during the step, which may
    // reallocate the vector. Null slots belong to components detached since the last compaction.
    const std::size_t n = members.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = members[i]; c && c->started_) step(*c);
}

void Device::runUpdates() {
    runStep(kFrameSteps, [](Component& c) {
        if (c.isActiveAndEnabled() && !c.gameObject().isBeingDestroyed()) c.update();
    });
}

// Repeating the current state does nothing. The walk uses tickList_, which holds components
// whatever steps they have, and asks only for awakened_, so one that is still waiting for start is
// told as well.
void Device::setApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    const std::size_t n = tickList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = tickList_[i];
        if (c && c->awakened_ && c->isActiveAndEnabled() && !c->gameObject().isBeingDestroyed())
            c->onApplicationPause(paused);
    }
}

void Device::runLateUpdates() {
    runStep(kLateSteps, [](Component& c) {
        if (c.isActiveAndEnabled() && !c.gameObject().isBeingDestroyed()) c.lateUpdate();
    });
}

// Closes the slots nulled by detachComponentNow and renumbers the survivors. The stored indices
// must match the positions again, or a later detach would fail its slot check and leave a pointer
// to a freed component in the list.
void Device::compactTickList() {
    if (!tickListDirty_) return;
    std::erase(tickList_, nullptr);
    for (std::size_t i = 0; i < tickList_.size(); ++i)
        tickList_[i]->tickIndex_ = static_cast<int>(i);
    for (std::size_t list = 0; list < kStepLists; ++list) {
        std::vector<Component*>& members = stepLists_[list];
        std::erase(members, nullptr);
        for (std::size_t i = 0; i < members.size(); ++i)
            members[i]->stepIndex_[list] = static_cast<int>(i);
    }
    tickListDirty_ = false;
}

void Device::fileByFrameSteps(Component& c) {
    // Indexed by StepList, so the order of these flags has to match the enumerators. A component
    // without a given step stays out of that list and costs nothing there.
    const std::array<bool, kStepLists> has{c.frameSteps_.fixedUpdate, c.frameSteps_.update,
                                           c.frameSteps_.lateUpdate};
    for (std::size_t list = 0; list < kStepLists; ++list) {
        if (!has[list]) continue;
        c.stepIndex_[list] = static_cast<int>(stepLists_[list].size());
        stepLists_[list].push_back(&c);
    }
}

// ---- objects

GameObject& Device::newObject(std::string name) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    o.sceneId_ = sceneId_;
    noteHierarchyChange();
    return o;
}

GameObject& Device::createObject(std::string name, Transform* parent) {
    GameObject& o = newObject(std::move(name));
    // The parent is set before adopt, which derives activeInHierarchy_ from it.
    if (parent) o.transform().setParent(parent, false);
    adopt(o);
    return o;
}

GameObject* Device::instantiate(std::string_view templateName, const glm::vec3& position,
                                const glm::quat& rotation, Transform* parent, bool active) {
    std::string error;
    auto def = data_->templ(templateName, error);
    if (!def) {
        log().error("Cannot instantiate '{}': {}", templateName, error);
        return nullptr;
    }
    // The template's own placement is its default; the caller's placement is the world one.
    SceneLoader loader(*this);
    GameObject& root = loader.build(*def, parent, active, position, rotation);
    return &root;
}

void Device::adopt(GameObject& root) {
    // Creation steps run object by object, in hierarchy order: awake then onEnable.
    std::vector<GameObject*> order;
    root.forEachInSubtree([&](GameObject& o) { order.push_back(&o); });
    // Flags are settled for the whole subtree before the first awake runs, so an awake that looks
    // at a child finds it already adopted. Parents must come before children here, since each
    // object reads its parent's activeInHierarchy_.
    for (GameObject* o : order) {
        o->awakened_ = true;
        const Transform* parent = o->transform().parent();
        o->activeInHierarchy_ =
            o->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    }
    for (GameObject* o : order) {
        // Snapshot the list: awake may add components (which then run their own steps).
        std::vector<Ref<Component>> comps;
        for (const auto& c : o->components_) comps.emplace_back(c.get());
        for (const auto& ref : comps)
            if (Component* c = ref.get()) refreshEnabled(*c);
    }
}

// On an object not yet adopted this only files the component, and adopt runs its awake later. On a
// live object awake and onEnable run inside this call.
void Device::componentAttached(Component& c) {
    c.tickIndex_ = static_cast<int>(tickList_.size());
    tickList_.push_back(&c);
    fileByFrameSteps(c);
    if (c.gameObject().awakened_) refreshEnabled(c);
}

// Brings a component's lifecycle in line with its flags: awake once its object is active,
// onEnable/onDisable when it becomes active-and-enabled or stops being so.
void Device::refreshEnabled(Component& c) {
    GameObject& o = c.gameObject();
    if (!o.awakened_ || c.detached_) return;
    const bool objectActive = o.activeInHierarchy_ && !o.doomed_;
    if (objectActive && !c.awakened_) {
        // The flags here are set before their callbacks, so a callback that leads back into
        // refreshEnabled does not run the same step again.
        c.awakened_ = true;
        c.awake();
    }
    // enabled_ is read after awake, so a component that disables itself in awake gets no onEnable.
    const bool shouldRun = objectActive && c.enabled_ && c.awakened_;
    if (shouldRun && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.onEnable();
        if (!c.started_) pendingStart_.emplace_back(&c);
    } else if (!shouldRun && c.enableCalled_) {
        c.enableCalled_ = false;
        // Deactivating the object ends the routines for good, while disabling just the component
        // leaves them running.
        if (!objectActive) stopAllRoutines(c);
        c.onDisable();
    }
}

// A positive delay only files a timer, and the object stays fully alive until it runs out.
// Otherwise the whole subtree is marked at once and freed at the next flush; a second call on a
// marked object does nothing.
void Device::destroy(GameObject& object, float delay) {
    if (delay > 0.0f) {
        timedDestroys_.push_back({Ref<GameObject>(object), delay});
        return;
    }
    if (object.beingDestroyed_) return;
    markSubtreeForDestruction(object);
    pendingDestroy_.emplace_back(&object);
}

void Device::markSubtreeForDestruction(GameObject& object) {
    object.forEachInSubtree([](GameObject& o) { o.beingDestroyed_ = true; });
}

void Device::destroy(Component& component) {
    if (component.detached_) return;
    pendingDetach_.emplace_back(&component);
}

void Device::dontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent()) {
        log().warn("DontDestroyOnLoad only works for root objects ('{}')", object.name());
        return;
    }
    object.survivesLoads_ = true;
}

// Walks up through the parents, so a child counts as surviving when it or an ancestor carries the
// flag.
bool Device::survivesSceneLoads(const GameObject& object) const {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().survivesLoads_) return true;
    return false;
}

// Counts scaled time, so a timeScale of zero holds the timers. A destroy with delay 0.05 called
// from update in a 0.1 s frame takes effect at the end of that frame. Entries whose object is
// already gone are dropped.
void Device::runTimedDestroys() {
    for (auto& t : timedDestroys_) t.remaining -= time_.deltaTime;
    std::vector<Ref<GameObject>> due;
    std::erase_if(timedDestroys_, [&](const TimedDestroy& t) {
        if (!t.object) return true;
        if (t.remaining > 0.0) return false;
        due.push_back(t.object);
        return true;
    });
    for (const auto& ref : due)
        if (GameObject* o = ref.get()) destroy(*o);
}

// Runs onDisable, then onDestroy, and only then sets detached_. onDestroy is skipped for a
// component that never had its awake. The memory stays until flushDestroyed erases detached
// components, and a repeated call returns early.
void Device::detachComponentNow(Component& c) {
    if (c.detached_) return;
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.onDisable();
    }
    if (c.awakened_) c.onDestroy();
    c.detached_ = true;
    c.gameObject().forgetLookups();
    stopAllRoutines(c);
    cancelInvoke(c, std::nullopt);
    // The slot is nulled and not erased, which keeps the other components' indices valid and lets
    // a running loop carry on. Comparing the pointer first protects a slot that holds another
    // component.
    if (c.tickIndex_ >= 0 && static_cast<std::size_t>(c.tickIndex_) < tickList_.size() &&
        tickList_[static_cast<std::size_t>(c.tickIndex_)] == &c) {
        tickList_[static_cast<std::size_t>(c.tickIndex_)] = nullptr;
        tickListDirty_ = true;
    }
    for (std::size_t list = 0; list < kStepLists; ++list) {
        std::vector<Component*>& members = stepLists_[list];
        const int at = c.stepIndex_[list];
        if (at >= 0 && static_cast<std::size_t>(at) < members.size() &&
            members[static_cast<std::size_t>(at)] == &c) {
            members[static_cast<std::size_t>(at)] = nullptr;
            tickListDirty_ = true;
        }
    }
}

void Device::destroyNow(GameObject& root) {
    std::vector<GameObject*> doomed;
    root.forEachInSubtree([&](GameObject& o) { doomed.push_back(&o); });
    // All objects are marked before any callback, so refreshEnabled treats the whole subtree as
    // inactive from here on. Then every onDisable runs before the first onDestroy; clearing
    // enableCalled_ keeps detachComponentNow from calling onDisable again.
    for (GameObject* o : doomed) o->doomed_ = true;
    for (GameObject* o : doomed)
        for (const auto& c : o->components_)
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->onDisable();
            }
    for (GameObject* o : doomed)
        for (const auto& c : o->components_) detachComponentNow(*c);
    root.transform().detachFromParent();
}

void Device::flushDestroyed() {
    // Callbacks may queue more destruction, so passes repeat until both queues are empty. Each
    // batch is moved out first, which leaves the members free to take new entries.
    while (!pendingDestroy_.empty() || !pendingDetach_.empty()) {
        auto detach = std::move(pendingDetach_);
        pendingDetach_.clear();
        for (const auto& ref : detach)
            if (Component* c = ref.get()) detachComponentNow(*c);
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // When a child and its parent are both queued, the one handled first may already have
        // doomed the other; the check keeps callbacks from running twice.
        for (const auto& ref : batch)
            if (GameObject* o = ref.get(); o && !o->doomed_) destroyNow(*o);
        // Free what this pass destroyed: objects marked doomed and components detached alone.
        for (const auto& o : objects_) {
            auto& comps = o->components_;
            if (std::erase_if(comps,
                              [](const std::unique_ptr<Component>& c) { return c->detached_; }))
                o->forgetLookups();
        }
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->doomed_; });
    }
}

// Only roots are queued, since destroying a root takes its subtree along. The flush runs at once,
// so the objects are gone on return.
void Device::destroyAllExceptSurvivors() {
    for (const auto& o : objects_)
        if (!o->transform().parent() && !o->survivesLoads_ && !o->doomed_) destroy(*o);
    flushDestroyed();
}

// ---- lookups

std::vector<GameObject*> Device::rootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform().parent() && o->awakened_ && !o->doomed_) roots.push_back(o.get());
    return roots;
}

GameObject* Device::find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    return lookupPath<LiveNode>(rootObjects(), nameOrPath);
}

// Returns the first match in creation order, because objects_ is only appended to and erasing
// keeps the order.
GameObject* Device::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->awakened_ && o->activeInHierarchy() && !o->isBeingDestroyed() && o->tag() == tag)
            return o.get();
    return nullptr;
}

std::vector<GameObject*> Device::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& o : objects_)
        if (o->awakened_ && o->activeInHierarchy() && !o->isBeingDestroyed() && o->tag() == tag)
            found.push_back(o.get());
    return found;
}

// ---- routines

RoutineId Device::startRoutine(Component& owner, Routine routine) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = Ref<Component>(owner);
    entry->ownerKey = &owner;
    entry->handle = routine.release();
    if (!entry->handle) return 0;
    if (!owner.gameObject().activeInHierarchy()) {
        log().warn("Routine not started: '{}' is inactive", owner.gameObject().name());
        return 0;
    }
    const RoutineId id = entry->id;
    routines_.push_back(std::move(entry));
    // A routine runs up to its first wait inside the call, as engines do.
    resume(*routines_.back());
    return id;
}

// Routines can start others, so running_ is saved and restored like a stack. The frame must
// outlive its last resume, because the promise and done() are read afterwards. An exception is
// logged and ends this routine alone; setting stopped also prevents a resume of a finished
// coroutine, which would be undefined behaviour.
void Device::resume(RoutineEntry& entry) {
    RoutineEntry* outer = running_;
    running_ = &entry;
    entry.handle.resume();
    running_ = outer;
    if (auto failure = entry.handle.promise().failure) {
        entry.handle.promise().failure = nullptr;
        entry.stopped = true;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            log().error("Routine of '{}' failed: {}",
                        entry.owner ? entry.owner->gameObject().name() : "?", e.what());
        } catch (...) {
            log().error("Routine failed with an unknown error");
        }
    }
    if (entry.handle.done()) entry.stopped = true;
}

// Stopping only sets a flag, so a routine may stop itself; the frame is destroyed later in
// runRoutines.
void Device::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r->id == id) r->stopped = true;
}

void Device::stopAllRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r->ownerKey == &owner) r->stopped = true;
}

void Device::runRoutines() {
    // Routines started during this pass have already run to their first wait, so the fixed count
    // leaves them for the next frame. An inactive owner ends the routine and does not pause it.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& r = *routines_[i];
        if (r.stopped) continue;
        Component* owner = r.owner.get();
        if (!owner || owner->detached_ || !owner->gameObject().activeInHierarchy()) {
            r.stopped = true;
            continue;
        }
        Wait& w = r.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case Wait::Kind::NextFrame:
                ready = true;
                break;
            case Wait::Kind::ScaledSeconds:
                w.remaining -= time_.deltaTime;
                ready = w.remaining <= kTimeEpsilon;
                break;
            case Wait::Kind::RealSeconds:
                w.remaining -= time_.unscaledDeltaTime;
                ready = w.remaining <= kTimeEpsilon;
                break;
            case Wait::Kind::Until:
                ready = !w.condition || w.condition();
                break;
        }
        if (ready) resume(r);
    }
    // The entry in running_ is kept, since destroying a coroutine while it executes is undefined
    // behaviour.
    std::erase_if(routines_, [this](const std::unique_ptr<RoutineEntry>& r) {
        return r->stopped && r.get() != running_;
    });
}

// ---- delayed calls

void Device::invoke(Component& owner, std::string_view method, float delay, float repeat) {
    invokes_.push_back(
        {Ref<Component>(owner), &owner, std::string(method), std::max(0.0f, delay), repeat});
}

void Device::cancelInvoke(const Component& owner, std::optional<std::string_view> method) {
    for (auto& e : invokes_)
        if (e.ownerKey == &owner && (!method || e.method == *method)) e.cancelled = true;
}

bool Device::isInvoking(const Component& owner, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
        return !e.cancelled && e.ownerKey == &owner && e.method == method && e.owner;
    });
}

// Due calls are collected first and made after the loop, because a called method may itself add or
// cancel entries in invokes_.
void Device::runInvokes() {
    std::vector<std::pair<Ref<Component>, std::string>> due;
    for (auto& e : invokes_) {
        if (e.cancelled || !e.owner) {
            e.cancelled = true;
            continue;
        }
        e.remaining -= time_.deltaTime;
        if (e.remaining > kTimeEpsilon) continue;
        due.emplace_back(e.owner, e.method);
        // Adding the interval to the remainder keeps the rhythm without drift. At most one call is
        // made per frame: with 0.1 left, a repeat of 0.5 and a frame of 1.1, the remainder goes to
        // -1.0 and then -0.5, so the next frame calls again.
        if (e.repeat > 0.0f)
            e.remaining += e.repeat;
        else
            e.cancelled = true;
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
    for (auto& [ref, method] : due)
        if (Component* c = ref.get(); c && !c->detached_) callMethod(*c, method);
}

// An unknown method is logged and gives false, whereas GameObject::sendMessage skips such
// components silently.
bool Device::callMethod(Component& target, std::string_view method, const Value& argument) {
    if (const MethodInfo* m = registry_.method(target, method)) {
        (*m)(target, argument);
        return true;
    }
    const TypeInfo* info = registry_.find(target);
    log().error("Trying to call method '{}' of {} on '{}', which has no such method", method,
                info ? info->name : std::string("an unregistered component"),
                target.gameObject().name());
    return false;
}

}  // namespace engine
