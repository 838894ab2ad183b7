#pragma once

namespace net::enet {

// The object of type T opened on this thread, for ENet's socket functions we replace: they take
// no context of their own, so they find the object their caller opened around the ENet call.
// Scopes nest; closing one reopens the object open before it.
template <typename T>
class OpenOnThread {
  public:
    class Scope {
      public:
        explicit Scope(T& object) : outer_(current) { current = &object; }
        ~Scope() { current = outer_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        T* outer_;
    };

    // The object open on this thread, or null.
    static T* open() { return current; }

  private:
    static inline thread_local T* current = nullptr;
};

}  // namespace net::enet
