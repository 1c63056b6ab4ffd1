#pragma once

// The program's document: an RDF/XML or N-Triples file, its text kept by its file record and shown
// in the text view. The XML document base below holds what every XML document of the framework does
// when it opens and reloads.

#include <string>

#include "app/shell/QoDocument.h"
#include "io/store/QoApplicationInterface.h"
#include "platform/mfc/DocView.h"
#include "settings/undo/QoUndoManager.h"

class OntoforgeChildFrame;

class QoXMLDocument : public QoDocument
{
public:
    using QoDocument::QoDocument;

    // Reads the record's text; false (the text as it was) when the location cannot be read.
    virtual bool LoadData(QoString* failure);
    // After the load: the document shows in its frame when asked.
    virtual bool OnOpened(bool flag, bool show, int view) = 0;
    virtual void RefreshFromFile() {}
    virtual void ShowTextView() {}
    const std::u16string& GetText() const { return text; }
    // The text a view commits to the document.
    void SetText(const std::u16string& committed) { text = committed; }
    // The history that the document's views share.
    QoUndoManager* GetUndoManager() { return &undoManager; }

protected:
    std::u16string text;
    QoUndoManager undoManager;
};

class OntoforgeDoc : public CDocument, public QoXMLDocument, public QoLoadedFilesDocument
{
    DECLARE_DYNCREATE(OntoforgeDoc)
public:
    OntoforgeDoc();
    ~OntoforgeDoc() override;

    // The graph element's and the framework document's part.
    QoString GetPathName() const override;
    void SetPathName(const QoString& path) override;
    void SetModified(bool modified) override;
    bool IsModified() const override { return m_bModified != FALSE; }
    BOOL IsModified() override { return m_bModified; }
    bool Reload(QoXMLFileError& error) override;
    QoXMLView* GetActiveView() override { return nullptr; }
    QoString GetTitle() const override { return QoString(m_strTitle.c_str()); }
    void SetTitle(const QoString& title) override;
    void SetTitle(LPCWSTR title) override;
    bool OpenDocument(const QoString& path) override;
    void CloseDocument() override { OnCloseDocument(); }
    bool OnOpened(bool flag, bool show, int view) override;
    // Only a document shown in its frame closes when its file leaves the store.
    void OnRecordRemoved() override
    {
        if (childFrame != nullptr)
            QoXMLDocument::OnRecordRemoved();
    }

    // Shows the document's frame again when it has none (a document that lost it).
    bool EnsureFrame();
    OntoforgeChildFrame* GetChildFrame() const { return childFrame; }
    void SetChildFrame(OntoforgeChildFrame* frame) { childFrame = frame; }
    bool IsNewUntitled() const { return newUntitled; }
    void SetNewUntitled(bool on) { newUntitled = on; }
    // The view kind the document shows: 1 the text, 3 the RDF/OWL view, 10 before its first view.
    void SetViewKind(int kind) { viewKind = kind; }
    // The switches of the view chooser's tabs: the text (kind 1) or the RDF/OWL view (kind 3).
    virtual bool ShowTextOnly() { return ShowView(1, false, false); }
    virtual bool ShowModelOnly() { return ShowView(3, false, false); }
    // Shows the view of the kind; false when there is none of that kind (the RDF/OWL view does not
    // exist yet), and the document stays with the view it shows.
    bool ShowView(int kind, bool refresh, bool force);
    // Brings the main frame's details bar in line with the view shown; there is no details bar yet.
    void RefreshDetailsBar() {}

    void OnCloseDocument() override;

private:
    OntoforgeChildFrame* childFrame = nullptr;
    bool newUntitled = false;
};
