/*
 * One set of lookup templates walks two kinds of tree, through a node type that supplies the
 * pointer type, the name, the visibility test and a child walk that stops once its callback
 * returns true. lookupPath resolves the first part of a reference over the roots, then steps down
 * one level per part with childNamed. The pointers returned still belong to the tree searched.
 */
#pragma once

// Name and path lookups shared by the data checks (over definitions) and the live world
// (over objects): "Name" finds the first object of that name depth-first; "A/B/C" finds the
// first A, then its direct children B and C; "/A/B" starts at a root.

#include <string_view>
#include <vector>

#include "engine/data_files.hpp"
#include "engine/game_object.hpp"

namespace engine {

struct DefNode {
    using Ptr = const ObjectDef*;
    static std::string_view name(Ptr p) { return p->name; }
    template <class F>
    static void forChildren(Ptr p, F&& f) {
        for (const auto& c : p->children)
            if (f(&c)) return;
    }
    // Definitions match even when marked inactive, while LiveNode hides inactive objects.
    static bool visible(Ptr) { return true; }
};

struct LiveNode {
    using Ptr = GameObject*;
    static std::string_view name(Ptr p) { return p->name(); }
    template <class F>
    static void forChildren(Ptr p, F&& f) {
        for (Transform* c : p->transform().children())
            if (f(&c->gameObject())) return;
    }
    static bool visible(Ptr p) { return p->activeInHierarchy() && !p->isBeingDestroyed(); }
};

// An invisible node hides its whole subtree. The node is tested before its children, which gives
// the depth-first order.
template <class N>
typename N::Ptr findDepthFirst(typename N::Ptr node, std::string_view name) {
    if (!N::visible(node)) return nullptr;
    if (N::name(node) == name) return node;
    typename N::Ptr found = nullptr;
    // The assignment doubles as the stop signal: a non-null find ends the child walk.
    N::forChildren(node, [&](typename N::Ptr c) { return (found = findDepthFirst<N>(c, name)); });
    return found;
}

template <class N>
typename N::Ptr childNamed(typename N::Ptr node, std::string_view name) {
    typename N::Ptr found = nullptr;
    N::forChildren(node, [&](typename N::Ptr c) {
        if (N::visible(c) && N::name(c) == name) found = c;
        return found != nullptr;
    });
    return found;
}

// For "A/B/C", first is "A" and rest is "B/C". The search does not back up: if the first A has no
// child B the result is nullptr, even when a later A has one.
template <class N>
typename N::Ptr lookupPath(const std::vector<typename N::Ptr>& roots, std::string_view reference) {
    const bool fromRoot = !reference.empty() && reference.front() == '/';
    if (fromRoot) reference.remove_prefix(1);
    const auto slash = reference.find('/');
    const std::string_view first = reference.substr(0, slash);
    typename N::Ptr node = nullptr;
    for (auto root : roots) {
        node = fromRoot ? ((N::visible(root) && N::name(root) == first) ? root : nullptr)
                        : findDepthFirst<N>(root, first);
        if (node) break;
    }
    if (!node || slash == std::string_view::npos) return node;
    std::string_view rest = reference.substr(slash + 1);
    // A trailing slash leaves rest empty, so "A/" yields A itself.
    while (node && !rest.empty()) {
        const auto next = rest.find('/');
        node = childNamed<N>(node, rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return node;
}

}  // namespace engine
