#pragma once

// The document view that shows text on the editing component, and the same component as a plain
// child window. A view loads a whole text from a frame buffer piece by piece (optionally coloured by
// the fixed XML colouring) and gives the reverse: a frame buffer that reads the editor's text in
// windows, so that the scanner parses what the user typed without a copy of the whole text.

#include <functional>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "gui/controls/QoViewReplacement.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "gui/textview/ScintillaAccessor.h"
#include "gui/textview/ScintillaConfigBuilder.h"
#include "platform/mfc/DocView.h"

// The editor's side of a configuration: the accessor's messages and margins, the view settings.
class QoScintillaConfigTarget : public ScintillaConfigTarget
{
public:
    explicit QoScintillaConfigTarget(ScintillaAccessor& accessor) : accessor(accessor) {}
    int64_t Send(uint32_t message, uint64_t wParam, int64_t lParam) override
    {
        if (message == SCI_SETPROPERTY && propertySet)
            propertySet(reinterpret_cast<const char*>(wParam), reinterpret_cast<const char*>(lParam));
        return accessor.Send(message, static_cast<uintptr_t>(wParam), static_cast<intptr_t>(lParam));
    }
    const QoXMLTextViewSettings& GetViewSettings() const override { return viewSettings; }
    void ShowLineNumberMargin() override { accessor.ShowLineNumberMargin(); }
    void ShowBookmarkMargin() override { accessor.ShowBookmarkMargin(); }
    void ShowFoldMargin() override { accessor.ShowFoldMargin(); }
    void ExpandAll() override { accessor.ExpandAll(); }
    int32_t GetLineEndMode() override { return accessor.GetLineEndMode(); }
    void SetProgramLexer(int identifier) override
    {
        if (programLexer)
            programLexer(identifier);
        else
            ScintillaConfigTarget::SetProgramLexer(identifier);
    }

    // Copies the settings into the view's own and the accessor's margin switches.
    void SetViewSettings(const QoXMLTextViewSettings& settings);

    QoXMLTextViewSettings viewSettings;
    // Installs the program's lexer of an identifier; properties reach it too.
    std::function<void(int identifier)> programLexer;
    std::function<void(const char* name, const char* value)> propertySet;

private:
    ScintillaAccessor& accessor;
};

class QoTextView : public QoCCtrlViewReplacement, public ScintillaAccessor
{
    DECLARE_DYNCREATE(QoTextView)
public:
    QoTextView();
    ~QoTextView() override;

    // Replaces the text with the buffer's (a null buffer empties the view). Without keepUndo the load
    // is one step that cannot be undone; with colourise each piece gets the fixed XML colouring.
    virtual void LoadText(const QoTextFrameBuffer& buffer, bool keepUndo, bool colourise);
    virtual QoTextFrameBuffer CreateTextBuffer();
    virtual void ClearText();

    QoScintillaConfigTarget& GetConfigTarget() { return configTarget; }

    int OnCreate(LPCREATESTRUCT create);
    // The fold margin's clicks (with Shift: collapse what lies inside; with Ctrl: expand all of
    // it) and zoom (margins sized again).
    virtual void OnNotify(SCNotification* notification, LRESULT* result);

protected:
    DECLARE_MESSAGE_MAP()
    // Appends one piece of text, coloured when styles are given.
    void AppendPiece(const char16_t* text, size_t length, const uint8_t* styles);

    QoScintillaConfigTarget configTarget;
};

// A read-only frame buffer over the editor's text, in windows of 65,536 units; the last two windows
// are kept, so that a reader that steps back one window reads nothing again.
class QoTextViewBufferImpl : public QoFrameBufferImpl<char16_t>
{
public:
    static constexpr uint64_t WindowUnits = 65536;

    explicit QoTextViewBufferImpl(ScintillaAccessor* accessor);

    void* GetSourceObject() override { return accessor; }
    const char16_t* First() override;
    const char16_t* Next() override;
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return 2; }
    int64_t GetByteSize() override { return accessor->GetTextLength() * 2; }
    const char16_t* Restart() override { return First(); }
    bool CanSeekBack(uint64_t) override { return true; }
    char16_t CharBefore(uint64_t) override { return 0; }

    // How often the editor's text was read (tests).
    int GetReads() const { return reads; }

private:
    struct Block
    {
        std::unique_ptr<char16_t[]> units{new char16_t[WindowUnits + 1]};
        uint64_t start = 0;
        uint64_t end = 0;
    };
    void MakeCurrent(Block& block);

    ScintillaAccessor* accessor;
    Block current;
    Block spare;
    int reads = 0;
};

// The editing component as a plain child window (no view, no document).
class QoTextCtrl : public CWnd, public ScintillaAccessor
{
    DECLARE_DYNAMIC(QoTextCtrl)
public:
    QoTextCtrl();
    ~QoTextCtrl() override;
    bool Create(DWORD exStyle, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void OnNotify(SCNotification* notification, LRESULT* result);

protected:
    DECLARE_MESSAGE_MAP()
};

// Copy, Cut and Paste of the text field with the keyboard focus, for views whose own editing target
// did not take the command. Each answers false, doing nothing, when the focus is not in a QoTextCtrl.
class CCmdUI;
bool CopyInFocusedField();
bool CutInFocusedField();
bool PasteInFocusedField();
// Copy and Cut are enabled with a selection in the field, Paste when the field can paste.
bool UpdateCopyCutForFocusedField(CCmdUI* commandUI);
bool UpdatePasteForFocusedField(CCmdUI* commandUI);

// The fold margin's click on a line, with the keys held.
void QoHandleFoldMarginClick(ScintillaAccessor& accessor, Sci_Position line, int modifiers);
