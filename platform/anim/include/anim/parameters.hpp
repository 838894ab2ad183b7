#pragma once

#include <string>
#include <vector>

namespace anim {

// The four kinds of animator parameter. A trigger is a bool that the transition which reads it
// switches off again when it is taken.
enum class ParameterType { Float, Int, Bool, Trigger };

// One declared parameter of a controller: its name, kind and starting value. Bool and trigger
// defaults use 0 for false and 1 for true.
struct ParameterDef {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0.0f;
};

// The live values of a controller's parameters, indexed like the controller's parameter list.
// Every kind is stored as a float (ints are whole numbers, bools and triggers 0 or 1), which keeps
// condition tests branch-free and the block a single allocation.
class ParameterValues {
  public:
    explicit ParameterValues(const std::vector<ParameterDef>& defs);

    int size() const { return static_cast<int>(values_.size()); }
    // Out-of-range indices read as 0 and writes to them are ignored: ids come from name lookups
    // that callers may not have checked.
    float get(int index) const;
    void set(int index, float value);
    bool isSet(int index) const { return get(index) != 0.0f; }

  private:
    std::vector<float> values_;
};

const char* parameterTypeName(ParameterType type);

}  // namespace anim
