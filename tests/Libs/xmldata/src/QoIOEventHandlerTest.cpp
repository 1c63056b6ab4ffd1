/*
 * Checks the answers of the default event handler and the message store behind it. Questions are
 * answered through an int32_t reference that the caller passes in and gets back, where 0 gives up
 * and 1 goes on. Reported lines are held by reference under their resource until they are erased,
 * cleared or the handler goes, and switching reporting off keeps new ones out. The encoding, line
 * break and resource kind queries need no stored state.
 */
#include "Libs/xmldata/src/QoIOEventHandler.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "tests/Libs/xmldata/src/TestMessageLine.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioeventhandlertest
{
namespace
{
// The report tests compare lines by identity and count and never render them, so this number needs
// no text behind it.
constexpr uint32_t AnyId = 60449;

TEST(QoIODefaultEventHandlerTest, GivesUpOnEveryErrorQuestion)
{
    QoIODefaultEventHandler handler;
    const QoResourceIdentifier location(u"http://host/a.xml");
    const QoIOError error(QoIOError::KindOpenInput, location, 9, nullptr);
    QoString host(u"proxy"), user(u"u"), password(u"p");
    uint16_t port = 3128;
    // The 7 is neither answer, so reading 0 afterwards proves that the handler wrote it. The
    // address check shows that the caller's own variable comes back, not a copy.
    int32_t answer = 7;
    EXPECT_EQ(&handler.OnError(answer, error), &answer);
    EXPECT_EQ(answer, 0);
    answer = 7;
    EXPECT_EQ(handler.OnQuestion(answer), 0);
    answer = 7;
    EXPECT_EQ(handler.OnConnectionError(answer, error, host, port, user, password), 0);
    answer = 7;
    EXPECT_EQ(handler.OnProxyError(answer, error, host, port, user, password), 0);
    answer = 7;
    EXPECT_EQ(handler.OnAuthorizationError(answer, error, user, password), 0);
    // Nothing is changed for a retry that is not made.
    EXPECT_EQ(host, u"proxy");
    EXPECT_EQ(port, 3128);
    EXPECT_EQ(user, u"u");
    EXPECT_EQ(password, u"p");

    // No replacement for an unknown encoding; the writing goes on after a trial encoding.
    QoString name(u"x-unknown");
    int32_t code = 5;
    answer = 7;
    EXPECT_EQ(handler.QueryCodes(answer, location, name, code), 0);
    // The code goes in as 5 and has to be overwritten with 0, so a caller cannot take its old
    // value for a replacement.
    EXPECT_EQ(code, 0);
    // Starts from 0 because the expected answer is 1 here; the preset must differ from the result
    // to prove anything.
    answer = 0;
    EXPECT_EQ(handler.QueryContinue(answer, location), 1);
}

TEST(QoIODefaultEventHandlerTest, EncodingAnswers)
{
    QoIODefaultEventHandler handler;
    const QoResourceIdentifier location(u"/data/a.xml");
    QoString name;
    EXPECT_TRUE(handler.GetDefaultEncoding(location, name));
    EXPECT_EQ(name, u"UTF-8");

    // The declaration of the text itself, read in place.
    const std::u16string text = u"<?xml version='1.0' encoding='ISO-8859-1'?><a/>";
    name = u"before";
    EXPECT_TRUE(handler.DetectEncoding(location, text.data(), text.size(), name));
    EXPECT_EQ(name, u"ISO-8859-1");
    // Only the given length is looked at.
    name = u"before";
    // 35 units end just after "ISO-8", before the closing quote at index 40. An unfinished value
    // counts as no declaration, and the name stays as it was.
    EXPECT_FALSE(handler.DetectEncoding(location, text.data(), 35, name));
    EXPECT_EQ(name, u"before");
    EXPECT_FALSE(handler.DetectEncoding(location, u"<a/>", 4, name));
    EXPECT_FALSE(handler.DetectEncoding(location, nullptr, 0, name));

    // A byte-order mark exactly for the encodings other than UTF-8, whatever was chosen before.
    for (bool current : {false, true})
    {
        EXPECT_FALSE(handler.ShouldWriteByteOrderMark(location, true, current));
        EXPECT_TRUE(handler.ShouldWriteByteOrderMark(location, false, current));
    }

    EXPECT_EQ(std::u16string(handler.GetLineBreak(nullptr)), u"\r\n");
    const char16_t* lf = u"\n";
    // Compares pointers, not text: a line break that was already chosen is handed back itself, and
    // only null gets the default.
    EXPECT_EQ(handler.GetLineBreak(lf), lf);
}

TEST(QoIODefaultEventHandlerTest, QueryResourceKindTellsDTDsByTheirExtension)
{
    // Kind 0 needs ".dtd" in any letter case at the very end of the location. So "a.dtdx", a bare
    // "dtd" without the dot and a ".dtd" directory in the middle of the path all give 1, as does
    // an empty identifier.
    struct Case
    {
        const char16_t* location;
        int kind;
    };
    const Case cases[] = {
        {u"/data/a.dtd", 0},        {u"/data/a.DTD", 0},       {u"http://h/x/schema.Dtd", 0},
        {u"/data/a.xml", 1},        {u"/data/a.dtdx", 1},      {u"/data/a.dt", 1},
        {u"/data/dtd", 1},          {u"/data/a.dtd/b.xsd", 1}, {u"/data/a.xml.dtd", 0},
        {u"file:///data/A.DtD", 0},
    };
    QoIODefaultEventHandler handler;
    for (const Case& c : cases)
        EXPECT_EQ(handler.QueryResourceKind(QoResourceIdentifier(c.location)), c.kind)
            << QoString(c.location).ToUTF8String();
    EXPECT_EQ(handler.QueryResourceKind(QoResourceIdentifier()), 1);
}

TEST(QoIODefaultEventHandlerTest, TheProcessWideInstanceIsOne)
{
    EXPECT_EQ(&QoIODefaultEventHandler::Instance(), &QoIODefaultEventHandler::Instance());
    EXPECT_TRUE(QoIODefaultEventHandler::Instance().IsReportingEnabled());
}

// Each test gets its own fixture object and so its own handler, which starts with no messages and
// reporting enabled. Lines kept by one test cannot show up in another.
class QoIOEventHandlerReportTest : public ::testing::Test
{
protected:
    QoXMLAppOutputMsgLineHandle Line(const char16_t* argument, bool* destroyed = nullptr)
    {
        return QoXMLAppOutputMsgLineHandle(new TestMessageLine(AnyId, argument, destroyed));
    }

    QoIODefaultEventHandler handler;
    const QoResourceIdentifier a{u"/data/a.xml"};
    const QoResourceIdentifier b{u"http://host/b.xml"};
};

TEST_F(QoIOEventHandlerReportTest, LinesAreKeptPerResourceInTheOrderReported)
{
    EXPECT_TRUE(handler.IsReportingEnabled());
    EXPECT_EQ(handler.GetMessages(a), nullptr);
    QoXMLAppOutputMsgLineHandle first = Line(u"1"), second = Line(u"2"), third = Line(u"3");
    handler.ReportMessage(a, first.GetPointer());
    handler.ReportMessage(b, second.GetPointer());
    // A separate identifier with the same location as a: its line must join the list of a, so
    // resources are matched by value and not by object.
    handler.ReportMessage(QoResourceIdentifier(u"/data/a.xml"), third.GetPointer());
    // One reference is the local handle's, the other the handler's.
    EXPECT_EQ(first.GetRefCount(), 2u);

    const QoXMLAppOutputMsgLineVector* linesOfA = handler.GetMessages(a);
    ASSERT_NE(linesOfA, nullptr);
    ASSERT_EQ(linesOfA->size(), 2u);
    EXPECT_TRUE((*linesOfA)[0].IsSame(first));
    EXPECT_TRUE((*linesOfA)[1].IsSame(third));
    ASSERT_NE(handler.GetMessages(b), nullptr);
    EXPECT_EQ(handler.GetMessages(b)->size(), 1u);

    // The result counts resources, not lines: two lines were kept for a, yet the answer is 1. A
    // second erase finds nothing and gives 0.
    EXPECT_EQ(handler.EraseMessages(a), 1u);
    EXPECT_EQ(handler.EraseMessages(a), 0u);
    EXPECT_EQ(handler.GetMessages(a), nullptr);
    EXPECT_EQ(first.GetRefCount(), 1u);
    EXPECT_NE(handler.GetMessages(b), nullptr);

    handler.ClearMessages();
    EXPECT_EQ(handler.GetMessages(b), nullptr);
    EXPECT_EQ(second.GetRefCount(), 1u);
}

TEST_F(QoIOEventHandlerReportTest, WithReportingDisabledNothingIsKept)
{
    handler.SetReportingEnabled(false);
    EXPECT_FALSE(handler.IsReportingEnabled());
    bool gone = false;
    {
        QoXMLAppOutputMsgLineHandle line = Line(u"x", &gone);
        handler.ReportMessage(a, line.GetPointer());
        int32_t answer = 0;
        EXPECT_EQ(handler.OnWarning(answer, a, line.GetPointer()), 1);
        // Neither call took a reference, so the line dies with its local handle at the end of this
        // block. OnWarning still answers 1, because going on does not depend on reporting.
        EXPECT_EQ(line.GetRefCount(), 1u);
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(handler.GetMessages(a), nullptr);

    handler.SetReportingEnabled(true);
    // The temporary handle is gone after this statement, so the line lives on only through the
    // handler's own reference.
    handler.ReportMessage(a, Line(u"y").GetPointer());
    ASSERT_NE(handler.GetMessages(a), nullptr);
    EXPECT_EQ(handler.GetMessages(a)->size(), 1u);
}

TEST_F(QoIOEventHandlerReportTest, OnWarningReportsTheLineAndGoesOn)
{
    QoXMLAppOutputMsgLineHandle line = Line(u"w");
    int32_t answer = 0;
    EXPECT_EQ(&handler.OnWarning(answer, b, line.GetPointer()), &answer);
    EXPECT_EQ(answer, 1);
    ASSERT_NE(handler.GetMessages(b), nullptr);
    EXPECT_TRUE((*handler.GetMessages(b))[0].IsSame(line));
}

TEST_F(QoIOEventHandlerReportTest, AHandlerReleasesItsLinesWhenItGoes)
{
    bool gone = false;
    {
        QoIODefaultEventHandler local;
        // No handle holds this line outside the handler, whose reference is the only one. The flag
        // therefore changes exactly when the handler's destruction releases it.
        local.ReportMessage(a, new TestMessageLine(AnyId, u"x", &gone));
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
}
} // namespace

} // namespace qoioeventhandlertest
