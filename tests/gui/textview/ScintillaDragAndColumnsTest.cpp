// Rectangular selections on the clipboard and drags of the "scintilla" window class: a copied
// rectangle carries the column marker and pastes back as a rectangle; a drag offers the text with
// the RTF beside it as Copy does, and its drop moves or copies in one undo step.

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "platform/mfc/DocView.h"
#include "tests/gui/textview/ScintillaTestSupport.h"

namespace scintilla_columns_test
{
namespace
{
// "|" marks the caret (or the drop point), "[" and "]" a selection.
struct Marked
{
    // Holds the text with the marks taken out. The three offsets below index into this text, not
    // into the marked one.
    std::string text;
    // A value of -1 means the mark was absent. The paste test looks at selStart to choose between
    // setting a selection and placing a bare caret.
    int caret = -1;
    int selStart = -1;
    int selEnd = -1;
};

// A mark's offset is the number of characters kept so far, so the marks do not shift one another.
// "a[bc]de|f" gives the text "abcdef" with selStart 1, selEnd 3 and caret 5. The marked texts here
// are ASCII, so these offsets serve directly as document positions.
Marked Parse(const std::string& marked)
{
    Marked out;
    for (char c : marked)
    {
        if (c == '|')
            out.caret = int(out.text.size());
        else if (c == '[')
            out.selStart = int(out.text.size());
        else if (c == ']')
            out.selEnd = int(out.text.size());
        else
            out.text.push_back(c);
    }
    return out;
}

// Makes line ends readable in a failure message, where "\r\n" and "\n" would look alike. Expected
// and actual text both go through it, so a wrong kind of line end still shows as a difference.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

// A rectangle is cut by pixels: a fixed-width font makes its edges columns.
void SetText(wxStyledTextCtrl* control, const std::string& text, int eolMode)
{
    // StyleClearAll copies the default style to the other styles, so the face has to be set on the
    // default style before that call.
    control->StyleSetFaceName(wxSTC_STYLE_DEFAULT, "Monospace");
    control->StyleClearAll();
    // The mode governs line ends inserted later and does not convert those already in the text.
    control->SetEOLMode(eolMode);
    control->SetText(wxString::FromUTF8(text));
    // Without this, an Undo in a test could go on to take back the setup text, and the checks for
    // a single undo step would prove nothing.
    control->EmptyUndoBuffer();
}

// A rectangle from (line, column) to (line, column), both corners inclusive of their lines.
void SelectRectangle(wxStyledTextCtrl* control, int line1, int column1, int line2, int column2)
{
    // FindColumn counts display columns, a tab at its width, and stops at the line's end. On
    // "abcd", "efgh", "ijkl" the corners (0, 1) and (2, 3) select "bc", "fg" and "jk".
    control->SetRectangularSelectionAnchor(control->FindColumn(line1, column1));
    control->SetRectangularSelectionCaret(control->FindColumn(line2, column2));
}

// If the clipboard cannot be opened, the result is empty and the caller's flag keeps its old
// value. A caller should therefore give the flag the opposite of what it expects, so that a failed
// open does not look like a pass.
std::string ClipboardText(bool* rectangular = nullptr)
{
    std::string out;
    if (!wxTheClipboard->Open())
        return out;
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data))
        out = data.GetText().utf8_string();
    // Only the presence of the marker format is asked for; its content plays no part.
    if (rectangular != nullptr)
        *rectangular = wxTheClipboard->IsSupported(wxDataFormat(QoScintillaColumnFormat));
    wxTheClipboard->Close();
    return out;
}

void SetClipboardText(const std::string& text)
{
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it is not deleted here. Setting it
    // replaces the former contents, including a column marker left by an earlier copy.
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

std::string DataText(wxDataObjectComposite& data, const wxDataFormat& format)
{
    if (!data.IsSupported(format))
        return "<none>";
    std::string bytes(data.GetDataSize(format), '\0');
    data.GetDataHere(format, bytes.data());
    // Trailing zero bytes are dropped, so a format that carries a terminator compares equal to a
    // plain string.
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return bytes;
}

// Drops text at the point of a position, as the toolkit's drop target does.
bool DropAt(wxStyledTextCtrl* control, int pos, const std::string& text, wxDragResult effect)
{
    // PointFromPosition gives the top left corner of the character. The small offsets added below
    // put the pointer inside the character's cell, so that it resolves to the same position.
    const wxPoint at = control->PointFromPosition(pos);
    control->DoDragEnter(at.x + 1, at.y + 2, effect);
    // An effect that comes back changed counts as a refusal and nothing is dropped. False can thus
    // mean a refused drag as well as a drop the toolkit did not insert, so callers check the
    // resulting text too.
    if (control->DoDragOver(at.x + 1, at.y + 2, effect) != effect)
        return false;
    return control->DoDropText(at.x + 1, at.y + 2, wxString::FromUTF8(text));
}
} // namespace

TEST(ScintillaColumns, ACopiedRectangleCarriesTheMarkerAndOnlyItsColumns)
{
    ScintillaTestWindow window;
    wxStyledTextCtrl* control = window.Control();
    SetText(control, "abcd\r\nefgh\r\nijkl\r\n", wxSTC_EOL_CRLF);
    SelectRectangle(control, 0, 1, 2, 3);
    // An assertion, because the checks below would say nothing about rectangles if the selection
    // were a plain one.
    ASSERT_TRUE(control->SelectionIsRectangle());
    window.accessor.Copy();
    bool rectangular = false;
    // Each of the three rows ends in a line end, the last one included, whereas the plain copy
    // below has none after "ijk". The document uses "\r\n", but the text read back from the
    // clipboard has "\n".
    EXPECT_EQ("bc\nfg\njk\n", ClipboardText(&rectangular));
    EXPECT_TRUE(rectangular);
    // A plain selection over the same corners copies the stream, without the marker.
    control->ClearSelections();
    control->SetSelection(1, control->FindColumn(2, 3));
    window.accessor.Copy();
    EXPECT_EQ("bcd\nefgh\nijk", ClipboardText(&rectangular));
    EXPECT_FALSE(rectangular);
    // Cut takes the columns out of every line.
    SelectRectangle(control, 0, 1, 2, 3);
    window.accessor.Cut();
    // This reads the document and not the clipboard, so the "\r\n" line ends must have survived
    // the cut: "abcd" loses columns 1 and 2 and leaves "ad".
    EXPECT_EQ(Escaped("ad\r\neh\r\nil\r\n"), Escaped(window.Bytes()));
}

TEST(ScintillaColumns, ARectangleOnTheClipboardPastesAsARectangle)
{
    struct Case
    {
        const char* what;
        std::string before; // "|" the caret, "[" "]" a selection
        int eolMode;
        std::string after;
    };
    // The pasted rectangle has the rows "bc", "fg" and "jk". With the caret at column 2, the line
    // "5" needs one space and gives "5 fg", and the empty line needs two. In the tab case "\tx"
    // puts the caret at column 9: the line "\t" is 8 wide and gets one space, and the empty line
    // gets nine.
    const Case cases[] = {
        {"into longer lines", "1|234\n5678\n9\n", wxSTC_EOL_LF, "1bc234\n5fg678\n9jk\n"},
        {"short lines padded to the column", "12|\n5\n\n", wxSTC_EOL_LF, "12bc\n5 fg\n  jk\n"},
        {"lines added at the end in the document's line end", "x|y", wxSTC_EOL_CRLF, "xbcy\r\n fg\r\n jk"},
        {"over a selection", "[ab]|cd\nefgh\nijkl\n", wxSTC_EOL_LF, "bccd\nfgefgh\njkijkl\n"},
        {"a tab before the column counts its width", "\tx|\n\t\n\n", wxSTC_EOL_LF,
         "\txbc\n\t fg\n         jk\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScintillaTestWindow window;
        wxStyledTextCtrl* control = window.Control();
        // The tab case depends on this width. Tabs are switched on to show that the padding is
        // still made of spaces.
        control->SetTabWidth(8);
        control->SetUseTabs(true);
        // The rectangle comes from a copy, as the user makes it.
        SetText(control, "abcd\nefgh\nijkl\n", wxSTC_EOL_LF);
        // The same window serves as source and target: the copy stays on the clipboard while
        // SetText below swaps the document for the case's own text.
        SelectRectangle(control, 0, 1, 2, 3);
        window.accessor.Copy();
        const Marked before = Parse(c.before);
        SetText(control, before.text, c.eolMode);
        // A selection takes precedence over the caret mark. In "[ab]|cd" the paste removes "ab"
        // first, so the rectangle's corner is position 0 and the first line becomes "bccd".
        if (before.selStart >= 0)
            control->SetSelection(before.selStart, before.selEnd);
        else
            control->GotoPos(before.caret);
        window.accessor.Paste();
        EXPECT_EQ(Escaped(c.after), Escaped(window.Bytes()));
        EXPECT_EQ(before.selStart >= 0 ? before.selStart : before.caret, control->GetCurrentPos())
            << "the caret stays at the rectangle's corner";
        // One undo step takes it all back.
        control->Undo();
        EXPECT_EQ(Escaped(before.text), Escaped(window.Bytes()));
    }
}

TEST(ScintillaColumns, TextWithoutTheMarkerPastesAsAStream)
{
    ScintillaTestWindow window;
    wxStyledTextCtrl* control = window.Control();
    SetText(control, "xy\nz\n", wxSTC_EOL_LF);
    // Plain text replaces whatever was on the clipboard, so no marker is there. Pasted as a
    // rectangle at column 1, the same text would give "x1y" and "z2".
    SetClipboardText("1\n2");
    control->GotoPos(1);
    window.accessor.Paste();
    EXPECT_EQ("x1\n2y\nz\n", window.Bytes());
}

TEST(ScintillaDrag, ADragOffersTheTextWithTheRtfOfItsRange)
{
    ScintillaTestWindow window;
    wxStyledTextCtrl* control = window.Control();
    SetText(control, "ab\r\ncd\r\nef", wxSTC_EOL_CRLF);
    std::vector<std::pair<Sci_Position, Sci_Position>> asked;
    // The callback records the ranges it is asked for, so the test can check both the range and
    // the number of requests.
    QoScintillaSetRichTextSource(window.Editor(),
                                 [&](Sci_Position start, Sci_Position end)
                                 {
                                     asked.emplace_back(start, end);
                                     return std::string("{\\rtf1 x}");
                                 });
    // Positions 1 to 7 cover "b", "\r\n", "cd" and the second "\r" without its "\n". The offered
    // text still ends in a single "\n", while the RTF source is asked for the unconverted document
    // range.
    control->SetSelection(1, 7);
    {
        // The block ends this drag before another one is built from the same editor.
        QoScintillaDrag drag(window.Editor());
        ASSERT_NE(nullptr, drag.Data());
        EXPECT_EQ("b\ncd\n", DataText(*drag.Data(), wxDataFormat(wxDF_UNICODETEXT)));
        EXPECT_EQ("{\\rtf1 x}", DataText(*drag.Data(), wxDataFormat(QoScintillaRtfFormat)));
        EXPECT_EQ("<none>", DataText(*drag.Data(), wxDataFormat(QoScintillaColumnFormat)));
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ(std::make_pair(Sci_Position(1), Sci_Position(7)), asked[0]);
        drag.Finish(wxDragCopy);
    }
    // A rectangle offers the RTF of its pieces, top to bottom.
    std::vector<std::pair<Sci_Position, Sci_Position>> pieces;
    // The rectangle has a source of its own. Its different answer, "y" instead of "x", shows which
    // of the two was asked.
    QoScintillaSetRichRectangleSource(window.Editor(),
                                      [&](const std::vector<std::pair<Sci_Position, Sci_Position>>& asked)
                                      {
                                          pieces = asked;
                                          return std::string("{\\rtf1 y}");
                                      });
    SelectRectangle(control, 0, 1, 2, 2);
    {
        QoScintillaDrag drag(window.Editor());
        ASSERT_NE(nullptr, drag.Data());
        EXPECT_EQ("b\nd\nf\n", DataText(*drag.Data(), wxDataFormat(wxDF_UNICODETEXT)));
        EXPECT_NE("<none>", DataText(*drag.Data(), wxDataFormat(QoScintillaColumnFormat)));
        EXPECT_EQ("{\\rtf1 y}", DataText(*drag.Data(), wxDataFormat(QoScintillaRtfFormat)));
        // The lines start at 0, 4 and 8, so column 1 to 2 is one byte at 1, 5 and 9. The pieces
        // leave out the line ends, although the offered text has them.
        const std::vector<std::pair<Sci_Position, Sci_Position>> expected = {{1, 2}, {5, 6}, {9, 10}};
        EXPECT_EQ(expected, pieces);
        drag.Finish(wxDragCopy);
    }
    EXPECT_EQ("ab\r\ncd\r\nef", window.Bytes()) << "a copy leaves the source";
    control->SetEmptySelection(2);
    // With nothing selected the object can still be built. Its data is null, which a caller has to
    // check before starting a drag.
    QoScintillaDrag none(window.Editor());
    EXPECT_EQ(nullptr, none.Data()) << "no selection, no drag";
}

TEST(ScintillaDrag, ADropIntoItsOwnWindowMovesOrCopiesInOneUndoStep)
{
    struct Case
    {
        const char* what;
        std::string before; // "[" "]" the dragged selection, "|" the drop point
        wxDragResult effect;
        std::string after;
    };
    // In "a[bc]de|f" the drop point 5 counts the dragged text as still in place, and "bc" ends up
    // between "e" and "f". A drop inside the selection splits the two effects: a move leaves the
    // text alone, while a copy inserts at 2 and gives "ab" + "bc" + "cdef".
    const Case cases[] = {
        {"move forward", "a[bc]de|f", wxDragMove, "adebcf"},
        {"move backward", "a|bc[de]f", wxDragMove, "adebcf"},
        {"move to the end", "[ab]cdef|", wxDragMove, "cdefab"},
        {"onto itself nothing moves", "a[b|c]def", wxDragMove, "abcdef"},
        {"copy", "a[bc]de|f", wxDragCopy, "abcdebcf"},
        {"copy onto itself goes in", "a[b|c]def", wxDragCopy, "abbccdef"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScintillaTestWindow window;
        wxStyledTextCtrl* control = window.Control();
        const Marked before = Parse(c.before);
        SetText(control, before.text, wxSTC_EOL_LF);
        control->SetSelection(before.selStart, before.selEnd);
        // The drag exists before the drop and hears of the result after it, the order in which a
        // real drag runs.
        QoScintillaDrag drag(window.Editor());
        ASSERT_NE(nullptr, drag.Data());
        const std::string text =
            before.text.substr(size_t(before.selStart), size_t(before.selEnd - before.selStart));
        // The drop is done by the window: the toolkit inserts nothing and hears of no move.
        EXPECT_FALSE(DropAt(control, before.caret, text, c.effect));
        // The drop reported that the toolkit inserted nothing, so no effect is passed on. The text
        // below must then hold the move exactly once, with nothing more removed from it.
        drag.Finish(wxDragNone);
        EXPECT_EQ(c.after, window.Bytes());
        // In the case where nothing moves there is nothing to undo. The emptied undo buffer keeps
        // the setup text in place there as well.
        control->Undo();
        EXPECT_EQ(before.text, window.Bytes()) << "one undo step";
    }
}

TEST(ScintillaDrag, AMoveIntoAnotherWindowTakesTheSourceTextAway)
{
    struct Case
    {
        const char* what;
        bool rectangle;
        std::string target; // "|" the drop point
        std::string targetAfter;
        std::string sourceAfter;
    };
    // The stream is positions 1 to 8, "bcd\nefg", and leaves "a" and "h" joined as "ah". The
    // rectangle is "bc" over "fg"; in the target its second row meets "w", which is padded with
    // one space to reach column 2.
    const Case cases[] = {
        {"a stream goes in as the toolkit drops it", false, "xy|z\n", "xybcd\nefgz\n", "ah\n"},
        {"a rectangle goes in as a rectangle", true, "xy|z\nw\n", "xybcz\nw fg\n", "ad\neh\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScintillaTestWindow source;
        ScintillaTestWindow target;
        wxStyledTextCtrl* from = source.Control();
        wxStyledTextCtrl* to = target.Control();
        SetText(from, "abcd\nefgh\n", wxSTC_EOL_LF);
        if (c.rectangle)
            SelectRectangle(from, 0, 1, 1, 3);
        else
            from->SetSelection(1, 8);
        const Marked drop = Parse(c.target);
        SetText(to, drop.text, wxSTC_EOL_LF);
        QoScintillaDrag drag(source.Editor());
        ASSERT_NE(nullptr, drag.Data());
        const std::string text = DataText(*drag.Data(), wxDataFormat(wxDF_UNICODETEXT));
        // True means the toolkit put the text in as a stream. A rectangle is inserted by the
        // target window itself, so the answer is false there.
        const bool toolkitInserted = DropAt(to, drop.caret, text, wxDragMove);
        EXPECT_EQ(!c.rectangle, toolkitInserted);
        // A stream is reported as a move, a rectangle as no effect. The source has to lose its
        // text either way, which the last check confirms.
        drag.Finish(toolkitInserted ? wxDragMove : wxDragNone);
        EXPECT_EQ(Escaped(c.targetAfter), Escaped(target.Bytes()));
        EXPECT_EQ(Escaped(c.sourceAfter), Escaped(source.Bytes()));
    }
}
} // namespace scintilla_columns_test

#include <cstdio>
#include <cstdlib>

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace scintilla_columns_test
{
// A selection dragged with the pointer (the X server's own press, moves and release, given by
// xdotool while the drag loop runs) moves to where it is dropped; with Ctrl held at the drop it is
// copied there and stays where it was. Each is one undo step.
TEST(ScintillaDrag, APointerDragMovesTheSelectionAndCtrlCopiesIt)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    // "cd" is at 3 to 5 and is dropped at 12, in front of "ij". The move leaves two spaces between
    // "ab" and "ef", because only the word is taken out.
    const struct
    {
        bool ctrl;
        const char* after;
    } cases[] = {
        {false, "ab  ef\ngh cdij kl\n"},
        {true, "ab cd ef\ngh cdij kl\n"},
    };
    for (const auto& c : cases)
    {
        ScintillaTestWindow window;
        wxStyledTextCtrl* control = window.Control();
        SetText(control, "ab cd ef\ngh ij kl\n", wxSTC_EOL_LF);
        control->SetSelection(3, 5);
        // Gives the window time to handle its pending events before screen positions are read from
        // it.
        QoPumpFor(100);
        const int height = control->TextHeight(0);
        // Gives "x y " for xdotool, with a trailing space so that the pieces can be strung
        // together. Half a line height is added to aim at the middle of the line and not at its
        // upper edge.
        const auto screen = [&](int pos)
        {
            const wxPoint at = control->ClientToScreen(control->PointFromPosition(pos));
            return std::to_string(at.x) + " " + std::to_string(at.y + height / 2) + " ";
        };
        const wxPoint grab = control->ClientToScreen(control->PointFromPosition(4));
        // A press on a selection becomes a drag only once the pointer has moved some way with the
        // button held, so the first move is a short one away from the press point.
        const std::string nudge = std::to_string(grab.x + 10) + " " + std::to_string(grab.y + height / 2 + 6) + " ";
        const std::string marker = ::testing::TempDir() + "scintilla_drag_done";
        // A marker left by an earlier case would end the wait below at once, before the pointer
        // had done anything.
        std::remove(marker.c_str());
        // Ctrl goes down over the drop point; a last move carries it to the drag.
        const std::string script = "mousemove " + screen(4) + "mousedown 1 sleep 0.2 mousemove " + nudge +
                                   "sleep 0.2 mousemove " + screen(12) + "sleep 0.2 " +
                                   (c.ctrl ? "keydown ctrl sleep 0.2 " : "") + "mousemove " + screen(12) +
                                   "sleep 0.1 mousemove " + screen(13) + "sleep 0.1 mousemove " + screen(12) +
                                   "sleep 0.3 mouseup 1" + (c.ctrl ? " keyup ctrl" : "");
        // The script runs in the background because this thread has to keep handling events for
        // the drag to proceed. The status covers only the start of the shell; the marker is
        // written even if xdotool fails, so the text check is what tells.
        ASSERT_EQ(std::system(("(xdotool " + script + " >/dev/null 2>&1; touch '" + marker + "') &").c_str()), 0);
        ASSERT_TRUE(QoPumpUntil(
            [&]
            {
                FILE* f = std::fopen(marker.c_str(), "r");
                if (f != nullptr)
                    std::fclose(f);
                return f != nullptr;
            },
            10000));
        // The marker says that the input was sent, not that the window has handled the release, so
        // events are pumped a little longer.
        QoPumpFor(200);
        EXPECT_EQ(Escaped(c.after), Escaped(window.Bytes())) << (c.ctrl ? "Ctrl" : "plain");
        control->Undo();
        EXPECT_EQ(Escaped("ab cd ef\ngh ij kl\n"), Escaped(window.Bytes())) << "one undo step";
    }
}
} // namespace scintilla_columns_test
