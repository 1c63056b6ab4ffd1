// The XML logic of the text view over a text in memory: declarations added with the selection
// kept, the XQuery prolog written, line edits, and a parse only after the text changed.

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "app/shell/QoXMLTextView.h"

namespace text_view_test
{
class MemoryTextView : public QoXMLTextView
{
public:
    explicit MemoryTextView(std::u16string initial) : text(std::move(initial)) {}

    int GetViewKind() override { return 1; }
    void Invalidate(bool) override {}
    void SuspendRedraw() override {}
    void ResumeRedraw(bool) override {}
    QoTextFrameBuffer GetTextBuffer() override
    {
        return QoTextFrameBuffer(
            new QoFrameBufferMemoryImpl<char16_t>(text.data(), static_cast<long long>(text.size()), true));
    }
    void GetAllText(QoString& out) override
    {
        out = QoString(text.c_str(), static_cast<long long>(text.size()));
    }
    void SetSelection(long long start, long long end) override
    {
        selStart = start;
        selEnd = end;
    }
    void GetSelection(long long& start, long long& end) override
    {
        start = selStart;
        end = selEnd;
    }
    void ReplaceSelectionEx(const QoString& inserted, bool, bool) override
    {
        ReplaceRange(selStart, selEnd, inserted, false);
        selStart = selEnd = selStart + inserted.GetLength();
    }
    void ReplaceRange(long long start, long long end, const QoString& inserted, bool) override
    {
        text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted.View());
        NoteTextChanged();
    }
    void MoveCaret(long long delta) override { selStart = selEnd = selStart + delta; }
    long long PositionFromLine(long long line) override
    {
        long long position = 0;
        for (long long l = 1; l < line; ++l)
            position = static_cast<long long>(text.find(u'\n', static_cast<size_t>(position))) + 1;
        return position;
    }

    std::u16string text;
    long long selStart = 0, selEnd = 0;
};

TEST(QoXMLTextViewTest, DeclarationKeepsTheSelection)
{
    MemoryTextView view(u"<r a='1'>\n<c/>\n</r>");
    view.SetSelection(1, 11); // from inside the root's name into the child
    const QoString uri(u"urn:x&y");
    ASSERT_TRUE(view.SetNamespacePrefixOnRootElement(QoString(u"p"), &uri, true));
    EXPECT_EQ(u"<r xmlns:p=\"urn:x&amp;y\"  a='1'>\n<c/>\n</r>", view.text);
    EXPECT_EQ(1, view.selStart) << "an end before the insertion stays";
    EXPECT_EQ(11 + 23, view.selEnd) << "an end after it moves by the inserted length";
    QoString prefix;
    EXPECT_TRUE(view.FindNamespacePrefixOnRootElement(prefix, uri));
    EXPECT_EQ(QoString(u"p"), prefix);

    MemoryTextView none(u"no element");
    EXPECT_FALSE(none.SetNamespacePrefixOnRootElement(QoString(u"p"), &uri, true));
    EXPECT_EQ(u"no element", none.text);
}

TEST(QoXMLTextViewTest, PrologAndLineEdits)
{
    MemoryTextView query(u"xquery version \"1.0\";\n//a");
    query.SetXQueryEncoding(QoString(u"UTF-16"));
    EXPECT_EQ(u"xquery version \"1.0\" encoding \"UTF-16\";\n//a", query.text);

    MemoryTextView lines(u"one\ntwo\nthree");
    EXPECT_FALSE(lines.ReplaceInLine(1, 0, 0, QoString(u"X"), 0));
    EXPECT_EQ(u"one\ntwo\nthree", lines.text);
    EXPECT_TRUE(lines.ReplaceInLine(1, 1, 2, QoString(u"OO"), 0));
    EXPECT_EQ(u"one\ntOO\nthree", lines.text);
    lines.SelectInLine(2, 1, 3);
    EXPECT_EQ(9, lines.selStart);
    EXPECT_EQ(12, lines.selEnd);
}

TEST(QoXMLTextViewTest, ParsesAgainOnlyAfterAnEdit)
{
    MemoryTextView view(u"<r/>");
    auto* maintainer = dynamic_cast<QoXMLTextViewXMLDataMaintainer*>(view.GetDataMaintainer());
    ASSERT_NE(nullptr, maintainer);
    EXPECT_TRUE(maintainer->NeedsUpdate()) << "never parsed";
    maintainer->OnUpdated();
    EXPECT_FALSE(maintainer->NeedsUpdate());
    EXPECT_FALSE(maintainer->NeedsUpdate()) << "asking again changes nothing";
    view.ReplaceRange(2, 2, QoString(u" a='1'"), false);
    EXPECT_TRUE(maintainer->NeedsUpdate()) << "the text changed";
    maintainer->OnUpdated();
    EXPECT_FALSE(maintainer->NeedsUpdate());
}
} // namespace text_view_test
