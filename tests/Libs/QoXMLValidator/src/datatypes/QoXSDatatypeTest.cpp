#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

#include <gtest/gtest.h>

TEST(QoXSDatatypeTest, Placeholder)
{
    EXPECT_TRUE(IsDerivedFromBuiltinType(40, 34));
}
