/*
 * Runs the text view and the text control in real windows: loading from buffers, undo, read-only
 * mode, colouring, and reading the text back through a buffer. Text goes in through LoadText from
 * a frame buffer and comes out through GetText or CreateTextBuffer, whose windows begin at
 * multiples of 65,536 units. Lengths and positions are UTF-16 units throughout, so an astral
 * character counts as two, and many texts are built to put such a pair, a zero unit or a line end
 * where two pieces meet.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <wx/stc/stc.h>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "gui/textview/QoTextView.h"
#include "gui/textview/QoTextViewColouring.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

namespace
{
// A text view in a shown frame; the view deletes itself with its window.
class TextViewWindow
{
public:
    // The frame is created first because the view needs it as its parent window.
    TextViewWindow()
    {
        frame.CreateEx(0, nullptr, u"view", WS_POPUP | WS_VISIBLE, CRect(10, 10, 610, 410), nullptr, 0);
        view = new QoTextView;
        view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &frame, 100);
    }
    // Pending events run while both windows still exist, then the view goes before its parent.
    // Nothing deletes the view here, since it frees itself with its window.
    ~TextViewWindow()
    {
        wxTheApp->ProcessPendingEvents();
        if (view->GetSafeHwnd() != nullptr)
            view->DestroyWindow();
        frame.DestroyWindow();
    }
    std::u16string Text() { return std::u16string(view->GetText().View()); }

    CWnd frame;
    QoTextView* view = nullptr;
};

// Callers may pass a temporary string: it lives until the end of the whole LoadText statement.
QoTextFrameBuffer Memory(const std::u16string& text)
{
    return QoTextFrameBuffer(
        new QoFrameBufferMemoryImpl<char16_t>(text.data(), static_cast<long long>(text.size()), true));
}

// A text of every kind of unit: ASCII, Latin-1, CJK, astral pairs, 0 units and each line end.
std::u16string MixedText(size_t length, unsigned seed)
{
    static const char16_t* pieces[] = {u"a",  u"<b x='1'>", u"\u00e9", u"\u4e2d", u"\U0001F600", u"\r",
                                       u"\n", u"\r\n",      u"\t",     u"&amp;",  u"\U00010348"};
    // The standard fixes the sequence this generator gives for a seed, so a failing text is the
    // same at every run.
    std::mt19937 random(seed);
    std::u16string text;
    // Pieces are added whole, so the text may pass the wanted length, by 8 units at most when the
    // nine-unit tag comes last.
    while (text.size() < length)
    {
        // One pick more than there are pieces: the extra one adds a zero unit, which a
        // zero-terminated literal cannot bring in.
        const size_t pick = random() % (std::size(pieces) + 1);
        if (pick == std::size(pieces))
            text += u'\0';
        else
            text += pieces[pick];
    }
    return text;
}

TEST(QoTextViewTest, LoadKeepsEveryUnitAndZeroUnitsDoNotEndIt)
{
    TextViewWindow window;
    struct Case
    {
        std::u16string text;
        uint64_t sourceWindow;
    };
    // The length is given because the constructor would otherwise stop at the zero: 3 + 1 + 4 = 8
    // units. A source window of 3 then makes the zero the first unit of the second piece.
    std::u16string withZero(u"<a>\0</a>", 8);
    const Case cases[] = {
        {withZero, 3},
        {MixedText(5000, 1), 7},
        {MixedText(300000, 2), 4096}, // re-windowed: a tenth of the text per piece
        {std::u16string(u"line\r\nline\rline\n"), 5},
        {std::u16string(), 4},
    };
    for (const Case& c : cases)
    {
        for (bool colourise : {false, true})
        {
            QoTextFrameBuffer source(new WindowedTestBuffer<char16_t>(c.text, c.sourceWindow, false));
            window.view->LoadText(source, false, colourise);
            ASSERT_EQ(c.text.size(), static_cast<size_t>(window.view->GetTextLength())) << c.text.size();
            // Compared as a bool so that a failure does not print 300,000 units.
            EXPECT_TRUE(window.Text() == c.text) << "text of " << c.text.size() << " units changed";
            EXPECT_FALSE(window.view->CanUndo());
        }
    }
    // A buffer handle with nothing behind it empties the view instead of leaving the old text.
    window.view->LoadText(QoTextFrameBuffer(), false, false);
    EXPECT_EQ(0, window.view->GetTextLength());
}

TEST(QoTextViewTest, UndoAndReadOnly)
{
    TextViewWindow window;
    window.view->LoadText(Memory(u"first"), false, false);
    // The second argument keeps the undo history, so this load is itself a step that Undo takes
    // back.
    window.view->LoadText(Memory(u"second"), true, false);
    EXPECT_TRUE(window.view->CanUndo()) << "a load that keeps undo can be undone";
    window.view->Undo();
    EXPECT_EQ(u"first", window.Text());

    // Read-only mode stops neither the load nor outlives it as changed: the new text arrives and
    // the mode is still on afterwards.
    window.view->SetReadOnly(true);
    window.view->LoadText(Memory(u"third"), false, false);
    EXPECT_EQ(u"third", window.Text());
    EXPECT_TRUE(window.view->GetReadOnly());
    EXPECT_FALSE(window.view->CanUndo());
}

TEST(QoTextViewTest, ColouredLoadStylesEveryUnit)
{
    TextViewWindow window;
    const std::u16string text = u"<a x=\"\u00e9\">t\U0001F600</a>";
    window.view->LoadText(Memory(text), false, true);
    // The expected styles come from the colouring function run over the whole text at once, so the
    // test holds the view to that function and not to fixed numbers.
    std::vector<uint8_t> expected(text.size());
    ColourXMLTextWindow(text.data(), text.size(), expected.data());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A pair's second unit reads as its character's start.
        const size_t unit = (text[i] >= 0xDC00 && text[i] <= 0xDFFF) ? i - 1 : i;
        EXPECT_EQ(expected[unit], window.view->GetStyleAt(static_cast<Sci_Position>(i))) << i;
    }
}

TEST(QoTextViewTest, BufferReadsTheTextBackUnitForUnitAcrossSplitPairs)
{
    TextViewWindow window;
    // Pairs across both window ends: 65,535 ASCII units, then an astral character.
    std::u16string text(65535, u'x');
    // The pair takes units 65,535 and 65,536, so its halves lie in different windows.
    text += u"\U0001F600";
    text += MixedText(70000, 3);
    // Fills up to one unit short of a multiple of 65,536, so the next pair is split as well. With
    // a remainder of 5,000 this adds 196,607 - 5,000 = 191,607 units.
    text += std::u16string(65536 * 3 - 1 - text.size() % 65536, u'y');
    text += u"\U00010348";
    window.view->LoadText(Memory(text), false, false);
    ASSERT_EQ(text.size(), static_cast<size_t>(window.view->GetTextLength()));

    QoTextFrameBuffer buffer = window.view->CreateTextBuffer();
    EXPECT_EQ(static_cast<int64_t>(text.size() * 2), buffer->GetByteSize());
    EXPECT_EQ(2, buffer->GetSourceKind());
    std::u16string read;
    for (const char16_t* w = buffer->First(); w != nullptr; w = buffer->Next())
    {
        // A window is not shifted to keep a pair whole; joining the windows in order must still
        // give back the exact text.
        EXPECT_EQ(0u, buffer->windowStart % 65536);
        EXPECT_LE(buffer->windowEnd - buffer->windowStart, 65536u);
        read.append(w, buffer->windowEnd - buffer->windowStart);
    }
    EXPECT_TRUE(read == text);
    // Both halves of the first split pair, the end of the second window and the last half of the
    // closing pair.
    for (uint64_t at : {uint64_t(65535), uint64_t(65536), uint64_t(131071), uint64_t(text.size() - 1)})
        EXPECT_EQ(text[at], buffer->CharAt(at)) << at;
}

TEST(QoTextViewTest, BufferKeepsTwoWindowsAndEndsAtTheTextEnd)
{
    TextViewWindow window;
    window.view->LoadText(Memory(std::u16string(65536, u'a')), false, false);
    auto* impl = new QoTextViewBufferImpl(window.view);
    QoTextFrameBuffer buffer(impl);
    ASSERT_NE(nullptr, buffer->First());
    EXPECT_EQ(65536u, buffer->windowEnd);
    // The text fills exactly one window, so the walk ends with null and not with an empty window.
    // A direct Load at the end fails and leaves an empty range there.
    EXPECT_EQ(nullptr, buffer->Next());
    EXPECT_FALSE(buffer->Load(65536));
    EXPECT_EQ(65536u, buffer->windowStart);
    EXPECT_EQ(65536u, buffer->windowEnd);

    window.view->LoadText(Memory(std::u16string(200000, u'b')), false, false);
    // The typed pointer is kept beside the buffer handle because GetReads belongs to the
    // implementation class.
    auto* twoBlocks = new QoTextViewBufferImpl(window.view);
    QoTextFrameBuffer second(twoBlocks);
    ASSERT_TRUE(second->Load(10));
    ASSERT_TRUE(second->Load(70000));
    ASSERT_TRUE(second->Load(20));
    // Positions 10 and 70,000 lie in the windows from 0 and from 65,536, one read each; 20 is in
    // the first again, which is still held.
    EXPECT_EQ(2, twoBlocks->GetReads()) << "stepping back one window reads nothing again";
    EXPECT_EQ(0u, second->windowStart);
}

TEST(QoTextViewTest, TextCtrlHasNoMargins)
{
    CWnd frame;
    // The control lives on the stack in an inner block, so it is gone before its parent frame is
    // destroyed.
    frame.CreateEx(0, nullptr, u"ctrl", WS_POPUP | WS_VISIBLE, CRect(10, 10, 310, 110), nullptr, 0);
    {
        QoTextCtrl ctrl;
        ASSERT_TRUE(ctrl.Create(0, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &frame, 5));
        EXPECT_FALSE(ctrl.settings.lineNumberMargin || ctrl.settings.bookmarksMargin ||
                     ctrl.settings.foldingMargin);
        ctrl.SetText(QoString(u"a\U0001F600b"));
        // One unit each for the letters and two for the astral character.
        EXPECT_EQ(4, ctrl.GetTextLength());
        wxTheApp->ProcessPendingEvents();
    }
    frame.DestroyWindow();
}
} // namespace
