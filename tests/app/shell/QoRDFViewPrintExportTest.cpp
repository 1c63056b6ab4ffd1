// The detail diagram of the wine ontology's Wine class, expanded all over, printed and saved as a
// picture as a user does it: File Print with the print options dialog answered by Enter, "Save Diagram
// As Image..." with the file chooser answered by typing a path. The PDF is read back by poppler
// (pages, the header's shortened path, the time, the page numbers, every box's label once, the notice
// and the logo only with the logo option), the PNG by Pillow (its size, a box's pixels against the
// screen's, the "generated with" picture only with the option).

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/timer.h>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoRDFView_Print.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "gui/controls/QoMemDC.h"
#include "gui/reldisp/QoRelDispViewPrintDlg.h"
#include "io/store/QoXMLFileStorage.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/PrintPreview.h"
#include "platform/mfc/Time.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"
#include "resources/resource.h"
#include "tests/app/shell/RDFViewTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/PeerOutput.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/support/WindowGrab.h"

namespace print_export_test
{
namespace fs = std::filesystem;

const std::string vin = "http://www.w3.org/2002/03owlt/miscellaneous/consistent001#";

bool HaveTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The keyboard's focus on the visible window of the title (no window manager gives it one).
bool FocusWindowNamed(const std::string& title)
{
    return Xdotool("search --onlyvisible --name '^" + title + "$' windowfocus --sync");
}

// Closes the dialog of the title that a test still has open after a minute, as Escape does, so that a
// step that waits for what never comes fails the test instead of stalling it.
class DialogRescue : public wxTimer
{
public:
    explicit DialogRescue(std::string title) : title(std::move(title)) { StartOnce(60000); }

private:
    void Notify() override
    {
        ADD_FAILURE() << "the \"" << title << "\" dialog was still open";
        if (FocusWindowNamed(title))
            Xdotool("key --clearmodifiers Escape");
    }
    std::string title;
};

std::string UriOf(const QoRDFGUINode& node)
{
    const QoRDFResource resource = node.IsNull() ? QoRDFResource() : QoRDFResource::Of(node.GetResource());
    return resource.IsNull() ? std::string() : Utf8(std::u16string_view(resource.GetURI().c_str()));
}

bool HasLetter(const std::string& word)
{
    for (unsigned char c : word)
        if (std::isalpha(c) || c >= 0x80)
            return true;
    return false;
}

// The view of the wine ontology, opened from a folder deep enough that the page header shortens
// its path, with Wine as the diagram's root, expanded all over.
class WinePrintExportTest : public ::testing::Test
{
protected:
    WinePrintExportTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override
    {
        const fs::path source = fs::path(QO_TESTDATA_DIR) / "owl-tests/owl1/miscellaneous/consistent001.rdf";
        if (!fs::exists(source))
            QO_SKIP_OR_FAIL_UNDER_CI() << "the wine ontology is not in " << source;
        RestartValidatorWithXMLValidator();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"rdf view", WS_POPUP | WS_VISIBLE, CRect(20, 20, 920, 820),
                                   nullptr, 0));
        fs::path deep = folder.Path() / "ontologies" / "first-part";
        for (int i = 0; i < 30; ++i)
            deep /= "folder" + std::to_string(i);
        fs::create_directories(deep);
        path = (deep / "wine.rdf").string();
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        document.path = QoString::FromUTF8(path);
        ASSERT_NO_FATAL_FAILURE(LoadRDFViewTestDocument(storage, document, path, text));
        window = new OntoforgeQoRDFView();
        window->SetDocument(&document);
        window->SetFileStorage(&storage);
        window->SetOnOpenAction(0);
        ASSERT_TRUE(
            window->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 800), &frame, 1));
        ASSERT_TRUE(window->RebuildModel(true));
        window->OnInitialUpdate();
        QoPumpFor(20);
        savedLogo = QoRDFView_SettingsDetails::Instance().ShowLogoOnPrint;
        savedOptions = QoRelDispPrintOptions::Get();

        window->SelectTab(0, QoRDFViewTabClasses);
        QoRDFGUINode wine;
        for (const auto& row : window->GetGrid(0)->GetRows())
            if (UriOf(row.node) == vin + "Wine")
                wine = row.node;
        ASSERT_FALSE(wine.IsNull()) << "Wine is listed";
        window->ShowDetails(wine);
        QoPumpFor(20);
        Diagram()->ExpandAll(Diagram()->GetRootItem());
        Diagram()->EnsureLayout(nullptr);
        QoPumpFor(20);
    }
    void TearDown() override
    {
        QoRDFView_SettingsDetails::Instance().ShowLogoOnPrint = savedLogo;
        QoRelDispPrintOptions::Get() = savedOptions;
        QoSetPrintOutputPath(std::string());
        if (window != nullptr && window->GetSafeHwnd() != nullptr)
            window->DestroyWindow();
        window = nullptr;
        if (frame.GetSafeHwnd() != nullptr)
            frame.DestroyWindow();
        QoPumpFor(5);
        document.SetFileRecord(nullptr);
        RestartValidator();
    }

    QoRDFView_RelDisp* Diagram() { return window->GetDetailsDiagram(); }
    bool Command(UINT id) { return window->OnCmdMsg(id, CN_COMMAND, nullptr) != FALSE; }
    const std::vector<QoRDFGUINode>& Nodes() { return Diagram()->GetDiagramRendering()->GetLaidOutNodes(); }
    RECT Extent() { return Diagram()->GetRenderingBase()->GetDisplayExtent(); }

    // The words the boxes show, counted over the whole diagram.
    std::map<std::string, int> BoxWords()
    {
        std::map<std::string, int> words;
        for (const QoRDFGUINode& node : Nodes())
            if (QoRDFView_RelDispVB_Common_RenderData* data =
                    Diagram()->GetItemData(QoRDFView_ItemOfNode(node)))
                for (const auto& cell : data->cells)
                    for (const auto& [word, count] : QoWordCounts(Utf8(cell.GetText().View())))
                        words[word] += count;
        return words;
    }

    // File Print as the menu runs it: the print options dialog comes up and Enter prints.
    void PrintByCommand(const std::string& pdf)
    {
        QoSetPrintOutputPath(pdf);
        DialogRescue rescue("Print");
        QoStepScript script({
            [&] { return FocusWindowNamed("Print"); },
            [&] { return Xdotool("key --clearmodifiers Return"); },
        });
        ASSERT_TRUE(Command(ID_FILE_PRINT));
        QoSetPrintOutputPath(std::string());
        EXPECT_TRUE(script.Finished()) << "stopped before step " << script.next;
        QoPumpFor(10);
    }

    // "Save Diagram As Image..." as the menu runs it: the path typed into the file chooser's name
    // box and Enter, again while the chooser stays (it may take the first Enter for its completion).
    void SaveByCommand(const std::string& png)
    {
        auto typed = std::chrono::steady_clock::now();
        DialogRescue rescue("Save As");
        QoStepScript script({
            [&] { return FocusWindowNamed("Save As"); },
            [&]
            {
                typed = std::chrono::steady_clock::now();
                return Xdotool("key --clearmodifiers ctrl+a type --delay 5 '" + png + "'");
            },
            [&]
            {
                if (std::chrono::steady_clock::now() - typed < std::chrono::milliseconds(500))
                    return false;
                typed = std::chrono::steady_clock::now();
                if (FocusWindowNamed("Save As"))
                    Xdotool("key --clearmodifiers Return");
                return !Xdotool("search --onlyvisible --name '^Save As$'");
            },
        });
        ASSERT_TRUE(Command(32899));
        // The last step only repeats Enter until the chooser is gone; the chooser may close before that
        // step sees it go, so the script counts as done once the path was typed (the caller checks the file).
        EXPECT_GE(script.next, 2u) << "stopped before step " << script.next;
        QoPumpFor(10);
    }

    TempFolder folder;
    std::string path;
    QoXMLFileStorage storage;
    RDFViewTestDocument document;
    CWnd frame;
    OntoforgeQoRDFView* window = nullptr;
    bool savedLogo = false;
    QoRelDispPrintOptions savedOptions;
};

std::vector<std::string> Pages(const std::string& text)
{
    std::vector<std::string> pages;
    std::string page;
    for (char c : text)
        if (c == '\f')
        {
            pages.push_back(page);
            page.clear();
        }
        else
            page += c;
    return pages;
}

// The pages of the images of the size that pdfimages lists, one entry an image.
std::vector<int> PdfImagePages(const std::string& pdf, int width, int height)
{
    std::istringstream in(QoRunPeer("pdfimages -list '" + pdf + "' 2>/dev/null"));
    std::vector<int> pages;
    std::string line;
    // Two header lines, then one line an image: page, number, type, width, height, ...
    for (int i = 0; std::getline(in, line); ++i)
    {
        std::istringstream fields(line);
        int page = 0, number = 0, w = 0, h = 0;
        std::string type;
        if (i >= 2 && fields >> page >> number >> type >> w >> h && w == width && h == height)
            pages.push_back(page);
    }
    return pages;
}

TEST_F(WinePrintExportTest, PrintedPagesCarryTheHeaderAndEveryLabelOnce)
{
    if (!HaveTool("pdftotext") || !HaveTool("pdfinfo") || !HaveTool("pdfimages") || !HaveTool("xdotool"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "poppler-utils and xdotool are needed to print and read the pages";
    const RECT extent = Extent();
    const std::map<std::string, int> boxWords = BoxWords();
    QoString notice;
    notice.LoadString(IDS_PRINT_NOTICE);
    QoBitmap header;
    ASSERT_TRUE(header.LoadResourceBitmap(u"IDB_PRINT_HEADER", nullptr));
    for (bool logo : {true, false})
    {
        SCOPED_TRACE(logo);
        QoRDFView_SettingsDetails::Instance().ShowLogoOnPrint = logo;
        QoRelDispPrintOptions& options = QoRelDispPrintOptions::Get();
        options.zoomMode = 2;
        options.zoomPercent = 100;
        options.pageSplit = 0;
        options.what = 0;
        const std::string pdf = folder / (logo ? "logo.pdf" : "plain.pdf");
        const int64_t before = int64_t(std::time(nullptr));
        ASSERT_NO_FATAL_FAILURE(PrintByCommand(pdf));
        const int64_t after = int64_t(std::time(nullptr));
        ASSERT_TRUE(fs::exists(pdf));

        const int tiles = window->GetPrintView().GetPagesX() * window->GetPrintView().GetPagesY();
        EXPECT_GT(tiles, 1) << "the expanded class spreads over several pages";
        EXPECT_EQ(QoPdfPageCount(pdf), tiles);
        const std::string text = QoRunPeer("pdftotext -layout '" + pdf + "' - 2>/dev/null");
        const std::vector<std::string> pages = Pages(text);
        EXPECT_EQ(int(pages.size()), tiles);
        std::set<std::string> times;
        for (int64_t t = before; t <= after; ++t)
            times.insert(Utf8(CTime(t).Format(u"%c").View()));
        std::set<std::string> headerWords{"Page", "..."};
        for (const std::string& time : times)
            for (const auto& [word, count] : QoWordCounts(time))
                headerWords.insert(word);
        for (const auto& [word, count] : QoWordCounts(Utf8(notice.View())))
            headerWords.insert(word);
        for (size_t i = 0; i < pages.size(); ++i)
        {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            const std::string& page = pages[i];
            EXPECT_NE(page.find("Page " + std::to_string(i + 1)), std::string::npos);
            bool timeShown = false;
            for (const std::string& time : times)
                timeShown = timeShown || page.find(time) != std::string::npos;
            EXPECT_TRUE(timeShown) << page.substr(0, 400);
            EXPECT_NE(page.find(path.substr(0, 12)), std::string::npos) << "the path's head";
            EXPECT_NE(page.find("/wine.rdf"), std::string::npos) << "the path's tail";
            EXPECT_NE(page.find("..."), std::string::npos) << "the middle left out";
            EXPECT_EQ(page.find("folder29/"), std::string::npos) << "the middle left out";
            EXPECT_EQ(page.find(Utf8(notice.View())) != std::string::npos, logo);
        }
        std::vector<int> logoPages;
        for (int page = 1; logo && page <= tiles; ++page)
            logoPages.push_back(page);
        EXPECT_EQ(PdfImagePages(pdf, header.m_width, header.m_height), logoPages)
            << "the logo on every page, or none";

        // Every word of the boxes printed as often as the boxes show it: no box cut by a page edge.
        const std::map<std::string, int> printed =
            QoWordCounts(QoRunPeer("pdftotext -raw '" + pdf + "' - 2>/dev/null"));
        std::vector<std::string> wrong;
        for (const auto& [word, count] : boxWords)
        {
            if (!HasLetter(word) || headerWords.count(word) != 0)
                continue;
            const auto found = printed.find(word);
            const int shown = found == printed.end() ? 0 : found->second;
            if (shown != count)
                wrong.push_back(word + " x" + std::to_string(shown) + " of " + std::to_string(count));
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " words not printed as often as shown, first "
                                   << (wrong.empty() ? std::string() : wrong.front());
        const RECT now = Extent();
        EXPECT_EQ(CRect(now), CRect(extent)) << "printing leaves the diagram as it was";
    }
}

// The PNG that "Save Diagram As Image..." writes, read back by Pillow: the diagram's extent with a
// margin of 10 all round (and the picture below with the option), a box's pixels as the screen
// shows them, the "generated with" picture at the bottom right with the option only.
TEST_F(WinePrintExportTest, SavedImageHoldsTheScreensBoxesAndTheLogoOnlyWithTheOption)
{
    if (!HaveTool("xdotool"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is needed to type into the file chooser";
    // The screen as the picture draws it: nothing selected, no focus, scrolled to the top left.
    Diagram()->DeselectAll();
    Diagram()->SetFocusItem(0);
    Diagram()->SetScrollPos(SB_HORZ, 0, true);
    Diagram()->SetScrollPos(SB_VERT, 0, true);
    Diagram()->Invalidate(true);
    Diagram()->UpdateWindow();
    QoPumpFor(20);
    const RECT extent = Extent();
    POINT offset{};
    Diagram()->GetScrollOffset(offset, true);
    CRect client;
    Diagram()->GetClientRect(&client);
    // A box wholly on the screen, the largest of those that refer to no other: the picture draws
    // the reference arrow as a page shows it.
    CRect box;
    for (const QoRDFGUINode& node : Nodes())
        if (QoRDFView_RelDispVB_Common_RenderData* data = Diagram()->GetItemData(QoRDFView_ItemOfNode(node)))
        {
            CRect shown(data->rect);
            shown.OffsetRect(-offset.x, -offset.y);
            if (data->reference == 0 && shown.left >= 0 && shown.top >= 0 && shown.right <= client.right &&
                shown.bottom <= client.bottom && shown.Width() * shown.Height() > box.Width() * box.Height())
                box = CRect(data->rect);
        }
    ASSERT_FALSE(box.IsRectEmpty()) << "a box on the screen";
    const wxImage screen = QoGrabClient(*Diagram());
    const std::string screenFile = folder / "screen.png";
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(screen.GetSubImage(wxRect(box.left - offset.x, box.top - offset.y, box.Width(), box.Height()))
                    .SaveFile(wxString::FromUTF8(folder / "box.png"), wxBITMAP_TYPE_PNG));
    (void)screenFile;

    QoBitmap logo;
    ASSERT_TRUE(logo.LoadResourceBitmap(u"IDB_GENERATED_WITH", nullptr));
    const wxImage logoPixels = QoBitmapPixels(static_cast<HBITMAP>(logo.GetSafeHandle()));
    ASSERT_TRUE(logoPixels.SaveFile(wxString::FromUTF8(folder / "logo.png"), wxBITMAP_TYPE_PNG));

    std::vector<std::string> input;
    for (bool withLogo : {false, true})
    {
        QoRDFView_SettingsDetails::Instance().ShowLogoOnPrint = withLogo;
        const std::string png = folder / (withLogo ? "with-logo.png" : "plain.png");
        ASSERT_NO_FATAL_FAILURE(SaveByCommand(png));
        ASSERT_TRUE(fs::exists(png)) << png;
        input.push_back(png + "\t" + std::to_string(box.left - extent.left + 10) + "\t" +
                        std::to_string(box.top - extent.top + 10) + "\t" + std::to_string(withLogo ? 1 : 0));
    }
    // Pillow's reading: the size; how many of the box's pixels differ from the screen's and by how
    // much at most; the same for the logo's place at the bottom right (against the logo's pixels).
    const char program[] = R"PY(
from PIL import Image, ImageChops
import sys
box = Image.open(box_path).convert('RGB')
logo = Image.open(logo_path).convert('RGB')
# A pixel counts as differing when a channel differs by more than 2: the palette gives a colour that
# close the entry of the nearest one.
def compare(image, reference, x, y):
    part = image.crop((x, y, x + reference.width, y + reference.height))
    data = list(ImageChops.difference(part, reference).getdata())
    return sum(1 for p in data if max(p) > 2), max(max(p) for p in data)
for line in lines:
    path, x, y, with_logo = line.split('\t')
    image = Image.open(path)
    mode = image.mode
    image = image.convert('RGB')
    bad, worst = compare(image, box, int(x), int(y))
    lx, ly = image.width - logo.width, image.height - logo.height
    logo_bad, logo_worst = compare(image, logo, lx, ly)
    print('%d %d %s %d %d %d %d' % (image.width, image.height, mode, bad, worst, logo_bad, logo_worst))
)PY";
    const std::string prelude =
        "box_path = '" + (folder / "box.png") + "'\nlogo_path = '" + (folder / "logo.png") + "'\n";
    const std::vector<std::string> verdicts = PythonPeer::Run(prelude + program, input);
    ASSERT_EQ(verdicts.size(), 2u);
    const int width = extent.right - extent.left + 20;
    const int height = extent.bottom - extent.top + 20;
    for (int withLogo = 0; withLogo < 2; ++withLogo)
    {
        SCOPED_TRACE(withLogo);
        std::istringstream line(verdicts[size_t(withLogo)]);
        int w = 0, h = 0, bad = 0, worst = 0, logoBad = 0, logoWorst = 0;
        std::string mode;
        line >> w >> h >> mode >> bad >> worst >> logoBad >> logoWorst;
        EXPECT_EQ(mode, "P") << "a palette image";
        EXPECT_EQ(w, std::max(width, logoPixels.GetWidth() * withLogo));
        EXPECT_EQ(h, height + (withLogo != 0 ? 10 + logoPixels.GetHeight() : 0));
        EXPECT_EQ(bad, 0) << "the box's pixels differ from the screen's, by " << worst << " at most";
        if (withLogo != 0)
            EXPECT_EQ(logoBad, 0) << "the logo's pixels differ, by " << logoWorst << " at most";
        else
            EXPECT_GT(logoBad, 0) << "no logo at the bottom right";
    }
}
} // namespace print_export_test
