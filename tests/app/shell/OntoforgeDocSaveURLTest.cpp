// Saving a document to a server location through the URL dialog, driven as the user does it against
// real servers: apache2 with WebDAV (basic and digest logins, TLS), pyftpdlib with UTF-8 names, and
// apache2 in front of a Subversion repository with autoversioning. The tree lists folders first with
// their names decoded, folders are made and deleted from it, the saved file is the bytes of a local
// save, a failed save offers the computer instead; on the repository a save is a new revision and
// an in-place check-out is refused with one message. The marker password is in nothing shown or kept.

#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/QoSettingsGroupInstance.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoURLDlg.h"
#include "app/shell/QoURLVersioning.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "io/url/QoIORemoteStreams.h"
#include "io/url/QoURLPrompts.h"
#include "io/url/QoURLUtil.h"
#include "platform/inet/WinInet.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "settings/QoSettingsGroups.h"
#include "app/shell/QoURLRemoteFolder.h"
#include "tests/app/shell/EditorProcess.h"
#include "tests/support/DeltaVServer.h"
#include "tests/support/EntityBomb.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/RemoteServers.h"
#include "tests/support/SvnServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/URLTestPrompts.h"

namespace doc_save_url_test
{
using namespace qo_remote_test;

class SaveURLWinApp : public CWinApp
{
public:
    SaveURLWinApp() : CWinApp(u"DocSaveURLTest") {}
};

// Keeps every question it is asked and answers from a queue (else No).
class AnsweringApplication : public QoApplication
{
public:
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
    // A user sits in front of it: requests show their messages.
    bool IsUIHidden(unsigned) override { return false; }
    int MessageBox(const QoString& text, unsigned, unsigned, const char16_t*) override
    {
        messages.push_back(text.ToUTF8String());
        if (answers.empty())
            return IDNO;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> messages;
    std::deque<int> answers;
};

// The records' event handler: the reports of the file store are kept; logins are not asked for.
class KeepingHandler : public QoIODefaultEventHandler
{
public:
    void ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line) override
    {
        QoString text;
        line->RenderAsText(text, nullptr);
        reports.push_back(text.ToUTF8String());
        QoIODefaultEventHandler::ReportMessage(resource, line);
    }
    std::vector<std::string> reports;
};

// The file chooser answered without showing it.
class ChooserDoc : public OntoforgeDoc
{
public:
    INT_PTR RunFileDialog(CFileDialog&, std::u16string& chosen) override
    {
        ++dialogs;
        if (choice.empty())
            return IDCANCEL;
        chosen = QoString::FromUTF8(choice).c_str();
        return IDOK;
    }
    int dialogs = 0;
    std::string choice;
};

std::string AsUtf8(const QoString& text)
{
    return text.ToUTF8String();
}

// The dialog that holds the focus, or one of its controls.
template <class Dialog> Dialog* FocusedDialog()
{
    for (CWnd* window = CWnd::GetFocus(); window != nullptr; window = window->GetParent())
        if (auto* dialog = dynamic_cast<Dialog*>(window))
            return dialog;
    return nullptr;
}

// The names under the item, each with its overlay: "name:overlay " in the tree's order.
std::string Children(QoURLDlg& dialog, HTREEITEM under)
{
    std::string out;
    for (HTREEITEM item = dialog.m_wndTree.GetChildItem(under); item != nullptr;
         item = dialog.m_wndTree.GetNextSiblingItem(item))
        out += AsUtf8(QoString(dialog.m_wndTree.GetItemText(item).c_str())) + ":" +
               std::to_string(dialog.m_wndTree.GetItemState(item, TVIS_OVERLAYMASK) >> 8) + " ";
    return out;
}

HTREEITEM Child(QoURLDlg& dialog, HTREEITEM under, const char16_t* name)
{
    for (HTREEITEM item = dialog.m_wndTree.GetChildItem(under); item != nullptr;
         item = dialog.m_wndTree.GetNextSiblingItem(item))
        if (dialog.m_wndTree.GetItemText(item) == name)
            return item;
    return nullptr;
}

constexpr int kUserEdit = 15514;
constexpr int kPasswordEdit = 15511;
constexpr const char* kText = "<?xml version=\"1.0\"?>\r\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
                              "22-rdf-syntax-ns#\">\r\n  <rdf:Description rdf:about=\"#caf\xC3\xA9\"/>\r\n"
                              "</rdf:RDF>\r\n";

class DocSaveURLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ClearProxyEnvironment();
        InstallIORemoteStreams();
        apacheReady = apache.Start(1, apacheReason);
        ftpReady = ftp.Start(ftpReason);
        svnReady = svn.Start(svnReason);
        if (apacheReady)
            SetInternetTrustedCAFile(apache.CAFile().c_str());
    }
    void SetUp() override
    {
        previous = SetURLPrompts(&prompts);
        QoURLUtil::ClearCredentialsCache();
        *QoGetSettingsGroupInstance<QoURLParams>() = QoURLParams();
        QoURLDlg::s_bSharePoint = false;
        local = folder / "local.rdf";
        WriteWhole(local, "old");
        record = std::make_unique<QoXMLFileStorageRecord>(QoResourceIdentifier(QoString::FromUTF8(local).c_str()),
                                                          &handler, nullptr);
        doc.SetFileRecord(record.get());
        doc.SetPathName(QoString::FromUTF8(local));
        doc.SetTitle(QoString(u"local.rdf"));
        doc.SetText(std::u16string(QoString::FromUTF8(kText).View()));
        doc.SetModifiedFlag(TRUE);
    }
    void TearDown() override
    {
        SetURLPrompts(previous);
        doc.SetFileRecord(nullptr);
        // The marker password is in no message, no history and no setting but the login field's.
        const QoURLParams* params = QoGetSettingsGroupInstance<QoURLParams>();
        std::vector<std::string> kept = prompts.boxes;
        kept.insert(kept.end(), application.messages.begin(), application.messages.end());
        kept.insert(kept.end(), handler.reports.begin(), handler.reports.end());
        for (const QoString& url : params->urls)
            kept.push_back(AsUtf8(url));
        for (const QoString& url : params->serverURLs)
            kept.push_back(AsUtf8(url));
        kept.push_back(AsUtf8(QoString(doc.GetPathName().c_str())));
        for (const std::string& text : kept)
            EXPECT_EQ(text.find(markerPassword), std::string::npos) << text;
    }

    // Runs the save to a URL; inside the URL dialog the server is browsed with the login and `inside`
    // runs on it, then the location is typed and OK pressed (an empty location cancels).
    bool SaveThroughDialog(const std::string& server, const std::string& user, const std::string& password,
                           const std::string& location, const std::function<void(QoURLDlg&)>& inside)
    {
        bool done = false;
        QoStepScript script({[&]
                             {
                                 QoURLDlg* dialog = FocusedDialog<QoURLDlg>();
                                 if (dialog == nullptr)
                                     return false;
                                 EXPECT_EQ(dialog->m_nMode, 1);
                                 dialog->GetDlgItem(kUserEdit)->SetWindowText(QoString::FromUTF8(user).c_str());
                                 dialog->GetDlgItem(kPasswordEdit)
                                     ->SetWindowText(QoString::FromUTF8(password).c_str());
                                 if (!server.empty())
                                 {
                                     dialog->m_pServerCombo->SetWindowText(QoString::FromUTF8(server).c_str());
                                     dialog->Browse();
                                     inside(*dialog);
                                 }
                                 if (location.empty())
                                     dialog->OnCancel();
                                 else
                                 {
                                     dialog->m_pLocationCombo->SetWindowText(QoString::FromUTF8(location).c_str());
                                     dialog->OnOK();
                                 }
                                 done = true;
                                 return true;
                             }});
        const bool saved = doc.SaveDocument(false, true, QoString(doc.GetPathName().c_str()));
        EXPECT_TRUE(done) << "the URL dialog did not come up";
        return saved;
    }

    // The bytes a local save of the same document writes.
    std::string LocalSave()
    {
        ChooserDoc copy;
        const std::string path = folder / "copy.rdf";
        WriteWhole(path, "old");
        QoXMLFileStorageRecord copyRecord(QoResourceIdentifier(QoString::FromUTF8(path).c_str()), &handler, nullptr);
        copy.SetFileRecord(&copyRecord);
        copy.SetPathName(QoString::FromUTF8(path));
        copy.SetText(std::u16string(QoString::FromUTF8(kText).View()));
        EXPECT_TRUE(copy.SaveDocument(false, false, QoString::FromUTF8(path)));
        copy.SetFileRecord(nullptr);
        return ReadWhole(path);
    }

    static inline ApacheServer apache;
    static inline FtpServer ftp;
    static inline SvnServer svn;
    static inline bool apacheReady = false, ftpReady = false, svnReady = false;
    static inline std::string apacheReason, ftpReason, svnReason;

    SaveURLWinApp winApp;
    AnsweringApplication application;
    RecordingURLPrompts prompts;
    QoURLPrompts* previous = nullptr;
    TempFolder folder;
    KeepingHandler handler;
    std::string local;
    std::unique_ptr<QoXMLFileStorageRecord> record;
    ChooserDoc doc;
};

TEST_F(DocSaveURLTest, EachServerIsBrowsedAndSavedToWithItsLogin)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    QO_REQUIRE_SERVER(ftpReady, ftpReason);
    const std::string expected = LocalSave();
    ASSERT_EQ(expected, kText);
    struct Case
    {
        const char* name;
        std::string server; // the folder browsed
        std::string disk;   // that folder on the server's disk
        bool login;
    };
    const std::string http = "http://127.0.0.1:" + std::to_string(apache.httpPort);
    const Case cases[] = {
        {"WebDAV, basic login", http + "/basic/site/", apache.DocumentRoot() + "/basic/site", true},
        {"WebDAV, digest login", http + "/digest/site/", apache.DocumentRoot() + "/digest/site", true},
        {"WebDAV over TLS", "https://localhost:" + std::to_string(apache.httpsPort) + "/basic/site/",
         apache.DocumentRoot() + "/basic/site", true},
        {"WebDAV without login", http + "/open/site/", apache.DocumentRoot() + "/open/site", false},
        {"FTP", "ftp://127.0.0.1:" + std::to_string(ftp.port) + "/site/", ftp.Root() + "/site", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoURLUtil::ClearCredentialsCache();
        prompts.boxes.clear();
        // Folders and files whose names need decoding; the server's user writes there.
        std::filesystem::remove_all(c.disk);
        for (const char* made : {"", "/alpha", "/Beta \xC3\xA9"})
            std::filesystem::create_directories(c.disk + made);
        WriteWhole(c.disk + "/c d.rdf", "x");
        WriteWhole(c.disk + "/B.owl", "x");
        std::filesystem::permissions(c.disk, std::filesystem::perms::all);
        doc.SetModifiedFlag(TRUE);
        const std::string location = c.server + "saved%20%C3%A9.rdf";
        const bool saved = SaveThroughDialog(
            c.server, c.login ? markerUser : "", c.login ? markerPassword : "", location,
            [&](QoURLDlg& dialog)
            {
                const HTREEITEM root = dialog.m_wndTree.GetRootItem();
                ASSERT_NE(root, nullptr);
                // Folders first, then files, each by name without regard to case; names decoded.
                EXPECT_EQ(Children(dialog, root), "alpha:0 Beta \xC3\xA9:0 B.owl:0 c d.rdf:0 ");
                // A new folder is made on the server and shown selected; then deleted after a Yes.
                dialog.m_wndTree.SelectItem(root);
                QoStepScript name({[&]
                                   {
                                       auto* ask = FocusedDialog<QoURLNewFolderDlg>();
                                       if (ask == nullptr)
                                           return false;
                                       ask->GetDlgItem(15508)->SetWindowText(u"Neu \u00fc");
                                       ask->OnOK();
                                       return true;
                                   }});
                dialog.NewFolder();
                EXPECT_TRUE(name.Finished());
                EXPECT_TRUE(std::filesystem::is_directory(c.disk + "/Neu \xC3\xBC"));
                EXPECT_EQ(Children(dialog, root), "alpha:0 Beta \xC3\xA9:0 Neu \xC3\xBC:0 B.owl:0 c d.rdf:0 ");
                const HTREEITEM made = Child(dialog, root, u"Neu \u00fc");
                ASSERT_NE(made, nullptr);
                EXPECT_EQ(dialog.m_wndTree.GetSelectedItem(), made);
                application.answers = {IDYES};
                dialog.DeleteSelected();
                ASSERT_EQ(application.messages.size(), 1u);
                EXPECT_EQ(application.messages[0], "Are you sure, you want to delete \"Neu \xC3\xBC\"?");
                application.messages.clear();
                EXPECT_FALSE(std::filesystem::exists(c.disk + "/Neu \xC3\xBC"));
                EXPECT_EQ(Children(dialog, root), "alpha:0 Beta \xC3\xA9:0 B.owl:0 c d.rdf:0 ");
            });
        EXPECT_TRUE(saved);
        EXPECT_EQ(ReadWhole(c.disk + "/saved \xC3\xA9.rdf"), expected);
        EXPECT_EQ(AsUtf8(QoString(doc.GetPathName().c_str())), location);
        EXPECT_FALSE(doc.IsModified());
        for (const std::string& box : prompts.boxes)
            ADD_FAILURE() << box;
        for (const std::string& message : application.messages)
            ADD_FAILURE() << message;
        application.messages.clear();
    }
}

TEST_F(DocSaveURLTest, AFailedSaveOffersTheComputerInstead)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    const std::string http = "http://127.0.0.1:" + std::to_string(apache.httpPort);
    std::filesystem::create_directories(apache.DocumentRoot() + "/basic/kept");
    // A wrong password, its login prompt cancelled: the save fails and asks.
    const std::string location = http + "/basic/kept/x.rdf";
    const auto none = [](QoURLDlg&) {};
    application.answers = {IDNO};
    EXPECT_FALSE(SaveThroughDialog("", markerUser, "wrong", location, none));
    ASSERT_EQ(application.messages.size(), 1u);
    EXPECT_EQ(application.messages[0], "Saving your document to a URL was not successful. Would you like to save "
                                       "the document on your computer instead?");
    EXPECT_EQ(doc.dialogs, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(AsUtf8(QoString(doc.GetPathName().c_str())), local);
    EXPECT_FALSE(std::filesystem::exists(apache.DocumentRoot() + "/basic/kept/x.rdf"));

    // Yes: the file chooser, and the file saved where it points.
    application.messages.clear();
    application.answers = {IDYES};
    doc.choice = folder / "instead.rdf";
    EXPECT_TRUE(SaveThroughDialog("", markerUser, "wrong", location, none));
    EXPECT_EQ(application.messages.size(), 1u);
    EXPECT_EQ(doc.dialogs, 1);
    EXPECT_EQ(ReadWhole(doc.choice), kText);
    EXPECT_EQ(AsUtf8(QoString(doc.GetPathName().c_str())), doc.choice);

    // A cancelled dialog writes nothing and asks nothing.
    application.messages.clear();
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(SaveThroughDialog("", "", "", "", none));
    EXPECT_TRUE(application.messages.empty());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocSaveURLTest, ARepositoryShowsCheckedInFilesTakesSavesAsRevisionsAndRefusesInPlaceCheckOuts)
{
    QO_REQUIRE_SERVER(svnReady, svnReason);
    // A first file committed through the server, and a folder.
    QoURLUtil util;
    const std::string first = "<first/>";
    ASSERT_TRUE(util.WriteURL(QoString::FromUTF8(svn.Url("first.rdf")).c_str(),
                              reinterpret_cast<const uint8_t*>(first.data()), uint32_t(first.size()), u"PUT",
                              u"application/rdf+xml"));
    ASSERT_TRUE(util.CreateFolder(QoString::FromUTF8(svn.Url("folder")).c_str()));
    const long before = svn.Youngest();
    ASSERT_GE(before, 2);

    // The tree marks the committed file as checked in (overlay 1).
    const std::string location = svn.Url("saved.rdf");
    EXPECT_TRUE(SaveThroughDialog(svn.Url(""), "", "", location,
                                  [&](QoURLDlg& dialog)
                                  {
                                      EXPECT_EQ(Children(dialog, dialog.m_wndTree.GetRootItem()),
                                                "folder:0 first.rdf:1 ");
                                  }));
    for (const std::string& box : prompts.boxes)
        ADD_FAILURE() << box;
    // The save is the next revision and holds the bytes of a local save.
    EXPECT_EQ(svn.Youngest(), before + 1);
    EXPECT_EQ(svn.Cat("saved.rdf"), LocalSave());
    EXPECT_EQ(QoURLUtil().GetVersionState(QoString::FromUTF8(location).c_str(), 1) & VS_CHECKED_IN,
              VS_CHECKED_IN);

    // The server checks out through activities only: an in-place check-out is refused with one
    // message, and nothing changes.
    const int state = QoURLUtil().GetVersionState(QoString::FromUTF8(location).c_str(), 1);
    QoVersioningSet set;
    QoAddVersioningRequest(set, QoVersioningRequest(QoString::FromUTF8(location), QoString(), QoString(), state));
    prompts.boxes.clear();
    EXPECT_FALSE(RunVersioningOperation(1, set));
    EXPECT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(QoURLUtil().GetVersionState(QoString::FromUTF8(location).c_str(), 1), state);
    EXPECT_EQ(svn.Youngest(), before + 1);
    EXPECT_EQ(svn.Cat("saved.rdf"), kText);
}

// Prompts whose login dialog is always confirmed with the same wrong password, as a user who keeps
// pressing OK.
class InsistingPrompts : public RecordingURLPrompts
{
public:
    int ShowPasswordDialog(CPasswordDialog& dialog) override
    {
        ++logins;
        dialog.m_strUserName = QoString::FromUTF8(markerUser);
        dialog.m_strPassword = u"still wrong";
        return 1;
    }
    int logins = 0;
};

// Answers that are no listing: each leaves the folder empty with one message and returns at once.
TEST_F(DocSaveURLTest, BadAnswersListNothingWithOneMessageAndNoHang)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    DeltaVServer dav;
    std::string davReason;
    QO_REQUIRE_SERVER(dav.Start({}, davReason), davReason);
    const std::string bomb = QoString(QoEntityBombDeclarations(u"e", u"ha").c_str()).ToUTF8String();
    dav.SetPropfindReply("/html/", "<html><body><a href='/html/x.owl'>x.owl</a></body></html>");
    dav.SetPropfindReply("/cut/", "<?xml version='1.0'?><D:multistatus xmlns:D='DAV:'><D:response><D:href>"
                                  "/cut/x.owl</D:href>");
    dav.SetPropfindReply("/bomb/", "<?xml version='1.0'?><!DOCTYPE D:multistatus [" + bomb +
                                       "]><D:multistatus xmlns:D='DAV:'><D:response><D:href>/bomb/&e9;.owl"
                                       "</D:href></D:response></D:multistatus>");
    std::filesystem::create_directories(apache.DocumentRoot() + "/basic/loop");
    WriteWhole(apache.DocumentRoot() + "/basic/loop/x.owl", "x");
    // The same apache folder behind a relay that drops the line in the middle of the reply.
    CuttingRelay relay(apache.httpPort, 200, true);
    ASSERT_TRUE(relay.Start());
    InsistingPrompts insisting;
    SetURLPrompts(&insisting);
    const std::string http = "http://127.0.0.1:";
    const struct
    {
        const char* name;
        std::string url;
        bool login;
    } cases[] = {
        {"an HTML page", http + std::to_string(dav.port) + "/html/", false},
        {"a cut multistatus", http + std::to_string(dav.port) + "/cut/", false},
        {"an entity bomb", http + std::to_string(dav.port) + "/bomb/", false},
        {"a dropped connection", http + std::to_string(relay.port) + "/open/", false},
        {"a login refused again and again", http + std::to_string(apache.httpPort) + "/basic/loop/", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoURLUtil::ClearCredentialsCache();
        insisting.boxes.clear();
        insisting.logins = 0;
        std::vector<QoURLDlgFolderEntry> entries;
        QoString user = c.login ? QoString::FromUTF8(markerUser) : QoString();
        QoString password = c.login ? QoString(u"wrong") : QoString();
        const auto start = std::chrono::steady_clock::now();
        ListRemoteFolder(QoURLDlgFolderEntry(QoString::FromUTF8(c.url), true), entries, true, user, password, true,
                         false);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(entries.empty());
        // A refused login is first asked again with the notice that it was wrong; the failure
        // is then told once.
        if (c.login && !insisting.boxes.empty() && insisting.boxes.front().starts_with("Incorrect username"))
            insisting.boxes.erase(insisting.boxes.begin());
        EXPECT_EQ(insisting.boxes.size(), 1u);
        for (const std::string& box : insisting.boxes)
            EXPECT_EQ(box.find(markerPassword), std::string::npos) << box;
        if (c.login)
        {
            EXPECT_LE(insisting.logins, 2) << "the login is asked for a bounded number of times";
        }
    }
    SetURLPrompts(&prompts);
}

// The program started on the saved location opens it; what it keeps of the run holds no password.
class DocSaveURLEditorTest : public DocSaveURLTest
{
protected:
    static void SetUpTestSuite()
    {
        DocSaveURLTest::SetUpTestSuite();
        if (std::filesystem::exists("/usr/bin/openbox"))
        {
            windowManager = new ChildProcess({"/usr/bin/openbox"});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    static void TearDownTestSuite()
    {
        delete windowManager;
        windowManager = nullptr;
        DocSaveURLTest::TearDownTestSuite();
    }
    static inline ChildProcess* windowManager = nullptr;
};

TEST_F(DocSaveURLEditorTest, TheProgramStartedOnTheSavedLocationOpensIt)
{
    QO_REQUIRE_SERVER(apacheReady, apacheReason);
    if (!std::filesystem::exists("/usr/bin/xdotool"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    const std::string disk = apache.DocumentRoot() + "/open/program";
    std::filesystem::create_directories(disk);
    std::filesystem::permissions(disk, std::filesystem::perms::all);
    const std::string location =
        "http://127.0.0.1:" + std::to_string(apache.httpPort) + "/open/program/saved%20%C3%A9.rdf";
    // Saved through the dialog with the login typed into it.
    ASSERT_TRUE(SaveThroughDialog("", markerUser, markerPassword, location, [](QoURLDlg&) {}));
    EXPECT_EQ(ReadWhole(disk + "/saved \xC3\xA9.rdf"), LocalSave());

    editor_test::Scratch scratch;
    editor_test::Editor editor(scratch, {location});
    EXPECT_TRUE(editor_test::WaitUntil([&] { return scratch.Tabs().find("saved") != std::string::npos; }))
        << scratch.Tabs() << scratch.ErrorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    editor_test::SaveScreen("save-to-url-opened");
    EXPECT_TRUE(scratch.Messages().empty());
    editor_test::ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
    // Nothing the program wrote, and nothing the servers logged, holds the password.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path("")))
        if (entry.is_regular_file())
        {
            EXPECT_EQ(ReadWhole(entry.path().string()).find(markerPassword), std::string::npos) << entry.path();
        }
    EXPECT_EQ(apache.ErrorLog().find(markerPassword), std::string::npos);
}
} // namespace doc_save_url_test
