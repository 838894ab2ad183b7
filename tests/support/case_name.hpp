#pragma once

#include <string>

#include <gtest/gtest.h>

namespace test_support {

// Names a parameterised case after its `name` field.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.name;
    }
};

}  // namespace test_support
