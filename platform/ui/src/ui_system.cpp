/*
 * Collects platform input, routes it to UI controls once per frame, and keeps track of canvases
 * and the focused input field. Platform calls only add to a queue; beforeUpdate fits the canvases,
 * then delivers the queued events in order of arrival. A press remembers the control it began on,
 * and its drags and release go to that control wherever the pointer moves. Hit tests search the
 * same canvases and objects as the draw list, but from the top down. Since handlers may disable or
 * destroy controls, references are checked again before each call.
 */
#include "ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/device.hpp"
#include "exact_component.hpp"
#include "ui/canvas.hpp"
#include "ui/graphic.hpp"
#include "ui/input_field.hpp"
#include "ui/rect_transform.hpp"

namespace ui {
namespace {

bool isFinite(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// An object marked for destruction is still alive until the end of the frame, but it is no
// longer drawn or touched: a handler that destroys its own control ends that control's input.
bool isGone(const engine::GameObject& object) {
    return !object.activeInHierarchy() || object.isBeingDestroyed();
}

// A nested canvas that is switched off hides its subtree, as a root canvas does.
bool hidesSubtree(const engine::GameObject& object) {
    const Canvas* canvas = exactComponent<Canvas>(object);
    return canvas && !canvas->enabled();
}

// Adds an object's own graphics before those of its children, so children draw over their parent.
// topmostAt walks this order backwards, and the two must change together or touches will land on
// something other than what is seen on top.
void collectGraphics(engine::GameObject& object, std::vector<Graphic*>& out) {
    if (isGone(object) || hidesSubtree(object)) return;
    for (const auto& component : object.components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get());
            graphic && graphic->isActiveAndEnabled())
            out.push_back(graphic);
    for (engine::Transform* child : object.transform().children())
        collectGraphics(child->gameObject(), out);
}

glm::mat4 childToScreen(const engine::GameObject& child, const glm::mat4& parentToScreen) {
    const auto* rect = exactComponent<RectTransform>(child);
    // Only a rect transform builds on the parent's mapping; an object without one starts afresh
    // from its world matrix, and its children continue from there.
    return rect ? rect->localToScreen(parentToScreen) : child.transform().localToWorldMatrix();
}

// The draw order walked backwards (later children before earlier ones, children before their
// parent), carrying each element's mapping down so that no element recomputes its chain.
Graphic* topmostAt(engine::GameObject& object, const glm::mat4& toScreen, glm::vec2 screen) {
    if (isGone(object) || hidesSubtree(object)) return nullptr;
    const auto& children = object.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        engine::GameObject& child = (*it)->gameObject();
        // The first hit ends the search, since whatever comes later in this walk is drawn
        // underneath.
        if (Graphic* hit = topmostAt(child, childToScreen(child, toScreen), screen)) return hit;
    }
    const auto& components = object.components();
    for (auto it = components.rbegin(); it != components.rend(); ++it)
        if (auto* graphic = dynamic_cast<Graphic*>(it->get());
            graphic && graphic->catchesTouchAt(screen, toScreen))
            return graphic;
    return nullptr;
}

}  // namespace

UiSystem::UiSystem(engine::Device& device) : device_(device) {}

// ---- input from the platform

void UiSystem::pointerDown(int id, glm::vec2 position) {
    enqueue({InputKind::Down, id, position, {}});
}

void UiSystem::pointerMove(int id, glm::vec2 position) {
    enqueue({InputKind::Move, id, position, {}});
}

void UiSystem::pointerUp(int id, glm::vec2 position) {
    enqueue({InputKind::Up, id, position, {}});
}

void UiSystem::typeText(std::string text) {
    enqueue({InputKind::Text, 0, {}, std::move(text)});
}

void UiSystem::pressBackspace() {
    enqueue({InputKind::Backspace, 0, {}, {}});
}

void UiSystem::pressSubmit() {
    enqueue({InputKind::Submit, 0, {}, {}});
}

void UiSystem::enqueue(InputEvent event) {
    const bool isPointer = event.kind == InputKind::Down || event.kind == InputKind::Move ||
                           event.kind == InputKind::Up;
    // The one place where pointer ids are checked: the deliver functions use them as an index into
    // presses_ without looking again. Key events carry a pointer of 0 that means nothing and skip
    // the test.
    if (isPointer && (!PointerState::isValidId(event.pointer) || !isFinite(event.position))) {
        device_.log().warn("Pointer event dropped: pointer {} at ({}, {})", event.pointer,
                           event.position.x, event.position.y);
        return;
    }
    if (queue_.size() >= kMaxQueuedEvents) {
        // Warns once, then stays quiet until beforeUpdate clears the flag, so a flood of input
        // does not flood the log as well.
        if (!warnedOverflow_) device_.log().warn("Too many input events in one frame: dropped");
        warnedOverflow_ = true;
        return;
    }
    queue_.push_back(std::move(event));
}

// ---- the event pass

void UiSystem::beforeUpdate() {
    // Comes first so that the hit tests below work with canvases fitted to the present screen.
    layout();
    pointers_.beginFrame();
    // The queue is emptied before anything is delivered. Input that a handler adds goes into the
    // fresh queue and waits for the next frame, and the list being walked does not change.
    const auto events = std::move(queue_);
    queue_.clear();
    warnedOverflow_ = false;
    for (const InputEvent& event : events) deliver(event);
}

void UiSystem::afterLateUpdate() {
    // Fits the canvases a second time, to take in what the frame's updates changed.
    layout();
}

void UiSystem::deliver(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::Down:
            deliverDown(event.pointer, event.position);
            break;
        case InputKind::Move:
            deliverMove(event.pointer, event.position);
            break;
        case InputKind::Up:
            // The pointer's state is released before the handlers run, so they already find it up.
            pointers_.release(event.pointer, event.position);
            finishPress(event.pointer, event.position, true);
            break;
        case InputKind::Text:
        case InputKind::Backspace:
        case InputKind::Submit:
            deliverKey(event);
            break;
    }
}

void UiSystem::deliverDown(int id, glm::vec2 position) {
    // A down without the up of the previous press: that press ends here, without a click.
    if (presses_[static_cast<std::size_t>(id)].active) finishPress(id, position, false);
    pointers_.press(id, position);
    // Looked up only after the old press has ended, since its up handler may have changed what
    // lies under the pointer.
    engine::Component* handler = handlerAt(position);
    // Pressing anywhere but on the focused field ends its editing, and its onEndEdit runs before
    // the new control hears of the press. Pressing the field itself keeps the focus.
    if (InputField* field = focused_.get(); field && field != handler) clearFocus();
    Press& press = presses_[static_cast<std::size_t>(id)];
    // The press is recorded even when nothing was hit, with an empty handler. The handler is held
    // as a reference that is looked up anew for each event, not as a raw pointer.
    press = Press{true, engine::Ref<engine::Component>(handler), position, position};
    if (PointerHandler* target = asHandler(press.handler))
        target->onPointerDown(PointerEvent{id, position, position, glm::vec2(0.0f)});
}

void UiSystem::deliverMove(int id, glm::vec2 position) {
    pointers_.move(id, position);
    Press& press = presses_[static_cast<std::size_t>(id)];
    // A move with no button or finger down updates the pointer's state and reaches no control.
    if (!press.active) return;
    // The delta is taken before lastPosition moves on: pressed at x 10 and moved to 14, then 20,
    // the drags report 4 and 6.
    const PointerEvent event{id, position, press.pressPosition, position - press.lastPosition};
    press.lastPosition = position;
    if (PointerHandler* target = asHandler(press.handler)) target->onDrag(event);
}

void UiSystem::finishPress(int id, glm::vec2 position, bool allowClick) {
    // The press is copied and its slot cleared before any handler runs, so the press is already
    // over by the time they are called.
    const Press press = presses_[static_cast<std::size_t>(id)];
    presses_[static_cast<std::size_t>(id)] = Press{};
    if (!press.active) return;
    const PointerEvent event{id, position, press.pressPosition, position - press.lastPosition};
    if (PointerHandler* target = asHandler(press.handler)) target->onPointerUp(event);
    // The up handler may have hidden the control: check again before the click.
    if (!allowClick || handlerAt(position) != press.handler.get()) return;
    // A press that began on nothing and ends on nothing also gets this far, as null equals null;
    // asHandler then returns null and no click is sent.
    if (PointerHandler* target = asHandler(press.handler)) target->onPointerClick(event);
}

void UiSystem::deliverKey(const InputEvent& event) {
    InputField* field = focused_.get();
    // Keys typed while no field has the focus are dropped.
    if (!field) return;
    if (event.kind == InputKind::Text) field->insert(event.text);
    if (event.kind == InputKind::Backspace) field->backspace();
    if (event.kind == InputKind::Submit) field->submit();
}

engine::Component* UiSystem::handlerAt(glm::vec2 screen) const {
    // Only the topmost graphic counts. If neither its object nor any parent has a handler, the
    // touch is blocked and does not pass to a control underneath.
    const Graphic* hit = hitTest(screen);
    if (!hit) return nullptr;
    // The touch belongs to the nearest control on the graphic's object or above it.
    for (const engine::Transform* t = &hit->transform(); t; t = t->parent())
        for (const auto& component : t->gameObject().components())
            if (component->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(component.get()))
                return component.get();
    return nullptr;
}

// Gives null for a reference that is empty, disabled or about to be destroyed, so callers need one
// test before each call.
PointerHandler* UiSystem::asHandler(const engine::Ref<engine::Component>& component) {
    engine::Component* c = component.get();
    if (!c || !c->isActiveAndEnabled() || c->gameObject().isBeingDestroyed()) return nullptr;
    return dynamic_cast<PointerHandler*>(c);
}

// ---- stacking and hit tests

std::vector<Canvas*> UiSystem::canvasesInOrder() const {
    std::vector<Canvas*> roots;
    for (const auto& ref : canvases_)
        if (Canvas* canvas = ref.get();
            canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
            roots.push_back(canvas);
    // The sort is stable, so canvases of equal sortOrder keep the order in which they were added,
    // and the stacking does not flicker between frames.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

std::vector<Graphic*> UiSystem::graphicsInDrawOrder() const {
    std::vector<Graphic*> graphics;
    for (Canvas* canvas : canvasesInOrder()) collectGraphics(canvas->gameObject(), graphics);
    return graphics;
}

Graphic* UiSystem::hitTest(glm::vec2 screen) const {
    const std::vector<Canvas*> canvases = canvasesInOrder();
    // Goes from the last canvas to the first, as the one drawn last lies on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        engine::GameObject& root = (*it)->gameObject();
        const auto* rect = exactComponent<RectTransform>(root);
        const glm::mat4 toScreen =
            rect ? rect->localToScreen() : root.transform().localToWorldMatrix();
        if (Graphic* hit = topmostAt(root, toScreen, screen)) return hit;
    }
    return nullptr;
}

// Each root canvas fits itself alone, so their order does not matter here (and the frame makes
// no list of them).
void UiSystem::layout() {
    // Works by index and reads the size again on each pass, so the loop stays valid even if the
    // list grows meanwhile.
    for (std::size_t i = 0; i < canvases_.size(); ++i)
        if (Canvas* canvas = canvases_[i].get();
            canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
            canvas->fitToScreen();
}

void UiSystem::addCanvas(Canvas& canvas) {
    // References to canvases that no longer exist are cleared out on adding and removing; readers
    // of the list still test each one for null.
    std::erase_if(canvases_, [](const engine::Ref<Canvas>& ref) { return !ref; });
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.emplace_back(canvas);
}

void UiSystem::removeCanvas(Canvas& canvas) {
    std::erase_if(canvases_,
                  [&](const engine::Ref<Canvas>& ref) { return !ref || ref.get() == &canvas; });
}

// ---- focus

void UiSystem::focus(InputField& field) {
    // Focusing the same field again does nothing, so it does not fire onEndEdit in the middle of
    // editing.
    if (focused_.get() == &field) return;
    clearFocus();
    field.focused_ = true;
    focused_ = engine::Ref<InputField>(field);
}

void UiSystem::clearFocus() {
    InputField* field = focused_.get();
    // The focus is given up before onEndEdit runs, so a handler that calls clearFocus finds
    // nothing focused and the event does not fire twice.
    focused_.reset();
    if (!field) return;
    field->focused_ = false;
    field->onEndEdit.invoke(*field, field->text());
}

// Takes the focus away without firing onEndEdit, unlike clearFocus, and does nothing when another
// field holds it.
void UiSystem::dropFocus(InputField& field) {
    if (focused_.get() != &field) return;
    field.focused_ = false;
    focused_.reset();
}

}  // namespace ui
