// The changed-files check on real files with the real file store and its watcher: what is shown,
// reloaded, closed or left alone when files change on disk, and the dialog's rows and buttons.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoFileAlertDlg.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Events.h"
#include "settings/QoSettingsGroups.h"
#include "tests/io/store/WatcherTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace file_alert_test
{
namespace fs = std::filesystem;

class AlertTestWinApp : public CWinApp
{
public:
    AlertTestWinApp() : CWinApp(u"FileAlertTest") {}
};

// Keeps every message it is asked to show; answers as a silent application does.
class RecordingApplication : public QoApplication
{
public:
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
    int MessageBox(const QoString& text, unsigned type, unsigned, const char16_t*) override
    {
        messages.push_back(Utf8(text.c_str()));
        // A shown message runs idle passes of its own: what one of them does, once.
        if (auto idle = std::exchange(whileShown, nullptr))
            idle();
        return QoSilentMessageBoxAnswer(type);
    }
    std::vector<std::string> messages;
    std::function<void()> whileShown;
};

// A document that tells when it is gone (closing deletes it).
class AlertDoc : public OntoforgeDoc
{
public:
    ~AlertDoc() override
    {
        if (gone != nullptr)
            *gone = true;
    }
    bool* gone = nullptr;
};

// What the shown dialog held when it came up.
struct Shown
{
    int count = 0;
    std::vector<std::string> rows;
    std::vector<bool> ticks;
    bool reloadEnabled = false;
    bool closeEnabled = false;
    std::string comment1;
    std::string comment2Shown;
};

// The dialog with its user scripted: the script runs once the dialog is up.
class ScriptedAlert : public QoFileAlertDlg
{
public:
    ScriptedAlert(std::function<void(ScriptedAlert&)> script, Shown& shown)
        : QoFileAlertDlg(QoApplication::Instance(), true, nullptr, true), script(std::move(script)),
          shown(shown)
    {
    }

    BOOL OnInitDialog() override
    {
        const BOOL result = QoFileAlertDlg::OnInitDialog();
        ++shown.count;
        for (int i = 0; i < GetRecords().GetCount(); ++i)
        {
            shown.rows.push_back(Utf8(GetRecords().GetText(i)));
            shown.ticks.push_back(GetRecords().IsChecked(i));
        }
        shown.reloadEnabled = ButtonEnabled(kReload);
        shown.closeEnabled = ButtonEnabled(kClose);
        std::u16string text;
        GetDlgItemText(18126, text);
        shown.comment1 = Utf8(text);
        wxTheApp->CallAfter([this] { script(*this); });
        return result;
    }

    bool ButtonEnabled(int id)
    {
        CWnd* button = GetDlgItem(id);
        return button != nullptr && button->IsWindowEnabled() != FALSE;
    }
    void Click(int id) { dynamic_cast<CButton*>(GetDlgItem(id))->QoClick(); }

    std::function<void(ScriptedAlert&)> script;
    Shown& shown;
};

void Answer(ScriptedAlert& dialog, int button)
{
    dialog.Click(button);
}

void SaveWindowPicture(CWnd& window, const std::string& name)
{
    wxWindow* shown = window.QoGetWxWindow();
    if (shown == nullptr)
        return;
    const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    fs::create_directories(folder);
    shown->Refresh();
    shown->Update();
    QoPumpFor(200);
    const wxRect rect = shown->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    bitmap.SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}
class FileAlertTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedStore = g_fileStorage;
        g_fileStorage = &store;
        settings = QoGetFileAlertSettings();
        ASSERT_NE(settings, nullptr);
        savedSettings = *settings;
        settings->watchForFileChanges = true;
        settings->askBeforeAutoFileReload = true;
        ASSERT_TRUE(store.StartWatcher());
    }
    void TearDown() override
    {
        for (size_t i = 0; i < docs.size(); ++i)
            if (!*gone[i])
                delete docs[i];
        g_fileStorage = savedStore;
        settings->watchForFileChanges = savedSettings.watchForFileChanges;
        settings->askBeforeAutoFileReload = savedSettings.askBeforeAutoFileReload;
        QoPumpFor(10);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder / name;
        TempFolder::Write(path, text);
        return path;
    }

    // The file's record read through the store, as opening a document or an import does.
    QoXMLFileStorageRecord* Load(const std::string& path)
    {
        QoTextFrameBuffer text;
        QoXMLFileError error;
        QoXMLFileStorageRecord* record = nullptr;
        store.LoadTextBuffer(text, U16(path).c_str(), error, &record, nullptr, nullptr, nullptr);
        EXPECT_NE(record, nullptr) << path;
        return record;
    }

    // A document open on the file, showing the text; modified as asked.
    AlertDoc* Open(const std::string& path, const std::string& shownText, bool modified = false)
    {
        QoXMLFileStorageRecord* record = Load(path);
        auto* doc = new AlertDoc;
        gone.push_back(std::make_unique<bool>(false));
        doc->gone = gone.back().get();
        docs.push_back(doc);
        doc->SetFileRecord(record);
        store.Add(doc, record);
        doc->SetPathName(QoString(U16(path).c_str()));
        doc->SetTitle(QoString(U16(fs::path(path).filename().string()).c_str()));
        doc->SetText(U16(shownText));
        if (modified)
            doc->SetModifiedFlag(TRUE);
        return doc;
    }

    bool Gone(AlertDoc* doc)
    {
        for (size_t i = 0; i < docs.size(); ++i)
            if (docs[i] == doc)
                return *gone[i];
        return false;
    }

    // Changed by another program; waits until the watcher has told the idle check.
    void ChangeOnDisk(const std::string& path)
    {
        watchertest::AppendFromOtherProcess(path);
        WaitForTheWatcher();
    }
    void DeleteOnDisk(const std::string& path)
    {
        fs::remove(path);
        WaitForTheWatcher();
    }
    void WaitForTheWatcher()
    {
        ASSERT_EQ(WaitForSingleObject(store.GetChangedEvent(), 10000), WAIT_OBJECT_0);
        // A burst may still be on its way; the check takes the event as it finds it.
        std::this_thread::sleep_for(watchertest::Settle);
    }

    // The idle check with the user answering by the script; what the dialog showed.
    Shown Check(std::function<void(ScriptedAlert&)> script = [](ScriptedAlert& d) { Answer(d, IDCANCEL); })
    {
        Shown shown;
        ScriptedAlert dialog(std::move(script), shown);
        dialog.CheckChangedFiles();
        // A script of a dialog that never came up must not run later.
        if (shown.count == 0)
            dialog.script = [](ScriptedAlert&) {};
        QoPumpFor(20);
        return shown;
    }

    static std::string Text(AlertDoc* doc) { return Utf8(doc->GetText()); }

    AlertTestWinApp winApp;
    RecordingApplication application;
    TempFolder folder;
    QoIODefaultEventHandler handler;
    QoXMLFileStorage store{nullptr, nullptr, nullptr, &handler};
    QoXMLFileStorage* savedStore = nullptr;
    QoUtilSettingFileAlert* settings = nullptr;
    QoUtilSettingFileAlert savedSettings;
    std::vector<AlertDoc*> docs;
    std::vector<std::unique_ptr<bool>> gone;
};

TEST_F(FileAlertTest, WithWatchingOffNothingIsExaminedOrShown)
{
    settings->watchForFileChanges = false;
    const std::string path = Write("a.rdf", "<a/>\n");
    AlertDoc* doc = Open(path, "<a/>\n");
    ChangeOnDisk(path);
    EXPECT_EQ(Check().count, 0);
    EXPECT_EQ(Text(doc), "<a/>\n");
    // Nothing was taken as known: once watching is on again the change is there.
    settings->watchForFileChanges = true;
    EXPECT_EQ(Check().count, 1);
}

// Counts the change notices of the element it listens to.
class NoticeCounter : public QoDependenciesAction
{
public:
    void OnDependenciesChanged(QoDependenciesElement*, int) override { ++notices; }
    int notices = 0;
};

TEST_F(FileAlertTest, AChangedFileOfNoDocumentUpdatesSilentlyAndWhatDependsOnItStays)
{
    // As a new document made from a template file: it depends on the file's record but is not
    // linked to it.
    const std::string templateFile = Write("newone", "<t/>\n");
    AlertDoc* made = Open(templateFile, "<t/>\n");
    QoXMLFileStorageRecord* record = made->GetFileRecord();
    made->SetFileRecord(nullptr);
    NoticeCounter counter;
    record->AddListener(&counter);
    const std::string path = Write("a.rdf", "<a/>\n");
    AlertDoc* doc = Open(path, "<a/>\n");

    for (bool deleted : {false, true})
    {
        SCOPED_TRACE(deleted ? "deleted" : "changed");
        if (deleted)
            DeleteOnDisk(templateFile);
        else
            ChangeOnDisk(templateFile);
        EXPECT_EQ(Check().count, 0);
        EXPECT_TRUE(record->IsRegistered());
        EXPECT_FALSE(Gone(made));
        EXPECT_FALSE(Gone(doc));
        EXPECT_EQ(Text(made), "<t/>\n");
        EXPECT_EQ(counter.notices, deleted ? 2 : 1);
        // Not reported again.
        EXPECT_EQ(Check().count, 0);
        EXPECT_EQ(counter.notices, deleted ? 2 : 1);
    }
    record->RemoveListener(&counter);
}

// The answers to the dialog for an unmodified document whose file changed.
TEST_F(FileAlertTest, EachAnswerDoesWhatItSays)
{
    struct Case
    {
        const char* name;
        int button;
        bool reloaded;
        bool closed;
    };
    const Case cases[] = {{"Reload", QoFileAlertDlg::kReload, true, false},
                          {"Close", QoFileAlertDlg::kClose, false, true},
                          {"Cancel", IDCANCEL, false, false}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Write("a" + std::to_string(++n) + ".rdf", "<a/>\n");
        AlertDoc* doc = Open(path, "<a/>\n");
        ChangeOnDisk(path);
        const Shown shown = Check([&](ScriptedAlert& d) { Answer(d, c.button); });
        ASSERT_EQ(shown.count, 1);
        EXPECT_EQ(shown.rows, std::vector<std::string>{path});
        EXPECT_EQ(shown.ticks, std::vector<bool>{true});
        EXPECT_TRUE(shown.reloadEnabled);
        EXPECT_TRUE(shown.closeEnabled);
        EXPECT_EQ(shown.comment1, "These files have been modified by an external application:");
        EXPECT_EQ(Gone(doc), c.closed);
        if (!c.closed)
        {
            EXPECT_EQ(Text(doc), c.reloaded ? "<a/>\nx\n" : "<a/>\n");
        }
        // Whatever the answer, the same change is not reported again.
        EXPECT_EQ(Check().count, 0);
        EXPECT_TRUE(application.messages.empty());
    }
}

TEST_F(FileAlertTest, WithoutAskingAnUnmodifiedDocumentReloadsAtOnceAndAModifiedOneAsks)
{
    settings->askBeforeAutoFileReload = false;
    const std::string path = Write("a.rdf", "<a/>\n");
    AlertDoc* doc = Open(path, "<a/>\n");
    ChangeOnDisk(path);
    EXPECT_EQ(Check().count, 0);
    EXPECT_EQ(Text(doc), "<a/>\nx\n");

    // Edited in the program: reloading would lose the edits, so the user is asked, and the row says
    // why with its asterisk and the comment below the list.
    doc->SetText(u"<edited/>\n");
    doc->SetModifiedFlag(TRUE);
    ChangeOnDisk(path);
    bool commentShown = false;
    const Shown shown = Check(
        [&](ScriptedAlert& d)
        {
            CWnd* comment = d.GetDlgItem(18127);
            commentShown = comment != nullptr && comment->IsWindowVisible();
            SaveWindowPicture(d, "file-alert-modified");
            Answer(d, IDCANCEL);
        });
    ASSERT_EQ(shown.count, 1);
    EXPECT_EQ(shown.rows, std::vector<std::string>{path + " *"});
    EXPECT_TRUE(commentShown);
    EXPECT_EQ(Text(doc), "<edited/>\n");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(FileAlertTest, UntickingEveryRowDisablesReloadAndCloseAndAnUntickedRowIsNotReloaded)
{
    const std::string a = Write("a.rdf", "<a/>\n");
    const std::string b = Write("b.rdf", "<b/>\n");
    AlertDoc* docA = Open(a, "<a/>\n");
    AlertDoc* docB = Open(b, "<b/>\n");
    watchertest::AppendFromOtherProcess(a);
    ChangeOnDisk(b);
    std::vector<std::pair<bool, bool>> states;
    const Shown shown = Check(
        [&](ScriptedAlert& d)
        {
            auto note = [&] {
                states.push_back(
                    {d.ButtonEnabled(QoFileAlertDlg::kReload), d.ButtonEnabled(QoFileAlertDlg::kClose)});
            };
            d.GetRecords().SetChecked(0, false);
            note();
            d.GetRecords().SetChecked(1, false);
            note();
            d.GetRecords().SetChecked(1, true);
            note();
            Answer(d, QoFileAlertDlg::kReload);
        });
    ASSERT_EQ(shown.count, 1);
    ASSERT_EQ(shown.rows.size(), 2u);
    const std::vector<std::pair<bool, bool>> expected = {{true, true}, {false, false}, {true, true}};
    EXPECT_EQ(states, expected);
    // Row 0 was unticked: that document keeps its text, the other one is reloaded.
    const bool aFirst = shown.rows[0] == a;
    EXPECT_EQ(Text(aFirst ? docA : docB), aFirst ? "<a/>\n" : "<b/>\n");
    EXPECT_EQ(Text(aFirst ? docB : docA), aFirst ? "<b/>\nx\n" : "<a/>\nx\n");
    EXPECT_EQ(Check().count, 0);
}

TEST_F(FileAlertTest, AFileChangedWhileTheDialogIsOpenJoinsTheList)
{
    const std::string a = Write("a.rdf", "<a/>\n");
    const std::string b = Write("b.rdf", "<b/>\n");
    Open(a, "<a/>\n");
    AlertDoc* docB = Open(b, "<b/>\n", true);
    ChangeOnDisk(a);
    size_t rows = 0;
    bool commentShown = false;
    const Shown shown = Check(
        [&](ScriptedAlert& d)
        {
            watchertest::AppendFromOtherProcess(b);
            QoPumpUntil([&] { return d.GetRecords().GetCount() == 2; }, 10000);
            rows = size_t(d.GetRecords().GetCount());
            CWnd* comment = d.GetDlgItem(18127);
            commentShown = comment != nullptr && comment->IsWindowVisible();
            Answer(d, IDCANCEL);
        });
    ASSERT_EQ(shown.count, 1);
    EXPECT_EQ(shown.rows.size(), 1u);
    EXPECT_EQ(rows, 2u);
    EXPECT_TRUE(commentShown);
    EXPECT_EQ(Text(docB), "<b/>\n");
    // The notices go back to the idle check once the dialog is gone.
    ChangeOnDisk(b);
    EXPECT_EQ(Check().count, 1);
}

// The user answers at once after a listed file changed again: no idle pass in between, so the dialog's
// list is still the one shown. Whatever the answer, that file as listed is what the program knows,
// and the later change is reported by the next check, once; a row answered by a reload is not.
TEST_F(FileAlertTest, AListedFileChangingAgainBeforeTheAnswerIsReportedOnceMore)
{
    struct Case
    {
        const char* name;
        int button;
        bool untickAgain; // the file changing again is unticked before the answer
        const char* otherText; // the other listed document's text after the answer; null: closed
    };
    const Case cases[] = {{"Cancel", IDCANCEL, false, "<a/>\n"},
                          {"Reload", QoFileAlertDlg::kReload, true, "<a/>\nx\n"},
                          {"Close", QoFileAlertDlg::kClose, true, nullptr}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++n;
        const std::string other = Write("a" + std::to_string(n) + ".rdf", "<a/>\n");
        const std::string again = Write("b" + std::to_string(n) + ".rdf", "<b/>\n");
        AlertDoc* otherDoc = Open(other, "<a/>\n");
        AlertDoc* againDoc = Open(again, "<b/>\n");
        watchertest::AppendFromOtherProcess(other);
        ChangeOnDisk(again);
        const Shown shown = Check(
            [&](ScriptedAlert& d)
            {
                for (int i = 0; i < d.GetRecords().GetCount(); ++i)
                    if (c.untickAgain && Utf8(d.GetRecords().GetText(i)) == again)
                        d.GetRecords().SetChecked(i, false);
                watchertest::AppendFromOtherProcess(again);
                Answer(d, c.button);
            });
        ASSERT_EQ(shown.count, 1);
        ASSERT_EQ(shown.rows.size(), 2u);
        if (c.otherText == nullptr)
        {
            EXPECT_TRUE(Gone(otherDoc));
        }
        else
        {
            EXPECT_EQ(Text(otherDoc), c.otherText);
        }
        EXPECT_EQ(Text(againDoc), "<b/>\n");
        WaitForTheWatcher();
        const Shown later = Check();
        ASSERT_EQ(later.count, 1);
        EXPECT_EQ(later.rows, std::vector<std::string>{again});
        EXPECT_EQ(Check().count, 0);
        EXPECT_TRUE(application.messages.empty());
    }
}

TEST_F(FileAlertTest, ADeletedFileFailsToReloadWithItsMessageAndTheDocumentKeepsItsContent)
{
    const std::string path = Write("a.rdf", "<a/>\n");
    AlertDoc* doc = Open(path, "<a/>\n");
    DeleteOnDisk(path);
    const Shown shown = Check([](ScriptedAlert& d) { Answer(d, QoFileAlertDlg::kReload); });
    ASSERT_EQ(shown.count, 1);
    EXPECT_EQ(shown.rows, std::vector<std::string>{path});
    ASSERT_EQ(application.messages.size(), 1u);
    EXPECT_EQ(application.messages[0], "Sorry, but the file \"a.rdf\" could not be reloaded!");
    EXPECT_FALSE(Gone(doc));
    EXPECT_EQ(Text(doc), "<a/>\n");
    // A vanished file is reported once.
    EXPECT_EQ(Check().count, 0);
}
// While the failed reload's message is up, another file changes: the idle pass under the message takes
// the watcher's notice, and the check, still busy, leaves it. Once the check ends the notice is there
// again and the next check handles that file, once: it lists it, or without asking reloads it.
TEST_F(FileAlertTest, AChangeNoticedWhileTheCheckIsBusyIsReportedWhenItEnds)
{
    for (bool ask : {true, false})
    {
        SCOPED_TRACE(ask ? "asked" : "reloaded at once");
        settings->askBeforeAutoFileReload = ask;
        const std::string gone = Write(std::string(ask ? "a" : "c") + ".rdf", "<a/>\n");
        const std::string other = Write(std::string(ask ? "b" : "d") + ".rdf", "<b/>\n");
        Open(gone, "<a/>\n");
        AlertDoc* doc = Open(other, "<b/>\n");
        DeleteOnDisk(gone);
        int nested = -1;
        application.whileShown = [&]
        {
            ChangeOnDisk(other);
            nested = Check().count;
        };
        const Shown shown = Check([](ScriptedAlert& d) { Answer(d, QoFileAlertDlg::kReload); });
        EXPECT_EQ(shown.count, ask ? 1 : 0);
        ASSERT_EQ(application.messages.size(), 1u);
        EXPECT_EQ(nested, 0) << "the busy check shows nothing itself";
        EXPECT_EQ(WaitForSingleObject(store.GetChangedEvent(), 0), WAIT_OBJECT_0);
        const Shown later = Check();
        if (ask)
        {
            ASSERT_EQ(later.count, 1);
            EXPECT_EQ(later.rows, std::vector<std::string>{other});
        }
        else
        {
            EXPECT_EQ(later.count, 0);
        }
        EXPECT_EQ(Text(doc), ask ? "<b/>\n" : "<b/>\nx\n");
        // Neither change comes back, and no notice is left over.
        EXPECT_EQ(Check().count, 0);
        EXPECT_EQ(WaitForSingleObject(store.GetChangedEvent(), 0), WAIT_TIMEOUT);
        application.messages.clear();
    }
}
} // namespace file_alert_test
