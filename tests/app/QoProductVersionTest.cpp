/*
 * Checks the texts built from the product's name and version numbers, and the registration of the
 * common folder as a shell variable. The version numbers are process-wide:
 * GetProductVersionFields() hands out a reference that a test can assign through, and the text
 * functions show the new numbers on their next call. The fixture therefore calls
 * InitProductVersion() before and after each test, so that numbers set by one do not leak into the
 * next.
 */
#include "app/QoProductVersion.h"

#include <gtest/gtest.h>

#include "settings/QoEnvironment.h"
#include "settings/QoShellVariablesResolver.h"

namespace
{
class QoProductVersionTest : public ::testing::Test
{
protected:
    void SetUp() override { InitProductVersion(); }
    void TearDown() override { InitProductVersion(); }
};

struct VersionCase
{
    long release;
    long beta;
    long servicePack;
    const char16_t* longText;
    const char16_t* shortText;
    const char16_t* section;
    const char16_t* productAndVersion;
};

TEST_F(QoProductVersionTest, VersionTextsByReleaseBetaAndServicePack)
{
    // A release outranks a beta: {2, 3, 0} gives "2012 rel. 2" with no trace of the 3, while a
    // service pack is added after either one. A zero leaves its part out, so {0, 0, 0} is the bare
    // year.
    const VersionCase cases[] = {
        {2, 0, 1, u"2012 rel. 2 sp1 (x64)", u"2012r2sp1", u"UI_OFZ2012r2sp1_English",
         u"Ontoforge v2012 rel. 2 sp1 (x64)"},
        {0, 3, 0, u"2012 beta 3 (x64)", u"2012b3", u"UI_OFZ2012b3_English", u"Ontoforge v2012 beta 3 (x64)"},
        {0, 0, 0, u"2012 (x64)", u"2012", u"UI_OFZ2012_English", u"Ontoforge v2012 (x64)"},
        {2, 3, 0, u"2012 rel. 2 (x64)", u"2012r2", u"UI_OFZ2012r2_English", u"Ontoforge v2012 rel. 2 (x64)"},
        {0, 3, 2, u"2012 beta 3 sp2 (x64)", u"2012b3sp2", u"UI_OFZ2012b3sp2_English",
         u"Ontoforge v2012 beta 3 sp2 (x64)"},
    };
    for (const VersionCase& c : cases)
    {
        // All four fields are assigned together, so nothing of the previous row remains.
        GetProductVersionFields() = QoProductVersion{2012, c.release, c.beta, c.servicePack};
        SCOPED_TRACE(testing::Message() << c.release << "/" << c.beta << "/" << c.servicePack);
        EXPECT_EQ(QoString(c.longText), GetVersionText());
        EXPECT_EQ(QoString(c.shortText), GetShortVersionText());
        EXPECT_EQ(QoString(c.section), GetUIStateSectionName());
        EXPECT_EQ(QoString(c.productAndVersion), GetProductAndVersion());
        EXPECT_EQ(QoString(QoString(u"version ") + c.longText), GetVersionLine());
    }
}

TEST_F(QoProductVersionTest, TheProductsIdentityAndTheVersionThatStartUpSets)
{
    EXPECT_EQ(QoString(u"Morvane Ontoforge"), GetFullProductName());
    EXPECT_EQ(QoString(u"OF"), GetProductCode());
    EXPECT_EQ(QoString(u"Z"), GetEditionLetter());
    EXPECT_EQ(QoString(), GetEditionWords()) << "the name has no edition part after its second blank";
    EXPECT_EQ(QoString(u"2012"), GetYearText());
    EXPECT_EQ(QoString(u"version 2012 rel. 2 sp1 (x64)"), GetVersionLine());
    EXPECT_EQ(QoString(u"UI_OFZ2012r2sp1_English"), GetUIStateSectionName());
}

TEST_F(QoProductVersionTest, TheCommonFolderIsRegisteredAsAShellVariable)
{
    // The test program runs from no developer build folder of the maker's programs.
    ASSERT_TRUE(GetSiblingExeFolder().IsEmpty());
    EXPECT_EQ(QoString(GetCompanyFolder() + u"Common2012"), GetCommonFolder());
    EXPECT_EQ(GetCommonFolder(), QoShellVariablesResolver::Instance().Expand(u"%MorvaneCommonFolder%"));
    // A variable inside a longer path is expanded in place and the rest of the text is kept.
    EXPECT_EQ(QoString(GetCommonFolder() + u"/x.xml"),
              QoShellVariablesResolver::Instance().Expand(u"%MorvaneCommonFolder%/x.xml"));
}
} // namespace
