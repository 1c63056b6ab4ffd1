// The RDF/OWL views' settings in the registry: defaults, the inverted draw direction, the
// namespace colours with their count, and the copy that the options sheet keeps.

#include "app/shell/QoRDFView_SettingsDetails.h"

#include <gtest/gtest.h>

#include "settings/QoIniRegistry.h"
#include "tests/settings/SettingsTestSupport.h"

// Checks Load and Save from both sides: raw keys are written and then loaded into a settings
// object, or an object is saved and its raw keys are read. The fixture's Key and Entry reach
// single values, Entry those of one numbered colour section. ExpectDefaults is the common measure
// for a load from an empty registry, a load without a registry and an assignment from a new
// object. The colours span several sections, so the count and the entries have to be read
// together.
class RDFViewSettingsTest : public ::testing::Test
{
protected:
    QoIniKey* Key(const char16_t* name) { return root.GetSection(u"ViewSettings")->GetKey(name); }
    // For n = 1 the section is ViewSettings\NsToColor1, so each colour has its own section below
    // the settings.
    QoIniKey* Entry(int n, const char16_t* name)
    {
        QoString section;
        section.Format(u"ViewSettings\\NsToColor%d", n);
        return root.GetSection(section.c_str())->GetKey(name);
    }

    // Members are built in the order of their declaration and destroyed in reverse, so the sandbox
    // is there before the registry object and outlasts it.
    SettingsSandbox sandbox;
    QoIniRegistry root{u"Morvane"};
};

namespace
{
void ExpectDefaults(const QoRDFView_SettingsDetails& s)
{
    EXPECT_EQ(s.ParentChildDist, 15);
    EXPECT_EQ(s.ChildChildDist, 12);
    EXPECT_FALSE(s.ShowConsistencyWarnings);
    EXPECT_TRUE(s.ShowComments);
    EXPECT_EQ(s.CommentMinWidth, 120);
    EXPECT_TRUE(s.ShowLabelsAsName);
    EXPECT_TRUE(s.ShowLabelAsNameLangTag.IsEmpty());
    EXPECT_EQ(s.MinWidth, 50);
    EXPECT_EQ(s.MaxWidth, 200);
    EXPECT_FALSE(s.vertical);
    EXPECT_FALSE(s.BGSolidColor);
    EXPECT_EQ(s.BGColor1, 0xF8E4D8u);
    EXPECT_EQ(s.BGColor2, 0xFFFFFFu);
    EXPECT_EQ(s.BGOrientation, 1);
    EXPECT_TRUE(s.ShowReferenceName && s.ShowReferenceClass && s.ShowReferenceProperty &&
                s.ShowReferenceIndividuals);
    EXPECT_EQ(s.encodings.encodingOpen, QoString(u"UTF-8"));
    EXPECT_EQ(s.encodings.encodingNew, QoString(u"UTF-8"));
    EXPECT_EQ(s.encodings.byteOrderNew, 1u);
    // This default depends on the machine's locale, so it is compared with the function's result
    // and not with a fixed name.
    EXPECT_EQ(s.encodings.encodingNonXML, QoUtilXMLEncodingSettings::LocaleEncodingName());
    EXPECT_TRUE(s.ShowSplash);
    EXPECT_TRUE(s.ShowLogoOnPrint);
    EXPECT_EQ(s.OnOpenAction, 2);
    EXPECT_TRUE(s.namespaceColors.empty());
}
} // namespace

TEST_F(RDFViewSettingsTest, EmptyRegistryGivesTheDefaultsAndSavedValuesReadBack)
{
    QoRDFView_SettingsDetails settings;
    settings.Load(&root, u"ViewSettings");
    ExpectDefaults(settings);

    settings.ChildChildDist = 30;
    settings.vertical = true;
    settings.ShowLabelAsNameLangTag = u"de";
    settings.encodings.encodingNew = u"UTF-16";
    settings.OnOpenAction = 0;
    settings.BGColor1 = 0x123456;
    settings.Save(&root, u"ViewSettings");
    // Vertical is stored as 0. The fallback -1 would show that the key was not written at all.
    EXPECT_EQ(Key(u"DrawDir")->GetInt(-1), 0);

    // A second object, so the values can only come from the registry and not from what the first
    // one still holds.
    QoRDFView_SettingsDetails read;
    read.Load(&root, u"ViewSettings");
    EXPECT_EQ(read.ChildChildDist, 30);
    EXPECT_TRUE(read.vertical);
    EXPECT_EQ(read.ShowLabelAsNameLangTag, QoString(u"de"));
    EXPECT_EQ(read.encodings.encodingNew, QoString(u"UTF-16"));
    EXPECT_EQ(read.OnOpenAction, 0);
    EXPECT_EQ(read.BGColor1, 0x123456u);

    // Without a registry nothing is read or written.
    QoRDFView_SettingsDetails untouched;
    untouched.Load(nullptr, u"ViewSettings");
    ExpectDefaults(untouched);
}

TEST_F(RDFViewSettingsTest, DrawDirectionIsStoredInverted)
{
    const struct
    {
        int stored;
        bool vertical;
    } cases[] = {{0, true}, {1, false}, {-1, false}};
    for (const auto& c : cases)
    {
        if (c.stored >= 0)
            Key(u"DrawDir")->SetInt(c.stored);
        QoRDFView_SettingsDetails settings;
        settings.Load(&root, u"ViewSettings");
        EXPECT_EQ(settings.vertical, c.vertical) << c.stored;
    }
    // A new object is horizontal, so saving it must write 1.
    QoRDFView_SettingsDetails horizontal;
    horizontal.Save(&root, u"ViewSettings");
    EXPECT_EQ(Key(u"DrawDir")->GetInt(-1), 1);
}

TEST_F(RDFViewSettingsTest, NamespaceColoursFollowTheirCount)
{
    // Five entries are written but the count set below is 2, so entries 2 to 4 must not load. The
    // colour equals the index, which makes a mix-up visible.
    for (int n = 0; n < 5; ++n)
    {
        QoString ns;
        ns.Format(u"http://example.org/%d#", n);
        Entry(n, u"NS")->SetString(ns.c_str());
        Entry(n, u"color")->SetInt(n);
    }
    Key(u"NsToColorCount")->SetInt(2);
    // An entry without its colour is white, one without its namespace the empty namespace.
    root.DeleteValue(u"ViewSettings\\NsToColor1", u"color");
    QoRDFView_SettingsDetails settings;
    settings.Load(&root, u"ViewSettings");
    // The size is checked before the lookups because operator[] on a map adds a missing key with
    // the value 0, which is also the colour expected for entry 0.
    ASSERT_EQ(settings.namespaceColors.size(), 2u);
    EXPECT_EQ(settings.namespaceColors[QoString(u"http://example.org/0#")], 0u);
    EXPECT_EQ(settings.namespaceColors[QoString(u"http://example.org/1#")], 0xFFFFFFu);

    settings.namespaceColors.clear();
    settings.namespaceColors[QoString(u"http://b/")] = 7;
    settings.Save(&root, u"ViewSettings");
    // Saving one colour rewrites entry 0 and lowers the count from 2 to 1.
    EXPECT_EQ(Key(u"NsToColorCount")->GetInt(-1), 1);
    EXPECT_EQ(Entry(0, u"NS")->GetString(u""), QoString(u"http://b/"));
    // Older entries beyond the count stay as they were.
    EXPECT_EQ(Entry(4, u"NS")->GetString(u""), QoString(u"http://example.org/4#"));

    // Only the name is removed. The colour 7 stays and shows that the entry was still read.
    root.DeleteValue(u"ViewSettings\\NsToColor0", u"NS");
    QoRDFView_SettingsDetails missingName;
    missingName.Load(&root, u"ViewSettings");
    ASSERT_EQ(missingName.namespaceColors.size(), 1u);
    EXPECT_EQ(missingName.namespaceColors.begin()->first, QoString());
    EXPECT_EQ(missingName.namespaceColors.begin()->second, 7u);
}

TEST_F(RDFViewSettingsTest, NamespacesAreOrderedByCodeUnitsAndAssignmentRestoresEverything)
{
    QoRDFView_SettingsDetails settings;
    // Inserted out of order on purpose of the comparison: "A" (0x41) sorts before "a" (0x61), and
    // a text sorts before a longer one that starts with it.
    settings.namespaceColors[QoString(u"http://a/b")] = 1;
    settings.namespaceColors[QoString(u"http://a/")] = 2;
    settings.namespaceColors[QoString(u"http://A/")] = 3;
    std::vector<QoString> order;
    for (const auto& entry : settings.namespaceColors)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<QoString>{u"http://A/", u"http://a/", u"http://a/b"}));

    // Plain fields, a nested encoding and the three colours from above all differ from the
    // defaults now, so the assignment has to replace each kind and empty the map.
    settings.ChildChildDist = 1;
    settings.ParentChildDist = 50;
    settings.encodings.encodingOpen = u"ISO-8859-1";
    settings.ShowSplash = false;
    settings.OnOpenAction = 0;
    settings = QoRDFView_SettingsDetails();
    ExpectDefaults(settings);
}
