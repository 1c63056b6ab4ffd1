// qourl_browse: a WebDAV folder of 10,000 entries (1,000 folders and 9,000 files) on apache2 with
// mod_dav_fs on loopback, browsed by the URL dialog (the server URL typed, Browse: the PROPFIND of
// depth 1, its multistatus read and the entries sorted into the server tree with its paint) and
// listed alone (`ListRemoteFolder`), against `curl -X PROPFIND -H 'Depth: 1'` into `xmllint --noout`
// on the same folder. The three alternate in every run, so that each meets the same load; the
// medians and the ratios ours / peer are printed.
//
// Usage: xvfb-run -a qourl_browse [runs] [entries]

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>

#include "app/QoSettingsGroupInstance.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoURLDlg.h"
#include "app/shell/QoURLRemoteFolder.h"
#include "io/url/QoURLUtil.h"
#include "platform/mfc/WinApp.h"
#include "settings/QoSettingsGroups.h"
#include "tests/support/RemoteServers.h"

namespace
{
class BenchWinApp : public CWinApp
{
public:
    BenchWinApp() : CWinApp(u"URLBrowseBench") {}
};

class BenchApplication : public QoApplication
{
public:
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
};

double Millis(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void Drain()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;

    qo_remote_test::ClearProxyEnvironment();
    qo_remote_test::ApacheServer apache;
    std::string reason;
    if (!apache.Start(1, reason))
    {
        std::fprintf(stderr, "qourl_browse: apache2 did not start: %s\n", reason.c_str());
        return 2;
    }
    const std::string folder = apache.DocumentRoot() + "/open/big";
    std::filesystem::create_directories(folder);
    const int folders = count / 10;
    for (int i = 0; i < count; ++i)
    {
        char name[32];
        if (i < folders)
        {
            std::snprintf(name, sizeof name, "folder %04d", i);
            std::filesystem::create_directory(folder + "/" + name);
        }
        else
        {
            std::snprintf(name, sizeof name, "entry-%05d.owl", i);
            qo_remote_test::WriteWhole(folder + "/" + name, "x");
        }
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(apache.httpPort) + "/open/big/";
    const std::string peerCommand = "curl -s -X PROPFIND -H 'Depth: 1' '" + url + "' | xmllint --noout -";

    BenchWinApp winApp;
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qourl_browse: no display\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    BenchApplication application;

    std::vector<double> browse, list, peer;
    size_t treeItems = 0, listed = 0;
    for (int run = 0; run < runs; ++run)
    {
        // The dialog is made untimed; Browse lists the server URL's folder into the tree.
        *QoGetSettingsGroupInstance<QoURLParams>() = QoURLParams();
        QoURLDlg dialog(0, QoString(), false);
        dialog.Create(15509u);
        dialog.ShowWindow(SW_SHOW);
        Drain();
        dialog.m_pServerCombo->SetWindowText(QoString::FromUTF8(url).c_str());
        browse.push_back(Millis([&] { dialog.Browse(); }));
        treeItems = dialog.m_wndTree.GetCount();
        dialog.DestroyWindow();
        Drain();

        list.push_back(Millis(
            [&]
            {
                std::vector<QoURLDlgFolderEntry> entries;
                QoString user, password;
                QoURLUtil::ClearCredentialsCache();
                ListRemoteFolder(QoURLDlgFolderEntry(QoString::FromUTF8(url), true), entries, true, user,
                                 password, false, false);
                listed = entries.size();
            }));

        int status = 0;
        peer.push_back(Millis([&] { status = std::system(peerCommand.c_str()); }));
        if (status != 0)
            std::fprintf(stderr, "qourl_browse: the peer failed (%d)\n", status);
    }
    std::printf("%s: %d entries; the tree shows %zu items, the listing %zu entries; %d runs\n", url.c_str(),
                count, treeItems, listed, runs);
    std::printf("%-34s %10s %8s\n", "median ms", "time", "/ peer");
    const double p = Median(peer);
    std::printf("%-34s %10.1f %8.2f\n", "Browse (dialog, tree painted)", Median(browse), Median(browse) / p);
    std::printf("%-34s %10.1f %8.2f\n", "ListRemoteFolder", Median(list), Median(list) / p);
    std::printf("%-34s %10.1f %8.2f\n", "curl PROPFIND | xmllint --noout", p, 1.0);
    std::fflush(stdout);
    std::_Exit(0);
}
