#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/ResourceModule.h"
#include "tests/xmlstack/TestResources.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlappoutputmsglinehelpertest
{
namespace
{
// An id for which rendering gives an empty text. It is also the default of shortId, so a test that
// asks for the short wording without setting one gets no text instead of a plausible one.
constexpr uint32_t MissingId = 60449;

// A line whose id, arguments, severity and summary answers are set by the test.
class TestLine : public QoXMLAppOutputMsgLine
{
public:
    // Inside the initialisers the bracketed names mean the parameters, so the by-value copy of the
    // arguments is moved into the member.
    TestLine(uint32_t id, std::vector<QoXMLAppOutputMsgTextPart> args = {}, int severity = SeverityError)
        : id(id), args(std::move(args)), severity(severity)
    {
    }
    ~TestLine() override
    {
        // Null unless a test wants to see the deletion. The flag it points to must outlive the
        // line.
        if (destroyed)
            *destroyed = true;
    }

    uint32_t GetMessageId(int level) const override
    {
        // Recorded before the id is chosen, so requests for level 6 show up too. The vector is
        // mutable because this method is const.
        askedLevels.push_back(level);
        // Level 6 has an id of its own, so the rendered text tells which wording was asked for.
        if (level == 6)
            return shortId;
        return id;
    }
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList*) const override { return {}; }
    void AppendLocationParts(QoXMLDataLocationList*, QoXMLAppOutputMsgLocationParts&) const override {}
    int GetSeverity() const override { return severity; }
    bool IsSummaryPart(int) const override { return summary; }
    bool UsesShortWording(const QoXMLAppOutputMsgLine&) const override { return shortWording; }
    void CollectArguments(int, QoXMLDataLocationList*, QoXMLAppOutputMsgTextParts& parts) const override
    {
        // Appends, so parts already collected by the caller stay. The level is ignored: both
        // wordings get the same arguments.
        parts.insert(parts.end(), args.begin(), args.end());
    }

    uint32_t id;
    uint32_t shortId = MissingId;
    std::vector<QoXMLAppOutputMsgTextPart> args;
    int severity;
    bool summary = false;
    bool shortWording = false;
    bool* destroyed = nullptr;
    mutable std::vector<int> askedLevels;
};

QoXMLAppOutputMsgTextPart Plain(const char16_t* text)
{
    // The two booleans are quoted and shortened, in this order.
    return QoXMLAppOutputMsgTextPart(text, false, false);
}

QoXMLAppOutputMsgTextPart Quoted(const char16_t* text)
{
    return QoXMLAppOutputMsgTextPart(text, true, false);
}

std::u16string Render(QoXMLAppOutputMsgLine& line)
{
    QoString text;
    // The null location list does no harm with a TestLine, as its overrides never read it.
    line.RenderAsText(text, nullptr);
    return std::u16string(text.View());
}

std::u16string Render(const QoXMLAppOutputMsgLineVector& lines)
{
    // Here the code under test picks the line to render, while the overload above is given it.
    return std::u16string(RenderMessageLinesAsText(lines).View());
}

class QoXMLAppOutputMsgLineHelperTest : public ::testing::Test
{
protected:
    // Runs once for each suite and not for each test. SummaryTest inherits both functions, so the
    // module is registered again for that suite after it was unregistered for this one.
    static void SetUpTestSuite() { module = QoRegisterResourceModule(QoXMLTestResourceTable); }
    static void TearDownTestSuite() { QoUnregisterResourceModule(module); }

    static inline HINSTANCE module = nullptr;
};

TEST_F(QoXMLAppOutputMsgLineHelperTest, PlaceholdersSelectArgumentsInTheirPlace)
{
    std::vector<QoXMLAppOutputMsgTextPart> fifteen;
    // One-letter arguments a to o, so the letter in an expected text names the argument's
    // position: %A is the tenth argument and gives j.
    for (char16_t c = u'a'; c < u'a' + 15; ++c)
    {
        const char16_t text[] = {c, 0};
        fifteen.push_back(Plain(text));
    }
    struct Case
    {
        uint32_t id;
        std::vector<QoXMLAppOutputMsgTextPart> args;
        std::u16string expected;
    };
    const Case cases[] = {
        {IDS_TEST_MSG_VALUE,
         {Quoted(u"x y"), Quoted(u"lang")},
         u"Value 'x y' is not allowed for attribute 'lang'."},
        {IDS_TEST_MSG_VALUE, {Plain(u"x"), Plain(u"lang")}, u"Value x is not allowed for attribute lang."},
        // %1 to %9 and %A to %F: fifteen arguments.
        {IDS_TEST_MSG_ALL, fifteen, u"a|b|c|d|e|f|g|h|i|j|k|l|m|n|o"},
        // Lower-case letters select the same arguments as upper-case ones.
        {IDS_TEST_MSG_LOWER, fifteen, u"jklmno"},
        // Placeholders beyond the supplied parts.
        {IDS_TEST_MSG_VALUE, {Quoted(u"x")}, u"Value 'x' is not allowed for attribute ???."},
        {IDS_TEST_MSG_ALL, {Plain(u"1")}, u"1|???|???|???|???|???|???|???|???|???|???|???|???|???|???"},
        // Two percent signs give one, also right before the end.
        {IDS_TEST_MSG_PERCENT, {Plain(u"it")}, u"100% of it%"},
        // %0, %G, %z and "% " vanish with their character.
        {IDS_TEST_MSG_ODD, {Plain(u"!")}, u"abcde!"},
        // A percent sign at the very end is dropped.
        {IDS_TEST_MSG_TRAILING, {Plain(u"x")}, u"end x"},
        {IDS_TEST_MSG_PLAIN, {}, u"No placeholders here."},
        // An argument may be used twice; the text between placeholders stays.
        {IDS_TEST_MSG_REPEAT, {Plain(u"ab"), Quoted(u"")}, u"abab ''"},
        // An argument text that holds a placeholder is not expanded again.
        {IDS_TEST_MSG_ARG, {Plain(u"%1 and %%")}, u"%1 and %%"},
        // No string-table text: nothing at all.
        {MissingId, {Plain(u"x")}, u""},
    };
    for (const Case& c : cases)
    {
        // The id printed on failure is not unique, since IDS_TEST_MSG_VALUE stands in three rows;
        // the expected text tells them apart.
        TestLine line(c.id, c.args);
        EXPECT_EQ(Render(line), c.expected) << c.id;
    }
}

TEST_F(QoXMLAppOutputMsgLineHelperTest, ShortenedArgumentsAreFlattenedAndCutAfter250Units)
{
    // 250 units is the greatest length that passes whole and 251 the smallest that is cut. A cut
    // text ends up with 253 units, its three dots included.
    std::u16string u250(250, u'x');
    std::u16string u251(251, u'y');
    // The start has 8 units, so 292 more make 300. Each control character turns into one space and
    // the length stays, so the first 250 units are those 8 and 242 of the z.
    std::u16string u300 = u"a\tb\nc\r\nd" + std::u16string(292, u'z');
    struct Case
    {
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"", u""},
        {u"a\t\tb\r\nc", u"a  b  c"}, // every TAB, LF and CR becomes one space; runs stay
        {u250, u250},
        {u251, std::u16string(250, u'y') + u"..."},
        {u300, u"a b c  d" + std::u16string(242, u'z') + u"..."},
    };
    for (const Case& c : cases)
    {
        QoXMLAppOutputMsgTextPart part(reinterpret_cast<const char16_t*>(c.text.c_str()), false, true);
        // Calling the helper directly before rendering shows whether a failure lies in the cutting
        // or in the renderer.
        EXPECT_EQ(std::u16string(ShortenArgumentText(part).View()), c.expected) << c.text.size();
        // Through the renderer, with and without quotes.
        TestLine line(IDS_TEST_MSG_ARG, {part});
        EXPECT_EQ(Render(line), c.expected);
        // The part stays shortened and is now quoted as well. The quotes are not counted in the
        // limit: a cut text becomes 250 units, three dots and two quotes, 255 in all.
        part.flags |= QoXMLAppOutputMsgTextPart::FlagQuoted;
        TestLine quoted(IDS_TEST_MSG_ARG, {part});
        EXPECT_EQ(Render(quoted), u"'" + c.expected + u"'");
    }
    // Without the shortened flag the text goes in whole and unchanged.
    QoXMLAppOutputMsgTextPart whole(reinterpret_cast<const char16_t*>(u300.c_str()), false, false);
    TestLine line(IDS_TEST_MSG_ARG, {whole});
    EXPECT_EQ(Render(line), u300);
}

TEST_F(QoXMLAppOutputMsgLineHelperTest, TheMostSevereLineIsRenderedTheFirstOfEqualSeverity)
{
    // No lines give an empty text, so the search for the most severe one has to cope with an empty
    // vector.
    EXPECT_EQ(Render(QoXMLAppOutputMsgLineVector()), u"");

    // The highest severity stands twice in the middle. Taking the first line would give "warning",
    // the last line "error", and the last of equal lines "second", so only the right rule gives
    // "first".
    QoXMLAppOutputMsgLineVector lines;
    lines.emplace_back(
        new TestLine(IDS_TEST_MSG_ARG, {Plain(u"warning")}, QoXMLAppOutputMsgLine::SeverityWarning));
    lines.emplace_back(
        new TestLine(IDS_TEST_MSG_ARG, {Plain(u"first")}, QoXMLAppOutputMsgLine::SeverityValidationError));
    lines.emplace_back(
        new TestLine(IDS_TEST_MSG_ARG, {Plain(u"second")}, QoXMLAppOutputMsgLine::SeverityValidationError));
    lines.emplace_back(
        new TestLine(IDS_TEST_MSG_ARG, {Plain(u"error")}, QoXMLAppOutputMsgLine::SeverityError));
    EXPECT_EQ(Render(lines), u"first");

    // Infos alone still give a text, and among equals the first wins again.
    QoXMLAppOutputMsgLineVector infos;
    infos.emplace_back(new TestLine(IDS_TEST_MSG_ARG, {Plain(u"a")}, QoXMLAppOutputMsgLine::SeverityInfo));
    infos.emplace_back(new TestLine(IDS_TEST_MSG_ARG, {Plain(u"b")}, QoXMLAppOutputMsgLine::SeverityInfo));
    EXPECT_EQ(Render(infos), u"a");
}

class SummaryTest : public QoXMLAppOutputMsgLineHelperTest
{
protected:
    // A main line with children made by Add.
    TestLine* Add(uint32_t id, const char16_t* arg, bool summary)
    {
        // Allocated singly because the handle in the child list deletes the line when the last
        // handle goes. The main line is a plain member that no handle owns.
        TestLine* child = new TestLine(id, {Plain(arg)});
        child->summary = summary;
        main.GetChildLines().emplace_back(child);
        // A borrowed pointer, good for as long as the main line keeps the child.
        return child;
    }

    TestLine main{IDS_TEST_MSG_MAIN, {Plain(u"m")}};
};

TEST_F(SummaryTest, WithoutAQualifyingChildOnlyTheMainTextIsRendered)
{
    // The child has a text and an id different from the main line's; only its answer to
    // IsSummaryPart keeps it out.
    Add(IDS_TEST_MSG_REASON, u"r", false);
    EXPECT_EQ(Render(main), u"Main m.");
}

TEST_F(SummaryTest, TheLastQualifyingChildIsAppendedAfterOneSpace)
{
    // The qualifying children stand at positions 0 and 2, each followed by one that does not
    // qualify. Taking the first match, or looking at the final child alone, would fail.
    Add(IDS_TEST_MSG_REASON, u"first", true);
    Add(IDS_TEST_MSG_OTHER, u"", false);
    Add(IDS_TEST_MSG_REASON, u"last", true);
    Add(IDS_TEST_MSG_OTHER, u"", false);
    EXPECT_EQ(Render(main), u"Main m. Reason last.");
}

TEST_F(SummaryTest, AChildWithTheMainLinesIdIsSkippedForAnEarlierOne)
{
    // The last qualifying child has the main line's id and is passed over, and the search goes on
    // to the one before it. Ids are compared, not texts: the arguments "m" and "same id" differ.
    Add(IDS_TEST_MSG_REASON, u"earlier", true);
    Add(IDS_TEST_MSG_MAIN, u"same id", true);
    EXPECT_EQ(Render(main), u"Main m. Reason earlier.");
}

TEST_F(SummaryTest, OnlyOneChildJoinsAndItsOwnChildrenAreNotLookedAt)
{
    TestLine* child = Add(IDS_TEST_MSG_REASON, u"r", true);
    // It qualifies and has an id of its own, so nothing but its depth keeps it out.
    TestLine* grandchild = new TestLine(IDS_TEST_MSG_OTHER);
    grandchild->summary = true;
    child->GetChildLines().emplace_back(grandchild);
    EXPECT_EQ(Render(main), u"Main m. Reason r.");
    // A request for its id would have left an entry here.
    EXPECT_TRUE(grandchild->askedLevels.empty());
}

TEST_F(SummaryTest, AChildWithShortWordingIsAskedForLevel6)
{
    TestLine* child = Add(IDS_TEST_MSG_REASON, u"r", true);
    child->shortWording = true;
    child->shortId = IDS_TEST_MSG_SHORT;
    // A level other than 6, so that the recorded requests show whether the level came from the
    // short wording or from the child itself.
    child->SetLevel(1);
    EXPECT_EQ(Render(main), u"Main m. Short r.");
    for (int level : child->askedLevels)
        EXPECT_EQ(level, 6);

    child->shortWording = false;
    // The 6s recorded by the first rendering would otherwise fail the loop below.
    child->askedLevels.clear();
    EXPECT_EQ(Render(main), u"Main m. Reason r.");
    for (int level : child->askedLevels)
        EXPECT_EQ(level, 1);
}

TEST_F(SummaryTest, TheMainLineIsAskedForItsOwnLevel)
{
    main.SetLevel(0);
    Render(main);
    // The loop passes on an empty vector, so first make sure that there was a request.
    ASSERT_FALSE(main.askedLevels.empty());
    for (int level : main.askedLevels)
        EXPECT_EQ(level, 0);
}

TEST(QoXMLAppOutputMsgLineTest, ALineReleasesItsChildrenWhenItGoes)
{
    // Both flags are declared before the handles, because kept is released at the end of the test
    // and its line then still writes to keptGone.
    bool childGone = false;
    bool keptGone = false;
    QoXMLAppOutputMsgLineHandle kept(new TestLine(IDS_TEST_MSG_OTHER));
    static_cast<TestLine*>(kept.GetPointer())->destroyed = &keptGone;
    {
        QoXMLAppOutputMsgLineHandle parent(new TestLine(IDS_TEST_MSG_MAIN));
        TestLine* child = new TestLine(IDS_TEST_MSG_REASON);
        child->destroyed = &childGone;
        parent->GetChildLines().emplace_back(child);
        // Copies the handle, so kept and the child list share one line and its count is 2. The
        // other child is held by the list alone.
        parent->GetChildLines().push_back(kept);
        EXPECT_EQ(kept.GetRefCount(), 2u);
    }
    // The end of the block released the parent and its list: the child's count fell from 1 to 0,
    // that of kept from 2 to 1.
    EXPECT_TRUE(childGone);
    EXPECT_FALSE(keptGone);
    EXPECT_EQ(kept.GetRefCount(), 1u);
}

TEST(QoXMLAppOutputMsgTextPartTest, InitialisingAndCopyingCarryOnlyTheTwoRenderingFlags)
{
    // A null text is taken as an empty one.
    QoXMLAppOutputMsgTextPart part(nullptr, true, false);
    EXPECT_TRUE(part.text.IsEmpty());
    EXPECT_EQ(part.errorPosition, -1);
    EXPECT_EQ(part.count, 1);
    EXPECT_TRUE(part.link.IsNull());
    EXPECT_EQ(part.flags, QoXMLAppOutputMsgTextPart::FlagQuoted);

    QoXMLAppOutputMsgTextPart source(u"value", false, true);
    source.detailText = u"detail";
    source.errorPosition = 3;
    source.count = 7;
    // A bit outside the two rendering flags. The copy below must come without it.
    source.flags |= 0x80;
    const QoXMLAppOutputMsgTextPart copy(source);
    EXPECT_EQ(copy.text, u"value");
    EXPECT_EQ(copy.detailText, u"detail");
    EXPECT_EQ(copy.errorPosition, 3);
    EXPECT_EQ(copy.count, 7);
    EXPECT_EQ(copy.flags, QoXMLAppOutputMsgTextPart::FlagShortened);

    QoXMLAppOutputMsgTextPart target(u"old", true, false);
    // Assignment replaces the two rendering flags and leaves the target's other bits alone. The
    // target loses quoted, gains shortened, keeps its own 0x40 and does not receive the source's
    // 0x80.
    target.flags |= 0x40;
    target = source;
    EXPECT_EQ(target.text, u"value");
    EXPECT_EQ(target.flags, 0x40 | QoXMLAppOutputMsgTextPart::FlagShortened);

    // Unlike assignment, this clears the bit 0x40 too and puts detail text, position and count
    // back to their defaults.
    InitMsgLineTextPart(target, u"new", false, false);
    EXPECT_EQ(target.text, u"new");
    EXPECT_TRUE(target.detailText.IsEmpty());
    EXPECT_EQ(target.errorPosition, -1);
    EXPECT_EQ(target.count, 1);
    EXPECT_EQ(target.flags, 0);
}
} // namespace

} // namespace qoxmlappoutputmsglinehelpertest
