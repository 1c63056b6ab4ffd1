#pragma once

// The text of a QoString as a standard string, for comparisons and failure messages. The length the
// string keeps must agree with its terminator.

#include <gtest/gtest.h>

#include <string>

#include "Libs/qocore/QoString.h"

inline std::u16string Text(const QoString& s)
{
    const std::u16string counted(s.c_str());
    EXPECT_EQ(s.GetLength(), static_cast<long long>(counted.size())) << "length and terminator disagree";
    return std::u16string(s.View());
}
