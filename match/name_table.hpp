#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Values by fighter nickname, enumerated in the order of each name's first registration.
// Entries are never removed, so a fighter keeps its place for the whole match.
template <class V>
class NameTable {
  public:
    using Entry = std::pair<std::string, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // The entry of `name`, added with a default value at the end when it is new.
    V& operator[](std::string_view name) {
        if (auto it = find(name); it != end()) return it->second;
        entries_.emplace_back(std::string(name), V{});
        return entries_.back().second;
    }
    iterator find(std::string_view name) {
        return entries_.begin() + (std::as_const(*this).find(name) - entries_.cbegin());
    }
    const_iterator find(std::string_view name) const {
        return std::find_if(entries_.begin(), entries_.end(),
                            [name](const Entry& e) { return e.first == name; });
    }
    bool contains(std::string_view name) const { return find(name) != end(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

  private:
    std::vector<Entry> entries_;
};
