// The URL dialog's server tree and versioning against a DeltaV responder and apache2 (WebDAV):
// browsing, the overlays, locations from the tree, the login fields, the histories, new folders and
// deletes, the versioning menu's states and commands, and the check-in dialog with the requests it
// leads to.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/QoSettingsGroupInstance.h"
#include "app/shell/QoURLDlg.h"
#include "app/shell/QoURLVersioning.h"
#include "io/url/QoURLPrompts.h"
#include "io/url/QoURLUtil.h"
#include "settings/QoSettingsGroups.h"
#include "tests/support/DeltaVServer.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/RemoteServers.h"
#include "tests/support/SharePointResponder.h"
#include "tests/support/URLTestPrompts.h"
#include "app/shell/QoURLRemoteFolder.h"

namespace qo_url_dlg_test
{
using namespace qo_remote_test;

QoString Loc(const std::string& utf8)
{
    return QoString::FromUTF8(utf8);
}

std::string Utf8Of(const char16_t* text)
{
    return QoString(text).ToUTF8String();
}

// The dialog that holds the focus, once it is up.
template <class Dialog> Dialog* FocusedDialog()
{
    CWnd* focus = CWnd::GetFocus();
    return focus != nullptr ? dynamic_cast<Dialog*>(focus->GetParent()) : nullptr;
}

class QoURLDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ClearProxyEnvironment();
        davReady = dav.Start({"/v/in.owl in undo", "/v/out.owl out undo", "/v/plain.owl none noundo",
                              "/w/a.owl out noundo", "/w/b.owl out noundo", "/w/c.owl in undo"},
                             davReason);
    }
    void SetUp() override
    {
        previous = SetURLPrompts(&prompts);
        QoURLUtil::ClearCredentialsCache();
        *QoGetSettingsGroupInstance<QoURLParams>() = QoURLParams();
        QoURLDlg::s_bSharePoint = false;
    }
    void TearDown() override
    {
        SetURLPrompts(previous);
        for (const std::string& box : prompts.boxes)
            EXPECT_EQ(box.find(markerPassword), std::string::npos) << box;
    }
    static std::string Dav(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(dav.port) + path;
    }
    static std::vector<RecordedRequest> Since(size_t mark)
    {
        std::vector<RecordedRequest> all = dav.Requests();
        return std::vector<RecordedRequest>(all.begin() + static_cast<long>(std::min(mark, all.size())),
                                            all.end());
    }
    static std::string Lines(const std::vector<RecordedRequest>& requests)
    {
        std::string out;
        for (const RecordedRequest& r : requests)
            out += r.line.substr(0, r.line.find(" HTTP/")) + "\n";
        return out;
    }
    // A dialog of the mode, made modeless, with the server URL typed and browsed.
    std::unique_ptr<QoURLDlg> Browsed(int mode, const std::string& server, const std::string& initial = "")
    {
        auto dialog = std::make_unique<QoURLDlg>(mode, Loc(initial), false);
        EXPECT_TRUE(dialog->Create(15509u));
        dialog->ShowWindow(SW_SHOW);
        dialog->m_pServerCombo->SetWindowText(Loc(server).c_str());
        dialog->Browse();
        return dialog;
    }
    static std::string Children(QoURLDlg& dialog, HTREEITEM under)
    {
        std::string out;
        for (HTREEITEM item = dialog.m_wndTree.GetChildItem(under); item != nullptr;
             item = dialog.m_wndTree.GetNextSiblingItem(item))
            out += QoString(dialog.m_wndTree.GetItemText(item).c_str()).ToUTF8String() + ":" +
                   std::to_string(dialog.m_wndTree.GetItemState(item, TVIS_OVERLAYMASK) >> 8) + " ";
        return out;
    }
    static HTREEITEM Child(QoURLDlg& dialog, HTREEITEM under, const char16_t* name)
    {
        for (HTREEITEM item = dialog.m_wndTree.GetChildItem(under); item != nullptr;
             item = dialog.m_wndTree.GetNextSiblingItem(item))
            if (dialog.m_wndTree.GetItemText(item) == name)
                return item;
        return nullptr;
    }
    // A right press on the item; the versioning menu it may show is closed by an Escape.
    static void RightClick(QoURLDlg& dialog, HTREEITEM item, bool menu = true)
    {
        CRect rect;
        ASSERT_TRUE(dialog.m_wndTree.GetItemRect(item, &rect, TRUE));
        if (menu)
        {
            ASSERT_EQ(0, std::system("(sleep 0.7; xdotool key Escape >/dev/null 2>&1) &"));
        }
        dialog.m_wndTree.SendMessage(WM_RBUTTONDOWN, 0,
                                     MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
    }

    static inline DeltaVServer dav;
    static inline bool davReady = false;
    static inline std::string davReason;
    RecordingURLPrompts prompts;
    QoURLPrompts* previous = nullptr;
};

TEST_F(QoURLDlgTest, BrowsingListsTheServerWithVersionOverlaysOnce)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    auto dialog = Browsed(0, Dav("/v//  "));
    // The server URL loses its trailing '/' run and gets one back; it heads the history.
    EXPECT_EQ(QoString(dialog->m_pServerCombo->QoGetWindowText().c_str()).ToUTF8String(), Dav("/v/"));
    EXPECT_EQ(QoGetSettingsGroupInstance<QoURLParams>()->serverURLs.front().ToUTF8String(), Dav("/v/"));
    const HTREEITEM root = dialog->m_wndTree.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Children(*dialog, root), "in.owl:1 out.owl:2 plain.owl:0 ");
    EXPECT_TRUE(dialog->GetEntry(root)->childrenListed);
    // Collapsing and opening again asks nothing.
    const size_t mark = dav.Requests().size();
    dialog->m_wndTree.Expand(root, TVE_COLLAPSE);
    dialog->m_wndTree.Expand(root, TVE_EXPAND);
    EXPECT_EQ(dav.Requests().size(), mark);
    // A folder without entries loses its expand button.
    auto empty = Browsed(0, Dav("/none/"));
    EXPECT_FALSE(empty->m_wndTree.ItemHasChildren(empty->m_wndTree.GetRootItem()));
    EXPECT_EQ(prompts.boxes.size(), 1u); // the failed listing, once
    empty->DestroyWindow();
    dialog->DestroyWindow();
}

TEST_F(QoURLDlgTest, TheTreeFillsTheLocationAndTheFieldsFollowTheServerURL)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    auto dialog = Browsed(1, Dav("/v/"), "");
    const HTREEITEM root = dialog->m_wndTree.GetRootItem();
    auto location = [&]
    { return QoString(dialog->m_pLocationCombo->QoGetWindowText().c_str()).ToUTF8String(); };
    // Save to URL: a folder gives its URL with a '/', a file its URL.
    dialog->m_wndTree.SelectItem(root);
    EXPECT_EQ(location(), Dav("/v/"));
    // The server itself is no document.
    dialog->m_pLocationCombo->SetWindowText(Loc(Dav("/v")).c_str());
    dialog->UpdateControls();
    EXPECT_FALSE(dialog->m_pOKButton->IsWindowEnabled());
    dialog->m_wndTree.SelectItem(Child(*dialog, root, u"in.owl"));
    EXPECT_EQ(location(), Dav("/v/in.owl"));
    EXPECT_TRUE(dialog->m_pOKButton->IsWindowEnabled());
    EXPECT_TRUE(dialog->m_pDeleteButton->IsWindowEnabled());
    EXPECT_FALSE(dialog->m_pNewFolderButton->IsWindowEnabled());
    // A location with blanks is taken in its encoded form.
    dialog->m_pLocationCombo->SetWindowText(Loc(Dav("/v/my doc.owl")).c_str());
    dialog->UpdateControls();
    EXPECT_FALSE(dialog->m_pOKButton->IsWindowEnabled());
    dialog->m_pLocationCombo->SetWindowText(QoURLDlg::NormalizeLocation(Loc(Dav("/v/my doc.owl"))).c_str());
    dialog->UpdateControls();
    EXPECT_TRUE(dialog->m_pOKButton->IsWindowEnabled());

    // A login in the server URL fills and locks the fields; without it they open again.
    CWnd* user = dialog->GetDlgItem(15514);
    dialog->m_pServerCombo->SetWindowText(u"http://bob:pw@127.0.0.1/x/");
    dialog->UpdateControls();
    EXPECT_EQ(user->QoGetWindowText(), u"bob");
    EXPECT_FALSE(user->IsWindowEnabled());
    dialog->m_pServerCombo->SetWindowText(u"http://127.0.0.1/x/");
    dialog->UpdateControls();
    EXPECT_TRUE(user->IsWindowEnabled());

    // OK: the location heads the history, without a login; the password is kept only in memory.
    dialog->m_pLocationCombo->SetWindowText(u"http://bob:pw@127.0.0.1/x/a.owl");
    dialog->GetDlgItem(15511)->SetWindowText(u"secret");
    dialog->OnOK();
    const QoURLParams* params = QoGetSettingsGroupInstance<QoURLParams>();
    EXPECT_EQ(dialog->GetResult().ToUTF8String(), "http://bob:pw@127.0.0.1/x/a.owl");
    EXPECT_EQ(params->lastURL.ToUTF8String(), "http://bob:pw@127.0.0.1/x/a.owl");
    EXPECT_EQ(params->urls.front().ToUTF8String(), "http://127.0.0.1/x/a.owl");
    for (const QoString& entry : params->serverURLs)
        EXPECT_EQ(entry.ToUTF8String().find("pw"), std::string::npos);
    EXPECT_EQ(params->password.ToUTF8String(), "secret");
    EXPECT_FALSE(params->savePassword);
    dialog->DestroyWindow();
}

// Opened from the file dialog, the switch buttons hand the file dialog the kind asked for and the
// location's file name, and the URL dialog leaves.
TEST_F(QoURLDlgTest, TheSwitchButtonsHandTheFileDialogTheKindAndTheName)
{
    QoFileDialog owner(false, u"owl", nullptr);
    auto dialog = Browsed(1, Dav("/v/"));
    dialog->SetOwner(&owner);
    dialog->m_pLocationCombo->SetWindowText(Loc(Dav("/v/my%20doc.owl")).c_str());
    dialog->SwitchToGlobalResources();
    EXPECT_EQ(owner.GetRequestedKind(), QoFileDialog::kKindGlobalResources);
    EXPECT_EQ(dialog->GetInitialFile().ToUTF8String(), "my doc.owl");
    EXPECT_FALSE(dialog->IsShownMark());
    dialog->SwitchToFileDialog();
    EXPECT_EQ(owner.GetRequestedKind(), QoFileDialog::kKindFile);
    dialog->DestroyWindow();
}

// Opened by the file dialog, the URL dialog shows the switches the owner offers, keeps the owner's
// title and starts at the owner's folder when that is on a server (which becomes the server URL).
TEST_F(QoURLDlgTest, AnOwnersSwitchesTitleAndFolderShowInTheDialog)
{
    struct Case
    {
        int kinds;
        bool single;
        const char16_t* folder;
        const char* shown;    // the switch buttons shown, enabled ones in capitals
        const char* location; // and the location it starts with
        const char* server;
    };
    const Case cases[] = {
        {3, false, u"http://u:pw@h:8443/dav/", "F g ", "http://u:pw@h:8443/dav/a%20b.owl",
         "http://u:pw@h:8443/dav/"},
        {7, false, u"/home/me/", "F G ", "a%20b.owl", ""},
        {6, false, u"ftp://h/pub/", "f G ", "ftp://h/pub/a%20b.owl", "ftp://h/pub/"},
        {3, true, u"", "W ", "a%20b.owl", ""},
    };
    for (const Case& c : cases)
    {
        *QoGetSettingsGroupInstance<QoURLParams>() = QoURLParams();
        QoFileDialog owner(false, u"owl", nullptr);
        owner.m_title = u"Keep This Title";
        owner.SetAvailableKinds(c.kinds, c.single);
        QoURLDlg dialog(1, u"", false);
        dialog.SetOwner(&owner);
        dialog.SetAvailableKinds(c.kinds);
        dialog.SetInitialLocation(QoString(c.folder), QoString(u"a b.owl"));
        ASSERT_TRUE(dialog.Create(15509u));
        dialog.ShowWindow(SW_SHOW);
        std::string shown;
        for (const auto& [id, letter] : {std::pair{18215, 'f'}, std::pair{18214, 'g'}, std::pair{18216, 'w'}})
            if ((dialog.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0)
                shown +=
                    std::string(1, dialog.GetDlgItem(id)->IsWindowEnabled() ? char(letter - 32) : letter) +
                    " ";
        const std::string name = "kinds " + std::to_string(c.kinds) + " " + Utf8Of(c.folder);
        EXPECT_EQ(shown, c.shown) << name;
        EXPECT_EQ(dialog.QoGetWindowText(), u"Keep This Title") << name;
        EXPECT_EQ(QoString(dialog.m_pLocationCombo->QoGetWindowText().c_str()).ToUTF8String(), c.location)
            << name;
        EXPECT_EQ(QoString(dialog.m_pServerCombo->QoGetWindowText().c_str()).ToUTF8String(), c.server)
            << name;
        // The server history keeps no login.
        for (const QoString& entry : QoGetSettingsGroupInstance<QoURLParams>()->serverURLs)
            EXPECT_EQ(entry.ToUTF8String().find("pw"), std::string::npos) << name;
        dialog.DestroyWindow();
    }
}

TEST_F(QoURLDlgTest, TheVersioningMenuFollowsTheStateAndItsCommandsChangeIt)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    auto dialog = Browsed(0, Dav("/v/"));
    const HTREEITEM root = dialog->m_wndTree.GetRootItem();
    auto enabled = [&]
    {
        return std::string(dialog->IsVersionCommandEnabled(32952) ? "out " : "") +
               (dialog->IsVersionCommandEnabled(32951) ? "in " : "") +
               (dialog->IsVersionCommandEnabled(32953) ? "undo" : "");
    };
    RightClick(*dialog, Child(*dialog, root, u"in.owl"));
    EXPECT_EQ(dialog->m_wndTree.GetSelectedItem(), Child(*dialog, root, u"in.owl"));
    EXPECT_EQ(enabled(), "out ");
    size_t mark = dav.Requests().size();
    dialog->OnCheckOut();
    EXPECT_EQ(Lines(Since(mark)), "CHECKOUT /v/in.owl\nPROPFIND /v/in.owl\n");
    EXPECT_EQ(enabled(), "in undo");
    EXPECT_EQ(Children(*dialog, root), "in.owl:2 out.owl:2 plain.owl:0 ");
    mark = dav.Requests().size();
    dialog->OnUndoCheckOut();
    EXPECT_EQ(Lines(Since(mark)), "UNCHECKOUT /v/in.owl\nPROPFIND /v/in.owl\n");
    EXPECT_EQ(Children(*dialog, root), "in.owl:1 out.owl:2 plain.owl:0 ");
    // An unversioned file offers nothing; a folder clears the state.
    RightClick(*dialog, Child(*dialog, root, u"plain.owl"));
    EXPECT_EQ(enabled(), "");
    RightClick(*dialog, root, false);
    EXPECT_EQ(dialog->m_nVersionState, 0);
    // A double click on the selected file chooses it.
    const HTREEITEM plain = Child(*dialog, root, u"plain.owl");
    dialog->m_wndTree.SelectItem(plain);
    CRect rect;
    ASSERT_TRUE(dialog->m_wndTree.GetItemRect(plain, &rect, TRUE));
    dialog->m_wndTree.SendMessage(WM_LBUTTONDBLCLK, 0,
                                  MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
    EXPECT_EQ(dialog->GetResult().ToUTF8String(), Dav("/v/plain.owl"));
    // A refused check-out is one message and leaves the state as the server says.
    RightClick(*dialog, Child(*dialog, root, u"out.owl"));
    prompts.boxes.clear();
    dialog->OnCheckOut();
    EXPECT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(Children(*dialog, root), "in.owl:1 out.owl:2 plain.owl:0 ");
    dialog->DestroyWindow();
}

// A real right click on a file shows the versioning menu though no UI manager is there; only the
// commands its state allows can be chosen, and the one chosen by keys reaches the server.
TEST_F(QoURLDlgTest, ARightClickShowsTheVersioningMenuWithoutTheUIManager)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    auto dialog = Browsed(0, Dav("/w/"));
    dialog->SetWindowPos(nullptr, 0, 0, 700, 700, SWP_NOZORDER);
    QoPumpFor(300);
    // Shown and resized without an owning file dialog, it offers no switch.
    for (int id : {18214, 18215, 18216})
        EXPECT_EQ(dialog->GetDlgItem(id)->GetStyle() & WS_VISIBLE, 0u) << id;
    const HTREEITEM root = dialog->m_wndTree.GetRootItem();
    ASSERT_EQ(Children(*dialog, root), "a.owl:2 b.owl:2 c.owl:1 ");
    auto clickAndChoose = [&](const char16_t* name, const std::string& keys)
    {
        CRect rect;
        EXPECT_TRUE(dialog->m_wndTree.GetItemRect(Child(*dialog, root, name), &rect, TRUE));
        CPoint point = rect.CenterPoint();
        dialog->m_wndTree.ClientToScreen(&point);
        const std::string command = "(xdotool mousemove " + std::to_string(point.x) + " " +
                                    std::to_string(point.y) + " sleep 0.3 click 3 sleep 1 key " + keys +
                                    " >/dev/null 2>&1) &";
        ASSERT_EQ(0, std::system(command.c_str()));
    };
    // c.owl is checked in: Check Out is the only command; Down and Return choose it.
    size_t mark = dav.Requests().size();
    clickAndChoose(u"c.owl", "Down Return");
    EXPECT_TRUE(QoPumpUntil(
        [&] { return Lines(Since(mark)).find("PROPFIND /w/c.owl\nCHECKOUT") != std::string::npos; }, 8000))
        << Lines(Since(mark));
    QoPumpUntil([&] { return Lines(Since(mark)).ends_with("CHECKOUT /w/c.owl\nPROPFIND /w/c.owl\n"); }, 3000);
    // The state query, the check-out and the state it left.
    EXPECT_EQ(Lines(Since(mark)), "PROPFIND /w/c.owl\nCHECKOUT /w/c.owl\nPROPFIND /w/c.owl\n");
    EXPECT_EQ(dialog->m_wndTree.GetItemText(dialog->m_wndTree.GetSelectedItem()), u"c.owl");
    EXPECT_EQ(Children(*dialog, root), "a.owl:2 b.owl:2 c.owl:2 ");
    // Checked out now, with its undo: the first command offered is Check In, the second the undo.
    mark = dav.Requests().size();
    clickAndChoose(u"c.owl", "Down Down Return");
    QoPumpUntil([&] { return Lines(Since(mark)).ends_with("UNCHECKOUT /w/c.owl\nPROPFIND /w/c.owl\n"); },
                8000);
    EXPECT_EQ(Lines(Since(mark)), "PROPFIND /w/c.owl\nUNCHECKOUT /w/c.owl\nPROPFIND /w/c.owl\n");
    EXPECT_EQ(Children(*dialog, root), "a.owl:2 b.owl:2 c.owl:1 ");
    dialog->DestroyWindow();
}

// A document library's folder listed with the SharePoint check box: its files take the library's
// check-out states (overlays 1, 2 and 3, SharePoint versioning); without the box they have none. A file
// checked out by another user offers no command.
TEST_F(QoURLDlgTest, SharePointFoldersListTheLibrarysStates)
{
    SoapResponder responder;
    std::string reason;
    if (!responder.Start(reason))
        QO_SKIP_OR_FAIL_UNDER_CI() << "SOAP responder not available: " << reason;
    const std::string sub = "/sites/team/Shared%20Documents/sub/";
    responder.SetScenario(R"({
  "sites": {"/": [], "/sites/team/": [
      {"title": "Shared Documents", "internal": "{DOCS}", "view": "/sites/team/Shared Documents/Views/All"}]},
  "items": {"{DOCS}": {
      "Eq": [{"ows_FileRef": "11;#sites/team/Shared Documents/sub/mine.xml", "ows_CheckoutUser": "1;#Me"}],
      "IsNull": [{"ows_FileRef": "12;#sites/team/Shared Documents/sub/free.xml"}],
      "Neq": [{"ows_FileRef": "14;#sites/team/Shared Documents/sub/theirs.xml", "ows_CheckoutUser": "7;#Bob"}]}},
  "folders": {")" + sub + R"(": [[")" +
                          sub + R"(free.xml", false], [")" + sub + R"(mine.xml", false], [")" + sub +
                          R"(theirs.xml", false], [")" + sub +
                          R"(inner/", true]]}
})");
    const std::string server = responder.Base() + sub;
    auto plain = Browsed(0, server);
    EXPECT_EQ(Children(*plain, plain->m_wndTree.GetRootItem()),
              "inner:0 free.xml:0 mine.xml:0 theirs.xml:0 ");
    plain->DestroyWindow();

    QoURLDlg::s_bSharePoint = true;
    auto dialog = Browsed(0, server);
    const HTREEITEM root = dialog->m_wndTree.GetRootItem();
    EXPECT_EQ(Children(*dialog, root), "inner:0 free.xml:1 mine.xml:2 theirs.xml:3 ");
    for (const char16_t* name : {u"free.xml", u"mine.xml", u"theirs.xml"})
        EXPECT_EQ(dialog->GetEntry(Child(*dialog, root, name))->versioning, 2);
    EXPECT_TRUE(dialog->GetEntry(Child(*dialog, root, u"theirs.xml"))->checkedOutByOther);
    EXPECT_TRUE(dialog->GetEntry(Child(*dialog, root, u"mine.xml"))->checkedOut);
    dialog->SetWindowPos(nullptr, 0, 0, 700, 700, SWP_NOZORDER);
    QoPumpFor(200);
    RightClick(*dialog, Child(*dialog, root, u"theirs.xml"));
    EXPECT_EQ(dialog->m_nVersionState, VS_SHAREPOINT | VS_OTHER_USER);
    for (UINT id : {32951u, 32952u, 32953u})
        EXPECT_FALSE(dialog->IsVersionCommandEnabled(id)) << id;
    // The check box starts over: the tree is empty until the server is browsed again.
    dialog->CheckDlgButton(18219, BST_UNCHECKED);
    dialog->OnSharePointClicked();
    EXPECT_EQ(dialog->m_wndTree.GetRootItem(), nullptr);
    EXPECT_TRUE(dialog->m_entries.empty());
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front();
    dialog->DestroyWindow();
}

TEST_F(QoURLDlgTest, CheckInAsksForTheCommentAndSendsItFirst)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    QoVersioningSet set;
    for (const char* path : {"/w/b.owl", "/w/a.owl", "/W/A.owl"})
        QoAddVersioningRequest(set, QoVersioningRequest(Loc(Dav(path)), u"", u"", VS_CHECKED_OUT));
    ASSERT_EQ(set.size(), 2u); // an equal key is not added twice
    EXPECT_EQ(set.begin()->second.key.ToUTF8String(), Dav("/w/a.owl"));

    std::string seen;
    QoStepScript script({[&]
                         {
                             auto* dialog = FocusedDialog<QoDeltaVCheckInDlg>();
                             if (dialog == nullptr)
                                 return false;
                             // Listed in key order, all selected, no type without SharePoint documents.
                             seen += std::to_string(dialog->m_pFiles->GetCount()) + " " +
                                     std::to_string(dialog->m_pFiles->GetSelCount()) + " " +
                                     (dialog->m_pType->IsWindowEnabled() ? "type" : "notype") + " ";
                             std::u16string first;
                             dialog->m_pFiles->GetText(0, first);
                             seen += QoString(first.c_str()).ToUTF8String() + " ";
                             dialog->m_pFiles->SetSel(-1, FALSE);
                             dialog->OnSelChange();
                             seen += dialog->m_pOK->IsWindowEnabled() ? "ok " : "nook ";
                             dialog->OnSelectAll();
                             dialog->m_pFiles->QoToggleSel(1); // only a.owl stays
                             dialog->m_pComment->QoType(std::u16string(1001, u'x'));
                             seen += std::to_string(dialog->m_pComment->QoGetWindowText().size()) + " ";
                             dialog->m_pComment->QoType(u"Fixed <it>");
                             dialog->OnOK();
                             return true;
                         }});
    size_t mark = dav.Requests().size();
    EXPECT_TRUE(RunVersioningOperation(0, set));
    EXPECT_EQ(seen, "2 2 notype " + Dav("/w/a.owl") + " nook 0 ");
    const std::vector<RecordedRequest> sent = Since(mark);
    EXPECT_EQ(Lines(sent), "PROPPATCH /w/a.owl\nCHECKIN /w/a.owl\n");
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent[0].body.find("<a:comment>Fixed &lt;it&gt;</a:comment>"), std::string::npos)
        << sent[0].body;
    ASSERT_EQ(set.size(), 1u);

    // An empty comment sends no PROPPATCH; a cancelled dialog sends nothing.
    QoVersioningSet second;
    QoAddVersioningRequest(second, QoVersioningRequest(Loc(Dav("/w/b.owl")), u"", u"", VS_CHECKED_OUT));
    QoStepScript ok({[&]
                     {
                         auto* dialog = FocusedDialog<QoDeltaVCheckInDlg>();
                         if (dialog != nullptr)
                             dialog->OnOK();
                         return dialog != nullptr;
                     }});
    mark = dav.Requests().size();
    EXPECT_TRUE(RunVersioningOperation(0, second));
    EXPECT_EQ(Lines(Since(mark)), "CHECKIN /w/b.owl\n");
    QoStepScript cancel({[&]
                         {
                             auto* dialog = FocusedDialog<QoDeltaVCheckInDlg>();
                             if (dialog != nullptr)
                                 dialog->OnCancel();
                             return dialog != nullptr;
                         }});
    mark = dav.Requests().size();
    EXPECT_FALSE(RunVersioningOperation(0, second));
    EXPECT_EQ(Lines(Since(mark)), "");
}

TEST_F(QoURLDlgTest, SharePointDocumentsOfferTheCheckInTypes)
{
    QoVersioningSet set;
    QoAddVersioningRequest(
        set, QoVersioningRequest(u"http://h/lib/a.docx", u"", u"", VS_CHECKED_OUT | VS_SHAREPOINT));
    QoAddVersioningRequest(set, QoVersioningRequest(u"http://h/dav/b.owl", u"", u"", VS_CHECKED_OUT));
    std::string seen;
    QoStepScript script({[&]
                         {
                             auto* dialog = FocusedDialog<QoDeltaVCheckInDlg>();
                             if (dialog == nullptr)
                                 return false;
                             seen =
                                 std::string(dialog->m_pType->IsWindowEnabled() ? "enabled " : "disabled ") +
                                 std::to_string(dialog->m_pType->GetCount()) + " ";
                             std::u16string text;
                             dialog->m_pType->GetLBText(dialog->m_pType->GetCurSel(), text);
                             seen += QoString(text.c_str()).ToUTF8String();
                             dialog->m_pType->SetCurSel(1);
                             dialog->OnCancel();
                             return true;
                         }});
    // Cancelled: nothing is sent (no server listens on this host).
    EXPECT_FALSE(RunVersioningOperation(0, set));
    EXPECT_EQ(seen, "enabled 3 Minor");
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(QoURLDlgTest, CheckOutAndUndoRunForEverySetMember)
{
    QO_REQUIRE_SERVER(davReady, davReason);
    QoVersioningSet empty;
    EXPECT_TRUE(RunVersioningOperation(0, empty));
    QoVersioningSet set;
    QoAddVersioningRequest(set, QoVersioningRequest(Loc(Dav("/w/c.owl")), u"", u"", VS_CHECKED_IN));
    QoAddVersioningRequest(set, QoVersioningRequest(Loc(Dav("/w/none.owl")), u"", u"", VS_CHECKED_IN));
    size_t mark = dav.Requests().size();
    prompts.boxes.clear();
    // The missing one fails; the other is still checked out.
    EXPECT_FALSE(RunVersioningOperation(1, set));
    EXPECT_EQ(Lines(Since(mark)), "CHECKOUT /w/c.owl\nCHECKOUT /w/none.owl\n");
    EXPECT_EQ(prompts.boxes.size(), 1u);
    mark = dav.Requests().size();
    set.erase(std::u16string(Loc(Dav("/w/none.owl")).View()));
    EXPECT_TRUE(RunVersioningOperation(2, set));
    EXPECT_EQ(Lines(Since(mark)), "UNCHECKOUT /w/c.owl\n");
    // An unknown operation fails every resource and sends nothing.
    mark = dav.Requests().size();
    EXPECT_FALSE(RunVersioningOperation(7, set));
    EXPECT_EQ(Lines(Since(mark)), "");
}

class QoURLDlgApacheTest : public QoURLDlgTest
{
protected:
    static void SetUpTestSuite()
    {
        QoURLDlgTest::SetUpTestSuite();
        apacheReady = apache.Start(1, apacheReason);
    }
    static inline ApacheServer apache;
    static inline bool apacheReady = false;
    static inline std::string apacheReason;
};

TEST_F(QoURLDlgApacheTest, NewFoldersAndDeletesReachTheServerAndTheTree)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    std::filesystem::create_directories(apache.DocumentRoot() + "/open/tree/zeta");
    WriteWhole(apache.DocumentRoot() + "/open/tree/a.owl", "x");
    // The server's user writes there.
    for (const char* folder : {"/open", "/open/tree", "/open/tree/zeta"})
        std::filesystem::permissions(apache.DocumentRoot() + folder, std::filesystem::perms::all);
    const std::string base = "http://127.0.0.1:" + std::to_string(apache.httpPort) + "/open/tree/";
    auto dialog = Browsed(0, base);
    const HTREEITEM root = dialog->m_wndTree.GetRootItem();
    ASSERT_EQ(Children(*dialog, root), "zeta:0 a.owl:0 ");
    dialog->m_wndTree.SelectItem(root);
    QoStepScript name({[&]
                       {
                           auto* ask = FocusedDialog<QoURLNewFolderDlg>();
                           if (ask == nullptr)
                               return false;
                           ask->GetDlgItem(15508)->SetWindowText(u"New \u00e9");
                           ask->OnOK();
                           return true;
                       }});
    dialog->NewFolder();
    EXPECT_TRUE(name.Finished());
    for (const std::string& box : prompts.boxes)
        ADD_FAILURE() << box;
    EXPECT_TRUE(std::filesystem::is_directory(apache.DocumentRoot() + "/open/tree/New \xC3\xA9"));
    EXPECT_EQ(Children(*dialog, root), "New \xC3\xA9:0 zeta:0 a.owl:0 ");
    const HTREEITEM made = dialog->m_wndTree.GetSelectedItem();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dialog->GetEntry(made)->url.ToUTF8String(), base + "New%20%C3%A9/");

    // Deleted after a Yes: the next sibling is selected.
    QoBoxAnswers yes({IDYES});
    dialog->DeleteSelected();
    EXPECT_FALSE(std::filesystem::exists(apache.DocumentRoot() + "/open/tree/New \xC3\xA9"));
    EXPECT_EQ(Children(*dialog, root), "zeta:0 a.owl:0 ");
    EXPECT_EQ(dialog->m_wndTree.GetItemText(dialog->m_wndTree.GetSelectedItem()), u"zeta");
    // A No deletes nothing.
    QoBoxAnswers no({IDNO});
    dialog->DeleteSelected();
    EXPECT_TRUE(std::filesystem::exists(apache.DocumentRoot() + "/open/tree/zeta"));
    // Opened, the empty folder loses its expand button.
    const HTREEITEM zeta = Child(*dialog, root, u"zeta");
    EXPECT_TRUE(dialog->m_wndTree.ItemHasChildren(zeta));
    dialog->m_wndTree.Expand(zeta, TVE_EXPAND);
    EXPECT_FALSE(dialog->m_wndTree.ItemHasChildren(zeta));
    EXPECT_TRUE(dialog->GetEntry(zeta)->childrenListed);
    dialog->DestroyWindow();
}
TEST_F(QoURLDlgApacheTest, RefusedLoginsAndCutRepliesListNothingWithOneMessage)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    std::filesystem::create_directories(apache.DocumentRoot() + "/basic/kept");
    const std::string http = "http://127.0.0.1:" + std::to_string(apache.httpPort);
    // A wrong password: the login prompt (cancelled here) ends the 401 answers.
    std::vector<QoURLDlgFolderEntry> entries;
    QoString user = Loc(markerUser), password = u"wrong";
    ListRemoteFolder(QoURLDlgFolderEntry(Loc(http + "/basic/"), true), entries, true, user, password, true,
                     false);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(prompts.boxes.size(), 1u);
    // The right one lists and is handed back.
    prompts.boxes.clear();
    password = Loc(markerPassword);
    ListRemoteFolder(QoURLDlgFolderEntry(Loc(http + "/basic/"), true), entries, true, user, password, true,
                     false);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_TRUE(prompts.boxes.empty());
    // A reply cut in the middle: nothing listed, no hang.
    CuttingRelay relay(apache.httpPort, 300, true);
    ASSERT_TRUE(relay.Start());
    QoURLUtil::ClearCredentialsCache();
    prompts.boxes.clear();
    ListRemoteFolder(
        QoURLDlgFolderEntry(Loc("http://127.0.0.1:" + std::to_string(relay.port) + "/basic/"), true), entries,
        true, user, password, true, false);
    EXPECT_TRUE(entries.empty());
    EXPECT_LE(prompts.boxes.size(), 1u);
}

TEST_F(QoURLDlgTest, ModesShowTheirCaptionsAndControls)
{
    struct Case
    {
        int mode;
        const char* caption;
        const char* okText;
        bool openAs, fileLoad, folderButtons, locationEnabled;
    };
    const Case cases[] = {
        {0, "Open URL", "Open", true, true, true, true},
        {1, "Save to URL", "Save", false, false, true, true},
        {2, "Add URL to project", "Open", true, false, true, true},
        {3, "Add Web Folder to Project", "Open", false, false, true, false},
        {4, "Open URL", "Open", false, true, false, true},
        {5, "Browse for Web Folder", "Open", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        QoURLDlg dialog(c.mode, u"", false);
        ASSERT_TRUE(dialog.Create(15509u));
        const std::string name = "mode " + std::to_string(c.mode);
        EXPECT_EQ(QoString(dialog.QoGetWindowText().c_str()).ToUTF8String(), c.caption) << name;
        EXPECT_EQ(QoString(dialog.m_pOKButton->QoGetWindowText().c_str()).ToUTF8String(), c.okText) << name;
        EXPECT_EQ((dialog.GetDlgItem(15516)->GetStyle() & WS_VISIBLE) != 0, c.openAs) << name;
        EXPECT_EQ((dialog.GetDlgItem(15504)->GetStyle() & WS_VISIBLE) != 0, c.fileLoad) << name;
        EXPECT_EQ((dialog.GetDlgItem(15500)->GetStyle() & WS_VISIBLE) != 0, c.folderButtons) << name;
        EXPECT_EQ(dialog.m_pLocationCombo->IsWindowEnabled() != FALSE, c.locationEnabled) << name;
        // The switch to the folder page only where folders are browsed for.
        EXPECT_EQ((dialog.GetDlgItem(18215)->GetStyle() & WS_VISIBLE) != 0, c.mode == 5) << name;
        dialog.DestroyWindow();
    }
    // The SharePoint choice lasts for the dialogs of the run.
    QoURLDlg first(0, u"http://h/a.owl", false);
    ASSERT_TRUE(first.Create(15509u));
    // The check box is in the dialog and is what OK reads.
    ASSERT_NE(first.GetDlgItem(18219), nullptr);
    EXPECT_EQ(first.GetDlgItem(18219)->QoGetWindowText(),
              u"This is a Microsoft\u00AE SharePoint\u00AE Server");
    first.CheckDlgButton(18219, BST_CHECKED);
    first.OnOK();
    first.DestroyWindow();
    EXPECT_TRUE(QoURLDlg(0, u"", false).m_bSharePoint);
}

// An application that keeps the help topics it was asked for.
class HelpRecordingApp : public CWinApp
{
public:
    HelpRecordingApp() : CWinApp(u"URLDialogHelpTest") {}
    void WinHelp(uintptr_t data, UINT command) override { topics.emplace_back(data, command); }
    std::vector<std::pair<uintptr_t, UINT>> topics;
};

TEST_F(QoURLDlgTest, F1AsksTheApplicationForTheDialogsHelpTopic)
{
    ASSERT_EQ(AfxGetApp(), nullptr);
    HelpRecordingApp app;
    QoURLDlg dialog(0, u"", false);
    ASSERT_TRUE(dialog.Create(15509u));
    dialog.ShowWindow(SW_SHOW);
    dialog.m_pLocationCombo->SetFocus();
    QoPumpFor(30);
    dialog.QoAskForHelp();
    ASSERT_EQ(app.topics.size(), 1u);
    EXPECT_EQ(app.topics[0].first, 32103u);
    EXPECT_EQ(app.topics[0].second, HELP_CONTEXT);
    EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
    dialog.DestroyWindow();
}
} // namespace qo_url_dlg_test
