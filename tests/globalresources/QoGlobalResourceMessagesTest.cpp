/*
 * Checks the message lines for global resource failures: their number, severity, rendered text and
 * child lines. The first test drives a table in which a row builds its line through a factory and
 * then meets the same checks as the others, so a new kind of line needs a row and no new code.
 * Render turns a line into UTF-8 for both tests. The second test covers what the table leaves out:
 * a line built from a product's list must hand out the same line objects.
 */
#include "globalresources/QoGlobalResourceMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "globalresources/QoGlobalResources.h"
#include "tests/support/Utf8.h"

namespace
{
std::string Render(QoXMLAppOutputMsgLine& line)
{
    QoString text;
    line.RenderAsText(text, nullptr);
    return Utf8(text);
}

TEST(GlobalResourceMessagesTest, EveryLineRendersItsTextAsAnError)
{
    const struct
    {
        const char* name;
        std::function<QoXMLAppOutputMsgLine*()> make;
        // In the failed-communication rows the first constructor argument picks the product and
        // with it the number: 0 gives Flowloom and 26104, 1 gives Layscape and 26105. A product of
        // -1 gives the number 0.
        uint32_t id;
        // Codes 7, 8 and 9 render as fixed names and override the passed text: code 7 with
        // "ignored" ends in COMServerError_CannotAccessServer. With code 3 the passed "disk full"
        // shows through.
        std::string text;
        std::string child; // the one child line's text, if any
    } cases[] = {
        {"finished text",
         [] {
             return new QoGlobalResourceMessageLine(
                 u"No Global Resource could be resolved for the path \"x\"!");
         },
         26704, "No Global Resource could be resolved for the path \"x\"!", ""},
        {"null text", [] { return new QoGlobalResourceMessageLine(nullptr); }, 26704, "", ""},
        {"recursive input", [] { return new QoGlobalResourceMsgLine_InputIsRecursive(u"A", u"in", u"B"); },
         26705, "Error when opening Global Resource A.",
         "Input parameter in relates to Global Resource B. This leads to a recursive application execution."},
        {"output is a run",
         [] { return new QoGlobalResourceMsgLine_OutputIsAppExecAlias(u"A", u"out", u"C"); }, 26705,
         "Error when opening Global Resource A.",
         "The result of the application execution (out) refers to Global Resource C which is an application "
         "execution again."},
        {"data mapping not installed",
         [] { return new QoGlobalResourceMsgLine_AppNotInstalled(0, u"/d/m.mfd"); }, 26120,
         "Flowloom is not installed! Could not open /d/m.mfd.", ""},
        {"stylesheet not installed",
         [] { return new QoGlobalResourceMsgLine_AppNotInstalled(1, u"/d/s.sps"); }, 26119,
         "Layscape is not installed! Could not open /d/s.sps.", ""},
        {"other product", [] { return new QoGlobalResourceMsgLine_AppNotInstalled(-1, u"/d/s"); }, 0, "", ""},
        {"server unreachable", [] { return new QoGlobalResourceMsgLine_COMError(0, 7, u"ignored"); }, 26104,
         "Communication with Flowloom failed: COMServerError_CannotAccessServer", ""},
        {"bad parameter", [] { return new QoGlobalResourceMsgLine_COMError(1, 8, u""); }, 26105,
         "Communication with Layscape failed: COMServerError_InvalidParameter", ""},
        {"method failed", [] { return new QoGlobalResourceMsgLine_COMError(1, 9, u""); }, 26105,
         "Communication with Layscape failed: COMServerError_MethodInvocationError", ""},
        {"status text", [] { return new QoGlobalResourceMsgLine_COMError(0, 3, u"disk full"); }, 26104,
         "Communication with Flowloom failed: disk full", ""},
        {"product's lines",
         [] { return new QoGlobalResourceMsgLine_AppMainMsg(1, u"/d/s.sps", QoAppOutputCore_LinePtrList()); },
         26117, "When trying to retrieve/process /d/s.sps, Layscape reported a problem.", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoXMLAppOutputMsgLineHandle line(c.make());
        // The number must not change with the level asked for.
        for (const int level : {0, 1, 3})
            EXPECT_EQ(line->GetMessageId(level), c.id);
        EXPECT_EQ(line->GetSeverity(), QoXMLAppOutputMsgLine::SeverityError);
        EXPECT_FALSE(line->IsContentMessage());
        // The row for an unknown product has number 0, and its text is left unchecked.
        if (c.id != 0)
        {
            EXPECT_EQ(Render(*line), c.text);
        }
        // An empty child text means no child at all. The assertion stops the test on a wrong
        // count, so that index 0 below exists.
        ASSERT_EQ(line->GetChildLines().size(), c.child.empty() ? 0U : 1U);
        if (!c.child.empty())
        {
            EXPECT_EQ(Render(*line->GetChildLines()[0]), c.child);
        }
    }
}

TEST(GlobalResourceMessagesTest, TheMainLineKeepsTheProductsLines)
{
    QoAppOutputCore_LinePtrList lines;
    lines.push_back(boost::shared_ptr<QoAppOutputCore_Line>(new QoAppOutputCore_Line()));
    QoXMLAppOutputMsgLineHandle line(new QoGlobalResourceMsgLine_AppMainMsg(0, u"/d/m.mfd", lines));
    auto* main = static_cast<QoGlobalResourceMsgLine_AppMainMsg*>(line.GetPointer());
    EXPECT_TRUE(main->HasSharedLineList());
    ASSERT_EQ(main->GetSharedLineList().size(), 1U);
    // Compares pointers, so a line that copied the product's lines would fail even if the copies
    // read the same.
    EXPECT_EQ(main->GetSharedLineList().front(), lines.front());
    EXPECT_EQ(Render(*line), "When trying to retrieve/process /d/m.mfd, Flowloom reported a problem.");
}
} // namespace
