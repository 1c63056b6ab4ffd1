#pragma once

// One row of a table of production cases and its check: the outcome at every kind of input must be
// the row's result, position, furthest failure and events, with every scope given back.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "tests/Libs/QoXMLScanner/generated/ProductionRun.h"

namespace scannertest
{
struct ProductionCase
{
    const char* what;
    QoXMLScannerProductionFunction production;
    std::u16string text;
    bool matched;
    int64_t position; // last character matched; the entry after a failure; -1 is one before the start
    const char* failure;
    const char* events;
};

inline void PrintTo(const ProductionCase& c, std::ostream* out)
{
    *out << c.what;
}

inline void CheckProductionCase(const ProductionCase& c)
{
    const ProductionOutcome outcome = RunEverywhere(c.production, c.text);
    EXPECT_EQ(outcome.matched, c.matched);
    EXPECT_EQ(static_cast<int64_t>(outcome.position), c.position);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.events, c.events);
    EXPECT_EQ(outcome.scopeDepth, 0u);
    EXPECT_EQ(outcome.recursionDepth, 0u);
}

// A test name made of the row's index and description.
inline std::string CaseName(const testing::TestParamInfo<ProductionCase>& info)
{
    std::string name = std::to_string(info.index) + "_";
    for (const char* w = info.param.what; *w; ++w)
        name += std::isalnum(static_cast<unsigned char>(*w)) ? *w : '_';
    return name;
}
} // namespace scannertest
