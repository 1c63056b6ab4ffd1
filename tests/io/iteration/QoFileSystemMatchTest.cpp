/*
 * Checks the matchers that decide which elements a search reports, first alone and then inside the
 * filtering iterator. Wildcards are translated to regular expressions, extensions are compared at
 * the end of the text, and include and ignore lists combine such matchers, while attributes, sizes
 * and times are tested against limits. The last tests put these into
 * QoFileSystemIteratorConditions and run them over a tree in memory through Filter. There the
 * conditions are also asked whether an element may be entered, and a progress callback can end the
 * iteration.
 */
#include "io/iteration/QoFileSystemMatch.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include "tests/io/iteration/IterationTestSupport.h"

namespace
{
using Paths = std::vector<std::string>;

// Without a path the name serves as both texts, so a table row can test path patterns and name
// patterns alike. Match receives pointers, so both strings are locals that live until it returns.
bool WildcardAccepts(const char16_t* pattern, const char16_t* name, const char16_t* path = nullptr)
{
    const QoString n(name);
    const QoString p(path != nullptr ? path : name);
    return QoMatchWildcard(pattern).Match({&n, &p});
}

TEST(MatchWildcardTest, TranslatesPatternsIntoWholeTextExpressions)
{
    // A question mark stands for exactly one character and may be a separator, so a?c accepts a\c,
    // while a single star stops at separators and a double one crosses them. Separators are
    // otherwise literal: a pattern with backslashes refuses the same path written with slashes.
    struct Case
    {
        const char16_t* pattern;
        const char16_t* text;
        bool accepted;
    } cases[] = {
        {u"*", u"", true},
        {u"*", u"any.thing", true},
        {u"**", u"a\\b/c", true},
        {u"", u"", true},
        {u"", u"a", false},
        {u"*.XML", u"a.xml", true},
        {u"*.xml", u"a.xml.bak", false},
        {u"a?c", u"abc", true},
        {u"a?c", u"a\\c", true},
        {u"a?c", u"ac", false},
        {u"a.b", u"a.b", true},
        {u"a.b", u"aXb", false},
        {u"[x]", u"[x]", true},
        {u"[x]", u"x", false},
        {u"a+b(c)$", u"a+b(c)$", true},
        {u"a+b(c)$", u"aab(c)", false},
        // A single star stays inside one folder, whichever separator it meets.
        {u"/data/*.xml", u"/data/a.xml", true},
        {u"/data/*.xml", u"/data/sub/a.xml", false},
        {u"/data/**.xml", u"/data/sub/a.xml", true},
        {u"C:\\data\\*.rdf", u"C:\\data\\x.RDF", true},
        {u"C:\\data\\*.rdf", u"C:\\data\\sub\\x.rdf", false},
        {u"C:\\data\\*.rdf", u"C:/data/x.rdf", false},
        // E after a backslash is a letter like any other.
        {u"x\\E*", u"x\\Eg", true},
        {u"x\\E*", u"x\\eg", true},
        {u"x\\E*", u"x\\g", false},
        {u"\\E\\Q*", u"\\e\\q.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardAccepts(c.pattern, c.text), c.accepted)
            << Utf8(c.pattern) << " against " << Utf8(c.text);
}

TEST(MatchWildcardTest, PatternsWithASeparatorMatchThePathOthersTheName)
{
    // A pattern without a separator sees the name alone, so the .xml in the folder name of the
    // second line does not help a.txt. In the fourth line the name would fit, but the pattern has
    // a separator and the path decides.
    EXPECT_TRUE(WildcardAccepts(u"*.xml", u"a.xml", u"/any/where/a.xml"));
    EXPECT_FALSE(WildcardAccepts(u"*.xml", u"a.txt", u"/x.xml/a.txt"));
    EXPECT_TRUE(WildcardAccepts(u"/x/*", u"a", u"/x/a"));
    EXPECT_FALSE(WildcardAccepts(u"/x/*", u"/x/a", u"/y/a"));
    bool matchPath = true;
    // Literal runs are enclosed in \Q and \E so that dots, brackets and plus signs lose their
    // special meaning. matchPath starts with the opposite value here and below, so Translate has
    // to write it in both directions.
    EXPECT_EQ(Utf8(QoMatchWildcard::Translate(u"*.xml", matchPath)), "^[^\\\\/]*\\Q.xml\\E$");
    EXPECT_FALSE(matchPath);
    // Backslashes are written as escaped characters outside the quoted runs. A pattern such as x\E
    // therefore cannot close a quote early. The first star becomes the part bound to one folder
    // and the second adds .* to cross folders.
    EXPECT_EQ(Utf8(QoMatchWildcard::Translate(u"C:\\d\\**", matchPath)),
              "^\\QC:\\E\\\\\\Qd\\E\\\\[^\\\\/]*.*$");
    EXPECT_TRUE(matchPath);
}

TEST(MatchRegexTest, MatchesWholeTextsAndReportsBadExpressions)
{
    // A matcher that was never compiled accepts every text tried here, so an unset expression does
    // not filter.
    QoMatchRegex everything;
    EXPECT_TRUE(everything.Match(u"anything"));
    QoMatchRegex regex;
    regex.Compile(u"ab+", false);
    EXPECT_TRUE(regex.Match(u"abbb"));
    EXPECT_FALSE(regex.Match(u"xabb")) << "a whole-text match, not a search";
    EXPECT_FALSE(regex.Match(u"ABB"));
    regex.Compile(u"ab+", true);
    EXPECT_TRUE(regex.Match(u"ABB"));
    // In UTF-16 the last character takes two units. If the plus applied to the second unit only,
    // the repeated pair in the text would not match.
    regex.Compile(u"\u00e9\U0001F600+", false);
    EXPECT_TRUE(regex.Match(u"\u00e9\U0001F600\U0001F600")) << "a character beyond the BMP is one character";
    EXPECT_THROW(regex.Compile(u"(", false), boost::regex_error);
}

// The dot belongs to the comparison even when the extension is given without it: xml refuses both
// axml and a bare xml, while .xml accepts a text that is nothing but the extension. A lone dot
// asks for a text without any dot.
TEST(MatchExtensionTest, ComparesTheEndOfTheText)
{
    struct Case
    {
        const char16_t* extension;
        // Limits how many characters from the end are searched for a dot. With 3, README leaves
        // DME, which has none, so the dot in my.docs does no harm; READ.E leaves D.E and is
        // refused.
        int maxScan;
        const char16_t* text;
        bool accepted;
    } cases[] = {
        {u".xml", 0, u"a.XML", true},
        {u"xml", 0, u"a.XML", true},
        {u"*.xml", 0, u"/d/a.xml", true},
        {u".xml", 0, u"axml", false},
        {u"xml", 0, u"axml", false},
        {u".xml", 0, u"a.xml.bak", false},
        {u"xml", 0, u"xml", false},
        {u".xml", 0, u".xml", true},
        {u".", 0, u"C:\\docs\\README", true},
        {u".", 0, u"C:\\docs\\a.txt", false},
        {u"", 0, u"C:\\my.docs\\README", false},
        {u"*", 0, u"C:\\my.docs\\README", false},
        {u".", 3, u"C:\\my.docs\\README", true},
        {u".", 3, u"C:\\docs\\READ.E", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoMatchExtension(c.extension, c.maxScan).Match(c.text), c.accepted)
            << Utf8(c.extension) << "/" << c.maxScan << " against " << Utf8(c.text);
}

TEST(MatchIncludeIgnoreTest, IgnoreWinsAndAnEmptyIncludeListAcceptsNothing)
{
    QoMatch_IncludeIgnore<QoMatchExtension> lists;
    EXPECT_FALSE(lists.Match(QoString(u"a.xml")));
    // Splitting at the semicolons gives four pieces, of which the last two are empty or blank. Had
    // they been kept, they would take part in the matching as extensions of their own.
    lists.SetInclude(u" .xml ;\t*.rdf;; ", u';');
    EXPECT_EQ(lists.GetInclude().size(), 2u) << "pieces are trimmed and empty ones dropped";
    EXPECT_TRUE(lists.Match(QoString(u"a.rdf")));
    EXPECT_FALSE(lists.Match(QoString(u"a.owl")));
    // The include list still holds *.rdf at this point, so the refusal that follows comes from the
    // ignore list overruling it.
    lists.SetIgnore(u"rdf", u';');
    EXPECT_FALSE(lists.Match(QoString(u"a.rdf")));
    lists.SetInclude(u"", u';');
    EXPECT_TRUE(lists.GetInclude().empty()) << "setting a list replaces it";
    EXPECT_FALSE(lists.Match(QoString(u"a.xml")));

    // The counter wraps another matcher and tallies the outcomes of calls made through it; the
    // wrapped lists are reached with GetMatch.
    QoMatch_TrueFalseCounter<QoMatch_IncludeIgnore<QoMatchExtension>> counter;
    counter.GetMatch().SetInclude(u"xml", u';');
    counter.Match(QoString(u"a.xml"));
    counter.Match(QoString(u"b.xml"));
    counter.Match(QoString(u"c.txt"));
    EXPECT_EQ(counter.GetTrue(), 2);
    EXPECT_EQ(counter.GetFalse(), 1);
}

// An element with given attributes, size and time.
class StatedElement : public QoAbstractFileSystemElementImpl
{
public:
    StatedElement(QoFileSystemAttributes attributes, uint64_t size, QoDateTime time, bool folder = false)
        : attributes(attributes), size(size), time(time), folder(folder)
    {
    }
    void GetName(QoString& out) const override { out = u"n"; }
    void GetDisplayName(QoString& out) const override { out = u"n"; }
    void GetPath(QoString& out) const override { out = u"/p/n"; }
    uint64_t GetSize() const override { return size; }
    bool IsDirectory() const override { return folder; }
    void GetModificationTime(QoDateTime& out) const override { out = time; }
    void GetAttributes(QoFileSystemAttributes& out) const override { out = attributes; }

    QoFileSystemAttributes attributes;
    uint64_t size;
    QoDateTime time;
    bool folder;
};

// Builds a file, never a folder, with a fixed name and path, so that attributes, size and time are
// all that can tell two results apart.
QoFileSystemElement Stated(QoFileSystemAttributes attributes, uint64_t size,
                           QoDateTime time = QoDateTime(QoDate(2024, 5, 6), QoTime(10, 20, 30)))
{
    return QoFileSystemElement(boost::make_shared<StatedElement>(attributes, size, time));
}

TEST(MatchAttributesTest, AttributesSizesAndTimesWithInclusiveLimits)
{
    using A = QoFileSystemAttributes;
    A hidden = A::FromAttributeBits(0x2);
    A plain = A::FromAttributeBits(0);
    A requireVisible;
    // The one field given here is compared; the others stay Unknown and ask nothing of the
    // element. The reverse holds too, as an element with unknown attributes passes this filter.
    requireVisible.SetField(A::Hidden, A::Clear);
    QoMatchWindowsFileSystemAttributes visible(requireVisible);
    EXPECT_FALSE(visible.Match(Stated(hidden, 1)));
    EXPECT_TRUE(visible.Match(Stated(plain, 1)));
    EXPECT_TRUE(visible.Match(Stated(A(), 1))) << "unknown attributes match anything";
    QoMatchWindowsFileSystemAttributes any;
    EXPECT_TRUE(any.Match(Stated(hidden, ~uint64_t(0)))) << "the initial limits pass every size";

    // The braces matter: written with A() this line would declare a function instead of an object.
    QoMatchWindowsFileSystemAttributes sized(A{});
    sized.SetMinSize(10);
    sized.SetMaxSize(20);
    for (const auto& [size, accepted] :
         {std::pair<uint64_t, bool>{9, false}, {10, true}, {20, true}, {21, false}})
        EXPECT_EQ(sized.Match(Stated(plain, size)), accepted) << size;

    QoMatchWindowsFileSystemAttributes dated(A{});
    // Limits are compared to the second and both ends belong to the range: 10:20:30 passes and
    // 10:20:29 fails, midnight of the 7th passes and one second later fails.
    dated.SetFrom(QoDateTime(QoDate(2024, 5, 6), QoTime(10, 20, 30)));
    dated.SetTill(QoDateTime(QoDate(2024, 5, 7), QoTime(0, 0, 0)));
    EXPECT_TRUE(dated.Match(Stated(plain, 0, QoDateTime(QoDate(2024, 5, 6), QoTime(10, 20, 30)))));
    EXPECT_FALSE(dated.Match(Stated(plain, 0, QoDateTime(QoDate(2024, 5, 6), QoTime(10, 20, 29)))));
    EXPECT_TRUE(dated.Match(Stated(plain, 0, QoDateTime(QoDate(2024, 5, 7), QoTime(0, 0, 0)))));
    EXPECT_FALSE(dated.Match(Stated(plain, 0, QoDateTime(QoDate(2024, 5, 7), QoTime(0, 0, 1)))));
    EXPECT_FALSE(dated.Match(Stated(plain, 0, QoDateTime()))) << "no time is before every date";

    // The copy is changed and the source is then read, so data shared between the two would show
    // up as a minimum of 0.
    QoMatchWindowsFileSystemAttributes copy = sized;
    copy.SetMinSize(0);
    EXPECT_EQ(sized.GetData().m_minSize, 10u) << "a copy has data of its own";
}

// Records the calls and cancels from the given call on (0: never).
class CancellingProgress : public QoProgressCallBack
{
public:
    explicit CancellingProgress(int cancelAt) : cancelAt(cancelAt) {}
    // The call is recorded before the decision. With cancelAt 3, calls one and two return true and
    // the third returns false, so the size of steps includes the cancelling call.
    bool OnProgress(int step) override
    {
        steps.push_back(step);
        return cancelAt == 0 || static_cast<int>(steps.size()) < cancelAt;
    }
    int cancelAt;
    std::vector<int> steps;
};

// Eight elements lie below r, six of them files when z.zip is counted as one. The progress test
// depends on both numbers.
boost::shared_ptr<FakeFactory> Tree()
{
    return boost::make_shared<FakeFactory>(std::vector<FakeNode>{
        FakeFolder(u"r", {FakeFolder(u"docs", {FakeFile(u"a.xml", 5), FakeFile(u"b.txt", 50)}),
                          FakeFolder(u"skip", {FakeFile(u"c.xml")}),
                          FakeContainer(u"z.zip", {FakeFile(u"in.xml")}), FakeFile(u"d.XML", 500)})});
}

// The conditions are copied, but the matchers they point to are shared, so a caller can read the
// counters in its own group afterwards.
QoFileSystemIterator Filter(const boost::shared_ptr<FakeFactory>& source,
                            QoFileSystemIteratorConditions conditions)
{
    QoFileSystemIteratorFactory_Recursive factory;
    factory.SetFactory(source);
    QoFileSystemIterator it(factory.CreateIteratorRecursive(u"r", false),
                            factory.CreateEndIteratorRecursive(),
                            QoMatch_TrueFalseCounter<QoFileSystemIteratorConditions>(conditions));
    // Moves on to the first accepted element; without it the caller could start on an element that
    // was never tested. A cancel during this step leaves here as an exception.
    it.SkipToMatch();
    return it;
}

TEST(MatchIteratorTest, RejectedFoldersAreNotEnteredAndContainersFollowTheFolderPatterns)
{
    QoFileSystemIteratorConditions conditions;
    conditions.m_constraints = boost::make_shared<QoMatchWindowsFileFilterConstraints>();
    auto& data = conditions.m_constraints->GetData();
    // An archive has to pass two sets of patterns: the file patterns decide whether z.zip is
    // reported, the folder patterns whether it is entered. That is why *.zip appears in the file
    // list.
    data.m_files.GetMatch().SetInclude(u"*.xml;*.zip", u';');
    data.m_dirs.GetMatch().SetInclude(u"*", u';');
    data.m_dirs.GetMatch().SetIgnore(u"skip", u';');
    EXPECT_EQ(PathsFound(Filter(Tree(), conditions)),
              (Paths{"r/docs", "r/docs/a.xml", "r/z.zip", "r/z.zip/in.xml", "r/d.XML"}));
    // Refused as a folder, the archive is still reported but not entered.
    data.m_dirs.GetMatch().SetIgnore(u"skip;*.zip", u';');
    EXPECT_EQ(PathsFound(Filter(Tree(), conditions)),
              (Paths{"r/docs", "r/docs/a.xml", "r/z.zip", "r/d.XML"}));
    EXPECT_GT(data.m_files.GetTrue(), 0);
    EXPECT_GT(data.m_dirs.GetFalse(), 0);
}

TEST(MatchIteratorTest, ExtensionListsTestThePathAndRefuseFoldersToo)
{
    QoFileSystemIteratorConditions conditions;
    conditions.m_extensions = boost::make_shared<QoMatch_IncludeIgnore<QoMatchExtension>>();
    conditions.m_extensions->SetInclude(u"xml", u';');
    EXPECT_EQ(PathsFound(Filter(Tree(), conditions)), (Paths{"r/d.XML"})) << "folders have no extension";
    // An empty include list accepts nothing, so the result is empty even for files that the ignore
    // list does not name.
    conditions.m_extensions->SetInclude(u"", u';');
    conditions.m_extensions->SetIgnore(u"txt", u';');
    EXPECT_TRUE(PathsFound(Filter(Tree(), conditions)).empty());
}

TEST(MatchIteratorTest, ProgressIsAskedForEveryTestAndCancelEndsTheIteration)
{
    CancellingProgress never(0);
    QoFileSystemIteratorConditions conditions;
    // The wrapper is given a pointer to a local callback, which therefore has to outlive each
    // iterator that reports to it.
    conditions.m_progress = boost::make_shared<QoProgressCallBackWrapper<QoProgressCallBack>>(&never);
    conditions.m_progressStep = 7;
    EXPECT_EQ(PathsFound(Filter(Tree(), conditions)).size(), 8u);
    // Eight elements, and the six files are asked again as folder views.
    EXPECT_EQ(never.steps.size(), 14u);
    EXPECT_EQ(never.steps.front(), 7);

    CancellingProgress first(1);
    conditions.m_progress = boost::make_shared<QoProgressCallBackWrapper<QoProgressCallBack>>(&first);
    EXPECT_THROW(Filter(Tree(), conditions), QoProgressCallBack::TProgressException)
        << "the creator catches a cancel during the first advance";

    // The first call tests r/docs and Filter returns standing on it. The increment enters the
    // folder, where a.xml takes the second and third calls, once as a file and once as a folder
    // view, and the third cancels. During an increment the cancel does not escape as an exception.
    CancellingProgress third(3);
    conditions.m_progress = boost::make_shared<QoProgressCallBackWrapper<QoProgressCallBack>>(&third);
    QoFileSystemIterator it = Filter(Tree(), conditions);
    ASSERT_TRUE(it != QoFileSystemIterator());
    ++it;
    EXPECT_TRUE(it == QoFileSystemIterator()) << "a cancelled iterator equals the end";
    EXPECT_FALSE(it.IsValid());
}
} // namespace
