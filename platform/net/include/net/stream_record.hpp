#pragma once

#include <optional>
#include <span>
#include <vector>

#include "net/transform.hpp"
#include "net/value.hpp"

namespace net {

// The record an owner writes for one view at a serialisation tick: values in order and,
// optionally, its object's transform. Writing nothing sends nothing.
class StreamWriter {
  public:
    void write(Value value) { values_.push_back(std::move(value)); }
    void setTransform(const Transform& transform) { transform_ = transform; }

    bool empty() const { return values_.empty() && !transform_; }
    const std::vector<Value>& values() const { return values_; }
    const std::optional<Transform>& transform() const { return transform_; }
    void clear() {
        values_.clear();
        transform_.reset();
    }

  private:
    std::vector<Value> values_{};
    std::optional<Transform> transform_{};
};

// A received record, read in the order it was written. A read of the wrong type or past the
// end fails, leaves the output untouched and fails every later read.
class StreamReader {
  public:
    StreamReader(std::span<const Value> values, std::optional<Transform> transform)
        : values_(values), transform_(transform) {}

    template <class T>
    bool read(T& out) {
        if (failed_ || next_ >= values_.size() || !std::holds_alternative<T>(values_[next_])) {
            failed_ = true;
            return false;
        }
        out = std::get<T>(values_[next_++]);
        return true;
    }

    const std::optional<Transform>& transform() const { return transform_; }
    std::size_t remaining() const { return values_.size() - next_; }
    bool failed() const { return failed_; }
    std::span<const Value> values() const { return values_; }

  private:
    std::span<const Value> values_;
    std::optional<Transform> transform_{};
    std::size_t next_ = 0;
    bool failed_ = false;
};

}  // namespace net
