#pragma once

// The program's document: an RDF/XML or N-Triples file, its text kept by its file record and shown
// in the text view. The XML document base below holds what every XML document of the framework does
// when it opens and reloads.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "app/shell/QoDocument.h"
#include "io/store/QoApplicationInterface.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/WndMessages.h"
#include "rdf/model/QoRDFProblem.h"
#include "settings/undo/QoUndoManager.h"

struct QoIOAccessOptions;

class OntoforgeChildFrame;
class QoXMLData;
class OntoforgeQoRDFView;
class QoRDFUndoStep;
class QoRDFView;
class QoRDFView_RDFMessageReceiver;
class QoRDFView_TabbedViews;
class QoXMLScintillaTextView;
class CFileDialog;
struct QoRDFProblemEntry;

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

// A document's text: one immutable string, which the file record's text buffer may hold as well, so
// that an opened file's text is in memory once. Assigning puts a new string in its place; whoever
// holds the old one keeps it unchanged.
class QoSharedText
{
public:
    QoSharedText() = default;
    QoSharedText& operator=(std::u16string replacement)
    {
        text = std::make_shared<const std::u16string>(std::move(replacement));
        return *this;
    }
    // Takes a text that others may share as well: it is never changed, only replaced.
    void Adopt(std::shared_ptr<const std::u16string> shared) { text = std::move(shared); }
    const std::u16string& Get() const
    {
        static const std::u16string empty;
        return text ? *text : empty;
    }
    operator const std::u16string&() const { return Get(); }
    const std::shared_ptr<const std::u16string>& Share() const { return text; }
    size_t size() const { return Get().size(); }
    const char16_t* data() const { return Get().data(); }

private:
    std::shared_ptr<const std::u16string> text;
};

// A text buffer over a shared text, which it keeps alive.
QoTextFrameBuffer QoSharedTextBuffer(const QoSharedText& text);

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
    const std::u16string& GetText() const { return text.Get(); }
    // A buffer over the text that keeps it as it is now, whatever the document holds later.
    QoTextFrameBuffer GetSharedTextBuffer() const { return QoSharedTextBuffer(text); }
    // The text a view commits to the document.
    void SetText(const std::u16string& committed) { text = committed; }
    // The tree that the opening of a record has just parsed, with its blank text, from the text
    // the record holds in memory; offered to the document that the opening makes (null withdraws
    // it), whose first model reads it in place of parsing the same text again.
    static void OfferParsedTree(const QoXMLData* tree, const QoTextFrameBuffer& source);
    // Whether the record still holds the offered tree, unchanged, and the text it came from, which
    // is the document's text. Asked once: a later read parses again.
    bool TakeParsedTreeFor(QoXMLFileStorageRecord* record);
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
    QoSharedText text;
    QoUndoManager undoManager;

private:
    const QoXMLData* parsedTree = nullptr;
    uint32_t parsedTreeStamp = 0;
    QoTextFrameBuffer parsedTreeSource;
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

    // Shows the document's frame again when it has none (a document that lost it), with the view
    // of its kind.
    bool EnsureFrame();
    OntoforgeChildFrame* GetChildFrame() const { return childFrame; }
    // The frame that shows the document; a frame going away takes the views with it.
    void SetChildFrame(OntoforgeChildFrame* frame);
    bool IsNewUntitled() const { return newUntitled; }
    void SetNewUntitled(bool on) { newUntitled = on; }
    // The view kind the document shows: 1 the text, 3 the RDF/OWL view, 10 before its first view.
    void SetViewKind(int kind) { viewKind = kind; }
    int GetPreviousViewKind() const { return previousViewKind; }
    // The switches of the view chooser's tabs: the text (kind 1) or the RDF/OWL view (kind 3).
    virtual bool ShowTextOnly() { return ShowView(1, false, false); }
    virtual bool ShowModelOnly() { return ShowView(3, false, false); }
    void ShowTextView() override { ShowView(1, false, false); }
    // Shows the view of the kind, keeping text and model in step; false when it could not be filled
    // (a text that does not read refuses the RDF/OWL view), and the document stays with the view it
    // shows.
    bool ShowView(int kind, bool refresh, bool force) override;
    bool SwitchView(int kind, bool force);
    // The view of the kind (1 text, 3 RDF/OWL), set up for this document; existed tells whether it
    // had been set up before. Null for other kinds and without the frame's views.
    void* GetView(int kind, bool* existed) override;
    void ActivateView(void* view) override;
    bool ShowInitialView(bool refill, int kind);
    // Builds the model from the text while the text is shown; whether it read without errors.
    bool RebuildModelFromText(bool check);
    // The last read failure as one error line in the problem pane, the text shown.
    void ReportLoadError();
    void AddLoadProblem(const QoRDFProblemEntry& problem);
    // Shows the place of a problem line (a character range, a line, or the model's item).
    bool ShowProblemPosition(const QoSymbol& target) override;
    // The RDF/OWL view's problem list; null without the view or its model.
    QoRDFProblemList* GetProblemList() override;
    void ScrollTextIntoView(long long start, long long end);
    void RefreshFromFile() override;
    // The view not shown is out of date once the document is edited.
    void* MarkOtherViewStale();
    void ActivateCurrentView();
    // The frame shown with the view of the current kind.
    void ShowFrame();
    // Brings the main frame's details pane in line with the view shown: the RDF/OWL view's focus item,
    // or nothing once the text is shown.
    void RefreshDetailsBar();
    QoXMLScintillaTextView* GetTextView() const { return textView; }
    OntoforgeQoRDFView* GetModelView() const { return modelView; }
    // The tabbed view of the frame, when the frame holds one.
    QoRDFView_TabbedViews* GetTabbedViews() const;
    // Where problems are listed: the main frame's error pane; a test may set its own.
    QoRDFView_RDFMessageReceiver* GetProblemReceiver() const;
    static void SetProblemReceiverOverride(QoRDFView_RDFMessageReceiver* receiver);
    bool IsStale(int kind) const { return kind == 1 ? textStale : modelStale; }

    void OnCloseDocument() override;

    // --- view commands ---
    // The level of the RDF/OWL view's model, 0 without a model.
    int GetModelLevel() const;
    bool IsModelViewShown() const;
    // The RDF/OWL view's level, when the view exists.
    void SetModelLevel(int level);
    // A level chosen by its text in the toolbar's combo box; while the text is shown it is read at
    // that level first, and the view takes the level only when it read. Other texts do nothing.
    void ChooseLevelText(const std::u16string& text);
    // The syntax (or semantics) check of the model, read again from the text while the text is shown;
    // the problems go to the error pane. Whether the check passed.
    bool RunCheck(bool semantics);

    // Tools > URIref Prefixes: the prefix table of the model, while the RDF/OWL view is shown.
    void OnPrefixes();
    void OnUpdatePrefixes(CCmdUI* ui);

    // --- File > Encoding ---
    void OnEncoding();
    void OnUpdateEncoding(CCmdUI* ui);
    // The encoding File > Encoding starts from: the model's while the RDF/OWL view is shown, else the
    // record's.
    QoString GetCurrentEncodingName() const;
    // The byte order of the record's wide encodings: 1 little-endian, 2 big-endian.
    int GetByteOrder() const;
    // What the dialog's OK does: the byte order taken over (the document modified when it changed),
    // and a different name applied in one undo step.
    void ChangeEncoding(const QoString& name, int byteOrder);
    // The declaration (while the text is shown), the model and the record take the encoding; with a
    // step, the encoding replaced is recorded there for the view's undo (the model view when null).
    // syncMark: the file record's synchronisation mark to give back (an undo or redo); null for a new
    // change, which sets the mark to the undo depth when it has a step.
    void ApplyEncoding(const QoString& name, QoRDFUndoStep* step, QoRDFView* view = nullptr,
                       const int32_t* syncMark = nullptr);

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
    static constexpr UINT kLevelFirst = 32842;
    static constexpr UINT kLevelLast = 32846;
    void OnLevel(UINT id);
    void OnUpdateLevel(CCmdUI* ui);
    void OnLevelCombo();
    void OnUpdateLevelCombo(CCmdUI* ui);
    void OnShowBlankNodes();
    void OnUpdateShowBlankNodes(CCmdUI* ui);
    void OnShowComments();
    void OnUpdateShowComments(CCmdUI* ui);
    void OnSyntaxCheck();
    void OnSemanticsCheck();
    void OnUpdateSemanticsCheck(CCmdUI* ui);
    void OnReloadImports();

private:
    // Writes the document text to the location; false with the error's text. A server location is
    // written with the access options when given (the login of the URL dialog).
    bool WriteTextTo(const QoString& location, bool takeLocation, QoString& error,
                     const QoIOAccessOptions* access = nullptr);
    // The text the views and the model hold now, committed to the document.
    bool CollectText();

    // Fills the text view with the document's text (not an edit of the user's).
    void FillTextView(const std::u16string& fill);
    // The text view's text into the document, when the text view holds it.
    void CommitTextView();
    void ShowViewWindow(int kind);
    // The document has been shown in its frame, with one of its views.
    bool IsDisplayed() const;

    OntoforgeChildFrame* childFrame = nullptr;
    OntoforgeDocModelLink* modelLink = nullptr;
    QoXMLScintillaTextView* textView = nullptr;
    OntoforgeQoRDFView* modelView = nullptr;
    int previousViewKind = 3;
    // The first successful display of the document in its frame has happened.
    bool displayed = false;
    bool textStale = false;
    // The load problem when the model has no context to keep it.
    QoRDFProblemList loadProblems;
    bool modelStale = false;
    bool newUntitled = false;
    bool nTriples = false;
};
