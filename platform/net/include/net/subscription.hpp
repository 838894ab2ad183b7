#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace net {

// Keeps a listener registered for as long as it lives. Safe to destroy after the object it
// was registered with is gone.
class Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<void> owner, void (*cancel)(void*, std::uint64_t), std::uint64_t id)
        : owner_(std::move(owner)), cancel_(cancel), id_(id) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            owner_ = std::move(other.owner_);
            cancel_ = other.cancel_;
            id_ = other.id_;
            other.cancel_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (cancel_ == nullptr) return;
        if (auto owner = owner_.lock()) cancel_(owner.get(), id_);
        cancel_ = nullptr;
    }

  private:
    std::weak_ptr<void> owner_;
    void (*cancel_)(void*, std::uint64_t) = nullptr;
    std::uint64_t id_ = 0;
};

// Listeners of one kind, notified in the order they subscribed. Subscribing or cancelling
// during a notification is allowed: a cancelled listener is not called again, a new one is
// called from the next notification on.
template <class Listener>
class ListenerSet : public std::enable_shared_from_this<ListenerSet<Listener>> {
  public:
    Subscription add(Listener& listener) {
        entries_.push_back({&listener, ++lastId_});
        return Subscription(this->weak_from_this(), &ListenerSet::cancel, lastId_);
    }

    template <class Call>
    void notify(Call&& call) {
        ++depth_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (entries_[i].listener != nullptr) call(*entries_[i].listener);
        }
        if (--depth_ == 0)
            std::erase_if(entries_, [](const Entry& e) { return e.listener == nullptr; });
    }

  private:
    struct Entry {
        Listener* listener;
        std::uint64_t id;
    };

    static void cancel(void* self, std::uint64_t id) {
        auto& set = *static_cast<ListenerSet*>(self);
        for (Entry& e : set.entries_) {
            if (e.id == id) e.listener = nullptr;
        }
        if (set.depth_ == 0)
            std::erase_if(set.entries_, [](const Entry& e) { return e.listener == nullptr; });
    }

    std::vector<Entry> entries_;
    std::uint64_t lastId_ = 0;
    int depth_ = 0;
};

}  // namespace net
