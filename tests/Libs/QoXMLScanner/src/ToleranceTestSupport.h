#pragma once

// Runs a tolerant production by number through the driver, as its callers do, over every input
// kind: the driver decides whether the whole text is valid and, when not, where the failure lies.

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

namespace tolerancetest
{
struct Case
{
    const char* name;
    std::u16string text;
    bool valid;
    uint64_t failure = 0; // position of the reported failure when not valid
};

inline void CheckByNumber(int32_t production, const Case& c)
{
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        SCOPED_TRACE(std::string(c.name) + ", " + scannertest::Describe(kind));
        QoXMLScannerDriver driver(false);
        const bool valid = driver.ParseBufferIntoXMLData(nullptr, scannertest::MakeInput(c.text, kind),
                                                         production, false, false, false);
        EXPECT_EQ(valid, c.valid);
        if (!valid && !c.valid)
        {
            EXPECT_EQ(driver.GetLastError().kind, QoXMLScannerError::KindSyntax);
            EXPECT_EQ(driver.GetLastError().production, production);
            EXPECT_EQ(driver.GetLastError().position, c.failure);
        }
    }
}
} // namespace tolerancetest
