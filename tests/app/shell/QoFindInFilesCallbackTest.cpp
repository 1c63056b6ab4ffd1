// The find-in-files progress: the dialog's steps and how often it moves, the cancel answer, a dialog
// gone; the whole text of a frame buffer written from an index.

#include <string>

#include <gtest/gtest.h>

#include "app/shell/QoFindInFilesCallback.h"
#include "gui/controls/QoProgressBar.h"
#include "tests/support/GuiTestSupport.h"

namespace find_in_files_test
{
// A text in windows of a fixed length.
class WindowsOfText : public QoFrameBufferImpl<char16_t>
{
public:
    WindowsOfText(std::u16string content, uint64_t length) : text(std::move(content)), length(length) {}
    const char16_t* First() override { return Load(0) ? window : nullptr; }
    const char16_t* Next() override { return Load(windowEnd) ? window : nullptr; }
    // Shows the part from position up to length units further, cut at the end of the text. "abcde"
    // with length 3 gives 0 to 3, then 3 to 5, and Load(5) fails.
    bool Load(uint64_t position) override
    {
        if (position >= text.size())
        {
            // Both ends are put at the text's end, so that a further Next fails again instead of
            // returning an old window.
            windowStart = windowEnd = text.size();
            window = nullptr;
            return false;
        }
        windowStart = position;
        windowEnd = std::min<uint64_t>(position + length, text.size());
        // Points into text without a copy and has no terminator at the window's end: a reader has
        // to go by windowStart and windowEnd.
        window = text.data() + windowStart;
        return true;
    }
    int32_t GetSourceKind() override { return SourceInMemory; }
    int64_t GetByteSize() override { return int64_t(text.size() * 2); }
    const char16_t* Restart() override { return First(); }

    std::u16string text;
    uint64_t length;
};

TEST(FindInFilesTextTest, WindowsAreWrittenFromTheStartIndex)
{
    // Shared by the cases, so each one has to read from the first window again, wherever the case
    // before stopped.
    const QoTextFrameBuffer buffer(new WindowsOfText(u"abcde", 3));
    struct Case
    {
        const char* name;
        const char16_t* before;
        uint64_t start;
        bool null;
        const char* after;
        uint64_t end;
    } const cases[] = {
        {"two windows of 3 and 2 at index 4", u"0123XYZ", 4, false, "0123abcde", 9},
        {"index 0 empties the output first", u"0123", 0, false, "abcde", 5},
        {"a null buffer at index 0 still empties", u"0123", 0, true, "", 0},
        {"a null buffer elsewhere leaves the output", u"0123", 2, true, "0123", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoString out(c.before);
        // Start index 4 keeps "0123", drops "XYZ" and adds 5 units, which gives the end 9. A null
        // buffer at index 2 cuts nothing and returns 2.
        const uint64_t end = AppendFrameBufferText(c.null ? QoTextFrameBuffer() : buffer, out, c.start);
        EXPECT_EQ(out.ToUTF8String(), c.after);
        EXPECT_EQ(end, c.end);
    }
    EXPECT_EQ(FindProjectItemByPath(QoString(u"/any/path")), nullptr);
}

TEST(FindInFilesCallbackTest, TheDialogMovesThroughItsStepsAndAnswersGoOn)
{
    std::unique_ptr<QoFindInFilesCallback> made(QoCreateFindInFilesCallback());
    // The checked cast proves which class the factory makes; the later test relies on that with a
    // static cast.
    auto* callback = dynamic_cast<QoFindInFilesCallbackDefault*>(made.get());
    ASSERT_NE(callback, nullptr);
    QoProgressBar* bar = callback->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(callback->GetPhase(), 0);

    bool goOn = false;
    callback->OnStart(3, goOn);
    EXPECT_TRUE(goOn);
    EXPECT_EQ(callback->GetPhase(), 1);
    EXPECT_EQ(bar->GetPos(), 1);
    for (int i = 0; i < 3; ++i)
    {
        // Cleared before each call, so that a true afterwards can only come from the callback.
        goOn = false;
        callback->OnSearchFile(QoString(u"/f.xml"), i, 3, goOn);
        EXPECT_TRUE(goOn);
    }
    EXPECT_EQ(callback->GetPhase(), 2);
    EXPECT_EQ(bar->GetPos(), 2);
    // 250 progress calls after a file move the dialog three times: calls 1, 101 and 201.
    const int before = callback->GetRefreshCount();
    for (int i = 0; i < 250; ++i)
        callback->OnProgress(i, 250, 0, goOn);
    EXPECT_EQ(callback->GetRefreshCount() - before, 3);
    callback->OnCreatingResults();
    EXPECT_EQ(callback->GetPhase(), 3);
    EXPECT_EQ(bar->GetPos(), 3);
}

TEST(FindInFilesCallbackTest, AGoneDialogLeavesTheCallersFlag)
{
    std::unique_ptr<QoFindInFilesCallback> made(QoCreateFindInFilesCallback());
    auto* callback = static_cast<QoFindInFilesCallbackDefault*>(made.get());
    // Destroying the bar's window is enough for the callback to treat its dialog as gone.
    callback->GetProgressBar()->DestroyWindow();
    QoPumpFor(10);
    // Both values are tried, since with one alone a callback that sets the flag to that value
    // would pass as leaving it.
    for (bool flag : {true, false})
    {
        bool goOn = flag;
        callback->OnStart(1, goOn);
        EXPECT_EQ(goOn, flag);
        callback->OnSearchFile(QoString(u"/f.xml"), 0, 1, goOn);
        callback->OnProgress(0, 1, 0, goOn);
        EXPECT_EQ(goOn, flag);
    }
    // Even OnStart, which otherwise moves to phase 1, must not count a step once the dialog is
    // gone.
    EXPECT_EQ(callback->GetPhase(), 0);
    EXPECT_EQ(callback->GetRefreshCount(), 0);
}
} // namespace find_in_files_test
