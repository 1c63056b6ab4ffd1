#pragma once

// The XML logic of the text view, written against a few operations on the text that the concrete
// view supplies on the editing component: it keeps the document's data tree in step with the text
// (parsed again only after an edit), reads and adds the root element's namespace declarations,
// writes the encoding of an XQuery prolog and turns lines and columns into selections.

#include "app/shell/QoView.h"
#include "gui/textview/QoXMLTextViewNamespaces.h"
#include "io/store/QoXMLDataMaintainer.h"

class QoXMLTextView;

// Keeps the document record's tree in step with the view's text: a parse runs when the record has no
// tree or the text changed since the last one.
class QoXMLTextViewXMLDataMaintainer : public QoXMLDataMaintainerParsingBase
{
public:
    explicit QoXMLTextViewXMLDataMaintainer(QoXMLTextView* view) : view(view) {}
    QoXMLFileStorageRecord* GetRecord() override;
    // Parses the view's text (not the record's stored one) into the record's tree.
    bool Update() override;
    bool NeedsUpdate() override;
    void OnUpdated() override;

private:
    QoXMLTextView* view;
};

class QoXMLTextView : public QoXMLView
{
public:
    QoXMLTextView();

    bool HoldsOwnText() override { return true; }
    bool IsStructureView() override { return false; }
    bool OffersTextEditing() override { return true; }
    bool EnableWindows(bool) override { return true; }
    void OnUndoStepClosed(morvane::utility::UndoStep* step) override;
    morvane::utility::UndoStep* CreateUndoStep() override;
    void InsertText(const QoString& text, bool selectIt) override
    {
        ReplaceSelectionEx(text, selectIt, selectIt);
    }
    void GotoLineOffset(long long line, long long offset, long long length) override
    {
        SelectInLine(line, offset, length);
    }
    bool ReplaceInLine(long long line, long long column, long long length, const QoString& text,
                       int mode) override;
    bool FindNamespacePrefixOnRootElement(QoString& prefix, const QoString& uri) override;

    // ---- the text operations the concrete view supplies ----
    virtual void GetAllText(QoString& out) = 0;
    virtual void SetSelection(long long start, long long end) = 0;
    virtual void GetSelection(long long& start, long long& end) = 0;
    virtual void ReplaceSelectionEx(const QoString& text, bool select, bool selectInserted) = 0;
    virtual void ReplaceRange(long long start, long long end, const QoString& text, bool asOneStep) = 0;
    virtual void MoveCaret(long long delta) = 0;
    virtual void SetSelectionTo(long long start, long long end) { SetSelection(start, end); }
    // The 1-based line's first position.
    virtual long long PositionFromLine(long long line) = 0;

    // The text of [start, end); the whole text read once here, the editor view reads the range.
    virtual QoString GetRangeText(long long start, long long end);
    // The 1-based line and column of a position.
    virtual void GetLineAndColumn(long long position, long& line, long& column);
    // Hooks on a breakpoint's range and on the part of it that is drawn.
    virtual void AdjustBreakpointRange(long long& /*start*/, long long& /*end*/) {}
    virtual void AdjustBreakpointMark(long long& /*markStart*/, long long& /*markEnd*/) {}

    // Text breakpoints in place of the source's.
    size_t SetBreakpoints(const std::vector<const MarkwrightXMLBreakpoint*>& source) override;
    // Moves the breakpoints after an insertion or deletion of length units at position; one that the
    // change cuts into is deleted.
    void ShiftBreakpoints(bool insertion, long long position, long long length);
    // Deletes the text breakpoints whose text is no longer what they were set on.
    void DropChangedBreakpoints();
    // Sets the breakpoint on the element or attribute name it stands at now, or deletes it.
    void ReanchorBreakpoint(size_t index);
    // Re-anchors every text breakpoint whose text is no longer what it was set on.
    void ReanchorChangedBreakpoints();

    void ReplaceSelection(const QoString& text, bool flag) { ReplaceSelectionEx(text, flag, flag); }
    void SelectInLine(long long line, long long offset, long long length);
    // Adds a namespace declaration to the root element's start tag; false when the text has none.
    bool SetNamespacePrefixOnRootElement(const QoString& prefix, const QoString* uri, bool keepSelection);
    void SetXQueryEncoding(const QoString& encoding);

    // The text's edit count: raised by every change of the text, so that a parse happens only when the
    // text moved on since the last.
    void NoteTextChanged() { ++textChanges; }
    long long GetTextChanges() const { return textChanges; }
    // The edit count of the last parse; -1 before the first.
    long long parsedChanges = -1;

private:
    long long textChanges = 0;
};
