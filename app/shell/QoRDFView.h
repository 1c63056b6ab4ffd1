#pragma once

// The RDF/OWL view of a document: it owns the document's RDF model, rebuilt from the document's
// text whenever the user comes to this view, and writes the model back into the text before the
// text is shown or saved. The text is the master: a text that does not read leaves an empty model
// that writes nothing, so the text the user typed is what stays and what is saved.
//
// The view shows the model in one of two modes: the globals grids (a splitter of two rows, each a
// tab control with a grid; the lower row lists what belongs to the item selected above) or the
// details diagram of one item. The panes exist as objects from construction, so the model, the tabs
// and the grids' rows work without a window too; OnCreate makes their windows.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "app/shell/QoRDFView_RDFMessageReceiver.h"
#include "app/shell/QoView.h"
#include "platform/mfc/DocView.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/views/QoRDFView_GlobalsGrid.h"
#include "rdf/views/QoRDFView_RelDispHost.h"

class CMenu;
class QoDocument;
class QoRDFDocumentContext;
class QoRDFUndoStep;
class QoRDFView;
class QoRDFView_Details_Graph;
class QoRDFView_RelDisp;
class QoRDFView_RelDispRenderingbase;
class QoRDFView_PrintView;
class QoRDFView_SplitterWnd;
class QoRDFView_TabControl;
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

class QoRDFView : public CView, public QoXMLView, public QoRDFView_RelDispHost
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
    // The view has just shown its grids or its diagram in place of the other.
    virtual void OnDisplayModeShown() {}
    virtual bool CheckSyntax(QoRDFProblemList& problems);
    virtual bool CheckSemantics(QoRDFProblemList& problems);
    // "Reload all Imports": the imported documents leave the model and are read again (at RDF and
    // RDFS with the namespace imports), then the type flags and the load-time check; the problems
    // are shown. The view goes back to its grids. False without a model.
    bool ReloadAllImports();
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

    // --- edit commands ---
    // Runs entry index of the node's action table in one undo step; a failed action leaves nothing
    // and shows its message. Refresh refills both grids.
    bool RunActionAt(const QoRDFGUINode& node, int32_t index, const QoString& value, bool refresh) override;
    // Entry index of every node's table in one undo step: all succeed or none stays.
    bool RunActionOnItems(const QoRDFGUINodeList& nodes, int32_t index, const QoString& value, bool refresh);
    // Undo (true) or Redo (false) of the document's undo manager; a running in-place edit is
    // cancelled instead.
    void UndoRedo(bool undo);
    // Delete: the selected rows of the upper grid, or the diagram's root in details mode.
    void OnDelete() override;
    // Shows a failed action's message; a box by default.
    virtual void ShowActionMessage(const QoString& message);

    // --- the view's commands and menus (QoRDFView_Commands.cpp) ---
    // Runs one action of a node in its own undo step: the diagram is rebuilt in place and both grids
    // refilled; what the action added is gone to (and edited in place for a new name or text); a
    // failure leaves the model as it was and shows the action's message. Whether the action ran and
    // succeeded.
    bool RunAction(const QoRDFGUINode& node, const QoRDFGUIAction& action);
    // The grid menus' entries: a create action of the background menu, an action on the selection.
    bool RunCreateAction(const QoRDFGUIAction& action);
    bool RunSelectionAction(const QoRDFGUIAction& action);
    // The actions offered for the upper grid's selection; their number.
    int32_t CollectSelectionActions(std::vector<QoRDFGUIAction>& actions);
    // An action command: every listed action of the diagram's focus node with the caption's id.
    void RunCommandAction(UINT captionId);
    void UpdateCommandAction(UINT captionId, CCmdUI* ui);
    bool IsCommandActionEnabled(UINT captionId);
    // The id a listed action's menu item carries: the command that shows it on a toolbar, or the
    // menu id as it is.
    virtual UINT GetMenuCommandId(UINT menuId, UINT /*captionId*/) { return menuId; }
    // The context menus; a point of (-1, -1) asks for the menu from the keyboard, shown at the focus
    // item (details mode) or the current row (globals mode).
    void OnContextMenu(CWnd* window, CPoint screen);
    void OnMenuAction(UINT id);
    // The items of the last context menu, as shown (id 0: a separator).
    const std::vector<std::pair<UINT, QoString>>& GetLastMenuItems() const { return lastMenuItems; }
    // "Find next" in the diagram with the program's search settings.
    void FindNext();
    bool CanFindNext() const;
    // "&Expand URIref prefixes": toggles the context's prefix mode.
    void ToggleExpandPrefixes();
    bool CanToggleExpandPrefixes() const;
    // "&Base URI..." and "&Find" run their dialogs.
    virtual void RunBaseURIDialog();
    virtual void RunFindDialog();
    // Delete's enabling.
    bool CanDelete() const;
    // "Save Diagram As Image...": with no path the file dialog asks; false when nothing was written.
    bool SaveDiagramAsImage(const QoString& path = QoString());
    bool CanSaveDiagramAsImage() const;
    // "&Print..." and "Print Pre&view": the diagram through the print options dialog.
    void PrintDiagram();
    // Shows a built context menu; the chosen command comes back as WM_COMMAND.
    virtual void TrackContextMenu(CMenu& menu, CPoint screen);
    // The print view that prints the diagram, made on first use.
    QoRDFView_PrintView& GetPrintView();
    static constexpr UINT kContextMenuMessage = 0x007B; // WM_CONTEXTMENU

    // Ends in-place editing in the diagram and both grids; always true.
    virtual bool EndEditing(bool commit);
    bool IsEditing() const;
    // Goes to the item that a problem names: selects it in the upper grid under its tab. The node
    // gone to, or the null node when no tab lists it.
    QoRDFGUINode GoToProblemNode(const QoSymbol& problem);
    // The same, the node's item as an opaque handle (null for none).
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
    // The details pane; the grids and the diagram are told of it too.
    void SetDetailsBar(QoRDFView_Details_Graph* bar);
    QoRDFView_Details_Graph* GetDetailsBar() const { return detailsBar; }
    // Set by the application while its child frames are maximized: a new view's upper row then
    // takes 3/5 of the main window's document area.
    static void SetChildFramesMaximized(bool on);
    static bool GetChildFramesMaximized();

    // --- tabs and modes ---
    bool IsGlobalsMode() const override { return globalsMode; }
    // Globals mode (the grids) or details mode (the diagram of one item).
    void ShowGlobals(bool on) override;
    // Shows the node in the details diagram; nothing for a detached node.
    void ShowDetails(const QoRDFGUINode& node) override;
    void LayoutGlobals();
    void LayoutDetails();
    void LayoutCurrentMode();
    // The upper row's tabs for the level, keeping the selected kind when it is among them.
    void RebuildTabs();
    // Refills both grids in their modes.
    void RefreshGrids();
    bool IsAllDifferentTab() const;
    bool GetShowBlankNodes() const override;
    void SetShowBlankNodes(bool on);
    bool GetShowComments() const;
    void SetShowComments(bool on);
    // Selects a tab of a row (0 upper, 1 lower) as the user would.
    void SelectTab(int32_t row, int32_t kind);
    std::vector<int32_t> GetTabs(int32_t row) const;
    // The captions of a row's tabs as shown.
    std::vector<QoString> GetTabCaptions(int32_t row) const;
    int32_t GetSelectedTab(int32_t row) const;
    int32_t GetGridMode(int32_t row) const;
    // The names of a row's grid, one per row, as the grid shows them.
    std::vector<QoString> GetGridRowNames(int32_t row) const;
    QoRDFView_GlobalsGrid* GetGrid(int32_t row) const;
    QoRDFView_TabControl* GetTabControl(int32_t row) const;
    QoRDFView_SplitterWnd* GetSplitter() const { return splitter.get(); }
    QoRDFView_RelDisp* GetDetailsDiagram() const { return relDisp.get(); }
    int32_t GetFirstRowHeight() const { return firstRowHeight; }
    float GetRowShare() const { return rowShare; }

    // --- what the grids ask ---
    void ShowGridBackgroundMenu(CPoint screen) override;
    QoRDFView_GlobalsGrid* GetSiblingGrid(const QoRDFView_GlobalsGrid* grid) override;
    bool GetNamespaceColor(const QoSymbol& namespaceText, COLORREF& colour) const override;
    void GetViewFont(int32_t entry, LOGFONTW& font, COLORREF& colour) const override;

    // --- what the detail diagram asks ---
    bool HasAction(const QoRDFGUINode& node, int32_t index) override;
    bool RunValueAction(const QoRDFGUINode& node, int32_t index, const QoString& value) override;
    bool RunMoveAction(const QoRDFGUINode& node, int32_t index, const QoRDFGUINode& target) override;
    bool FillActionChoices(const QoRDFGUINode& node, int32_t category, QoRDFView_ChoiceSet& choices) override;
    QoRDFView_RelDispSettings GetDiagramSettings() const override;

    // --- the view base ---
    int GetViewKind() override { return 3; }
    void Invalidate(bool erase) override;
    void InvalidateAll(bool erase) { Invalidate(erase); }
    void SuspendRedraw() override;
    void ResumeRedraw(bool redrawNow) override;
    bool EnableWindows(bool) override { return true; }
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;

protected:
    DECLARE_MESSAGE_MAP()
    // Command handlers of the view's map.
    void OnEditUndo() { UndoRedo(true); }
    void OnEditRedo() { UndoRedo(false); }
    void OnUpdateEditUndo(CCmdUI* ui);
    void OnUpdateEditRedo(CCmdUI* ui);
    void OnEditFind() { RunFindDialog(); }
    void OnUpdateEditFind(CCmdUI* ui);
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnUpdateEditCopy(CCmdUI* ui);
    void OnUpdateEditCut(CCmdUI* ui);
    void OnUpdateEditPaste(CCmdUI* ui);
    void OnFilePrint() { PrintDiagram(); }
    // The toolkit's context-menu request, from the mouse or the keyboard, as WM_CONTEXTMENU.
    void BindContextMenuRequests();
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int width, int height);
    // The grids follow the model and the tabs.
    virtual void RefillGrids();

private:
    friend class QoRDFView_SplitterWnd;
    void CreateGlobalsPanes();
    void ShowProblems(bool always);
    QoXMLDocument* XMLDocument() const;
    // The document's text into the store's record, so that the readers read what the user sees.
    QoString PrepareRecord();
    // One entry of a node's table on an open step; false and the step emptied when it failed.
    bool RunEntry(const QoRDFGUINode& node, int32_t index, const QoString& value, QoRDFUndoStep* step,
                  bool& ran);

    // The diagram's layout outlives the diagram.
    std::unique_ptr<QoRDFView_RelDispRenderingbase> relDispRendering;
    std::unique_ptr<QoRDFView_RelDisp> relDisp;
    QoRDFView_RDFMessageReceiver* problemReceiver = nullptr;
    bool modelChanged = true;
    std::unique_ptr<QoRDFView_SplitterWnd> splitter;
    int32_t firstRowHeight = 0;
    float rowShare = 50.0f;
    std::unique_ptr<QoRDFView_TabControl> upperTabs;
    std::unique_ptr<QoRDFView_GlobalsGrid> upperGrid;
    QoRDFView_GlobalsGridCell upperModel;
    std::unique_ptr<QoRDFView_TabControl> lowerTabs;
    std::unique_ptr<QoRDFView_GlobalsGrid> lowerGrid;
    QoRDFView_GlobalsGridCell lowerModel;
    bool triples = false;
    bool globalsMode = true;
    std::unique_ptr<QoRDFDocumentContext> documentContext;
    bool loadFailed = false;
    bool backgroundMenu = false;
    // The last context menu's point in diagram coordinates, and its items.
    CPoint contextPoint{0, 0};
    std::unique_ptr<QoRDFView_PrintView> printView;
    std::vector<std::pair<UINT, QoString>> lastMenuItems;
    QoRDFView_Details_Graph* detailsBar = nullptr;
    QoXMLFileStorage* fileStorage = nullptr;
    int32_t onOpenAction = 0;
    // A layout under way: the splitter's own resize comes back here and must not start another.
    bool layingOut = false;
    int shownMode = -1; // 1 grids, 0 diagram, -1 neither yet
};
