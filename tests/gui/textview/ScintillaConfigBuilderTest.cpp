/*
 * Checks what the kinds of configuration builder tell their editor, with a recorder standing in
 * for the editing component. The helper Configure attaches a builder to a recorder and runs its
 * steps in order, after which the tests read the recorded colours, properties and keywords.
 * Builders draw on colour groups held by the settings, so some tests change a group, notify its
 * dependents and look at which recorders received new colours. A settings sandbox is set up before
 * those builders are made. The last test checks the lexer catalogue by itself.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/textview/LexerCatalogue.h"
#include "gui/textview/QoTextViewColorSettings.h"
#include "gui/textview/QoXMLFontSettings.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "gui/textview/ScintillaConfigBuilder.h"
#include "platform/mfc/ScintillaWnd.h"
#include "tests/settings/SettingsTestSupport.h"

namespace
{
enum : uint32_t
{
    SCI_SETTABWIDTH = 2036,
    SCI_STYLESETFORE = 2051,
    SCI_SETUSETABS = 2124,
    SCI_SETFOLDMARGINCOLOUR = 2290,
};

// An editor that keeps what it was told: every message, the styles' colours, properties and
// keyword lists.
class ConfigRecorder : public ScintillaConfigTarget
{
public:
    // Keeps each message raw and also sorts the ones under test into maps. Property names and
    // keyword texts arrive as pointers in the integer arguments and are copied here, because only
    // during the call are they sure to be alive; do not follow the pointers left in messages
    // later. Properties form a list, so order and repeats stay visible, while the maps keep the
    // last value; backCount shows a background that was written twice.
    int64_t Send(uint32_t message, uint64_t wParam, int64_t lParam) override
    {
        messages.push_back({message, wParam, lParam});
        if (message == SCI_STYLESETFORE)
            fore[static_cast<int>(wParam)] = static_cast<uint32_t>(lParam);
        else if (message == SCI_STYLESETBACK)
        {
            back[static_cast<int>(wParam)] = static_cast<uint32_t>(lParam);
            ++backCount[static_cast<int>(wParam)];
        }
        else if (message == SCI_SETPROPERTY)
            properties.emplace_back(std::string(reinterpret_cast<const char*>(wParam)) + "=" +
                                    reinterpret_cast<const char*>(lParam));
        else if (message == SCI_SETKEYWORDS)
            keywords[static_cast<int>(wParam)] = reinterpret_cast<const char*>(lParam);
        else if (message == SCI_SETCARETFORE)
            caret = static_cast<uint32_t>(wParam);
        else if (message == SCI_SETLEXER)
            lexer = static_cast<int>(wParam);
        return 0;
    }
    const QoXMLTextViewSettings& GetViewSettings() const override { return settings; }
    void ShowLineNumberMargin() override { shown.push_back("numbers"); }
    void ShowBookmarkMargin() override { shown.push_back("bookmarks"); }
    void ShowFoldMargin() override { shown.push_back("folds"); }
    void ExpandAll() override { shown.push_back("expand all"); }
    int32_t GetLineEndMode() override { return lineEndMode; }
    // Shares lexer with SCI_SETLEXER and differs in the flag, which tells the tests by which of
    // the two ways the number came.
    void SetProgramLexer(int identifier) override
    {
        lexer = identifier;
        programLexer = true;
    }

    size_t Count(uint32_t message) const
    {
        size_t n = 0;
        for (const auto& m : messages)
            n += m.message == message;
        return n;
    }
    // Leaves shown, caret, lexer, the program lexer flag and the settings as they are, so a test
    // sees the messages of its next step alone without configuring again.
    void Clear()
    {
        messages.clear();
        fore.clear();
        back.clear();
        backCount.clear();
        properties.clear();
        keywords.clear();
    }

    struct Message
    {
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
    };
    std::vector<Message> messages;
    std::map<int, uint32_t> fore, back;
    std::map<int, int> backCount;
    std::vector<std::string> properties;
    std::map<int, std::string> keywords;
    std::vector<std::string> shown;
    // Neither black nor white, the two values the tests expect, so a caret message that is never
    // sent fails the comparison.
    uint32_t caret = 0x123456;
    int lexer = -1;
    bool programLexer = false;
    int32_t lineEndMode = 2;
    QoXMLTextViewSettings settings;
};

// A name without a branch falls through to the CPP kind, which is also how "CPP" itself is made; a
// misspelt kind would be tested as CPP.
std::unique_ptr<ScintillaConfigBuilder> Make(const std::string& kind, bool useBack = false)
{
    if (kind == "base")
        return std::make_unique<ScintillaConfigBuilder>(useBack);
    if (kind == "XML")
        return std::make_unique<ScintillaConfigBuilderXML>(useBack);
    if (kind == "XMLNoFold")
        return std::make_unique<ScintillaConfigBuilderXMLNoFold>(useBack);
    if (kind == "XQuery")
        return std::make_unique<ScintillaConfigBuilderXQuery>(useBack);
    if (kind == "CSS")
        return std::make_unique<ScintillaConfigBuilderCSS>(useBack);
    if (kind == "CSS3")
        return std::make_unique<ScintillaConfigBuilderCSS3>(useBack);
    if (kind == "JS")
        return std::make_unique<ScintillaConfigBuilderJS>(useBack);
    if (kind == "JSON")
        return std::make_unique<ScintillaConfigBuilderJSON>(useBack);
    return std::make_unique<ScintillaConfigBuilderCPP>(useBack);
}

// Runs the calling order of the text view on a fresh editor.
void Configure(ScintillaConfigBuilder& builder, ConfigRecorder& editor, bool colours = true)
{
    // Attach comes first since the later steps take no editor and send to the one attached. The
    // builder uses it again when settings change, so an editor has to be declared before its
    // builder and outlive it.
    builder.Attach(&editor);
    builder.ApplyViewSettings();
    builder.SetLexer();
    builder.SetKeywords();
    builder.SetProperties();
    if (colours)
        builder.ApplyColours();
    else
        builder.ApplyPlainColours();
}

const std::string FoldXml = "fold=1 fold.comment=1 fold.compact=0";
const std::string FoldC = "fold=1 fold.comment=1 fold.preprocessor=1 fold.compact=1 fold.at.else=1";

TEST(ScintillaConfigBuilderTest, LexerPropertiesAndKeywordCountsByKind)
{
    struct Case
    {
        std::string kind;
        int lexer;
        std::string properties;
        std::vector<size_t> words;
    };
    const std::vector<Case> cases = {
        {"base", 1, "", {}},
        {"XML", 54, FoldXml, {}},
        {"XMLNoFold", 55, "", {}},
        {"XQuery", 57, FoldXml, {96, 111}},
        {"CSS", 38, FoldXml, {115, 11, 91}},
        {"CSS3", 38, FoldXml, {300, 39, 119}},
        {"JS", 3, FoldC, {55}},
        {"JSON", 68, FoldC, {3}},
        {"CPP", 3, FoldC, {75}},
    };
    SettingsSandbox sandbox;
    for (const Case& c : cases)
    {
        ConfigRecorder editor;
        auto builder = Make(c.kind);
        Configure(*builder, editor, false);
        EXPECT_EQ(c.lexer, editor.lexer) << c.kind;
        // The component's own lexers are selected by number, the program's run in its container.
        EXPECT_EQ(c.lexer != 1 && c.lexer != 3, editor.programLexer) << c.kind;
        EXPECT_EQ(c.lexer, builder->GetLexerId()) << c.kind;
        std::string properties;
        for (const std::string& p : editor.properties)
            if (p != "styling.within.preprocessor=1")
                properties += (properties.empty() ? "" : " ") + p;
        EXPECT_EQ(c.properties, properties) << c.kind;
        // The size has to be compared before the loop below: there operator[] adds an empty entry
        // for each list that was never sent, and the map grows to eight entries.
        EXPECT_EQ(c.words.size(), editor.keywords.size()) << c.kind;
        for (size_t i = 0; i < 8; ++i)
        {
            const size_t expected = i < c.words.size() ? c.words[i] : 0;
            EXPECT_EQ(expected, builder->GetKeywordList(static_cast<int>(i)).size())
                << c.kind << " list " << i;
            EXPECT_EQ(editor.keywords[static_cast<int>(i)],
                      Utf8(builder->GetKeywordText(static_cast<int>(i))))
                << c.kind << " list " << i << ": the text sent is the text kept";
        }
        // Valid lists are 0 to 7; the first index past either end gives an empty result instead of
        // reading outside.
        EXPECT_TRUE(builder->GetKeywordText(8).IsEmpty());
        EXPECT_TRUE(builder->GetKeywordText(-1).IsEmpty());
        EXPECT_TRUE(builder->GetKeywordList(8).empty());
        EXPECT_TRUE(builder->GetKeywordList(-1).empty());
        EXPECT_EQ(0u, editor.Count(SCI_SETCODEPAGE)) << "the document stays UTF-8";
    }
}

TEST(ScintillaConfigBuilderTest, KeywordWordsAreSplitAtSpacesSkippingEmptyOnes)
{
    SettingsSandbox sandbox;
    ConfigRecorder editor;
    ScintillaConfigBuilderCSS3 css3(false);
    Configure(css3, editor);
    const QoString text = css3.GetKeywordText(0);
    EXPECT_NE(std::string::npos, Utf8(text).find("  ")) << "the list text holds runs of two spaces";
    const auto words = css3.GetKeywordList(0);
    for (const QoString& word : words)
        EXPECT_FALSE(word.IsEmpty() || Utf8(word).find(' ') != std::string::npos) << Utf8(word);
    EXPECT_EQ(QoString(u"alignment-adjust"), words.front());
    EXPECT_EQ(QoString(u"z-index"), words.back());

    ScintillaConfigBuilderXQuery xquery(false);
    Configure(xquery, editor);
    // The text is kept and sent with its blanks untouched, two in front, three before the last
    // word and one at the end; only the word list drops them, which leaves three words.
    xquery.SetKeywordText(2, QoString(u"  one two   three "));
    EXPECT_EQ("  one two   three ", editor.keywords[2]);
    EXPECT_EQ((qovector<QoString>{QoString(u"one"), QoString(u"two"), QoString(u"three")}),
              xquery.GetKeywordList(2));
    // The other kinds ignore the call.
    ScintillaConfigBuilderCSS css(false);
    css.SetKeywordText(2, QoString(u"x"));
    EXPECT_EQ(0u, css.GetKeywordList(2).size());
}

TEST(ScintillaConfigBuilderTest, XmlColoursFollowTheColourGroup)
{
    SettingsSandbox sandbox;
    ConfigRecorder editor;
    ScintillaConfigBuilderXML xml(false);
    Configure(xml, editor);
    // Style: element, attribute, contents, punctuation, comment, CDATA, PI, doctype, script.
    const std::map<int, uint32_t> expected = {{0, 0},         {1, 0x000080},  {2, 0x000080},  {3, 0x0000FF},
                                              {4, 0},         {5, 0},         {6, 0xFF0000},  {7, 0xFF0000},
                                              {8, 0xFF0000},  {9, 0xFF0000},  {10, 0x808080}, {11, 0},
                                              {12, 0xFF0000}, {13, 0x808000}, {14, 0x800000}, {15, 0}};
    EXPECT_EQ(expected, editor.fore);
    EXPECT_EQ(0x00FFFFu, editor.back[15]) << "script blocks on yellow";
    EXPECT_EQ(0xFFFFFFu, editor.back[0]);
    EXPECT_EQ(0u, editor.backCount.count(32)) << "without the text view colour no fixed style is touched";
}

// The caret turns white below a lightness of 120 of 240: #7F7F7F is 120, #7E7E7E 119.
TEST(ScintillaConfigBuilderTest, TextViewBackColourRule)
{
    struct Case
    {
        std::string kind;
        bool useBack;
        bool forAll;
        uint32_t colour;
        uint32_t caret;
    };
    // The middle greys sit at the limit: 127 * 240 / 255 is 119.5 and rounds to 120, so the caret
    // stays black, while 126 gives 118.6, rounded to 119, and turns it white.
    const std::vector<Case> cases = {
        {"CSS", true, true, 0x202020, 0xFFFFFF},   {"CSS", true, false, 0xE0F0F0, 0},
        {"XML", true, true, 0x404040, 0xFFFFFF},   {"XML", true, false, 0x303030, 0xFFFFFF},
        {"XQuery", true, false, 0xFFFFFF, 0},      {"JSON", true, true, 0x7F7F7F, 0},
        {"JSON", true, true, 0x7E7E7E, 0xFFFFFF},  {"CPP", true, false, 0x808080, 0},
        {"base", true, false, 0x102030, 0xFFFFFF},
    };
    for (const Case& c : cases)
    {
        SettingsSandbox sandbox;
        GetXMLTextFontSettings()->textViewBackColor = c.colour;
        GetXMLTextFontSettings()->useTextViewBackColorForAll = c.forAll;
        ConfigRecorder editor;
        auto builder = Make(c.kind, c.useBack);
        Configure(*builder, editor);
        const std::string what = c.kind + (c.forAll ? " for all" : "");
        EXPECT_EQ(c.caret, editor.caret) << what;
        // The base kind paints its styles with the view colour even when the setting for all is
        // off.
        const bool all = c.forAll || c.kind == "base";
        for (int style = 0; style <= 38; ++style)
        {
            if (style == 33)
            {
                EXPECT_EQ(0xF0F0F0u, editor.back[33]) << what << ": the line numbers keep their grey";
                continue;
            }
            if (all || style >= 32)
            {
                EXPECT_EQ(c.colour, editor.back[style]) << what << " style " << style;
            }
            if (all)
            {
                // The colour check above needs at least one write, since an unwritten style reads
                // as 0 and no case uses 0 as its colour. With at most one allowed here, a style
                // gets exactly one background message.
                EXPECT_LE(editor.backCount[style], 1) << what << ": no per-style background after " << style;
            }
        }
        if (!all && c.kind == "XML")
        {
            EXPECT_EQ(c.colour, editor.back[0]) << "style 0 takes the base colour";
            EXPECT_EQ(0x00FFFFu, editor.back[15]);
        }
    }
}

TEST(ScintillaConfigBuilderTest, PlainXmlStaysPlainWhenItsColoursChange)
{
    SettingsSandbox sandbox;
    ConfigRecorder editor;
    ScintillaConfigBuilderXML xml(false);
    ScintillaConfigBuilderXQuery xquery(false);
    ConfigRecorder queryEditor;
    // Both builders depend on the XML colour group, but only the XML one is switched off by its
    // plain colours, so a single notification separates the two behaviours below.
    Configure(xml, editor, false);
    Configure(xquery, queryEditor, false);
    EXPECT_FALSE(xml.AreColoursOn());
    EXPECT_TRUE(xquery.AreColoursOn()) << "the query kind keeps the flag from its construction";
    for (const auto& [style, colour] : editor.fore)
        EXPECT_EQ(0u, colour) << style;

    editor.Clear();
    queryEditor.Clear();
    *GetTextViewColorSettingsXML()->GetForeColor(0) = 0x0000AA;
    // Writing through the pointer changes the stored colour without telling a builder; the
    // notification does that. Entry 0 of the group reaches style 1, and entry 1, changed further
    // down, style 3.
    QoSettings::Instance().NotifyDependents(GetTextViewColorSettingsXML());
    EXPECT_TRUE(editor.fore.empty()) << "a plain view stays plain";
    EXPECT_EQ(0x0000AAu, queryEditor.fore[1]) << "the query view gets its syntax colours again";

    xml.ApplyColours();
    EXPECT_TRUE(xml.AreColoursOn());
    // The colour changed while the view was plain appears now, so the group is read when colours
    // are applied and no earlier copy is used.
    EXPECT_EQ(0x0000AAu, editor.fore[1]);
    editor.Clear();
    *GetTextViewColorSettingsXML()->GetForeColor(1) = 0x00BB00;
    QoSettings::Instance().NotifyDependents(GetTextViewColorSettingsXML());
    EXPECT_EQ(0x00BB00u, editor.fore[3]);
}

// Both kinds use lexer 3, yet a change to the CPP group is sent on by the CPP builder alone, where
// entry 8 shows as style 5. The first check on jsEditor proves that JS did get colours, so its
// empty map later means silence and not a builder without colours.
TEST(ScintillaConfigBuilderTest, OnlyRegisteredKindsHearTheirGroup)
{
    SettingsSandbox sandbox;
    ConfigRecorder jsEditor, cppEditor;
    ScintillaConfigBuilderJS js(false);
    ScintillaConfigBuilderCPP cpp(false);
    Configure(js, jsEditor);
    Configure(cpp, cppEditor);
    EXPECT_EQ(0xFF0000u, jsEditor.fore[5]);
    jsEditor.Clear();
    cppEditor.Clear();
    *GetTextViewColorSettingsCPP()->GetForeColor(8) = 0x000011;
    QoSettings::Instance().NotifyDependents(GetTextViewColorSettingsCPP());
    EXPECT_TRUE(jsEditor.fore.empty());
    EXPECT_EQ(0x000011u, cppEditor.fore[5]);
    // Plain colours switch the CPP builder's reaction off too. The messages they send are cleared
    // first, so the map shows only what the notification causes.
    cpp.ApplyPlainColours();
    cppEditor.Clear();
    QoSettings::Instance().NotifyDependents(GetTextViewColorSettingsCPP());
    EXPECT_TRUE(cppEditor.fore.empty());
}

TEST(ScintillaConfigBuilderTest, ViewSettingsAndLineEnds)
{
    SettingsSandbox sandbox;
    struct Case
    {
        bool numbers, bookmarks, folds;
        std::vector<std::string> shown;
        std::vector<uint64_t> zeroWidth;
    };
    // zeroWidth lists the margins set to width 0: 0 for numbers, 1 for bookmarks, 2 for folds. A
    // margin that is on goes through its Show call instead. Switching folds off also expands
    // everything, so no line stays hidden without a margin to open it.
    const std::vector<Case> cases = {
        {true, true, true, {"numbers", "bookmarks", "folds"}, {}},
        {false, true, false, {"bookmarks", "expand all"}, {0, 2}},
        {true, false, true, {"numbers", "folds"}, {1}},
    };
    for (const Case& c : cases)
    {
        ConfigRecorder editor;
        editor.settings.lineNumberMargin = c.numbers;
        editor.settings.bookmarksMargin = c.bookmarks;
        editor.settings.foldingMargin = c.folds;
        editor.settings.useTabs = false;
        editor.settings.tabWidth = 3;
        editor.settings.whitespace = true;
        editor.lineEndMode = 0;
        ScintillaConfigBuilderXML xml(false);
        xml.Attach(&editor);
        editor.messages.clear();
        xml.ApplyViewSettings();
        EXPECT_EQ(c.shown, editor.shown);
        std::vector<uint64_t> zero;
        for (const auto& m : editor.messages)
            if (m.message == SCI_SETMARGINWIDTHN && m.lParam == 0)
                zero.push_back(m.wParam);
        EXPECT_EQ(c.zeroWidth, zero);
        // The start values differ from the expected ones, so a message that is never sent fails
        // its check.
        bool tabs = true;
        int64_t width = 0, ws = 0;
        for (const auto& m : editor.messages)
        {
            if (m.message == SCI_SETUSETABS)
                tabs = m.wParam != 0;
            if (m.message == SCI_SETTABWIDTH)
                width = static_cast<int64_t>(m.wParam);
            if (m.message == SCI_SETVIEWWS)
                ws = static_cast<int64_t>(m.wParam);
        }
        EXPECT_FALSE(tabs);
        EXPECT_EQ(3, width);
        EXPECT_EQ(1, ws);
    }
    // Enter makes the line end of the text: CR LF here.
    ConfigRecorder editor;
    // In Scintilla 0 stands for CR LF and 2, the recorder's initial value, for LF. Attach alone is
    // expected to send the mode, once.
    editor.lineEndMode = 0;
    ScintillaConfigBuilder plain(false);
    plain.Attach(&editor);
    ASSERT_EQ(1u, editor.Count(SCI_SETEOLMODE));
    for (const auto& m : editor.messages)
    {
        if (m.message == SCI_SETEOLMODE)
        {
            EXPECT_EQ(0u, m.wParam);
        }
    }
}

TEST(ScintillaConfigBuilderTest, Catalogue)
{
    const LexerCatalogue& catalogue = LexerCatalogue::Instance();
    struct Case
    {
        int id;
        const char* name;
        LexerCatalogue::Fold fold;
        size_t lists;
    };
    using F = LexerCatalogue::Fold;
    // Rows give id, name, fold kind and number of keyword lists. Names are no key: 54, 55 and 69
    // are all called xml, and of these only 55 does not fold.
    const Case cases[] = {{54, "xml", F::Xml, 0},    {55, "xml", F::None, 0},   {69, "xml", F::Xml, 0},
                          {56, "uml", F::None, 2},   {61, "umlts", F::None, 0}, {62, "umlsl", F::None, 0},
                          {57, "xql", F::Own, 2},    {59, "mssql", F::None, 7}, {60, "ziz", F::CFamily, 2},
                          {58, "hs", F::Own, 5},     {63, "xpath", F::None, 0}, {66, "xpath2", F::None, 0},
                          {64, "sqlct", F::None, 0}, {65, "sqlcl", F::None, 0}, {67, "idc", F::None, 0},
                          {68, "json", F::Own, 1},   {38, "css", F::Own, 0},    {1, "null", F::None, 0},
                          {3, "cpp", F::Own, 0},     {8, "vb", F::Own, 1},      {28, "vbscript", F::Own, 1}};
    for (const Case& c : cases)
    {
        const LexerCatalogue::Entry* entry = catalogue.Find(c.id);
        ASSERT_NE(nullptr, entry) << c.id;
        EXPECT_STREQ(c.name, entry->name) << c.id;
        EXPECT_EQ(c.fold, entry->fold) << c.id;
        EXPECT_EQ(c.lists, entry->keywordDescriptions.size()) << c.id;
    }
    // Each of the 21 distinct ids was found above, so equal counts mean the catalogue has no entry
    // that this table lacks.
    EXPECT_EQ(std::size(cases), catalogue.GetEntries().size());
    EXPECT_EQ(nullptr, catalogue.Find(70));
    EXPECT_STREQ("true false null", catalogue.Find(68)->keywordDescriptions[0]);
    // The component's own lexers colour at once, the program's by their bodies; those still without
    // bodies wait for them.
    for (int ready : {1, 3, 8, 28, 38, 54, 55, 56, 57, 58, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69})
        EXPECT_TRUE(catalogue.CanColourise(ready)) << ready;
    // With the twenty ids above this covers all 21 entries; a lexer that gains its body moves from
    // here to the list above.
    for (int dormant : {59})
        EXPECT_FALSE(catalogue.CanColourise(dormant)) << dormant;
    // A lexer of the program's folds by a body exactly when its entry says it folds; of the
    // component's lexers only the VB colourisers take the program's fold.
    for (const LexerCatalogue::Entry& entry : catalogue.GetEntries())
    {
        // A program lexer that still has no body is passed over, as neither branch applies to it.
        if (!entry.standard && entry.colourise != nullptr)
        {
            EXPECT_EQ(entry.fold != F::None, entry.folder != nullptr) << entry.id;
        }
        else if (entry.standard)
        {
            EXPECT_EQ(entry.id == 8 || entry.id == 28, entry.folder != nullptr) << entry.id;
        }
    }
}
} // namespace
