#pragma once

// The program's document: an RDF/XML or N-Triples file, its text kept by its file record and shown
// in the text view. The XML document base below holds what every XML document of the framework does
// when it opens and reloads.

#include <string>

#include "app/shell/QoDocument.h"
#include "rdf/model/QoRDFProblem.h"
#include "io/store/QoApplicationInterface.h"
#include "platform/mfc/DocView.h"
#include "settings/undo/QoUndoManager.h"

class OntoforgeChildFrame;
class CFileDialog;

// What the document asks of its RDF/OWL view when it saves, exports and switches notation. The view
// answers through this until it joins the document itself.
class OntoforgeDocModelLink
{
public:
    virtual ~OntoforgeDocModelLink() = default;
    // Brings the document text up to date with the model; false when the model refused (nothing is
    // saved then).
    virtual bool UpdateText() = 0;
    // Builds the model again from the document text; false when the text could not be read.
    virtual bool RebuildModelFromText(bool syntaxCheck) = 0;
    // The model written in the other notation (N-Triples or RDF/XML); false when it cannot be.
    virtual bool WriteModelAs(bool nTriples, std::u16string& out) = 0;
};

// The line (from 1) of a text position: CR, LF and CR LF each end one line.
int QoLineOfOffset(const std::u16string& text, size_t offset);
// The line end a text uses first (CR LF, CR or LF); LF for a text without one.
const char16_t* QoTextLineEnd(const std::u16string& text);
// The number (from 1) of the filter entry whose pattern is the extension, 0 when none is.
unsigned QoFilterIndexForExtension(const std::u16string& filter, const std::u16string& extension);
// Whether a path's extension names N-Triples: "nt" in any letter case.
bool QoIsNTriplesPath(const std::u16string& path);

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
    // Shows where a problem of the error pane lies: a model item selected in the views, a loader
    // position in the text; false when the document cannot show it.
    virtual bool ShowProblemPosition(const QoSymbol& target)
    {
        (void)target;
        return false;
    }
    // The problems the document's checks listed last, which the error pane's clear command empties;
    // null when the document keeps none.
    virtual QoRDFProblemList* GetProblemList() { return nullptr; }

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
    // The text view while the document shows its text; the view whose edits a save commits.
    QoXMLView* GetActiveView() override;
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

    // --- notation and title ---
    bool IsNTriplesName() const;
    bool IsNTriples() const { return nTriples; }
    void SetNTriples(bool on) { nTriples = on; }
    // The frame's caption: the title, " *" after it while modified.
    QoString GetFrameTitle() const;
    void SetModifiedFlag(BOOL modified = TRUE) override;

    // --- saving and export ---
    virtual bool SaveDocument(bool saveAs, bool toURL, const QoString& path);
    virtual int WriteDocument(bool saveAs, bool toURL, const QoString& path);
    virtual BOOL DoSave(LPCWSTR path, BOOL replace = TRUE);
    virtual BOOL DoFileSave();
    BOOL SaveModified() override;
    // The save question; optionResult takes "Yes to all" when the dialog gave it.
    bool AskToSave(bool showPrompt, bool promptOption, bool* optionResult);
    // The file chooser for a save (kind 2) or an export (kind 0 RDF/XML, 1 N-Triples); the chosen path
    // in path.
    bool AskFileName(QoString& path, bool saveAs, bool isExport, int exportKind);
    void OnSaved(const QoString& path);
    void ReportSaveError(const QoString& path, const QoString& error);
    bool Export(int kind);
    bool IsSavedNamedDocument() const { return !m_strPathName.empty() && !newUntitled; }
    // The chooser AskFileName shows, set up; tests look at it instead of showing it.
    void PrepareFileDialog(CFileDialog& dialog, const QoString& path, bool saveAs, bool isExport,
                           int exportKind) const;
    // Shows the chooser (a seam for tests): IDOK with the chosen path, or IDCANCEL.
    virtual INT_PTR RunFileDialog(CFileDialog& dialog, std::u16string& chosen);
    // The line (from 1) that an error at the offset of the document text lies on.
    int LineOfTextOffset(size_t offset) const { return QoLineOfOffset(text, offset); }
    void SetModelLink(OntoforgeDocModelLink* link) { modelLink = link; }
    OntoforgeDocModelLink* GetModelLink() const { return modelLink; }

protected:
    DECLARE_MESSAGE_MAP()
    void OnFileSave();
    void OnFileSaveAs();
    void OnExportXML();
    void OnExportNTriples();
    void OnUpdateNTriples(CCmdUI* ui);
    void OnUpdateDisabled(CCmdUI* ui);

private:
    // Writes the document text to the location; false with the error's text.
    bool WriteTextTo(const QoString& location, bool takeLocation, QoString& error);
    // The text the views and the model hold now, committed to the document.
    bool CollectText();

    OntoforgeChildFrame* childFrame = nullptr;
    OntoforgeDocModelLink* modelLink = nullptr;
    bool newUntitled = false;
    bool nTriples = false;
};
