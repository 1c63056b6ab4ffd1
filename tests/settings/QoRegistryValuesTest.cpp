// Single registry values of the first-run actions, by root key and by root name.

#include <gtest/gtest.h>

#include "settings/QoRegistryValues.h"
#include "settings/QoShellVariablesResolver.h"
#include "tests/settings/SettingsTestSupport.h"

namespace
{
const QoString Key = u"Software\\Morvane\\FirstRun";

// The sandbox is declared before the reference because members are initialised in that order: the
// registry is redirected before the shared instance is touched.
class QoRegistryValuesTest : public ::testing::Test
{
protected:
    SettingsSandbox sandbox;
    QoRegistryValues& values = QoRegistryValues::Instance();
};

TEST_F(QoRegistryValuesTest, NumbersAndTextsAreWrittenAndReadBack)
{
    // The registry holds unsigned 32-bit numbers, so the sign has to survive the round trip: -5 is
    // stored as 0xFFFFFFFB and must come back as -5.
    const int32_t numbers[] = {0, 7, -5, INT32_MIN, INT32_MAX};
    for (int32_t number : numbers)
    {
        ASSERT_TRUE(values.WriteNumber(HKEY_CURRENT_USER, Key, u"Number", &number)) << number;
        EXPECT_EQ(number, values.ReadNumber(HKEY_CURRENT_USER, Key, u"Number"));
    }
    // The subkey does not exist yet, so writing has to create it. The letters outside ASCII test
    // the hive's text form.
    ASSERT_TRUE(values.WriteText(HKEY_CURRENT_USER, Key + u"\\Deeper", u"Text", u"Gr\u00FC\u00DFe"));
    // As after a restart: the values reached the hive's file.
    SettingsSandbox::Restart();
    EXPECT_EQ(INT32_MAX, values.ReadNumber(HKEY_CURRENT_USER, Key, u"Number"));
    EXPECT_EQ(QoString(u"Gr\u00FC\u00DFe"), values.ReadText(HKEY_CURRENT_USER, Key + u"\\Deeper", u"Text"));
}

TEST_F(QoRegistryValuesTest, WhatCannotBeReadGivesMinusOneOrNoText)
{
    EXPECT_EQ(-1, values.ReadNumber(HKEY_CURRENT_USER, u"Software\\Missing", u"Number"));
    EXPECT_EQ(QoString(), values.ReadText(HKEY_CURRENT_USER, u"Software\\Missing", u"Text"));
    const int32_t number = 12;
    ASSERT_TRUE(values.WriteNumber(HKEY_CURRENT_USER, Key, u"Number", &number));
    // The text looks like a number on purpose: it must not be parsed, since the stored type
    // decides and not the content.
    ASSERT_TRUE(values.WriteText(HKEY_CURRENT_USER, Key, u"Text", u"12"));
    EXPECT_EQ(-1, values.ReadNumber(HKEY_CURRENT_USER, Key, u"Missing"));
    // A value of the other kind is not read as this one.
    EXPECT_EQ(-1, values.ReadNumber(HKEY_CURRENT_USER, Key, u"Text"));
    EXPECT_EQ(QoString(), values.ReadText(HKEY_CURRENT_USER, Key, u"Number"));
    // The variable starts at 99 to show that a failed read sets it to 0 and does not leave it
    // untouched.
    uint32_t out = 99;
    EXPECT_FALSE(ReadRegistryNumber(HKEY_CURRENT_USER, Key, u"Missing", out));
    EXPECT_EQ(0u, out);
}

TEST_F(QoRegistryValuesTest, TextsFitIn255BytesWithTheirTerminator)
{
    struct Case
    {
        int length;
        bool read;
    };
    // 126 characters and the terminator take 254 bytes; 127 take 256.
    const Case cases[] = {{0, true}, {1, true}, {126, true}, {127, false}, {400, false}};
    for (const Case& c : cases)
    {
        QoString text;
        // The letters run through the alphabet, so a text that was cut or shifted would not
        // compare equal.
        for (int i = 0; i < c.length; ++i)
            text += static_cast<char16_t>(u'a' + i % 26);
        // Writing succeeds at every length; the limit lies in reading. A text that is too long
        // comes back empty, not shortened.
        ASSERT_TRUE(values.WriteText(HKEY_CURRENT_USER, Key, u"Text", text)) << c.length;
        EXPECT_EQ(c.read ? text : QoString(), values.ReadText(HKEY_CURRENT_USER, Key, u"Text")) << c.length;
    }
}

TEST_F(QoRegistryValuesTest, WritesByRootNameGoOnlyToKnownWritableRoots)
{
    // The root names are matched with their case, which is why "hkcu" fails where "HKCU" succeeds.
    // Number and text writes must agree for each root.
    const int32_t number = 3;
    struct Case
    {
        const char16_t* root;
        bool written;
    };
    // The machine's hive is read-only here, and no hive stands behind HKCC and HKUS.
    const Case cases[] = {{u"HKCU", true},  {u"HKCR", true},  {u"HKLM", false}, {u"HKCC", false},
                          {u"HKUS", false}, {u"hkcu", false}, {u"", false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.written, values.WriteNumberAt(c.root, Key, u"Number", &number)) << Utf8(c.root);
        EXPECT_EQ(c.written, values.WriteTextAt(c.root, Key, u"Text", u"t")) << Utf8(c.root);
    }
    EXPECT_EQ(3, values.ReadNumber(HKEY_CURRENT_USER, Key, u"Number"));
    // A null number is refused even for a root that can be written.
    EXPECT_FALSE(values.WriteNumberAt(u"HKCU", Key, u"Number", nullptr));
    // The failed HKLM row must have left nothing behind, so the read gives the -1 of a missing
    // value.
    EXPECT_EQ(-1, values.ReadNumber(HKEY_LOCAL_MACHINE, Key, u"Number"));
}

TEST_F(QoRegistryValuesTest, WriteTextAtExpandsTheShellVariables)
{
    const QoString text = u"%AppDataFolder%\\Morvane\\catalog.xml";
    const QoString expanded = QoShellVariablesResolver::Instance().Expand(text);
    // Without this check the test would prove nothing if the variable were not expanded, because
    // both forms would then store the same text.
    ASSERT_NE(text, expanded);
    ASSERT_TRUE(values.WriteTextAt(u"HKCU", Key, u"Catalog", text));
    EXPECT_EQ(expanded, values.ReadText(HKEY_CURRENT_USER, Key, u"Catalog"));
    // The root-key form writes the text as it is.
    ASSERT_TRUE(values.WriteText(HKEY_CURRENT_USER, Key, u"Raw", text));
    EXPECT_EQ(text, values.ReadText(HKEY_CURRENT_USER, Key, u"Raw"));
}
} // namespace
