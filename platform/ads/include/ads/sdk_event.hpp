#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace ads {

// One event of the advertising SDK and its subscribers, called in the order they subscribed.
// A handler may subscribe or unsubscribe (itself included) while the event runs: the list is
// copied first, and a handler removed meanwhile is skipped.
template <class... Args>
class SdkEvent {
  public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for unsubscribe.
    int subscribe(Handler handler) {
        handlers_.push_back({nextId_, std::move(handler)});
        return nextId_++;
    }
    void unsubscribe(int id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    std::size_t subscribers() const { return handlers_.size(); }

    void fire(Args... args) const {
        const std::vector<Entry> snapshot = handlers_;
        for (const Entry& entry : snapshot)
            if (subscribed(entry.id)) entry.handler(args...);
    }

  private:
    struct Entry {
        int id;
        Handler handler;
    };
    bool subscribed(int id) const {
        for (const Entry& e : handlers_)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> handlers_;
    int nextId_ = 1;
};

}  // namespace ads
