// Copy, Cut and Paste of the focused text field as a frame's command handlers offer them: the states
// the frame's command update shows, and the commands acting on the field that has the focus only.

#include <gtest/gtest.h>

#include <wx/clipbrd.h>

#include "gui/textview/QoTextView.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Frames.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
// A frame whose handlers hand the clipboard commands to the focused field and disable them when it
// does not take them, as the item views do.
class FieldFrame : public CFrameWnd
{
public:
    void OnUpdateCopyCut(CCmdUI* ui)
    {
        if (!UpdateCopyCutForFocusedField(ui))
            ui->Enable(FALSE);
    }
    void OnUpdatePaste(CCmdUI* ui)
    {
        if (!UpdatePasteForFocusedField(ui))
            ui->Enable(FALSE);
    }
    void OnCopy() { taken = CopyInFocusedField(); }
    void OnCut() { taken = CutInFocusedField(); }
    void OnPaste() { taken = PasteInFocusedField(); }

    bool taken = false;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FieldFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopyCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateCopyCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
ON_COMMAND(ID_EDIT_CUT, OnCut)
ON_COMMAND(ID_EDIT_PASTE, OnPaste)
END_MESSAGE_MAP()

void SetClipboard(const wxString& text)
{
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

class FocusedFieldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.LoadFrame(0, WS_OVERLAPPEDWINDOW));
        frame.MoveWindow(20, 20, 400, 300);
        frame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(field.Create(0, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 100), &frame, 10));
        ASSERT_TRUE(
            other.CreateEx(0, u"Scintilla", u"", WS_CHILD | WS_VISIBLE, CRect(0, 120, 380, 220), &frame, 11));
        field.SetText(QoString(u"alpha beta"));
    }
    void TearDown() override
    {
        wxTheApp->ProcessPendingEvents();
        field.DestroyWindow();
        other.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(20);
    }
    bool Focus(CWnd& window)
    {
        window.SetFocus();
        return QoPumpUntil([&] { return CWnd::GetFocus() == &window; }, 5000);
    }
    // The state the frame's command update gives the command.
    BOOL Enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(&frame, TRUE);
        return ui.m_enabled;
    }

    // Deletes itself when its window goes.
    FieldFrame* framePointer = new FieldFrame;
    FieldFrame& frame = *framePointer;
    QoTextCtrl field;
    // An editing component of the plain window class: not a text field.
    CWnd other;
};

TEST_F(FocusedFieldTest, StatesFollowTheFieldsSelectionAndPasteTest)
{
    ASSERT_TRUE(Focus(field)) << "the X server gives no keyboard focus";
    SetClipboard(wxS("pasted"));
    field.SetSel(3, 3);
    EXPECT_FALSE(Enabled(ID_EDIT_COPY)) << "empty selection";
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_EQ(field.CanPaste(), Enabled(ID_EDIT_PASTE) != FALSE);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));

    field.SetSel(0, 5);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
    // The selection made backwards counts the same.
    field.SetSel(5, 0);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));

    field.SetReadOnly(true);
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE)) << "a read-only field cannot paste";
    field.SetReadOnly(false);
}

TEST_F(FocusedFieldTest, CommandsActOnTheFocusedFieldOnly)
{
    ASSERT_TRUE(Focus(field)) << "the X server gives no keyboard focus";
    field.SetSel(0, 5);
    frame.SendMessage(WM_COMMAND, ID_EDIT_CUT);
    EXPECT_TRUE(frame.taken);
    EXPECT_EQ(u" beta", std::u16string(field.GetText().View()));
    field.SetSel(5, 5);
    frame.SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(u" betaalpha", std::u16string(field.GetText().View()));
    field.SetSel(1, 5);
    SetClipboard(wxS("x"));
    frame.SendMessage(WM_COMMAND, ID_EDIT_COPY);
    EXPECT_TRUE(frame.taken);
    field.SetSel(0, 0);
    frame.SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(u"beta betaalpha", std::u16string(field.GetText().View()));

    // Elsewhere: nothing is taken, every state is disabled and the field keeps its text.
    ASSERT_TRUE(Focus(other));
    field.SetSel(0, 4);
    for (UINT id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE})
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(id));
        frame.taken = true;
        frame.SendMessage(WM_COMMAND, id);
        EXPECT_FALSE(frame.taken);
    }
    CCmdUI ui;
    EXPECT_FALSE(UpdateCopyCutForFocusedField(&ui));
    EXPECT_FALSE(UpdatePasteForFocusedField(&ui));
    EXPECT_EQ(u"beta betaalpha", std::u16string(field.GetText().View()));
}
} // namespace
