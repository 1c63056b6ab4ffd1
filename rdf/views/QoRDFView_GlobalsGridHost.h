#pragma once

// What a globals grid asks of the RDF view that owns it and of the details pane: the view answers
// from its modes, its diagram's flags, its action runs, its settings and its tab controls. The grid
// knows the view only through this, so that the grid can be tested on a real model without one.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "platform/mfc/Wnd.h"
#include "rdf/editing/QoRDFGUIAction.h"

class QoRDFView_GlobalsGrid;
class QoRDFView_GlobalsGridHost;

// The details pane's graph as far as the grids use it.
class QoRDFView_DetailsBar
{
public:
    virtual ~QoRDFView_DetailsBar() = default;
    virtual bool IsEditing() const = 0;
    // Shows a view's item; no view and no node empties the pane.
    virtual void ShowNode(QoRDFView_GlobalsGridHost* view, const QoRDFGUINode& node) = 0;
};

class QoRDFView_GlobalsGridHost
{
public:
    virtual ~QoRDFView_GlobalsGridHost() = default;

    // True while the view shows its grids, false while it shows the details diagram.
    virtual bool IsGlobalsMode() const = 0;
    // The details diagram's show-blank-nodes flag.
    virtual bool GetShowBlankNodes() const = 0;
    virtual void ShowDetails(const QoRDFGUINode& node) = 0;
    // Runs entry `index` of the node's action table in one undo step; refresh refills both grids.
    virtual bool RunActionAt(const QoRDFGUINode& node, int32_t index, const QoString& value,
                             bool refresh) = 0;
    // The "create" menu of the grid's mode, its top-left corner at the screen point.
    virtual void ShowGridBackgroundMenu(CPoint screen) = 0;
    // The view's Delete command.
    virtual void OnDelete() = 0;
    // The grid in the other splitter row, or null.
    virtual QoRDFView_GlobalsGrid* GetSiblingGrid(const QoRDFView_GlobalsGrid* grid) = 0;
    // The colour the namespace colour assignments give a namespace; false for none.
    virtual bool GetNamespaceColor(const QoSymbol& namespaceText, COLORREF& colour) const = 0;
    // An entry of the view font settings: 0 "Name", 4 "SublineLabel".
    virtual void GetViewFont(int32_t entry, LOGFONTW& font, COLORREF& colour) const = 0;
};
