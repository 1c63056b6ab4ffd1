#include "app/shell/QoXMLTextView.h"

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

bool QoXMLTextViewXMLDataMaintainer::NeedsUpdate()
{
    QoXMLFileStorageRecord* record = GetRecord();
    if (record != nullptr && record->PeekDocument() == nullptr)
        return true;
    return view->parsedChanges != view->GetTextChanges();
}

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
    if (QoXMLData* old = record->TakeDocument())
        old->DeleteSelf();
    record->SetDocument(parsed);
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
        long long from = 0, to = 0;
        GetSelection(from, to);
        SetSelection(from, from + length);
    }
}

bool QoXMLTextView::ReplaceInLine(long long line, long long column, long long length, const QoString& text,
                                  int)
{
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
