#pragma once

// The RDF/OWL view of a document: it owns the document's RDF model, rebuilt from the document's
// text whenever the user comes to this view, and writes the model back into the text before the
// text is shown or saved. The text is the master: a text that does not read leaves an empty model
// that writes nothing, so the text the user typed is what stays and what is saved.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "app/shell/QoRDFView_RDFMessageReceiver.h"
#include "app/shell/QoView.h"
#include "platform/mfc/DocView.h"
#include "rdf/model/QoRDFProblem.h"

class QoDocument;
class QoRDFDocumentContext;
class QoRDFUndoStep;
class QoRDFView;
class QoXMLDocument;
class QoXMLFileStorage;

// The kinds of the tabs of the view's two rows; the kind, not the position, names a tab.
enum QoRDFViewTabKind : int32_t
{
    QoRDFViewTabClasses = 0,
    QoRDFViewTabProperties = 1,
    QoRDFViewTabInstances = 2,
    QoRDFViewTabAllDifferent = 3,
    QoRDFViewTabOntologies = 4,
    QoRDFViewTabInstancesForClass = 5,
    QoRDFViewTabClassProperties = 6,
    QoRDFViewTabDomainsForProperty = 7,
};

// The grid mode that a tab kind selects (8: empty), and the string of its caption; "Instances"
// reads "Resources" at level RDF and without a model.
int32_t QoRDFViewGridModeOfTab(int32_t kind);
uint32_t QoRDFViewTabCaptionId(int32_t kind, int32_t level, bool hasContext);
// The upper row's tabs at a language level, in their order.
std::vector<int32_t> QoRDFViewUpperTabs(int32_t level);
// What the lower row holds when the upper row's tab of the kind is selected.
std::vector<int32_t> QoRDFViewLowerTabs(int32_t upperKind);
// The upper tab of a node's display type (class, property, instance, ontology, all-different set),
// -1 for any other.
int32_t QoRDFViewTabOfDisplayType(int32_t displayType);

// Opens one undo step of the view's document for one edit command; the step ends with the scope.
class QoRDFUndoStepBegin : public QoUndoStepBegin
{
public:
    explicit QoRDFUndoStepBegin(QoRDFView* view);
    QoRDFUndoStep* GetStep() const;
};

class QoRDFView : public CView, public QoXMLView
{
    DECLARE_DYNCREATE(QoRDFView)
public:
    QoRDFView();
    ~QoRDFView() override;

    // --- the model and the text ---
    // Replaces the model with one read from the document's text; false when the text did not read
    // (the model is then empty and writes nothing until a rebuild reads).
    virtual bool RebuildModel(bool checkSyntax);
    bool Rebuild() override { return RebuildModel(true); }
    // Levels: 0 RDF, 1 RDFS, 2 OWL Full, 3 OWL DL, 4 OWL Lite.
    void SetLanguageLevel(int32_t level);
    int32_t GetLanguageLevel() const;
    virtual void OnLanguageLevelChanged(int32_t /*level*/) {}
    virtual bool CheckSyntax(QoRDFProblemList& problems);
    virtual bool CheckSemantics(QoRDFProblemList& problems);
    // Writes the model into the document's text as RDF/XML; false, the text unchanged, while the
    // last rebuild failed and when the writer refuses (its problems are shown).
    virtual bool WriteModelToData();
    // The document's text as the model gives it. False when the model may not write (a failed
    // rebuild: out is the text as it stands) or the writer refused (out is the text as it stands,
    // and the problems are shown): a save must then not report success over an unwritten model.
    virtual bool GetDocumentText(QoString& out);
    void GetTextInto(QoString& out) override { GetDocumentText(out); }

    // --- undo hooks ---
    morvane::utility::UndoStep* CreateUndoStep() override;
    void EndUndoStep(morvane::utility::UndoStep* step) override { OnUndoStepEnd(step); }
    // A step with parts (or none at all) marks the document modified; an empty one leaves the stack.
    virtual void OnUndoStepEnd(morvane::utility::UndoStep* step);

    // Ends in-place editing in the view's panes; none edits yet.
    virtual bool EndEditing(bool /*commit*/) { return true; }
    // A problem's item; null without the details diagram, which this view does not have yet.
    void* GoToProblemTarget(const QoSymbol& problem);

    // --- what the document and the application set ---
    void SetProblemReceiver(QoRDFView_RDFMessageReceiver* receiver) { problemReceiver = receiver; }
    virtual QoRDFView_RDFMessageReceiver* GetProblemReceiver() { return problemReceiver; }
    void SetTriples(bool on) { triples = on; }
    bool IsTriples() const { return triples; }
    // The store the documents are read through; the program's own when none is set.
    void SetFileStorage(QoXMLFileStorage* storage) { fileStorage = storage; }
    QoXMLFileStorage* GetFileStorage() const;
    bool IsLoadFailed() const { return loadFailed; }
    // What the view shows after a failed rebuild: the first error's text, else "Unknown parse error.".
    QoString DescribeLoadFailure() const;
    QoRDFDocumentContext* GetDocumentContext() const { return documentContext.get(); }
    // "OnOpenAction" of the view settings: 0 reads no imports, 1 and 2 read them (the validation
    // of 2 is the application's, after opening).
    void SetOnOpenAction(int32_t action) { onOpenAction = action; }
    bool IsModelChanged() const { return modelChanged; }
    void SetModelChanged(bool on) { modelChanged = on; }

    // --- tabs and modes ---
    bool IsGlobalsMode() const { return globalsMode; }
    // The upper row's tabs for the level, keeping the selected kind when it is among them.
    void RebuildTabs();
    // Selects a tab of a row (0 upper, 1 lower) as the user would.
    void SelectTab(int32_t row, int32_t kind);
    const std::vector<int32_t>& GetTabs(int32_t row) const { return rows[row].tabs; }
    int32_t GetSelectedTab(int32_t row) const;
    int32_t GetGridMode(int32_t row) const { return rows[row].gridMode; }

    // --- the view base ---
    int GetViewKind() override { return 3; }
    void Invalidate(bool erase) override;
    void SuspendRedraw() override {}
    void ResumeRedraw(bool) override {}
    bool EnableWindows(bool) override { return true; }
    void OnDraw(CDC* dc) override;

protected:
    // The grids follow the model and the tabs; no-ops until the grids are joined to the view.
    virtual void RefillGrids() {}

private:
    struct TabRow
    {
        std::vector<int32_t> tabs;
        int32_t selected = -1;
        int32_t gridMode = 8;
    };
    void OnSelChange(int32_t row);
    void ShowProblems(bool always);
    QoXMLDocument* XMLDocument() const;
    // The document's text into the store's record, so that the readers read what the user sees.
    QoString PrepareRecord();

    QoRDFView_RDFMessageReceiver* problemReceiver = nullptr;
    bool modelChanged = true;
    int32_t firstRowHeight = 0;
    float rowShare = 50.0f;
    bool triples = false;
    bool globalsMode = true;
    std::unique_ptr<QoRDFDocumentContext> documentContext;
    bool loadFailed = false;
    QoXMLFileStorage* fileStorage = nullptr;
    int32_t onOpenAction = 0;
    TabRow rows[2];
};
