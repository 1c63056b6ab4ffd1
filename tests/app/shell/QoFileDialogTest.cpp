/*
 * Drives the file dialog's logic with no real chooser or window: two doubles override the calls
 * that would reach the toolkit, record what they were given and answer from scripts. DoModal
 * reaches CallCommonDialog, which either lets the dialog move on to an extension or plays the
 * test's script, and then reports the paths. An extension plays one step per run, so a test can
 * walk from the chooser to an extension and back. Scripts and steps have to be set before DoModal.
 * The rules for start kind, initial names and button layout are checked apart, from tables of
 * cases.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/QoFileDialog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
// The chooser answered by a script instead of the toolkit: what it was started with, how it was
// moved, shown and ended are recorded.
class ScriptedFileDialog : public QoFileDialog
{
public:
    using QoFileDialog::QoFileDialog;

    // Returns true only when the run was ended with OK. The fields of the last run stay readable
    // after DoModal, which is how the tests look at ended, endedOk and rect.
    bool CallCommonDialog() override
    {
        ++runs;
        startNames.push_back(Utf8(m_name));
        startFolders.push_back(Utf8(m_initialFolder));
        // Reset on each run: an end left over from an earlier run would skip the script below and
        // report the old answer.
        ended = false;
        endedOk = false;
        shown = true;
        // A place of 600 by 400, set before OnChooserInitialized so that a switch made at the
        // start already finds it. The URL test expects this same rectangle as the extension's
        // start place.
        rect = RECT{100, 50, 700, 450};
        OnChooserInitialized();
        // The start switch may run an extension to its end and close the chooser from inside, so
        // ended has to be looked at again afterwards.
        if (IsStarting())
            OnStartSwitch();
        if (!ended && script)
            script(*this);
        // A script that returns without ending the chooser, or no script at all, counts as Cancel.
        if (!ended)
            return false;
        // With a result extension set, the result is the extension's; copying chosen here would
        // replace it with a list the script never filled.
        if (endedOk && m_pResultExtension == nullptr)
            m_paths = chosen;
        return endedOk;
    }
    // Reads the rectangle that MoveCommonDialog writes, so a move made by the dialog shows in its
    // next query.
    RECT GetCommonDialogRect() const override { return rect; }
    void MoveCommonDialog(const RECT& to) override { rect = to; }
    void ShowCommonDialog(bool show) override { shown = show; }
    void EndCommonDialog(bool ok) override
    {
        ended = true;
        endedOk = ok;
    }
    // Scripts set shownPath before they call OnSwitchToURL, since the file name handed to the
    // extension is taken from it.
    QoString GetCommonDialogPathName() const override { return QoString(U16(shownPath).c_str()); }
    void SetCommonDialogFileName(const QoString& name) override { fileNameBox = Utf8(name.View()); }

    // The user's choice in the chooser: OK with the paths.
    void ChooseInChooser(std::vector<std::u16string> paths)
    {
        // Only stored here; the paths reach m_paths after the script has returned to
        // CallCommonDialog.
        chosen = std::move(paths);
        EndCommonDialog(true);
    }

    std::function<void(ScriptedFileDialog&)> script;
    std::vector<std::u16string> chosen;
    int runs = 0;
    std::vector<std::string> startNames;
    std::vector<std::string> startFolders;
    RECT rect{0, 0, 0, 0};
    bool shown = false;
    bool ended = false;
    bool endedOk = false;
    std::string shownPath;
    std::string fileNameBox;
};

// An extension dialog without a window: each run plays the next step of its script.
class ScriptedExtension : public QoFileDialogExt
{
public:
    ScriptedExtension() : QoFileDialogExt(0, nullptr) {}

    // Run n plays steps[n - 1]. A run past the last step answers Cancel, so an unplanned extra run
    // ends the dialog instead of going round again, and still shows up in runs.
    INT_PTR DoModal() override
    {
        Run run;
        run.folder = Utf8(GetInitialFolder().View());
        run.file = Utf8(GetInitialFile().View());
        run.start = GetStartRect();
        run.kinds = GetAvailableKinds();
        run.title = HasOwner() ? Utf8(GetOwner()->GetTitle().View()) : std::string();
        // Recorded before the step is played, so that it holds what the owner handed over and not
        // what the step changes with MoveTo or Rename.
        runs.push_back(run);
        const size_t step = runs.size() - 1;
        if (step >= steps.size())
            return IDCANCEL;
        return steps[step](*this);
    }
    // A user moving the dialog before leaving it.
    void MoveTo(const RECT& rect) { SetStartRect(rect); }
    void Choose(const char16_t* location) { m_strResult = QoString(location); }
    // Overwrites the initial file, which the owner reads back: the chooser's file name box is
    // expected to show this name after a switch.
    void Rename(const char16_t* file) { m_strInitialFile = QoString(file); }

    struct Run
    {
        std::string folder;
        std::string file;
        RECT start;
        int kinds;
        std::string title;
    };
    std::vector<Run> runs;
    std::vector<std::function<INT_PTR(ScriptedExtension&)>> steps;
};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(QoFileDialog, StartKindFollowsTheInitialNameAndTheExtensionsPresent)
{
    struct Case
    {
        const char16_t* name;
        bool url;
        bool global;
        int kind;
    };
    // Kinds are bits: 1 is the file chooser and 2 the URL dialog. A web or ftp address gives 2
    // only if the URL extension is present; the global one alone leaves it at 1. A file: address
    // stays in the chooser even with both.
    const Case cases[] = {
        {u"http://host/dir/a.owl", true, false, 2},
        {u"https://host/a.owl", true, true, 2},
        {u"ftp://host/a.owl", true, false, 2},
        {u"http://host/a.owl", false, true, 1},
        {u"/home/user/a.owl", true, true, 1},
        {u"a.owl", true, true, 1},
        {u"", true, true, 1},
        {u"file:///home/a.owl", true, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.name));
        EXPECT_EQ(c.kind, QoFileDialog::ClassifyStartKind(QoString(c.name), c.url, c.global));
    }
}

TEST(QoFileDialog, InitialNamesTheChooserTakes)
{
    TempFolder temp;
    // A path of 300 characters through folders that exist, each entry short enough.
    std::string deep = temp.Path().string();
    // Each round adds 41 bytes, a slash and 40 letters, and the loop stops below 280. The last
    // entry then fills up to 300: a folder path of 250 gets a slash and 49 letters.
    while (deep.size() + 41 < 280)
        deep += "/" + std::string(40, 'd');
    // The folders have to exist, or the path would be refused for its missing folder and the case
    // would say nothing about its length.
    std::filesystem::create_directories(deep);
    const std::u16string longPath = U16(deep + "/" + std::string(300 - deep.size() - 1, 'n'));
    ASSERT_EQ(300u, longPath.size());
    const std::u16string folder = U16(temp.Path().string());
    struct Case
    {
        const char* what;
        std::u16string name;
        std::u16string folder;
        DWORD capacity;
        bool accepted;
    };
    // The entry limit is counted in UTF-8 bytes: 255 pass, 256 do not, and 128 characters of two
    // bytes make 256 and fail too. "qo/../a.owl" is refused although it would lead back to the
    // start folder, because qo itself has to exist.
    const std::vector<Case> cases = {
        {"a 300-character path in the long buffer", longPath, u"", 8000, true},
        {"the same in the built-in buffer", longPath, u"", 260, false},
        {"a name alone in the start folder", u"a.owl", folder, 8000, true},
        {"a name in a sub-folder that does not exist", u"qo/../a.owl", folder, 8000, false},
        {"an empty name", u"", folder, 8000, true},
        {"a name whose folder is gone", folder + u"/gone/a.owl", u"", 8000, false},
        {"a start folder that is gone", u"a.owl", folder + u"/gone", 8000, false},
        {"an entry of 256 bytes", folder + u"/" + std::u16string(256, u'x'), u"", 8000, false},
        {"an entry of 255 bytes", folder + u"/" + std::u16string(255, u'x'), u"", 8000, true},
        {"an entry of 128 two-byte characters", folder + u"/" + std::u16string(128, u'\u00E9'), u"", 8000,
         false},
        {"a caller's buffer of 10240 units", folder + u"/" + std::u16string(200, u'x'), u"", 10240, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.accepted, QoFileDialog::IsAcceptableInitialName(c.name, c.folder, c.capacity));
    }
}

TEST(QoFileDialog, ARefusedNameOpensASecondEmptyChooser)
{
    TempFolder temp;
    const std::string gone = temp / "gone";
    ScriptedFileDialog dialog(false, u"rdf", U16(gone + "/a.rdf").c_str());
    dialog.m_initialFolder = U16(gone);
    dialog.script = [&](ScriptedFileDialog& d) { d.ChooseInChooser({U16(temp / "b.rdf")}); };
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The first run failed without showing; the second started with no name and no folder.
    ASSERT_EQ(1, dialog.runs);
    EXPECT_EQ("", dialog.startNames[0]);
    EXPECT_EQ("", dialog.startFolders[0]);
    EXPECT_EQ(temp / "b.rdf", Utf8(dialog.GetPathName()));

    // A cancelled second run is final, the error of the refusal does not stay.
    ScriptedFileDialog cancelled(true, nullptr, U16(gone + "/a.rdf").c_str());
    // This dialog has no script, so its one run ends as Cancel.
    EXPECT_EQ(IDCANCEL, cancelled.DoModal());
    EXPECT_EQ(1, cancelled.runs);
    EXPECT_EQ(0u, cancelled.GetExtendedError());
    EXPECT_TRUE(cancelled.GetPaths().empty());
}

TEST(QoFileDialog, NameBuffersAndChoicesInOrder)
{
    TempFolder temp;
    // At least 292 units: 200 and 90 letters with two slashes, before the temporary folder's own
    // length. That is past 260, so the name only fits the long buffer, which the dialog has to
    // pick itself as no capacity is passed.
    const std::u16string name = U16(temp / std::string(200, 'a')) + u"/" + std::u16string(90, u'b');
    std::filesystem::create_directories(temp / std::string(200, 'a'));
    ASSERT_GT(name.size(), 260u);
    ScriptedFileDialog save(false, u"owl", name.c_str());
    save.script = [&](ScriptedFileDialog& d) { d.ChooseInChooser({name}); };
    EXPECT_EQ(IDOK, save.DoModal());
    EXPECT_EQ(QoFileDialog::kLongNameCapacity, save.GetNameCapacity());
    EXPECT_EQ(Utf8(name), save.startNames.at(0));
    EXPECT_EQ(Utf8(name), Utf8(save.GetPathName()));

    // The open prompt's own buffer stays as it is; ten files chosen keep their order.
    ScriptedFileDialog open(true, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, nullptr,
                            nullptr, 10240);
    std::vector<std::u16string> ten;
    // Counted down from f9 to f0, so that a list sorted on the way would differ from the one
    // chosen.
    for (int i = 9; i >= 0; --i)
        ten.push_back(U16(temp / ("f" + std::to_string(i) + ".rdf")));
    open.script = [&](ScriptedFileDialog& d) { d.ChooseInChooser(ten); };
    EXPECT_EQ(IDOK, open.DoModal());
    EXPECT_EQ(10240u, open.GetNameCapacity());
    EXPECT_EQ(ten, open.GetPaths());
}

TEST(QoFileDialog, TitleIsTheCallersElseOpenOrSaveAs)
{
    QoFileDialog open(true);
    EXPECT_EQ("Open", Utf8(open.GetTitle().View()));
    QoFileDialog save(false);
    EXPECT_EQ("Save As", Utf8(save.GetTitle().View()));
    QoFileDialog exported(false);
    // Has to be set before the first GetTitle, which fixes the title for good.
    exported.m_title = u"Export";
    EXPECT_EQ("Export", Utf8(exported.GetTitle().View()));
    // Once derived it is kept.
    exported.m_title = u"Other";
    EXPECT_EQ("Export", Utf8(exported.GetTitle().View()));
}

TEST(QoFileDialog, SwitchButtonsSpanTheFileTypeRow)
{
    struct Case
    {
        const char* what;
        int left;
        int right;
        int kinds;
        bool single;
        RECT url;
        RECT global;
    };
    const RECT typeLabel{10, 200, 80, 220};
    // Both buttons get the same width, so the gap takes up the odd unit: a span of 400 gives (400
    // - 2) / 2 = 199 each, a span of 401 gives (401 - 3) / 2 = 199. Kinds 3 and 5 are the chooser
    // with one extension, 7 with both.
    const Case cases[] = {
        {"even span: a gap of 2", 10, 410, 7, false, {10, 240, 209, 263}, {211, 240, 410, 263}},
        {"odd span: a gap of 3", 10, 411, 7, false, {10, 240, 209, 263}, {212, 240, 411, 263}},
        {"single URL button", 10, 410, 3, true, {10, 240, 410, 263}, {0, 0, 0, 0}},
        {"single global-resources button", 10, 410, 5, true, {0, 0, 0, 0}, {10, 240, 410, 263}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RECT label = typeLabel;
        label.left = c.left;
        // Zeroed so that the rectangle of a button that is not laid out compares equal to the
        // zeros in the table.
        RECT url{};
        RECT global{};
        // The left edge comes from the label and the right edge from the type box; top 240 and
        // height 23 give the bottom 263.
        QoFileDialog::LayoutSwitchButtons(label, RECT{90, 200, c.right, 222}, 240, 23, c.kinds, c.single, url,
                                          global);
        EXPECT_TRUE(SameRect(c.url, url)) << url.left << "," << url.right;
        EXPECT_TRUE(SameRect(c.global, global)) << global.left << "," << global.right;
    }
}

TEST(QoFileDialog, AURLNameStartsInTheURLDialogAndSwitchesBackAndForth)
{
    ScriptedExtension url;
    ScriptedFileDialog dialog(false, u"owl", u"http://host/dir/onto.owl");
    dialog.SetExtension(QoFileDialog::kKindURL, &url);
    dialog.SetAvailableKinds(QoFileDialog::kKindFile | QoFileDialog::kKindURL);
    // Differs from the chooser's first place in position and size, so a lost move cannot pass
    // unnoticed.
    const RECT moved{30, 40, 830, 640};
    // First run: the user moves the dialog, renames the file and goes to the chooser.
    url.steps.push_back(
        [&](ScriptedExtension& e)
        {
            e.MoveTo(moved);
            e.Rename(u"renamed.owl");
            // Asking for the switch is what makes the IDCANCEL below a return to the chooser;
            // without it the same answer cancels the whole dialog.
            e.SwitchToFileDialog();
            return INT_PTR(IDCANCEL);
        });
    // Second run: a location is chosen.
    url.steps.push_back(
        [&](ScriptedExtension& e)
        {
            e.Choose(u"http://host/other/final.owl");
            return INT_PTR(IDOK);
        });
    dialog.script = [&](ScriptedFileDialog& d)
    {
        // Back in the chooser: at the extension's place, with its file name, shown.
        EXPECT_TRUE(SameRect(moved, d.rect));
        EXPECT_TRUE(d.shown);
        EXPECT_EQ("renamed.owl", d.fileNameBox);
        EXPECT_EQ(nullptr, d.GetCurrentExtension());
        // A local path on purpose: only its file name may go to the second run, while the folder
        // stays the web address.
        d.shownPath = "/home/user/picked/renamed.owl";
        d.OnSwitchToURL();
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    ASSERT_EQ(2u, url.runs.size());
    EXPECT_EQ("http://host/dir/", url.runs[0].folder);
    EXPECT_EQ("onto.owl", url.runs[0].file);
    EXPECT_TRUE(SameRect(RECT{100, 50, 700, 450}, url.runs[0].start));
    EXPECT_EQ(3, url.runs[0].kinds);
    EXPECT_EQ("Save As", url.runs[0].title);
    // The folder part stays; the file is the one the chooser shows now.
    EXPECT_EQ("http://host/dir/", url.runs[1].folder);
    EXPECT_EQ("renamed.owl", url.runs[1].file);
    EXPECT_TRUE(SameRect(moved, url.runs[1].start));
    EXPECT_TRUE(dialog.endedOk);
    EXPECT_EQ("http://host/other/final.owl", Utf8(dialog.GetPathName()));
}

TEST(QoFileDialog, CancelInAnExtensionCancelsTheWholeDialog)
{
    ScriptedExtension url;
    ScriptedFileDialog dialog(true, nullptr, u"/tmp/a.owl");
    dialog.SetExtension(QoFileDialog::kKindURL, &url);
    dialog.SetAvailableKinds(3);
    dialog.script = [](ScriptedFileDialog& d)
    {
        d.shownPath = "/tmp/a.owl";
        // The extension has no steps, so it answers Cancel at once without asking for the chooser.
        d.OnSwitchToURL();
    };
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    ASSERT_EQ(1u, url.runs.size());
    // Started from the chooser: the folder and file of the path it shows.
    EXPECT_EQ("/tmp/", url.runs[0].folder);
    EXPECT_EQ("a.owl", url.runs[0].file);
    EXPECT_TRUE(dialog.ended);
    EXPECT_FALSE(dialog.endedOk);
    EXPECT_TRUE(dialog.GetPaths().empty());
}

TEST(QoFileDialog, WithoutExtensionsAURLNameStaysInTheChooser)
{
    ScriptedFileDialog dialog(false, u"owl", u"http://host/a.owl");
    // Shows that the script ran at all; otherwise its expectations would be skipped without a
    // failure.
    bool reached = false;
    dialog.script = [&](ScriptedFileDialog& d)
    {
        reached = true;
        EXPECT_EQ(nullptr, d.GetCurrentExtension());
        // A switch to a kind without its dialog stays in the chooser.
        d.OnSwitchToGlobalResources();
        EXPECT_EQ(QoFileDialog::kKindFile, d.GetRequestedKind());
        EXPECT_TRUE(d.shown);
    };
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_TRUE(reached);
}

TEST(QoFileDialog, AnExtensionAloneOnlyKeepsItsValues)
{
    ScriptedExtension alone;
    alone.SetInitialLocation(QoString(u"http://h/"), QoString(u"a.owl"));
    alone.SwitchToFileDialog();
    EXPECT_FALSE(alone.HasOwner());
    EXPECT_FALSE(alone.HasStartRect());
    EXPECT_EQ(-1, alone.GetAvailableKinds());
    // Zero width, from 5 to 5, does not count as a place, although the height is 85.
    alone.SetStartRect(RECT{5, 5, 5, 90});
    EXPECT_FALSE(alone.HasStartRect());
}
} // namespace
