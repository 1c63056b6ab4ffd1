#pragma once

// The strip under a document with its two tabs, "Text" and "RDF/OWL": it selects the tab of the
// view the document shows and asks the document to switch when the user picks the other one.

#include "gui/controls/QoViewChooser.h"

class OntoforgeChildFrame;
class QoXMLDocument;

class OntoforgeViewChooser : public QoViewChooser
{
public:
    // The tab ids and the view kinds of the document they stand for.
    static constexpr int kTextTab = 0;
    static constexpr int kModelTab = 2;

    OntoforgeViewChooser(QoXMLDocument* document, OntoforgeChildFrame* frame);

    // The two tabs, "Text" first.
    void AddTabs();
    // The tab id of the document's view kind: 1 (text) gives 0, 3 (RDF/OWL) gives 2; kinds 0, 2 and
    // 6 give ids no tab carries; any other kind -1.
    int GetCurrentTabId();
    // Tab 0 shows the text, tab 2 the RDF/OWL view; then the details bar follows.
    void OnTabChosen(int tab);

    void PopulateTabs() override { AddTabs(); }
    int GetActiveViewId() override { return GetCurrentTabId(); }
    void OnViewChosen(int* id) override { OnTabChosen(*id); }
    void PaintExtra(CDC* dc, int totalWidth) override;

    QoXMLDocument* GetXMLDocument() const { return m_pXMLDoc; }
    // Layer: with QO_CHOOSER_LOG naming a file, every paint appends what the strip shows (see the
    // source), and every choice "chosen\t<document title>\t<tab id>", so that a test driving the
    // program can read the strips and click their tabs.
    void QoLogState() const;

private:
    QoXMLDocument* m_pXMLDoc;
    OntoforgeChildFrame* m_pFrame;
};
