// The document's saving, Save As, export and save question, on real files: what lands on disk, what
// the user is told and what the document keeps afterwards; the save-changes dialog's answers.

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoSaveChangesDlg.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace doc_save_test
{
class SaveTestWinApp : public CWinApp
{
public:
    SaveTestWinApp() : CWinApp(u"DocSaveTest") {}
};

// Keeps every message it is asked to show and answers from a queue (else by the buttons' default).
class RecordingApplication : public QoApplication
{
public:
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
    bool IsUIHidden(unsigned) override { return hidden; }
    // The text is kept before an answer is looked up, so a test sees the message whatever the
    // answer is. Each queued answer serves one message and is then dropped; with the queue empty,
    // the default for the button type is returned.
    int MessageBox(const QoString& text, unsigned type, unsigned, const char16_t*) override
    {
        messages.push_back(Utf8(text.c_str()));
        if (answers.empty())
            return QoSilentMessageBoxAnswer(type);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Stands for a program running without a user interface when a test sets it.
    bool hidden = false;
    std::vector<std::string> messages;
    // Used from front to back, so a test lists its answers in the order in which the questions
    // will come.
    std::deque<int> answers;
};

// The model side of the RDF/OWL view as the document sees it.
class FakeModel : public OntoforgeDocModelLink
{
public:
    // With updates set to false the model refuses to bring the text up to date, which has to stop
    // a save before it writes anything.
    bool UpdateText() override { return updates; }
    bool RebuildModelFromText(bool) override
    {
        ++rebuilds;
        return readable;
    }
    // Writes a fixed text per notation that differs from what the tests put into the document. The
    // bytes on disk then tell whether the model or the document's own text was written.
    bool WriteModelAs(bool nTriples, std::u16string& out) override
    {
        out = nTriples ? u"<a> <b> <c> .\n" : u"<rdf:RDF/>\n";
        return true;
    }
    bool updates = true;
    bool readable = true;
    int rebuilds = 0;
};

// The file chooser answered without showing it; what it was set up with is kept.
class SaveTestDoc : public OntoforgeDoc
{
public:
    // Stands in for showing the chooser and records how the document had set it up. The call is
    // counted before the choice is looked at, so a cancelled chooser counts too. An empty choice
    // means Cancel and leaves the output path untouched.
    INT_PTR RunFileDialog(CFileDialog& dialog, std::u16string& chosen) override
    {
        ++dialogs;
        filterIndex = dialog.m_nFilterIndex;
        initialFolder = Utf8(dialog.m_initialFolder);
        title = Utf8(dialog.m_title);
        if (choice.empty())
            return IDCANCEL;
        chosen = U16(choice);
        return IDOK;
    }

    int dialogs = 0;
    unsigned filterIndex = 0;
    std::string initialFolder;
    std::string title;
    // Stays in force until a test changes it, so it has to be set anew before each save or export
    // that should go elsewhere.
    std::string choice;
};
} // namespace doc_save_test

using namespace doc_save_test;

namespace
{
// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives the
// empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before the document looks at the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(DocumentTexts, LinesCountEveryKindOfLineEndOnce)
{
    struct Case
    {
        const char16_t* text;
        size_t offset;
        int line;
    };
    const Case cases[] = {
        {u"abc", 2, 1},      {u"a\nb\nc", 4, 3}, {u"a\r\nb\r\nc", 6, 3}, {u"a\rb\rc", 4, 3},
        {u"a\r\n\nb", 4, 3}, {u"a\n\rb", 3, 3},  {u"a\r\nb", 2, 2},      {u"a\r\nb", 1, 1},
        {u"\n\n", 99, 3},    {u"", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoLineOfOffset(c.text, c.offset), c.line) << Utf8(c.text) << " at " << c.offset;
}

TEST(DocumentTexts, TheLineEndIsTheTextsFirstAndLFForAnyOther)
{
    // The first line end decides, even where others follow: CR LF before LF gives CR LF, and LF
    // before CR LF gives LF. A text without any gets LF. The last case has its CR as the final
    // character, where no character follows to tell it from a CR LF pair.
    EXPECT_EQ(std::u16string(QoTextLineEnd(u"a\r\nb\nc")), u"\r\n");
    EXPECT_EQ(std::u16string(QoTextLineEnd(u"a\rb")), u"\r");
    EXPECT_EQ(std::u16string(QoTextLineEnd(u"a\nb\r\n")), u"\n");
    EXPECT_EQ(std::u16string(QoTextLineEnd(u"no line end")), u"\n");
    EXPECT_EQ(std::u16string(QoTextLineEnd(u"ends in CR\r")), u"\r");
}

TEST(DocumentTexts, OnlyTheExtensionNtNamesNTriples)
{
    struct Case
    {
        const char16_t* path;
        bool nTriples;
    };
    // The comparison ignores case and needs the whole extension, so .t, .n and .ntriples do not
    // match. A dot in a folder name, as in "/d.nt/file", is not an extension, and the empty path
    // has none.
    const Case cases[] = {
        {u"/d/a.nt", true},         {u"/d/A.NT", true},        {u"a.Nt", true},      {u"/d/a.t", false},
        {u"/d/a.n", false},         {u"/d/a.ntriples", false}, {u"/d/a.rdf", false}, {u"/d/a.owl", false},
        {u"/d/noextension", false}, {u"/d.nt/file", false},    {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoIsNTriplesPath(c.path), c.nTriples) << Utf8(c.path);
}

TEST(DocumentTexts, TheFilterEntryOfTheExtensionIsPreselected)
{
    const std::u16string rdf = u"RDF *.rdf|*.rdf|RDF Schema *.rdfs|*.rdfs|OWL *.owl|*.owl|*.*|*.*||";
    const std::u16string nt = u"Triple Files *.nt|*.nt|*.*|*.*||";
    // The filter is a list of label and pattern pairs counted from 1, and 0 means that no entry
    // fits. The whole extension has to match, so rdf does not select the entry for rdfs or the
    // other way round. The *.* entry is not taken as a match, which is why xml gives 0.
    EXPECT_EQ(QoFilterIndexForExtension(rdf, u"rdf"), 1u);
    EXPECT_EQ(QoFilterIndexForExtension(rdf, u"rdfs"), 2u);
    EXPECT_EQ(QoFilterIndexForExtension(rdf, u"owl"), 3u);
    EXPECT_EQ(QoFilterIndexForExtension(rdf, u"xml"), 0u);
    EXPECT_EQ(QoFilterIndexForExtension(rdf, u""), 0u);
    EXPECT_EQ(QoFilterIndexForExtension(nt, u"nt"), 1u);
}

class DocSaveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder / "x.rdf";
        doc = std::make_unique<SaveTestDoc>();
    }
    void TearDown() override
    {
        // The document holds a plain pointer to a record that the fixture owns. It is detached
        // first, then the document goes, and the records are freed last.
        if (doc != nullptr)
            doc->SetFileRecord(nullptr);
        doc.reset();
        records.clear();
    }

    // The document open on the file with the text, modified.
    void Open(const std::string& file, const std::string& text, bool nTriples = false)
    {
        // The file starts with a text that differs from the document's, so reading it back tells
        // whether a save has written to it.
        WriteBytes(file, "old");
        // A further Open adds a record and keeps the earlier ones until the test ends. Because
        // each is allocated on its own, the pointer given to the document stays valid when the
        // vector grows.
        records.push_back(std::make_unique<QoXMLFileStorageRecord>(QoResourceIdentifier(U16(file).c_str()),
                                                                   nullptr, nullptr));
        doc->SetFileRecord(records.back().get());
        doc->SetPathName(QoString(U16(file).c_str()));
        doc->SetTitle(QoString(U16(std::filesystem::path(file).filename().string()).c_str()));
        doc->SetText(U16(text));
        doc->SetNTriples(nTriples);
        // Set last, so the tests start from a modified document whatever the calls above do to the
        // flag.
        doc->SetModifiedFlag(TRUE);
    }

    // The application objects come first and the document last. Members are destroyed in reverse
    // order, so the document goes before the records, the folder and the applications it was used
    // with.
    SaveTestWinApp winApp;
    RecordingApplication application;
    TempFolder folder;
    std::string path;
    std::vector<std::unique_ptr<QoXMLFileStorageRecord>> records;
    std::unique_ptr<SaveTestDoc> doc;
};

TEST_F(DocSaveTest, SaveWritesTheTextWithItsOwnLineEndsInPlace)
{
    // The texts use LF, CR LF, a lone CR and no line end at all. Comparing the bytes exactly shows
    // that a save neither unifies the line ends nor adds one at the end of the file.
    for (const std::string text : {"<rdf:RDF>\n<a/>\n</rdf:RDF>\n", "<rdf:RDF>\r\n<a/>\r\n</rdf:RDF>\r\n",
                                   "<rdf:RDF>\r<a/>\r</rdf:RDF>", "<rdf:RDF/>"})
    {
        Open(path, text);
        ASSERT_TRUE(doc->SaveDocument(false, false, QoString(U16(path).c_str())));
        EXPECT_EQ(ReadBytes(path), text);
        EXPECT_FALSE(doc->IsModified());
        // The same document serves all four rounds and the counter is not reset, so 0 covers every
        // save so far.
        EXPECT_EQ(doc->dialogs, 0);
        EXPECT_TRUE(application.messages.empty());
    }
}

TEST_F(DocSaveTest, AFailedWriteSaysWhyAndTheDocumentStaysModifiedAtItsPath)
{
    Open(path, "<rdf:RDF/>");
    // The folder does not exist, so the write fails whatever the document contains.
    const std::string target = folder / "missing/y.rdf";
    EXPECT_FALSE(doc->SaveDocument(false, false, QoString(U16(target).c_str())));
    ASSERT_EQ(application.messages.size(), 1u);
    EXPECT_EQ(application.messages[0].rfind("An error occurred saving the file " + target + "!\n\n", 0), 0u)
        << application.messages[0];
    // The fixed wording takes 37 characters besides the path, counting the exclamation mark and
    // the two line feeds. More than 40 therefore means that at least 4 characters of the error's
    // own text follow.
    EXPECT_GT(application.messages[0].size(), target.size() + 40) << "the error's own text follows";
    EXPECT_TRUE(doc->IsModified());
    // The path is checked because a save to a new place may take that place over only once the
    // write has succeeded.
    EXPECT_EQ(Utf8(doc->GetPathName().c_str()), path);
    EXPECT_EQ(ReadBytes(path), "old");
}

TEST_F(DocSaveTest, ARefusedModelWritesNothingAndSaysNothing)
{
    FakeModel model;
    // The text is refused before anything is written. The old file content, the modified flag and
    // the absence of messages together show that the save ended there without a trace.
    model.updates = false;
    doc->SetModelLink(&model);
    Open(path, "<rdf:RDF/>");
    EXPECT_FALSE(doc->SaveDocument(false, false, QoString(U16(path).c_str())));
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(application.messages.empty());
}

TEST_F(DocSaveTest, TheChooserOpensForUntitledAndOtherNotationNamesOnly)
{
    struct Case
    {
        const char* name;
        bool nTriples;
        bool untitled;
        bool saveAs;
        bool asks;
    };
    // The chooser is expected for an untitled document, for Save As, and where notation and
    // extension disagree: N-Triples under .owl, or RDF/XML under .nt. The first two cases agree
    // and are saved straight away.
    const Case cases[] = {
        {"x.rdf", false, false, false, false}, {"x.nt", true, false, false, false},
        {"x.owl", true, false, false, true},   {"x.nt", false, false, false, true},
        {"x.rdf", false, true, false, true},   {"x.rdf", false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.nTriples ? " as N-Triples" : "") +
                     (c.untitled ? " untitled" : "") + (c.saveAs ? " save as" : ""));
        // A new document per case starts the chooser's counter at 0 and carries no state over from
        // the case before.
        doc = std::make_unique<SaveTestDoc>();
        const std::string file = folder / c.name;
        Open(file, "text", c.nTriples);
        doc->SetNewUntitled(c.untitled);
        // Cancelled: nothing is written.
        EXPECT_EQ(doc->SaveDocument(c.saveAs, false, QoString(U16(file).c_str())), !c.asks);
        EXPECT_EQ(doc->dialogs, c.asks ? 1 : 0);
        EXPECT_EQ(ReadBytes(file), c.asks ? "old" : "text");
        // Detached here because the next round replaces this document, and the fixture's clean-up
        // reaches just the last one.
        doc->SetFileRecord(nullptr);
    }
}

TEST_F(DocSaveTest, TheChooserStartsInTheDocumentsFolderAndTheCurrentFolderStays)
{
    std::filesystem::create_directory(folder / "sub");
    const std::string owl = folder / "sub/x.owl";
    Open(owl, "<rdf:RDF/>\n");
    const std::string before = std::filesystem::current_path().string();
    // The choice lies outside the document's folder, so the check of the initial folder below
    // cannot pass by mistaking one for the other.
    doc->choice = folder / "chosen.owl";
    ASSERT_TRUE(doc->SaveDocument(true, false, QoString(U16(owl).c_str())));
    EXPECT_EQ(doc->initialFolder, folder / "sub");
    // The extension .owl selects the third pair of the filter, counted from 1.
    EXPECT_EQ(doc->filterIndex, 3u) << "OWL *.owl";
    EXPECT_EQ(doc->title, "");
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    EXPECT_EQ(ReadBytes(folder / "chosen.owl"), "<rdf:RDF/>\n");
    // Save As writes the new file and leaves the old one as it was, while the document itself
    // moves to the new path.
    EXPECT_EQ(ReadBytes(owl), "old");
    EXPECT_EQ(Utf8(doc->GetPathName().c_str()), folder / "chosen.owl");
    EXPECT_FALSE(doc->IsNewUntitled());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocSaveTest, AReadOnlyFileAsksForAnotherPlace)
{
    Open(path, "<rdf:RDF/>");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Cancelling the message ends the save before the chooser is reached, which the counter of 0
    // below shows. Answered with OK, the same document goes on to the chooser and is saved to the
    // copy.
    application.answers = {IDCANCEL};
    EXPECT_FALSE(doc->DoFileSave());
    ASSERT_EQ(application.messages.size(), 1u);
    EXPECT_EQ(application.messages[0], "The file is read-only. You must save to a different location.");
    EXPECT_EQ(doc->dialogs, 0);

    application.answers = {IDOK};
    doc->choice = folder / "copy.rdf";
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(doc->dialogs, 1);
    EXPECT_EQ(ReadBytes(folder / "copy.rdf"), "<rdf:RDF/>");
    // The read-only file has kept its content through both attempts.
    EXPECT_EQ(ReadBytes(path), "old");
}

TEST_F(DocSaveTest, ExportCopiesOrConvertsAndNeverMovesTheDocument)
{
    FakeModel model;
    doc->SetModelLink(&model);
    Open(path, "<rdf:RDF>\n</rdf:RDF>\n");

    // Export(0) writes the document's own text. Export(1) writes what the model supplies as
    // N-Triples, recognisable by the fake's fixed triple.
    doc->choice = folder / "copy.rdf";
    ASSERT_TRUE(doc->Export(0));
    EXPECT_EQ(doc->title, "Export To");
    EXPECT_EQ(ReadBytes(folder / "copy.rdf"), "<rdf:RDF>\n</rdf:RDF>\n");
    doc->choice = folder / "triples.nt";
    ASSERT_TRUE(doc->Export(1));
    // The document is an .rdf file and the filter for triples has no such entry, so nothing is
    // preselected and the index is 0.
    EXPECT_EQ(doc->filterIndex, 0u) << "an export keeps the document's own extension";
    EXPECT_EQ(ReadBytes(folder / "triples.nt"), "<a> <b> <c> .\n");

    // The document is where it was, still modified, and its own text is the one saved next.
    EXPECT_EQ(Utf8(doc->GetPathName().c_str()), path);
    EXPECT_TRUE(doc->IsModified());
    // The save after both exports has to write the RDF text. Had the N-Triples export replaced the
    // document's text, the fake's triple would end up in the file.
    ASSERT_TRUE(doc->SaveDocument(false, false, QoString(U16(path).c_str())));
    EXPECT_EQ(ReadBytes(path), "<rdf:RDF>\n</rdf:RDF>\n");
}

TEST_F(DocSaveTest, AFailedExportSaysWhy)
{
    FakeModel model;
    doc->SetModelLink(&model);
    Open(path, "not rdf");
    doc->SetViewKind(1);
    // The model cannot be rebuilt from the text, so the export stops before the chooser's path is
    // written, and the message asks for the errors to be corrected.
    model.readable = false;
    doc->choice = folder / "t.nt";
    EXPECT_FALSE(doc->Export(1));
    EXPECT_EQ(application.messages,
              std::vector<std::string>{"Export failed - please correct the reported errors first."});
    EXPECT_FALSE(std::filesystem::exists(folder / "t.nt"));

    model.readable = true;
    // Cleared so that the count below covers the second export alone. This time the model is
    // readable and the write itself fails, because the target's folder does not exist.
    application.messages.clear();
    doc->choice = folder / "missing/t.nt";
    EXPECT_FALSE(doc->Export(1));
    ASSERT_EQ(application.messages.size(), 1u);
    EXPECT_EQ(application.messages[0].rfind("An error occurred saving the file " + doc->choice + "!", 0), 0u);
}

TEST_F(DocSaveTest, TheCaptionMarksAModifiedDocumentAndATitleSetMeanwhileKeepsItsStar)
{
    Open(path, "text");
    doc->SetModifiedFlag(FALSE);
    EXPECT_EQ(Utf8(doc->GetFrameTitle().c_str()), "x.rdf");
    doc->SetModifiedFlag(TRUE);
    // The frame adds a space and a star to the title for display, while the title itself stays
    // x.rdf.
    EXPECT_EQ(Utf8(doc->GetFrameTitle().c_str()), "x.rdf *");
    doc->SetTitle(u"y.rdf");
    // A title set while the document is modified gets a star of its own, without a space, and it
    // becomes part of the title. Clearing the flag removes the frame's " *" but not this star, so
    // both titles read y.rdf* afterwards.
    EXPECT_EQ(Utf8(doc->GetTitle().c_str()), "y.rdf*");
    doc->SetModifiedFlag(FALSE);
    EXPECT_EQ(Utf8(doc->GetTitle().c_str()), "y.rdf*");
    EXPECT_EQ(Utf8(doc->GetFrameTitle().c_str()), "y.rdf*");
}

TEST_F(DocSaveTest, TheSaveQuestionOnlyComesForAModifiedDocument)
{
    Open(path, "text");
    doc->SetModifiedFlag(FALSE);
    // An unmodified document answers true without being saved, which the unchanged file shows.
    EXPECT_TRUE(doc->AskToSave(true, false, nullptr));
    EXPECT_EQ(ReadBytes(path), "old");

    // Without a user interface the question answers Yes: the document is saved.
    doc->SetModifiedFlag(TRUE);
    application.hidden = true;
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(ReadBytes(path), "text");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocSaveTest, SaveWritesWhatTheTextViewShowsNow)
{
    // The document in a frame with its text view, as the program shows it.
    auto* docTemplate =
        new CMultiDocTemplate(1, RUNTIME_CLASS(OntoforgeDoc), RUNTIME_CLASS(OntoforgeChildFrame),
                              RUNTIME_CLASS(QoXMLScintillaTextView), u"\nOntology\nOntology\n");
    winApp.AddDocTemplate(docTemplate);
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    winApp.m_pMainWnd = main;
    main->ShowWindow(SW_SHOW);
    auto* shown = dynamic_cast<OntoforgeDoc*>(docTemplate->CreateNewDocument());
    ASSERT_NE(shown, nullptr);
    WriteBytes(path, "old");
    QoXMLFileStorageRecord record(QoResourceIdentifier(U16(path).c_str()), nullptr, nullptr);
    shown->SetFileRecord(&record);
    shown->SetPathName(QoString(U16(path).c_str()));
    // This text differs from the one put into the view later, so the saved bytes tell whether the
    // save took the view's text or the one set here.
    shown->SetText(u"<a/>\n");
    shown->SetViewKind(1);
    CFrameWnd* frame = docTemplate->CreateNewFrame(shown, nullptr);
    ASSERT_NE(frame, nullptr);
    docTemplate->InitialUpdateFrame(frame, shown, TRUE);
    // Lets the pending window events run, so that the frame is set up before its active view is
    // asked for.
    QoPumpFor(40);
    auto* view = dynamic_cast<QoXMLScintillaTextView*>(shown->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->SetText(QoString(u"<a>typed</a>\n"));
    // Set explicitly, so the test does not depend on whether replacing the view's text marks the
    // document.
    shown->SetModifiedFlag(TRUE);
    ASSERT_TRUE(shown->SaveDocument(false, false, QoString(U16(path).c_str())));
    EXPECT_EQ(ReadBytes(path), "<a>typed</a>\n");
    EXPECT_FALSE(shown->IsModified());
    // The record is a local object that the document merely points to, so it is detached before
    // the documents are closed.
    shown->SetFileRecord(nullptr);
    winApp.CloseAllDocuments(FALSE);
    main->DestroyWindow();
    QoPumpFor(20);
}

TEST(SaveChangesDialogTest, EachButtonGivesItsAnswerAndYesToAllOnlyForSeveral)
{
    struct Case
    {
        const char* name;
        bool several;
        int button;
        INT_PTR result;
        bool yesToAll;
    };
    // The remembered answer outlives a dialog, so the order matters: No comes after Yes to all and
    // has to reset it to false, and the last case does the same after Cancel left it true.
    const Case cases[] = {
        {"Yes", true, IDOK, IDYES, false},        {"Yes to all", true, 8664, IDYES, true},
        {"No", true, 8665, IDNO, false},          {"Cancel", true, IDCANCEL, IDCANCEL, true},
        {"Yes alone", false, IDOK, IDYES, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cancel leaves the last answer alone: it is the one the case before gave, or set here.
        if (c.button == IDCANCEL)
        {
            // Another dialog is answered with Yes to all first, so that the remembered answer is
            // true when Cancel is tested. Cancel then has to leave it that way.
            QoSaveChangesDlg first(u"first", true);
            wxTheApp->CallAfter([&first] { dynamic_cast<CButton*>(first.GetDlgItem(8664))->QoClick(); });
            first.DoModal();
        }
        QoSaveChangesDlg dialog(u"Save changes to x.rdf?", c.several);
        bool yesToAllEnabled = false;
        std::u16string shown;
        // DoModal blocks until the dialog is answered, so the click is queued beforehand and runs
        // inside the modal loop. The button's state and the text are read there as well, while the
        // window is open, and kept in locals for the checks after it has closed.
        wxTheApp->CallAfter(
            [&]
            {
                yesToAllEnabled = dialog.GetDlgItem(8664)->IsWindowEnabled() != FALSE;
                std::u16string text;
                dialog.GetDlgItemText(8666, text);
                shown = text;
                dynamic_cast<CButton*>(dialog.GetDlgItem(c.button))->QoClick();
            });
        EXPECT_EQ(dialog.DoModal(), c.result);
        // For a single document the Yes to all button has to be there but disabled.
        EXPECT_EQ(yesToAllEnabled, c.several);
        EXPECT_EQ(shown, u"Save changes to x.rdf?");
        EXPECT_EQ(QoSaveChangesDlg::YesToAll(), c.yesToAll);
        QoPumpFor(10);
    }
}
