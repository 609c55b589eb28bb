#pragma once
// Parameterised cases carry a short `name` (letters, digits, "_"): it names the
// test case and is what GoogleTest prints for the parameter, so test names stay
// readable and the same from build to build.
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace testsupport
