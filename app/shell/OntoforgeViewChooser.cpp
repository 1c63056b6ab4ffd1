/*
 * Ties the two tabs to the document's view kinds: a chosen tab switches the document's view, and
 * the current view kind tells which tab to select. If an environment variable names a log file,
 * each paint and each choice also appends a line to it, built from the strip's geometry and the
 * document's title.
 */
#include "app/shell/OntoforgeViewChooser.h"

#include <cstdio>
#include <cstdlib>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "resources/resource.h"

namespace
{
// The file is opened and closed for each line, so a reader can follow it while the program runs.
// An unset or empty variable turns the log off.
void AppendLogLine(const wxString& line)
{
    const char* path = getenv("QO_CHOOSER_LOG");
    if (path == nullptr || *path == 0)
        return;
    if (FILE* log = fopen(path, "a"))
    {
        fprintf(log, "%s\n", line.utf8_str().data());
        fclose(log);
    }
}

wxString RectText(const RECT& r)
{
    // The last two numbers are sizes, not corners: left 10, top 20, right 110 and bottom 50 give
    // "10,20,100,30".
    return wxString::Format("%ld,%ld,%ld,%ld", long(r.left), long(r.top), long(r.right - r.left),
                            long(r.bottom - r.top));
}
} // namespace

OntoforgeViewChooser::OntoforgeViewChooser(QoXMLDocument* document, OntoforgeChildFrame* frame)
    : QoViewChooser(document, frame), m_pXMLDoc(document), m_pFrame(frame)
{
}

void OntoforgeViewChooser::AddTabs()
{
    AddTab(kTextTab, 1, IDS_VIEW_TEXT, nullptr, 16, -1);
    AddTab(kModelTab, 3, IDS_VIEW_RDFOWL, nullptr, 16, -1);
}

int OntoforgeViewChooser::GetCurrentTabId()
{
    if (m_pXMLDoc == nullptr)
        return -1;
    switch (m_pXMLDoc->GetViewKind())
    {
    case 0:
        return 1;
    case 1:
        return kTextTab;
    case 2:
        return 4;
    case 3:
        return kModelTab;
    case 6:
        return 3;
    default:
        return -1;
    }
}

void OntoforgeViewChooser::OnTabChosen(int tab)
{
    auto* doc = dynamic_cast<OntoforgeDoc*>(m_pXMLDoc);
    if (doc == nullptr)
        return;
    AppendLogLine(wxString::Format("chosen\t%s\t%d", QoWxString(doc->GetTitle().c_str()), tab));
    if (tab == kTextTab)
        doc->ShowTextOnly();
    else if (tab == kModelTab)
        doc->ShowModelOnly();
    // Runs for an unknown tab id too, although the view is not switched then.
    doc->RefreshDetailsBar();
}

void OntoforgeViewChooser::PaintExtra(CDC*, int)
{
    QoLogState();
}

// One line: "strip\t<document title>\t<current tab's text>\t<strip>\t<view>\t<tab>:<left>-<right>|...",
// the strip's and the frame's view's rectangles as "x,y,width,height" on the screen, each tab's
// extent in the strip's client coordinates.
void OntoforgeViewChooser::QoLogState() const
{
    const char* path = getenv("QO_CHOOSER_LOG");
    if (path == nullptr || *path == 0 || GetSafeHwnd() == nullptr)
        return;
    // The two measuring calls below go through this pointer because the method itself is const.
    auto* self = const_cast<OntoforgeViewChooser*>(this);
    auto* doc = dynamic_cast<OntoforgeDoc*>(m_pXMLDoc);
    wxString line = "strip\t";
    line += doc != nullptr ? QoWxString(doc->GetTitle().c_str()) : wxString();
    line += "\t";
    const int current = GetCurrent();
    // Without a selected tab the field stays empty, but its tab character is still written, so the
    // later fields keep their places.
    if (current >= 0 && current < int(GetTabs().size()))
        line += QoWxString(GetTabs()[size_t(current)]->text.c_str());
    RECT strip{0, 0, 0, 0};
    self->GetWindowRect(&strip);
    line += "\t" + RectText(strip) + "\t";
    RECT view{0, 0, 0, 0};
    // Without a frame or an active view the rectangle is written as zeros.
    if (m_pFrame != nullptr && m_pFrame->GetActiveView() != nullptr)
        m_pFrame->GetActiveView()->GetWindowRect(&view);
    line += RectText(view) + "\t";
    int x = 0;
    for (size_t i = 0; i < GetTabs().size(); ++i)
    {
        const QoViewChooserItem* tab = GetTabs()[i];
        const int w = self->TabWidth(tab->icon, tab->iconSize, tab->text);
        line += wxString::Format("%s%s:%d-%d", i > 0 ? "|" : "", QoWxString(tab->text.c_str()), x, x + w);
        // Tabs lie 2 pixels apart: widths of 50 and 60 are logged as 0-50 and 52-112.
        x += w + 2;
    }
    AppendLogLine(line);
}
