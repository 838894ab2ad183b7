#pragma once

#include <memory>

namespace engine {

// Base of everything a Ref can point at. The liveness token expires when the engine really
// frees the object (at the end of the frame of its destruction), so every Ref held elsewhere
// reads as gone from then on instead of dangling.
class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::shared_ptr<const int>& lifeToken() const { return life_; }

  protected:
    void expire() { life_.reset(); }

  private:
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// A weak handle to an engine object (a GameObject or a Component). Empty, or pointing at an
// object that has been destroyed, it converts to false and get() returns nullptr.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { reset(object); }
    Ref(T& object) { reset(&object); }
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.unsafeRaw()), life_(other.token()) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // True once the object this handle was made from is gone (false for an empty handle).
    bool isGone() const { return ptr_ != nullptr && life_.expired(); }

    void reset(T* object = nullptr) {
        ptr_ = object;
        life_ = object ? std::weak_ptr<const int>(object->lifeToken()) : std::weak_ptr<const int>();
    }

    // Identity comparison: two handles are equal when they were made from the same live object,
    // or are both empty/gone.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    // For conversions between handle types only.
    T* unsafeRaw() const { return ptr_; }
    const std::weak_ptr<const int>& token() const { return life_; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const int> life_;
};

}  // namespace engine
