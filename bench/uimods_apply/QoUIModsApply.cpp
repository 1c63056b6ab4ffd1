// qo_uimods_apply: the editor program with one addition for bench/uimods_compare.sh: once its main
// window has painted, a UI description of 300 commands (a menu of 199 items in every menu the frame
// shows, a toolbar of 100 buttons) is applied to the live window and pruned again, once, as a
// plug-in's set is applied once a run: the set read from the description with its command ids and
// saved back, merged into the sets and applied to the menus and toolbars; then its toolbar hidden as
// a set's toolbars are when the set is left, its modifications gone and the stale commands pruned
// from the menus and toolbars. The window's pending events run after each half. The milliseconds of
// the two halves and of both go to standard output on one line, and the program closes as its user
// would close it.
//
// Usage: qo_uimods_apply

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/window.h>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "app/shell/OntoforgeApp.h"
#include "app/shell/QoApplication.h"
#include "gui/uimanager/QoUIBars.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIModificationSet.h"

namespace
{
// A menu "Bench" at place 3 with items 1 to 199 (in every menu), a toolbar 500 with buttons 200 to 299.
std::u16string Description()
{
    auto number = [](int n)
    {
        const std::string text = std::to_string(n);
        return std::u16string(text.begin(), text.end());
    };
    std::u16string text = u"<ConfigurationData><Modifications>"
                          u"<Modification><Action>Add</Action><UIElement type='Menu' Name='Bench' Place='3'/>"
                          u"</Modification>";
    for (int id = 1; id < 200; ++id)
        text += u"<Modification><Action>Add</Action><UIElement type='MenuItem' ID='" + number(id) +
                u"' Name='Command " + number(id) + u"' Parent=':Bench' MenuID='0'/></Modification>";
    text +=
        u"<Modification><Action>Add</Action><UIElement type='ToolBar' ID='500' Name='Bench'/></Modification>";
    for (int id = 200; id < 300; ++id)
        text += u"<Modification><Action>Add</Action><UIElement type='ToolBarItem' ID='" + number(id) +
                u"' Name='Button " + number(id) + u"' ToolBarID='500'/></Modification>";
    return text + u"</Modifications></ConfigurationData>";
}

class ApplyingApp : public OntoforgeApp
{
public:
    ApplyingApp() = default;

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = OntoforgeApp::OnIdle(count);
        if (m_done || m_pMainWnd == nullptr || !m_pMainWnd->IsWindowVisible() || g_uiManager == nullptr)
            return more;
        if (!m_watching)
        {
            // The toolkit toolbar inside the pane's window tells of its first paint.
            QoUIToolBar* bar = g_uiManager->FindToolBar(59392);
            wxWindow* host = bar != nullptr ? bar->QoGetWxWindow() : nullptr;
            if (host == nullptr || host->GetChildren().empty())
                return more;
            m_watching = true;
            host->GetChildren().front()->Bind(wxEVT_PAINT,
                                              [this](wxPaintEvent& event)
                                              {
                                                  event.Skip();
                                                  m_painted = true;
                                              });
            host->GetChildren().front()->Refresh();
        }
        if (!m_painted)
            return more;
        m_done = true;
        const int status = Run();
        if (status != 0)
            m_exit = status;
        m_pMainWnd->PostMessage(WM_CLOSE);
        return more;
    }
    int m_exit = 0;

private:
    int Run()
    {
        QoUIManagerBCG* manager = g_uiManager;
        QoXMLData* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
        QoXMLScannerDriver driver(false);
        const std::u16string text = Description();
        if (!driver.ParseStringIntoXMLData(document, text.c_str(), QoXMLScannerDriver::ProductionDocument,
                                           false, &QoXMLDataInitializer::Instance(), false, false) ||
            document->GetFirstChildElement() == nullptr)
        {
            std::fprintf(stderr, "qo_uimods_apply: the description does not parse\n");
            document->DeleteSelf();
            return 1;
        }
        const QoXMLData* root = document->GetFirstChildElement();
        const QoString section(u"PlugInsUIData\\Bench");
        QoUIMenuBar* menuBar = manager->FindMenuBar(manager->menuBarId);
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        bool isNew = false;
        uint32_t barId = 0;
        std::unique_ptr<QoUIModificationSet> set(manager->ImportModificationSet(section, root, isNew, barId));
        int failed = set == nullptr ? 1 : 0;
        if (set != nullptr)
        {
            manager->SaveModificationSetMaps(set.get(), section, QoString(u"Bench"), barId);
            manager->MergeModificationsIntoSets({}, set->modifications, true, true, true);
        }
        wxTheApp->Yield(true);
        const auto applied = Clock::now();
        manager->MarkSetToolBars(false);
        manager->GetCurrentSet()->modifications.Clear();
        // The menus of every document template and the default menu, and the toolbars.
        manager->LoadCategoriesAndPrune();
        wxTheApp->Yield(true);
        const auto pruned = Clock::now();
        for (int i = 0; failed == 0 && menuBar != nullptr && i < menuBar->GetCount(); ++i)
            if (menuBar->GetButton(i)->m_strText == u"Bench")
                failed = 2;
        document->DeleteSelf();
        if (failed != 0)
        {
            std::fprintf(stderr, "qo_uimods_apply: %s\n",
                         failed == 1 ? "the description was refused" : "the menu was not pruned");
            return 1;
        }
        using Ms = std::chrono::duration<double, std::milli>;
        std::printf("%.3f %.3f %.3f\n", Ms(applied - start).count(), Ms(pruned - applied).count(),
                    Ms(pruned - start).count());
        std::fflush(stdout);
        return 0;
    }

    bool m_watching = false;
    bool m_painted = false;
    bool m_done = false;
};
} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    ApplyingApp app;
    char* programOnly[] = {argv[0], nullptr};
    const int result = QoRunWinApp(app, 1, programOnly);
    return app.m_exit != 0 ? app.m_exit : result;
}
