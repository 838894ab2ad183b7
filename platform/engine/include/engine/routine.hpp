#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// What a suspended routine waits for. The device's routine runner checks it once per frame,
// after the frame ticks.
struct Wait {
    enum class Kind { NextFrame, ScaledSeconds, RealSeconds, Until };
    Kind kind = Kind::NextFrame;
    float remaining = 0.0f;
    std::function<bool()> condition;
};

// A timed routine: a C++20 coroutine owned by a component and resumed by its device.
//   Routine blink() { for (;;) { flip(); co_await WaitForSeconds{0.5f}; } }
//   startRoutine(blink());
// A routine ends with its component, when its object is deactivated, or when stopped.
class Routine {
  public:
    struct promise_type {
        Wait wait;
        std::exception_ptr failure;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    // Ownership passes to the runner.
    Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// co_await NextFrame{}: resume on the next frame.
struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {{Wait::Kind::NextFrame, 0.0f, {}}}; }
};
// co_await WaitForSeconds{s}: resume once s seconds of scaled time have passed.
struct WaitForSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const {
        return {{Wait::Kind::ScaledSeconds, seconds, {}}};
    }
};
// co_await WaitForSecondsRealtime{s}: as above, in unscaled time (runs while the time scale is 0).
struct WaitForSecondsRealtime {
    float seconds;
    detail::WaitAwaiter operator co_await() const {
        return {{Wait::Kind::RealSeconds, seconds, {}}};
    }
};
// co_await WaitUntil{pred}: resume on the first frame where pred() holds.
struct WaitUntil {
    std::function<bool()> condition;
    detail::WaitAwaiter operator co_await() const& {
        return {{Wait::Kind::Until, 0.0f, condition}};
    }
};

using RoutineId = unsigned long long;

}  // namespace engine
