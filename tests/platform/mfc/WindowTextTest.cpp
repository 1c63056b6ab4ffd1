/*
 * Checks that a window's text replaces whatever a string held before, at its exact length, and
 * that a fixed buffer gets only what fits.
 */
#include <gtest/gtest.h>

#include "platform/mfc/WindowText.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
TEST(WindowText, WindowTextIntoAString)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"Grid \u00E4\u20AC", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    QoString text(u"a much longer text that was there before");
    GetWindowTextAsString(&window, text);
    // "Grid " gives five units and the two characters after it one each; nothing of the longer old
    // text may remain.
    EXPECT_EQ(text.GetLength(), 7);
    EXPECT_EQ(std::u16string(text.GetBuffer()), u"Grid \u00E4\u20AC");

    window.SetWindowText(u"");
    GetWindowTextAsString(&window, text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(text.GetLength(), 0);

    QoString fresh;
    window.SetWindowText(u"x");
    GetWindowTextAsString(&window, fresh);
    EXPECT_EQ(fresh.GetLength(), 1);
    EXPECT_EQ(fresh.GetBuffer()[0], u'x');

    char16_t buffer[4] = {u'?', u'?', u'?', u'?'};
    window.SetWindowText(u"abcdef");
    EXPECT_EQ(window.GetWindowText(buffer, 4), 3) << "cut to the buffer with its terminator";
    EXPECT_EQ(std::u16string(buffer), u"abc");
    window.DestroyWindow();
}
} // namespace
