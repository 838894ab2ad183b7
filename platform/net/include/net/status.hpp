#pragma once

#include <cassert>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

namespace net {

// Outcome of an operation that can fail at run time (bad input, wrong state). Programmer
// mistakes are asserted instead.
enum class Status : std::uint8_t {
    Ok,
    // Decoding.
    Truncated,
    BadTag,
    BadLength,
    Overflow,
    BadValue,
    LimitExceeded,
    BadMessage,
    // Client operations.
    NotConnected,
    AlreadyConnected,
    NotInRoom,
    AlreadyInRoom,
    Busy,
    NotMasterClient,
    NotOwner,
    UnknownView,
    ViewInUse,
    BadViewId,
    NotRegistered,
    WrongArguments,
    TooLarge,
    BadAddress,
    TransportFailed,
};

// A short lower-case name for log lines.
std::string_view statusName(Status status);

// A value or the reason there is none.
template <class T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Result(Status status) : state_(status) {       // NOLINT(google-explicit-constructor)
        assert(status != Status::Ok && "a failed result needs a failure status");
    }

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    Status status() const { return ok() ? Status::Ok : std::get<Status>(state_); }

    T& value() {
        assert(ok());
        return std::get<T>(state_);
    }
    const T& value() const {
        assert(ok());
        return std::get<T>(state_);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

  private:
    std::variant<T, Status> state_;
};

}  // namespace net
