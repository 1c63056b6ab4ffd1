#pragma once

// Printing of the RDF view's detail diagram through the item windows' print view: every page gets
// the document's header and footer, boxes are moved off the page breaks so that none is cut, and the
// diagram is laid out and drawn again once printing ends. The print view hosts the view's diagram
// for the print job only; the diagram stays the view's.

#include <cstdint>
#include <vector>

#include "gui/reldisp/QoRelDispView.h"

class QoRDFView;

class QoRDFView_PrintView : public QoRelDispView
{
public:
    explicit QoRDFView_PrintView(QoRDFView* view);
    ~QoRDFView_PrintView() override;

    void DrawPageDecoration(CDC* dc, const RECT& pageRect, int64_t printTime, int pageNumber) override;
    UINT GetPrintCommand() override { return 57607; }
    // Boxes leave the page breaks in the layout direction first, then in the other one.
    void AdjustPageBreaks() override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

    // The subtree of the item in display order: a child group placed on the item's first side comes
    // before the item, the other after it.
    void CollectSubtree(QoRelDispItem item, std::vector<QoRelDispItem>& out);
    // A hidden window under the view, so that the preview finds the view's frame.
    void EnsureWindow();

protected:
    // The print view shows nothing: it never moves the diagram.
    void OnSizeNothing(UINT, int, int) {}
    // The RDF view owns its print view: the end of the hidden window leaves the object to the view,
    // which destroys it with itself.
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()

private:
    QoRDFView* view;
};
