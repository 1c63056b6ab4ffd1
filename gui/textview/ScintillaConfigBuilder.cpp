/*
 * Configures the editing component for a language by sending it messages through a target. Attach
 * sets the target and the fixed look; the other methods then choose the lexer, folding properties,
 * keywords, margins and colours. Language builders supply tables that pair a component style with
 * an entry of a colour group, and ApplyStyleTable turns them into messages. The user's text
 * background, when in use, can take the place of the table's backgrounds. The flag coloursOn
 * decides whether a change of settings applies the colours again.
 */
#include "gui/textview/ScintillaConfigBuilder.h"

#include <iterator>
#include <string>

#include "gui/controls/QoGuiDrawing.h"
#include "gui/textview/LexerCatalogue.h"
#include "gui/textview/QoTextViewColorSettings.h"
#include "gui/textview/QoXMLFontSettings.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "gui/textview/ScintillaKeywordLists.h"
#include "platform/mfc/ScintillaWnd.h"

namespace
{
// The editing component's messages that the configuration sends.
enum : uint32_t
{
    SCI_CLEARDOCUMENTSTYLE = 2005,
    SCI_SETTABWIDTH = 2036,
    SCI_MARKERDEFINE = 2040,
    SCI_MARKERSETFORE = 2041,
    SCI_MARKERSETBACK = 2042,
    SCI_MARKERDEFINEPIXMAP = 2049,
    SCI_STYLESETFORE = 2051,
    SCI_SETCARETPERIOD = 2076,
    SCI_SETINDENT = 2122,
    SCI_SETUSETABS = 2124,
    SCI_CALLTIPSETBACK = 2205,
    SCI_CALLTIPSETFORE = 2206,
    SCI_CALLTIPSETFOREHLT = 2207,
    SCI_SETMARGINMASKN = 2244,
    SCI_SETMARGINSENSITIVEN = 2246,
    SCI_SETLAYOUTCACHE = 2272,
    SCI_SETFOLDMARGINCOLOUR = 2290,
    SCI_SETFOLDMARGINHICOLOUR = 2291,
    SCI_USEPOPUP = 2371,
    SCI_SETXCARETPOLICY = 2402,
};

enum : uint64_t
{
    SC_CACHE_PAGE = 2,
    SC_MARK_EMPTY = 5,
    SC_MARK_MINUS = 7,
    SC_MARK_PLUS = 8,
    SC_MARK_VLINE = 9,
    SC_MARK_LCORNER = 10,
    SC_MARK_TCORNER = 11,
    SC_MARK_BOXPLUS = 12,
    SC_MARK_BOXMINUS = 14,
    SC_MARK_CIRCLEPLUSCONNECTED = 19,
    SC_MARK_CIRCLEMINUSCONNECTED = 21,
};

constexpr uint32_t BlackColour = 0;
constexpr uint32_t WhiteColour = 0xFFFFFF;
constexpr int64_t SelectionBack = 0xC56A31;
// The component's seven fold marker numbers, 25 to 31. The mask 0xFE000000 that Attach gives to
// margin 2 has exactly these bits set.
constexpr uint64_t FoldMarkers[] = {31, 30, 29, 28, 25, 26, 27};

// The bookmark: a blue ribbon, 15 by 15.
const char* const BookmarkImage[] = {
    "15 15 6 1",       "  c None",        ". c #1F3F8F",     "+ c #2F5FBF",     "@ c #4F7FDF",
    "# c #8FAFEF",     "$ c #CFDFFF",     "               ", "   .........   ", "   .$$#@@@+.   ",
    "   .$#@@@++.   ", "   .#@@@++..   ", "   .@@@++.+.   ", "   .@@++.++.   ", "   .@++.@++.   ",
    "   .++.@@++.   ", "   .+.#@@++.   ", "   ..#@@@++.   ", "   .$#@@@++.   ", "   .+.....+.   ",
    "   ..     ..   ", "               "};

// Message parameters are integers, so a pointer travels as one; the text must stay alive until the
// message has been handled.
int64_t Pointer(const void* text)
{
    return reinterpret_cast<int64_t>(text);
}
} // namespace

// Without an id the builder takes lexer 1, which is Scintilla's null lexer.
ScintillaConfigBuilder::ScintillaConfigBuilder(bool useTextViewBackColor)
    : ScintillaConfigBuilder(useTextViewBackColor, 1)
{
}

ScintillaConfigBuilder::ScintillaConfigBuilder(bool useTextViewBackColor, int lexerId)
    : useTextViewBackColor(useTextViewBackColor), lexerId(lexerId)
{
}

// Without a target nothing is sent and the result is 0, so methods that only send may run before
// Attach.
int64_t ScintillaConfigBuilder::Send(uint32_t message, uint64_t wParam, int64_t lParam)
{
    return target ? target->Send(message, wParam, lParam) : 0;
}

void ScintillaConfigBuilder::SendText(uint32_t message, uint64_t wParam, const QoString& text)
{
    // The converted text is kept in a local until Send returns; a temporary inside Pointer's
    // argument would be gone before the message is sent.
    const std::string utf8 = text.ToUTF8String();
    Send(message, wParam, Pointer(utf8.c_str()));
}

void ScintillaConfigBuilder::SetProperty(const char* name, const char* value)
{
    Send(SCI_SETPROPERTY, static_cast<uint64_t>(Pointer(name)), Pointer(value));
}

void ScintillaConfigBuilder::OnSettingsChanged()
{
    // Plain colours must survive a change of settings, so the colours are applied again only while
    // they are switched on.
    if (coloursOn)
        ApplyColours();
}

// A catalogue entry that is not standard is handled by the target's program lexer, and no lexer
// message is sent. Any other id goes to the component, also one that the catalogue lacks. If its
// entry has a folder, the program's folding is set after the lexer.
void ScintillaConfigBuilder::SetLexer()
{
    const LexerCatalogue::Entry* entry = LexerCatalogue::Instance().Find(lexerId);
    if (entry != nullptr && !entry->standard && target != nullptr)
    {
        target->SetProgramLexer(lexerId);
        return;
    }
    Send(SCI_SETLEXER, static_cast<uint64_t>(lexerId));
    if (entry != nullptr && entry->folder != nullptr && target != nullptr)
        target->SetProgramFold(lexerId);
}

// The base class has no style table, so coloured and plain differ in nothing: both only put the
// text background on the styles.
void ScintillaConfigBuilder::ApplyColours()
{
    ApplyTextViewBackColor(true);
}

void ScintillaConfigBuilder::ApplyPlainColours()
{
    ApplyTextViewBackColor(true);
}

QoString ScintillaConfigBuilder::GetKeywordText(int index) const
{
    return index >= 0 && index < KeywordListCount ? keywordTexts[index] : QoString();
}

qovector<QoString> ScintillaConfigBuilder::GetKeywordList(int index) const
{
    return index >= 0 && index < KeywordListCount ? keywordLists[index] : qovector<QoString>();
}

// Keeps the text as given and also split into words. Only the space separates, and runs of spaces
// yield no empty words: "if  else " gives "if" and "else". The index is not checked here; callers
// must keep it from 0 to KeywordListCount - 1.
void ScintillaConfigBuilder::StoreKeywords(int index, const QoString& text, bool send)
{
    keywordTexts[index] = text;
    qovector<QoString>& list = keywordLists[index];
    list.clear();
    const char16_t* chars = text.c_str();
    const long long length = text.GetLength();
    for (long long i = 0; i < length;)
    {
        while (i < length && chars[i] == u' ')
            ++i;
        const long long start = i;
        while (i < length && chars[i] != u' ')
            ++i;
        if (i > start)
            list.push_back(QoString(chars + start, i - start));
    }
    // Without send only the copies kept here change and the component's list stays as it was.
    if (send)
        SendText(SCI_SETKEYWORDS, static_cast<uint64_t>(index), text);
}

// Sets the look that does not depend on the language. Later messages win over earlier ones on the
// same item, so the order matters: the fold marker shapes are set twice, and the box, line and
// circle shapes at the end are the ones that remain.
void ScintillaConfigBuilder::Attach(ScintillaConfigTarget* newTarget)
{
    target = newTarget;
    Send(SCI_CLEARDOCUMENTSTYLE);
    Send(SCI_SETTABWIDTH, 4);
    Send(SCI_SETINDENT, 0);
    Send(SCI_SETCARETPERIOD, 500);
    // The 1 switches the colour on; the colour itself is in the second parameter, as 0xBBGGRR.
    Send(SCI_SETSELFORE, 1, WhiteColour);
    Send(SCI_SETSELBACK, 1, SelectionBack);
    Send(SCI_SETMARGINMASKN, 2, 0xFE000000);
    Send(SCI_SETMODEVENTMASK, 0xC03);
    Send(SCI_SETMARGINSENSITIVEN, 2, 1);
    Send(SCI_MARKERDEFINE, 31, SC_MARK_MINUS);
    Send(SCI_MARKERDEFINE, 30, SC_MARK_PLUS);
    for (uint64_t marker : {29, 28, 25, 26, 27})
        Send(SCI_MARKERDEFINE, marker, SC_MARK_EMPTY);
    // Enter makes the line end the text already uses, so that a file keeps one kind.
    Send(SCI_SETEOLMODE, static_cast<uint64_t>(target ? target->GetLineEndMode() : 2));
    Send(SCI_MARKERSETFORE, 0, 0x7F0000);
    Send(SCI_MARKERSETBACK, 0, 0xFFFF80);
    Send(SCI_MARKERDEFINEPIXMAP, 0, Pointer(BookmarkImage));
    // Margins 0 and 1 start hidden; ApplyViewSettings opens them if the settings ask for line
    // numbers or bookmarks.
    Send(SCI_SETMARGINWIDTHN, 0, 0);
    Send(SCI_SETMARGINWIDTHN, 1, 0);
    Send(SCI_SETMARGINWIDTHN, 2, 16);
    // The document is UTF-8 on this platform: no code page is set.
    Send(SCI_CALLTIPSETBACK, 0xCCFFFF);
    Send(SCI_CALLTIPSETFORE, BlackColour);
    Send(SCI_CALLTIPSETFOREHLT, 0x000099);
    // The layouts of a page are kept, not only the caret line's: with word wrap a page-down lays every
    // line out to wrap it and again to draw it, and the line numbers and fold markers ask for the same
    // lines. What is drawn does not change.
    Send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    Send(SCI_USEPOPUP, 0);
    // Style 33 is the line number margin. ApplyTextViewBackColor leaves this style out, so the
    // grey set here stays whatever the text background is.
    Send(SCI_STYLESETBACK, 33, 0xF0F0F0);
    Send(SCI_SETFOLDMARGINCOLOUR, 1, WhiteColour);
    Send(SCI_SETFOLDMARGINHICOLOUR, 1, WhiteColour);
    for (uint64_t marker : FoldMarkers)
    {
        Send(SCI_MARKERSETBACK, marker, 0x909090);
        // Markers 30 and 25 get the plus shapes below, the sign of a folded block, and a colour of
        // their own sets them apart from the other five.
        Send(SCI_MARKERSETFORE, marker, marker == 30 || marker == 25 ? 0x60FFFF : 0xCCFFFF);
    }
    Send(SCI_MARKERDEFINE, 31, SC_MARK_BOXMINUS);
    Send(SCI_MARKERDEFINE, 30, SC_MARK_BOXPLUS);
    Send(SCI_MARKERDEFINE, 29, SC_MARK_VLINE);
    Send(SCI_MARKERDEFINE, 28, SC_MARK_LCORNER);
    Send(SCI_MARKERDEFINE, 25, SC_MARK_CIRCLEPLUSCONNECTED);
    Send(SCI_MARKERDEFINE, 26, SC_MARK_CIRCLEMINUSCONNECTED);
    Send(SCI_MARKERDEFINE, 27, SC_MARK_TCORNER);
    Send(SCI_SETXCARETPOLICY, 13, 20);
    for (QoString& text : keywordTexts)
        text = QoString();
}

// Margin 0 holds the line numbers, 1 the bookmarks and 2 the fold marks; a width of 0 hides a
// margin. Needs a target, which also supplies the settings.
void ScintillaConfigBuilder::ApplyViewSettings()
{
    if (!target)
        return;
    const QoXMLTextViewSettings& settings = target->GetViewSettings();
    if (settings.lineNumberMargin)
        target->ShowLineNumberMargin();
    else
        Send(SCI_SETMARGINWIDTHN, 0, 0);
    if (settings.bookmarksMargin)
        target->ShowBookmarkMargin();
    else
        Send(SCI_SETMARGINWIDTHN, 1, 0);
    if (settings.foldingMargin)
        target->ShowFoldMargin();
    else
    {
        // Nothing may stay folded away once the margin that unfolds it is gone.
        target->ExpandAll();
        Send(SCI_SETMARGINWIDTHN, 2, 0);
    }
    Send(SCI_SETUSETABS, settings.useTabs ? 1 : 0);
    Send(SCI_SETTABWIDTH, static_cast<uint64_t>(settings.tabWidth));
    // An indent of 0 makes the component use the tab width, so indentation follows the width set
    // just before.
    Send(SCI_SETINDENT, 0);
    Send(SCI_SETINDENTATIONGUIDES, settings.indentGuides ? 1 : 0);
    Send(SCI_SETVIEWEOL, settings.eol ? 1 : 0);
    Send(SCI_SETVIEWWS, settings.whitespace ? 1 : 0);
}

// Puts the user's background on the component's styles and returns whether it is meant for all of
// them; the caller must then send no backgrounds of its own. The argument widens what is painted
// in this call but does not change the result.
bool ScintillaConfigBuilder::ApplyTextViewBackColor(bool all)
{
    if (!useTextViewBackColor)
        return false;
    QoXMLTextFontSettings* fonts = GetXMLTextFontSettings();
    const bool forAll = fonts->useTextViewBackColorForAll;
    const uint32_t back = fonts->textViewBackColor;
    // Styles 32 to 38 are the component's predefined ones and get the background in either case;
    // the language styles from 0 on get it only on request. Style 33 keeps its own.
    for (uint64_t style = forAll || all ? 0 : 32; style <= 38; ++style)
        if (style != 33)
            Send(SCI_STYLESETBACK, style, back);
    Send(SCI_SETFOLDMARGINCOLOUR, 1, back);
    Send(SCI_SETFOLDMARGINHICOLOUR, 1, back);
    short hue = 0, lightness = 0, saturation = 0;
    ColorRGBToHLS(back, hue, lightness, saturation);
    // The caret has to stand out: black from lightness 120 up, white on darker backgrounds.
    Send(SCI_SETCARETFORE, lightness >= 120 ? BlackColour : WhiteColour);
    return forAll;
}

// Background for styles that have no colour entry of their own, so that they blend with the rest
// of the text.
uint32_t ScintillaConfigBuilder::GetBaseColour() const
{
    return useTextViewBackColor ? GetXMLTextFontSettings()->textViewBackColor : WhiteColour;
}

// Sends the text colours first, then the backgrounds unless the user's background covers all
// styles. A negative entry means black on the base colour; any other must exist in the group,
// because the returned pointer is read without a check.
void ScintillaConfigBuilder::ApplyStyleTable(QoTextViewColorSettings& group, const StyleColour* table,
                                             size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const StyleColour& entry = table[i];
        Send(SCI_STYLESETFORE, static_cast<uint64_t>(entry.style),
             entry.entry < 0 ? BlackColour : *group.GetForeColor(static_cast<uint32_t>(entry.entry)));
    }
    if (ApplyTextViewBackColor(false))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        const StyleColour& entry = table[i];
        Send(SCI_STYLESETBACK, static_cast<uint64_t>(entry.style),
             entry.entry < 0 ? GetBaseColour() : *group.GetBackColor(static_cast<uint32_t>(entry.entry)));
    }
}

void ScintillaConfigBuilder::ApplyBlack(const int* styles, size_t count, bool backgrounds)
{
    for (size_t i = 0; i < count; ++i)
        Send(SCI_STYLESETFORE, static_cast<uint64_t>(styles[i]), BlackColour);
    // When backgrounds is false the test stops there, so ApplyTextViewBackColor isn't called and
    // only text colours are sent.
    if (!backgrounds || ApplyTextViewBackColor(false))
        return;
    const uint32_t base = GetBaseColour();
    for (size_t i = 0; i < count; ++i)
        Send(SCI_STYLESETBACK, static_cast<uint64_t>(styles[i]), base);
}

// ---- XML ----

namespace
{
// Entries of the XML colour group.
enum XmlEntry
{
    // The values are indexes into the colour group, so their order must follow the group's.
    // XQueryKeyword is 10, the first of eight entries in a row that the XQuery table reaches by
    // adding 0 to 7.
    Element,
    Attr,
    Contents,
    Operator,
    Comment,
    CData,
    PI,
    Doctype,
    ASP,
    XQueryKeyword,
};

// Styles 0 to 15, the same range as in the XML table. The CSS builder uses this list as well,
// since its table covers the same numbers.
const int XmlPlainStyles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const int XQueryPlainStyles[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23};
} // namespace

ScintillaConfigBuilderXML::ScintillaConfigBuilderXML(bool useTextViewBackColor, int lexerId)
    : ScintillaConfigBuilder(useTextViewBackColor, lexerId)
{
    DependOn(GetTextViewColorSettingsXML());
}

void ScintillaConfigBuilderXML::SetProperties()
{
    SetProperty("fold", "1");
    SetProperty("fold.comment", "1");
    SetProperty("fold.compact", "0");
}

void ScintillaConfigBuilderXML::ApplyColours()
{
    // Pairs of style number and colour entry. Several styles may share an entry, as 6 to 9 and 12
    // do with Operator; style 0 has none and gets black.
    static const StyleColour table[] = {
        {0, -1},        {1, Element},  {2, Element},  {3, Attr},     {4, Contents}, {5, Contents},
        {6, Operator},  {7, Operator}, {8, Operator}, {9, Operator}, {10, Comment}, {11, CData},
        {12, Operator}, {13, PI},      {14, Doctype}, {15, ASP},
    };
    coloursOn = true;
    ApplyStyleTable(*GetTextViewColorSettingsXML(), table, std::size(table));
}

void ScintillaConfigBuilderXML::ApplyPlainColours()
{
    // Switched off so that a later change of settings doesn't bring the colours back over the
    // plain view.
    coloursOn = false;
    ApplyBlack(XmlPlainStyles, std::size(XmlPlainStyles), true);
}

ScintillaConfigBuilderXQuery::ScintillaConfigBuilderXQuery(bool useTextViewBackColor)
    : ScintillaConfigBuilder(useTextViewBackColor, 57)
{
    DependOn(GetTextViewColorSettingsXML());
}

void ScintillaConfigBuilderXQuery::SetProperties()
{
    SetProperty("fold", "1");
    SetProperty("fold.comment", "1");
    SetProperty("fold.compact", "0");
}

void ScintillaConfigBuilderXQuery::ApplyColours()
{
    // Shares the XML entries for styles 0 to 13, then goes on with 16 to 23, which take entries 10
    // to 17. Styles 14 and 15 are left out here and in the plain list.
    static const StyleColour table[] = {
        {0, -1},
        {1, Element},
        {2, Element},
        {3, Attr},
        {4, Contents},
        {5, Contents},
        {6, Operator},
        {7, Operator},
        {8, Operator},
        {9, Operator},
        {10, Comment},
        {11, CData},
        {12, Operator},
        {13, PI},
        {16, XQueryKeyword},
        {17, XQueryKeyword + 1},
        {18, XQueryKeyword + 2},
        {19, XQueryKeyword + 3},
        {20, XQueryKeyword + 4},
        {21, XQueryKeyword + 5},
        {22, XQueryKeyword + 6},
        {23, XQueryKeyword + 7},
    };
    ApplyStyleTable(*GetTextViewColorSettingsXML(), table, std::size(table));
}

void ScintillaConfigBuilderXQuery::ApplyPlainColours()
{
    ApplyBlack(XQueryPlainStyles, std::size(XQueryPlainStyles), true);
}

// The lists go to the component directly and are then stored with send off, so each is sent only
// once.
void ScintillaConfigBuilderXQuery::SetKeywords()
{
    SendText(SCI_SETKEYWORDS, 0, QoString(XQueryKeywords));
    SendText(SCI_SETKEYWORDS, 1, QoString(XQueryFunctions));
    StoreKeywords(0, QoString(XQueryKeywords), false);
    StoreKeywords(1, QoString(XQueryFunctions), false);
}

void ScintillaConfigBuilderXQuery::SetKeywordText(int index, const QoString& text)
{
    // StoreKeywords indexes its arrays unchecked, so a number out of range has to be dropped here.
    if (index >= 0 && index < KeywordListCount)
        StoreKeywords(index, text);
}

// ---- CSS ----

ScintillaConfigBuilderCSS::ScintillaConfigBuilderCSS(bool useTextViewBackColor)
    : ScintillaConfigBuilder(useTextViewBackColor, 38)
{
    DependOn(GetTextViewColorSettingsCSS());
}

void ScintillaConfigBuilderCSS::SetProperties()
{
    SetProperty("fold", "1");
    SetProperty("fold.comment", "1");
    SetProperty("fold.compact", "0");
}

void ScintillaConfigBuilderCSS::ApplyColours()
{
    // Style and entry are equal up to 12. After that styles 13 and 14 share entry 14, and style 15
    // takes entry 13.
    static const StyleColour table[] = {
        {0, 0}, {1, 1}, {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},
        {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 14}, {14, 14}, {15, 13},
    };
    coloursOn = true;
    ApplyStyleTable(*GetTextViewColorSettingsCSS(), table, std::size(table));
}

void ScintillaConfigBuilderCSS::ApplyPlainColours()
{
    coloursOn = false;
    ApplyBlack(XmlPlainStyles, std::size(XmlPlainStyles), false);
}

void ScintillaConfigBuilderCSS::SetKeywords()
{
    StoreKeywords(0, QoString(CssProperties));
    StoreKeywords(1, QoString(CssPseudoClasses));
    StoreKeywords(2, QoString(CssTags));
}

// Fills the same three slots as the base class, in the same order: properties, pseudo-classes,
// tags.
void ScintillaConfigBuilderCSS3::SetKeywords()
{
    StoreKeywords(0, QoString(Css3Properties));
    StoreKeywords(1, QoString(Css3PseudoClasses));
    StoreKeywords(2, QoString(Css3Tags));
}

// ---- JavaScript and C ----

namespace
{
const int CppPlainStyles[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16};

} // namespace

void ScintillaConfigBuilderJS::SetProperties()
{
    SetProperty("fold", "1");
    SetProperty("fold.comment", "1");
    SetProperty("fold.preprocessor", "1");
    SetProperty("fold.compact", "1");
    SetProperty("fold.at.else", "1");
}

// Shared by the JavaScript builder and the C++ builder derived from it, which adds only the
// handling of coloursOn.
void ScintillaConfigBuilderJS::ApplyCppColours()
{
    // Entries of the C-like colour group.
    enum
    {
        // Indexes into the C-like colour group, in its order: Default is 0, Word 8 and Word2 9.
        // Inserting a name in the middle would shift the colours of all that follow.
        Default,
        CComment,
        Number,
        String,
        Preprocessor,
        Identifier,
        COperator,
        UUID,
        Word,
        Word2,
    };
    // The six styles 1, 2, 3, 15, 17 and 18 share the comment entry, and the two string styles 6
    // and 7 share String.
    static const StyleColour table[] = {
        {0, Default},   {1, CComment}, {2, CComment},  {3, CComment},     {4, Number},     {5, Word},
        {6, String},    {7, String},   {8, UUID},      {9, Preprocessor}, {10, COperator}, {11, Identifier},
        {15, CComment}, {16, Word2},   {17, CComment}, {18, CComment},
    };
    SetProperty("styling.within.preprocessor", "1");
    ApplyStyleTable(*GetTextViewColorSettingsCPP(), table, std::size(table));
}

void ScintillaConfigBuilderJS::ApplyCppPlainColours()
{
    ApplyBlack(CppPlainStyles, std::size(CppPlainStyles), false);
}

void ScintillaConfigBuilderJS::ApplyColours()
{
    ApplyCppColours();
}

void ScintillaConfigBuilderJS::ApplyPlainColours()
{
    ApplyCppPlainColours();
}

void ScintillaConfigBuilderJS::SetKeywords()
{
    StoreKeywords(0, QoString(JsWords));
}

ScintillaConfigBuilderCPP::ScintillaConfigBuilderCPP(bool useTextViewBackColor)
    : ScintillaConfigBuilderJS(useTextViewBackColor)
{
    DependOn(GetTextViewColorSettingsCPP());
}

void ScintillaConfigBuilderCPP::ApplyColours()
{
    // Set so that OnSettingsChanged applies the colours again after the user edits them.
    coloursOn = true;
    ApplyCppColours();
}

void ScintillaConfigBuilderCPP::ApplyPlainColours()
{
    coloursOn = false;
    ApplyCppPlainColours();
}

void ScintillaConfigBuilderCPP::SetKeywords()
{
    StoreKeywords(0, QoString(CppWords));
}

// ---- JSON ----

ScintillaConfigBuilderJSON::ScintillaConfigBuilderJSON(bool useTextViewBackColor)
    : ScintillaConfigBuilder(useTextViewBackColor, 68)
{
    DependOn(GetTextViewColorSettingsJSON());
}

void ScintillaConfigBuilderJSON::SetProperties()
{
    SetProperty("fold", "1");
    SetProperty("fold.comment", "1");
    SetProperty("fold.preprocessor", "1");
    SetProperty("fold.compact", "1");
    SetProperty("fold.at.else", "1");
}

void ScintillaConfigBuilderJSON::ApplyColours()
{
    // Style numbers and colour entries are the same here, 0 to 5; the plain list below has to
    // cover the same styles.
    static const StyleColour table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    coloursOn = true;
    SetProperty("styling.within.preprocessor", "1");
    ApplyStyleTable(*GetTextViewColorSettingsJSON(), table, std::size(table));
}

void ScintillaConfigBuilderJSON::ApplyPlainColours()
{
    static const int styles[] = {0, 1, 2, 3, 4, 5};
    coloursOn = false;
    // Text colours only: with false the backgrounds are left as they are.
    ApplyBlack(styles, std::size(styles), false);
}

void ScintillaConfigBuilderJSON::SetKeywords()
{
    StoreKeywords(0, QoString(JsonWords));
}
