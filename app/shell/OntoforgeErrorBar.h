#pragma once

// The "Errors" pane: the problems of the active document (syntax, loader and consistency messages of
// the RDF model) as lines of an output window, grouped by their subject; a linked name or a line
// shows its item or its place in the document.

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "app/shell/QoAppOutput.h"
#include "app/shell/QoRDFView_RDFMessageReceiver.h"
#include "gui/controls/QoControlBars.h"

class OntoforgeErrorBar;

// The link target of a line or of a line part: a model item, a loader position or the subject.
class OntoforgeErrorBar_AppOutput_Symbol : public QoAppOutputCore_SymbolBase
{
public:
    explicit OntoforgeErrorBar_AppOutput_Symbol(const QoSymbol& target) : target(target) {}

    static constexpr int kKind = 7;
    int GetKind() const override { return kKind; }
    const QoSymbol& GetTarget() const { return target; }

private:
    QoSymbol target;
};

// The pane's output window: its links lead into the bar's document.
class OntoforgeErrorBar_AppOutput : public QoAppOutput
{
public:
    explicit OntoforgeErrorBar_AppOutput(OntoforgeErrorBar* bar) : bar(bar) {}

    void ActivateLink(QoAppOutputCore_SymbolBase* link, bool doubleClick) override;
    // Only the pane's own links are live.
    int GetLinkState(QoAppOutputCore_SymbolBase* link) override;
    // Forgets the document's problems too, so that coming back to it does not list them again.
    void OnClear() override;

private:
    OntoforgeErrorBar* bar;
};

class OntoforgeErrorBar : public QoBCGPDockingControlBar, public QoRDFView_RDFMessageReceiver
{
    DECLARE_DYNCREATE(OntoforgeErrorBar)
public:
    OntoforgeErrorBar();
    ~OntoforgeErrorBar() override;

    QoDocument* GetDocument() const override { return document; }
    // Lines grouped by subject in the order the subjects first appear; inconsistency warnings only
    // while they are switched on.
    void SetMessages(QoDocument* document, const QoRDFProblemList* problems) override;
    void ShowReceiver() override;

    OntoforgeErrorBar_AppOutput& GetOutput() { return m_wndOutput; }
    // The icon of a problem kind, null for a kind without one.
    HICON GetKindIcon(int kind);

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);
    BOOL PreTranslateMessage(MSG* message) override;

private:
    QoDocument* document = nullptr;
    OntoforgeErrorBar_AppOutput m_wndOutput;
    HICON m_hInconsistencyIcon = nullptr;
};

// The line of one problem, as the pane lists it.
QoAppOutputCore_Line* OntoforgeErrorBarLineOf(OntoforgeErrorBar& bar, const QoRDFProblemEntry& problem);
