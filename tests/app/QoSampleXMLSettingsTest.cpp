/*
 * Checks that each sample-XML settings getter makes its group once, hands out the same object
 * afterwards, and reads saved values back after a restart of the settings.
 */
#include "app/QoSampleXMLSettings.h"

#include <gtest/gtest.h>

#include "settings/QoSettingsGroups.h"
#include "tests/settings/SettingsTestSupport.h"

namespace
{
TEST(QoSampleXMLSettingsTest, OneInstanceEachLoadedAndMadeAgainAfterRelease)
{
    SettingsSandbox sandbox;
    QoXMLGenerateXMLSettings* generate = GetGenerateXMLSettings();
    QoXMLAutoAppendXMLSettings* autoAppend = GetAutoAppendXMLSettings();
    ASSERT_NE(nullptr, generate);
    ASSERT_NE(nullptr, autoAppend);
    EXPECT_EQ(generate, GetGenerateXMLSettings());
    EXPECT_EQ(autoAppend, GetAutoAppendXMLSettings());
    // Four getter calls leave two groups, so a repeated call registers nothing.
    EXPECT_EQ(2u, QoSettings::Instance().GetGroups().size());
    EXPECT_EQ(1, generate->repeatCount);
    EXPECT_EQ(1, autoAppend->optimization);

    generate->repeatCount = 4;
    autoAppend->nonMandatoryAttributes = true;
    QoSettings::Instance().SaveSetting(nullptr);
    SettingsSandbox::Restart();
    // The getters are called afresh instead of using the pointers from before the restart; 4
    // differs from the 1 loaded at first, so it comes from the saved settings.
    EXPECT_EQ(4, GetGenerateXMLSettings()->repeatCount);
    EXPECT_TRUE(GetAutoAppendXMLSettings()->nonMandatoryAttributes);
    EXPECT_EQ(2u, QoSettings::Instance().GetGroups().size());
}
} // namespace
