/*
 * Keeps a parsed document in step with the text of a view, and edits that text and its breakpoints
 * by character position. The maintainer installed by the view's constructor parses the text buffer
 * into the file record and stamps the view with the change count it parsed, so a later count that
 * differs marks the tree as outdated. The line, namespace and encoding helpers turn their
 * arguments into positions and replace text there. Breakpoints hold ranges in the same text, which
 * can be shifted, dropped or anchored again after a change.
 */
#include "app/shell/QoXMLTextView.h"

#include <algorithm>
#include <memory>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "app/shell/QoDocument.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"

QoXMLFileStorageRecord* QoXMLTextViewXMLDataMaintainer::GetRecord()
{
    QoDocument* document = view->GetViewDocument();
    return document != nullptr ? document->GetFileRecord() : nullptr;
}

// A record without a document is outdated even when the change counts match; otherwise the counts
// alone decide.
bool QoXMLTextViewXMLDataMaintainer::NeedsUpdate()
{
    QoXMLFileStorageRecord* record = GetRecord();
    if (record != nullptr && record->PeekDocument() == nullptr)
        return true;
    return view->parsedChanges != view->GetTextChanges();
}

// Returns true once a parse has been tried, even a failed one; the outcome is in the record's
// document and scanner error. False means there is no record or nothing to update.
bool QoXMLTextViewXMLDataMaintainer::Update()
{
    QoXMLFileStorageRecord* record = GetRecord();
    if (record == nullptr || !NeedsUpdate())
        return false;
    constexpr int KindJSON = 3;
    const int kind = record->GetDocumentKind();
    QoXMLScannerDriver driver(false);
    QoXMLData* parsed = nullptr;
    const QoTextFrameBuffer text = view->GetTextBuffer();
    if (kind == KindJSON)
    {
        // The JSON parser fills a node made beforehand, so a failed parse has to delete it here;
        // the other branch takes whatever document the parser returns.
        parsed = CreateDocumentNodeForKind(kind);
        if (!driver.ParseJSON(text, parsed, false))
        {
            parsed->DeleteSelf();
            parsed = nullptr;
        }
    }
    else
    {
        const QoXMLFileStorage* store = record->GetStorage();
        parsed = driver.ParseEntityDocument(text, kind, false, nullptr,
                                            store == nullptr || !store->KeepsBlankText());
    }
    // The old tree is taken out of the record before it is deleted, so the record does not hold a
    // deleted tree.
    if (QoXMLData* old = record->TakeDocument())
        old->DeleteSelf();
    record->SetDocument(parsed);
    // The count is stamped after a failed parse too.
    OnUpdated();
    record->SetScannerError(parsed != nullptr ? QoXMLScannerError() : driver.GetLastError());
    return true;
}

void QoXMLTextViewXMLDataMaintainer::OnUpdated()
{
    view->parsedChanges = view->GetTextChanges();
}

QoXMLTextView::QoXMLTextView()
{
    SetDataMaintainer(new QoXMLTextViewXMLDataMaintainer(this));
}

// BeginUpdate here is matched by the EndUpdate in OnUndoStepClosed, so the update stays open as
// long as the step.
morvane::utility::UndoStep* QoXMLTextView::CreateUndoStep()
{
    BeginUpdate();
    QoUndoManager* manager = GetUndoManager();
    return manager != nullptr ? manager->BeginStep(this, 1) : nullptr;
}

void QoXMLTextView::OnUndoStepClosed(morvane::utility::UndoStep*)
{
    if (QoUndoManager* manager = GetUndoManager())
        manager->DeleteUndoTop();
    EndUpdate();
}

void QoXMLTextView::SelectInLine(long long line, long long offset, long long length)
{
    const long long start = PositionFromLine(line + 1);
    SetSelection(start, start);
    MoveCaret(offset);
    if (length > 0)
    {
        // The caret's position is read back after the move, and the selection extends from there;
        // a length of zero or less leaves only the caret.
        long long from = 0, to = 0;
        GetSelection(from, to);
        SetSelection(from, from + length);
    }
}

bool QoXMLTextView::ReplaceInLine(long long line, long long column, long long length, const QoString& text,
                                  int)
{
    // An empty range is refused, so this cannot be used for a pure insertion.
    if (length < 1)
        return false;
    const long long start = PositionFromLine(line + 1) + column;
    ReplaceRange(start, start + length, text, false);
    return true;
}

bool QoXMLTextView::FindNamespacePrefixOnRootElement(QoString& prefix, const QoString& uri)
{
    QoString text;
    GetAllText(text);
    // The leading :: is needed because the member of the same name hides the free function.
    return ::FindNamespacePrefixOnRootElement(text, prefix, uri);
}

bool QoXMLTextView::SetNamespacePrefixOnRootElement(const QoString& prefix, const QoString* uri,
                                                    bool keepSelection)
{
    const long long at = FindRootElementInsertPosition(GetTextBuffer());
    if (at < 0)
        return false;
    long long start = 0, end = 0;
    GetSelection(start, end);
    SetSelection(at, at);
    const QoString declaration = BuildNamespaceDeclaration(prefix, uri);
    ReplaceSelection(declaration, false);
    if (keepSelection)
    {
        const long long inserted = declaration.GetLength();
        // Ends at or after the insertion point move with the text: with 20 characters inserted at
        // 5, a selection of 3 to 10 becomes 3 to 30.
        SetSelection(start >= at ? start + inserted : start, end >= at ? end + inserted : end);
    }
    return true;
}

void QoXMLTextView::SetXQueryEncoding(const QoString& encoding)
{
    QoString text;
    GetAllText(text);
    const QoTextEdit edit = ComputeXQueryEncodingEdit(text, encoding);
    ReplaceRange(edit.start, edit.end, edit.text, false);
}

// --- breakpoints ---

QoString QoXMLTextView::GetRangeText(long long start, long long end)
{
    QoString all;
    GetAllText(all);
    const std::u16string_view text = all.View();
    // The end is clamped against the clamped start, so a reversed range gives empty text: 8 to 4
    // in ten characters becomes 8 to 8.
    start = std::clamp<long long>(start, 0, static_cast<long long>(text.size()));
    end = std::clamp<long long>(end, start, static_cast<long long>(text.size()));
    return QoString(text.data() + start, end - start);
}

void QoXMLTextView::GetLineAndColumn(long long position, long& line, long& column)
{
    QoString all;
    GetAllText(all);
    const std::u16string_view text = all.View().substr(
        0,
        static_cast<size_t>(std::clamp<long long>(position, 0, static_cast<long long>(all.View().size()))));
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // CR LF is one line end.
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 >= all.View().size() || all.View()[i + 1] != u'\n')))
        {
            ++line;
            lineStart = i + 1;
        }
    }
    column = static_cast<long>(text.size() - lineStart) + 1;
}

// Replaces the whole list with new text breakpoints built for this view; the source pointers must
// not be null.
size_t QoXMLTextView::SetBreakpoints(const std::vector<const MarkwrightXMLBreakpoint*>& source)
{
    breakpoints.Clear();
    for (const MarkwrightXMLBreakpoint* record : source)
        breakpoints.Append(std::make_unique<MarkwrightXMLBreakpointText>(this, *record));
    return source.size();
}

void QoXMLTextView::ShiftBreakpoints(bool insertion, long long position, long long length)
{
    // Walking from the end keeps the remaining indexes valid when an entry is removed.
    for (size_t i = breakpoints.GetCount(); i-- > 0;)
    {
        MarkwrightXMLBreakpoint* record = breakpoints.GetAt(i);
        if (record->GetKind() != 1)
            continue;
        auto* text = static_cast<MarkwrightXMLBreakpointText*>(record);
        const long long s = text->GetStart();
        const long long e = text->GetEnd();
        if (insertion)
        {
            // For a range of 10 to 20, inserting 5 characters at 10 gives 15 to 25, inserting at
            // 15 removes the breakpoint, and inserting at 20 leaves it alone.
            if (s >= position)
                text->SetRange(s + length, e + length);
            else if (position < e)
                breakpoints.RemoveAt(i);
        }
        else
        {
            // A deletion that ends at or before the start moves the range back; one that overlaps
            // it removes the breakpoint. With 10 to 20, deleting 3 characters at 2 gives 7 to 17,
            // while deleting 4 at 8 removes it.
            if (s >= position + length)
                text->SetRange(s - length, e - length);
            else if (position < e)
                breakpoints.RemoveAt(i);
        }
    }
}

void QoXMLTextView::DropChangedBreakpoints()
{
    for (size_t i = breakpoints.GetCount(); i-- > 0;)
    {
        MarkwrightXMLBreakpoint* record = breakpoints.GetAt(i);
        if (record->GetKind() == 1 && !static_cast<MarkwrightXMLBreakpointText*>(record)->IsTextUnchanged())
            breakpoints.RemoveAt(i);
    }
}

// May remove the entry when no new range is found, so a caller looping over the list must go from
// the end, as ReanchorChangedBreakpoints does.
void QoXMLTextView::ReanchorBreakpoint(size_t index)
{
    MarkwrightXMLBreakpoint* record = breakpoints.GetAt(index);
    if (record == nullptr || record->GetKind() != 1)
        return;
    auto* text = static_cast<MarkwrightXMLBreakpointText*>(record);
    QoString all;
    GetAllText(all);
    long long start = 0;
    long long end = 0;
    if (!QoReanchorBreakpointRange(all.View(), text->GetStart(), text->GetEnd(), start, end))
    {
        breakpoints.RemoveAt(index);
        return;
    }
    text->SetRange(start, end);
}

void QoXMLTextView::ReanchorChangedBreakpoints()
{
    for (size_t i = breakpoints.GetCount(); i-- > 0;)
    {
        MarkwrightXMLBreakpoint* record = breakpoints.GetAt(i);
        if (record->GetKind() == 1 && !static_cast<MarkwrightXMLBreakpointText*>(record)->IsTextUnchanged())
            ReanchorBreakpoint(i);
    }
}
