#pragma once

// The details diagram of the RDF/OWL view, as far as the view needs it so far: a window that holds
// the item shown as root and draws its name. The flags of what the diagram shows (blank nodes,
// comments) live here, since the view reads and sets them through the diagram.

#include "platform/mfc/Wnd.h"
#include "rdf/editing/QoRDFGUINode.h"

class QoRDFView;

class QoRDFView_RelDisp : public CWnd
{
public:
    explicit QoRDFView_RelDisp(QoRDFView* view);
    ~QoRDFView_RelDisp() override;

    // Shows the node as the diagram's root; the null node empties the diagram.
    void SetRoot(const QoRDFGUINode& node);
    const QoRDFGUINode& GetRoot() const { return root; }
    bool HasRoot() const { return !root.IsNull(); }
    // Rebuilds the root node from the model in place, after an edit or a level change.
    void RefreshRoot();
    // The text drawn for the root: its display name, empty without a root.
    QoString GetRootText() const { return rootText; }

    bool GetShowBlankNodes() const { return showBlankNodes; }
    void SetShowBlankNodes(bool on) { showBlankNodes = on; }
    bool GetShowComments() const { return showComments; }
    void SetShowComments(bool on) { showComments = on; }

    // The diagram edits nothing in place yet.
    bool IsEditing() const { return false; }
    void EndEditing(bool /*commit*/) {}

    QoRDFView* GetView() const { return view; }

protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);

private:
    void Redraw();

    QoRDFView* view;
    QoRDFGUINode root;
    QoString rootText;
    bool showBlankNodes = false;
    bool showComments = true;
};
