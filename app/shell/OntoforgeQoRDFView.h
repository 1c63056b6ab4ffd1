#pragma once

// The application's RDF/OWL view: the generic view with the application's command ids for its edit
// commands, and a text maintainer that writes the model into the document's text only when the
// model changed since the text was last in step with it. Also the I/O event sink the document hands
// to its readers and writers.

#include <cstdint>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoRDFView.h"
#include "io/store/QoXMLDataMaintainer.h"
#include "settings/undo/QoUndoManager.h"

class OntoforgeQoRDFView;

class OntoforgeRDFViewXMLDataMaintainer : public QoXMLDataMaintainer
{
public:
    explicit OntoforgeRDFViewXMLDataMaintainer(OntoforgeQoRDFView* view) : view(view) {}

    QoXMLFileStorageRecord* GetRecord() override;
    // The document's text as a buffer; none without a document.
    QoTextFrameBuffer GetTextBuffer();
    // Writes the model into the text unless it is in step already; false when the write failed.
    bool UpdateText();
    bool Update() override { return UpdateText(); }
    void GetUpdatedDocument(QoXMLDataMaintainerDocument& out) override;

private:
    OntoforgeQoRDFView* view; // owns this maintainer
};

class OntoforgeQoRDFView : public QoRDFView, public OntoforgeDocModelLink, public QoUndoListener
{
    DECLARE_DYNCREATE(OntoforgeQoRDFView)
public:
    OntoforgeQoRDFView();
    ~OntoforgeQoRDFView() override;

    // The application's command for one of the view's edit commands; defaultId for any other.
    static UINT MapCommandId(UINT defaultId, UINT viewCommand);
    static UINT GetPrintCommandId() { return 57607; }
    // Runs the document's "Reload all Imports" command.
    void ReloadImports();

    bool RebuildModel(bool checkSyntax) override;
    void OnUndoStepEnd(morvane::utility::UndoStep* step) override;
    void OnUndoChanged(QoUndoManager* manager) override;
    // Listens to the document's history from now on (a model's undo and redo change the model).
    void ListenTo(QoUndoManager* manager);

    // --- what the document asks of its model ---
    bool UpdateText() override;
    bool RebuildModelFromText(bool syntaxCheck) override { return RebuildModel(syntaxCheck); }
    bool WriteModelAs(bool nTriples, std::u16string& out) override;
    void OnDisplayModeShown() override;

    OntoforgeRDFViewXMLDataMaintainer* GetMaintainer() const
    {
        return static_cast<OntoforgeRDFViewXMLDataMaintainer*>(dataMaintainer.get());
    }
    bool IsTextInStep() const { return m_bTextInStep; }
    // The model's change counter and the one the text was last written at (or read from).
    uint64_t GetModelChanges() const { return modelChanges; }
    uint64_t GetTextChanges() const { return textChanges; }
    void SetTextChanges(uint64_t changes) { textChanges = changes; }
    void NoteModelChanged() { ++modelChanges; }
    // How many times the model was written into the text.
    int GetTextWrites() const { return textWrites; }
    void SetTextInStep(bool on) { m_bTextInStep = on; }
    void CountTextWrite() { ++textWrites; }

    // --- the application's commands of the view (QoRDFView_Commands.cpp) ---
    UINT GetMenuCommandId(UINT menuId, UINT captionId) override;
    // The caption of an action command's action; 0 for any other command.
    static UINT CaptionOfCommand(UINT command);

protected:
    DECLARE_MESSAGE_MAP()
    void OnUpdateFindNext(CCmdUI* ui);
    void OnUpdateDelete(CCmdUI* ui);
    void OnUpdateExpandPrefixes(CCmdUI* ui);
    void OnUpdateBaseURI(CCmdUI* ui);
    void OnSaveDiagramAsImage();
    void OnUpdateSaveDiagramAsImage(CCmdUI* ui);
    void OnActionCommand(UINT id);
    void OnUpdateActionCommand(CCmdUI* ui);

private:
    bool m_bTextInStep = true;
    uint64_t modelChanges = 0;
    uint64_t textChanges = 0;
    int textWrites = 0;
    QoUndoManager* listened = nullptr;
};

class OntoforgeIOEventHandler : public QoIODefaultEventHandler
{
public:
    static OntoforgeIOEventHandler& Instance();
};
