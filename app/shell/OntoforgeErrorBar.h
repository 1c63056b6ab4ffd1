#pragma once

// The "Errors" pane: the problems of the active document (syntax, loader and consistency messages of
// the RDF model) as lines grouped by their subject; a double click on a line shows its item in the
// document. Its list window is the least one the pane needs, kept to the operations the output
// window proper will take over.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "app/shell/QoRDFView_RDFMessageReceiver.h"
#include "gui/controls/QoControlBars.h"

class OntoforgeErrorBar;
class wxTreeCtrl;
class wxTreeEvent;
class wxImageList;
class wxWindow;

// The link target of a line or of a line part: a model item, a loader position or the subject.
class OntoforgeErrorBar_AppOutput_Symbol
{
public:
    explicit OntoforgeErrorBar_AppOutput_Symbol(const QoSymbol& target);

    static constexpr int kKind = 7;
    int GetKind() const { return kKind; }
    uint64_t GetId() const { return id; }
    const QoSymbol& GetTarget() const { return target; }

private:
    uint64_t id;
    QoSymbol target;
};

struct OntoforgeErrorBar_LinePart
{
    // An icon part shows the icon of its line's level and has no text.
    bool icon = false;
    QoString text;
    // Null for plain text.
    std::shared_ptr<OntoforgeErrorBar_AppOutput_Symbol> link;
};

struct OntoforgeErrorBar_Line
{
    int level = 0;
    std::shared_ptr<OntoforgeErrorBar_AppOutput_Symbol> symbol;
    std::vector<OntoforgeErrorBar_LinePart> parts;
    std::vector<std::unique_ptr<OntoforgeErrorBar_Line>> children;

    // The texts of the parts, in order.
    QoString GetText() const;
};

// The pane's list: a tree of lines with their level icons.
class OntoforgeErrorBar_AppOutput
{
public:
    explicit OntoforgeErrorBar_AppOutput(OntoforgeErrorBar* bar) : bar(bar) {}
    virtual ~OntoforgeErrorBar_AppOutput();

    bool Create(wxWindow* parent);
    void SetSize(int cx, int cy);
    wxTreeCtrl* GetWindow() const { return tree; }

    void AddLevelName(int level, const QoString& name);
    const std::map<int, QoString>& GetLevelNames() const { return levelNames; }

    void ClearLines() { lines.clear(); }
    void AddLine(std::unique_ptr<OntoforgeErrorBar_Line> line) { lines.push_back(std::move(line)); }
    const std::vector<std::unique_ptr<OntoforgeErrorBar_Line>>& GetLines() const { return lines; }
    // Shows the lines anew, every group expanded.
    void Rebuild();
    void ScrollToStart();

    // A line or link was activated: its item is shown in the document.
    virtual void ActivateLink(const OntoforgeErrorBar_AppOutput_Symbol* symbol);
    // 0 a live link, 2 an ignored one.
    virtual int GetLinkState(const OntoforgeErrorBar_AppOutput_Symbol* symbol) const;
    // The list's clear command.
    virtual void OnClear();

    // The line shown at the row of the tree (null for none).
    const OntoforgeErrorBar_Line* LineOfItem(void* itemId) const;

private:
    void OnActivated(wxTreeEvent& event);
    void OnMenu(wxTreeEvent& event);

    OntoforgeErrorBar* bar;
    wxTreeCtrl* tree = nullptr;
    wxImageList* images = nullptr;
    std::map<int, QoString> levelNames;
    std::vector<std::unique_ptr<OntoforgeErrorBar_Line>> lines;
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

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);

private:
    QoDocument* document = nullptr;
    OntoforgeErrorBar_AppOutput m_wndOutput;
};

// The line of one problem, as the pane lists it.
std::unique_ptr<OntoforgeErrorBar_Line> OntoforgeErrorBarLineOf(const QoRDFProblemEntry& problem);
