// The diagram export: schema.org's class tree written as a palette PNG (checked by pngcheck and read
// back by Pillow against the same diagram drawn into one memory DC) and as an EMF (walked here, listed
// by printemf, converted by emf2svg-conv and drawn by rsvg-convert); bad targets leave no file and keep
// an earlier one.
#include "gui/controls/QoMemDC.h"
#include "gui/controls/QoProgressBar.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "gui/reldisp/QoRelDispSaveDiagram.h"
#include "platform/mfc/MetaFileDc.h"
#include "platform/win32/Files.h"
#include "platform/win32/SystemErrors.h"
#include "tests/gui/reldisp/CatalogueTestSupport.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <sys/fsuid.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Reads in binary so that no byte is changed. A file that cannot be opened gives an empty string,
// not an error, so callers notice a missing file through the comparison they make with the result.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Asks the shell through `command -v`, whose exit status is 0 when the name resolves. The name
// goes into the command unquoted, so it must be a plain program name.
bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects the names directly in the folder, without descending. The error_code overload makes a
// missing folder give an empty set where the plain iterator constructor would throw.
std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// Forwards to the exporter's own callbacks and runs an action at the first drawing.
class HookedCallbacks : public QoRelDisp_SaveDiagramAsImage_Callbacks
{
public:
    void GetImageRect(RECT& out, POINT margin, QoRelDisp_SaveDiagramAsImage* e) override
    {
        // The qualified name switches off virtual dispatch: the version in
        // QoRelDisp_SaveDiagramAsImage runs even if the exporter overrides it. The three callbacks
        // below forward in the same way.
        e->QoRelDisp_SaveDiagramAsImage::GetImageRect(out, margin, e);
    }
    void BeginExport(QoRelDisp_SaveDiagramAsImage* e) override
    {
        e->QoRelDisp_SaveDiagramAsImage::BeginExport(e);
    }
    void EndExport(QoRelDisp_SaveDiagramAsImage* e) override
    {
        e->QoRelDisp_SaveDiagramAsImage::EndExport(e);
    }
    void DrawImagePart(CDC* dc, const RECT& rect, QoRelDisp_SaveDiagramAsImage* e) override
    {
        // std::exchange empties the member before the action is called, so the action runs once
        // however many parts are drawn, and it runs ahead of the first part. The moved-out
        // function lives on as a temporary until its call returns.
        if (atFirstDraw)
            std::exchange(atFirstDraw, nullptr)();
        e->QoRelDisp_SaveDiagramAsImage::DrawImagePart(dc, rect, e);
    }
    // Empty means that nothing is run. The action must own what it uses, since it is called during
    // the export, long after the code that set it has returned.
    std::function<void()> atFirstDraw;
};

// schema.org's classes from rapper, three levels below a root: a tree of a few hundred items.
struct SchemaTree : testing::Test
{
    void SetUp() override
    {
        const fs::path file = fs::path(QO_TESTDATA_DIR) / "ontologies" / "schemaorg-current-https.rdf";
        if (!fs::exists(file))
            QO_SKIP_OR_FAIL_UNDER_CI() << "the schema.org vocabulary is not in " << file;
        if (!HaveTool("rapper"))
            QO_SKIP_OR_FAIL_UNDER_CI() << "rapper (raptor2-utils) is not installed";
        // Each pair is stored twice: by super, to walk downwards, and as a name that has a super,
        // to find the roots. The pairs (B, A) and (C, B) give subs A->{B}, B->{C} and hasSuper {B,
        // C}, so A alone is a root.
        std::map<std::string, std::vector<std::string>> subs;
        std::set<std::string> hasSuper;
        for (const auto& [sub, super] : catalogue_rows::RapperSubclassPairs(file))
        {
            subs[super].push_back(sub);
            hasSuper.insert(sub);
        }
        ASSERT_GT(subs.size(), 100u);
        const QoRelDispItem root = w.Add(0, u"classes");
        // A std::function is needed because the lambda calls itself. Roots enter at depth 1 and
        // the descent stops at depth 3, which also ends it if the pairs hold a cycle. A class
        // reached through two supers gets an item under each.
        std::function<void(const std::string&, QoRelDispItem, int)> add =
            [&](const std::string& name, QoRelDispItem parent, int depth)
        {
            const QoRelDispItem item = w.Add(parent, std::u16string(QoString::FromUTF8(name).c_str()));
            if (depth < 3)
                for (const std::string& sub : subs[name])
                    add(sub, item, depth + 1);
        };
        // The calls to add() insert empty lists into subs while this loop walks it, because
        // subs[name] creates missing keys. That is allowed for std::map, whose iterators and
        // references survive insertion. A key created this way is a name met as a sub, so hasSuper
        // keeps it from becoming a root.
        for (const auto& [super, list] : subs)
            if (hasSuper.count(super) == 0)
                add(super, root, 1);
        w.view.fixedSize = SIZE{0, 0};
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"schema", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
        ASSERT_TRUE(w.Create(&frame, 0, 0, 480, 380, true, true, 1, false));
        w.SetAutoScroll(SB_HORZ, true);
        w.SetAutoScroll(SB_VERT, true);
        w.SetMultiSelect(true);
        w.RelayoutAll(nullptr);
        // PutViewState() indexes rows up to 90 without a check of its own and relies on this
        // bound.
        ASSERT_GT(w.tree.GetRenderData().size(), 100u);
        // The limit is a static member, so it holds for each PNG exporter in the process until
        // TearDown() sets it back. The small value makes this diagram span several tiles, which
        // the pixel test needs to cover the joins between them.
        QoRelDisp_SaveDiagramAsPng::maxTileSize = 1024;
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown() even when SetUp() skipped or failed, so either window may
        // not exist yet; hence the handle checks. The tree goes before the frame because the frame
        // is its parent.
        QoRelDisp_SaveDiagramAsPng::maxTileSize = 8192;
        if (w.GetSafeHwnd() != nullptr)
            w.DestroyWindow();
        if (frame.GetSafeHwnd() != nullptr)
            frame.DestroyWindow();
    }

    // A selection of three in a chosen order, a focus item and a scrolled view.
    void PutViewState()
    {
        // The rows are chosen in the order 40, 7, 90, which is not their index order, so a restore
        // that merely sorted the selection would be caught. The focus sits on the second one
        // chosen, apart from both the first and the last.
        const auto& data = w.tree.GetRenderData();
        w.SelectItem(data[40]->item, true, false);
        w.SelectItem(data[7]->item, false, false);
        w.SelectItem(data[90]->item, false, false);
        w.SetFocusItem(data[7]->item);
        w.SetScrollPos(SB_VERT, 600, false);
    }
    struct ViewState
    {
        std::vector<QoRelDispItem> selection;
        QoRelDispItem focus;
        int x;
        int y;
        // The defaulted comparison takes in all four members, and the vector compares element by
        // element, so the same items in another order count as a difference.
        bool operator==(const ViewState&) const = default;
    };
    ViewState GetViewState()
    {
        return ViewState{w.GetSelection(), w.GetFocusItem(), w.GetScrollPos(SB_HORZ),
                         w.GetScrollPos(SB_VERT)};
    }

    // The diagram drawn into one memory DC as the exporter draws it, and its pixels mapped as the
    // exporter maps them: collecting over every row first.
    std::vector<uint8_t> ExpectedIndices(RECT& rect, QoRelDispImagePalette& palette)
    {
        // This exporter writes no file: it only supplies the rectangle and the drawing steps. The
        // rectangle is handed back to the caller, who compares its size with the picture that was
        // read.
        QoRelDisp_SaveDiagramAsPng exporter(&w, false);
        exporter.GetImageRect(rect, POINT{0, 0}, &exporter);
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        CClientDC reference(&w);
        QoMemDC memory(&reference, width, height);
        exporter.BeginExport(&exporter);
        memory.FillSolidRect(0, 0, width, height, w.GetBackgroundColor());
        exporter.DrawImagePart(&memory, rect, &exporter);
        exporter.EndExport(&exporter);
        const wxImage image = QoBitmapPixels(static_cast<HBITMAP>(memory.GetBitmap().GetSafeHandle()));
        std::vector<uint8_t> indices(size_t(width) * size_t(height));
        // Pass 0 collects colours and pass 1 overwrites every index using the finished palette, so
        // all pixels are mapped against the same entries. The rows must run from top to bottom and
        // left to right, because new entries are numbered in the order their colours are met.
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    indices[size_t(y) * size_t(width) + size_t(x)] = uint8_t(palette.MapColourToIndex(
                        RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), pass == 0));
        return indices;
    }

    // Members are destroyed in reverse order, so w goes before the frame it was created in.
    CWnd frame;
    TreeWindow w;
    TempFolder folder;
};

// ---------------------------------------------------------------------------------------------------

TEST(QoRelDispImagePalette, MapsColoursToFixedEntriesAndCollectsTheOthersUpTo256)
{
    QoRelDispImagePalette palette;
    // The fixed entries take indices 0 to 18, so the first collected colour gets 19.
    EXPECT_EQ(19, palette.GetCount());
    struct Case
    {
        COLORREF colour;
        int index;
    };
    // The distance is the sum of the squared channel differences. 0xFFFFFD is 2 off in red alone,
    // giving 4; the last case is 0x7F7F81, 1 off 0x808080 in each channel, giving 3. Both stay
    // within the limit of 4.
    const Case fixed[] = {
        {0x000000, 0},       // black twice in the table: the first entry answers
        {0xFFFFFF, 2},       // white
        {0xFEFEFE, 2},       // three channels one off white: squared distance 3
        {0xFFFFFD, 2},       // squared distance 4 still shares the entry
        {0x0000FF, 8},       // pure red (COLORREF is 0x00BBGGRR)
        {0xC0C0C0, 3},       // silver
        {0x7F7F80 + 0x1, 4}, // within distance of grey 0x808080
    };
    for (const Case& c : fixed)
        EXPECT_EQ(c.index, palette.MapColourToIndex(c.colour, false)) << std::hex << c.colour;
    EXPECT_EQ(19, palette.GetCount()) << "mapping without collecting adds nothing";

    // Farther than 4 from white (squared distance 5): a new entry while collecting.
    EXPECT_EQ(19, palette.MapColourToIndex(0xFDFEFF, true));
    // The colour is 2 off white in blue and 1 off in green: 4 + 1 = 5, just past the limit. The
    // call without collecting must now find the entry that the call before it added.
    EXPECT_EQ(19, palette.MapColourToIndex(0xFDFEFF, false));
    EXPECT_EQ(20, palette.GetCount());
}

TEST(QoRelDispImagePalette, ThePaletteFillsInTheOrderColoursAreMetAndLaterOnesTakeTheNearest)
{
    QoRelDispImagePalette palette;
    // 237 colours far from every fixed one and from each other fill entries 19..255 in order.
    std::vector<COLORREF> colours;
    // Red steps by 13 through 16 values, 20 to 215, and green moves on by 13 after each round, up
    // to 212. So i = 17 gives RGB(33, 43, 77). Two colours differ by at least 13 in one channel, a
    // squared distance of 169, so none shares another's entry.
    for (int i = 0; colours.size() < 240; ++i)
        colours.push_back(RGB(20 + (i % 16) * 13, 30 + (i / 16) * 13, 77));
    for (size_t i = 0; i < colours.size(); ++i)
    {
        // Colour 0 gets entry 19 and colour 236 gets 19 + 236 = 255, the last one. The remaining
        // three find the palette full, so for them only the range of the index is checked here.
        const int index = palette.MapColourToIndex(colours[i], true);
        if (i < 237)
            EXPECT_EQ(int(19 + i), index);
        else
            EXPECT_LT(index, 256);
    }
    EXPECT_EQ(256, palette.GetCount());
    // The 238th is not in the palette: its answer is its nearest entry, the same in both passes.
    const int first = palette.MapColourToIndex(colours[237], true);
    // 237 + 19 = 256 is the index the colour would have had if the palette had grown past its end.
    EXPECT_NE(237 + 19, first);
    EXPECT_EQ(first, palette.MapColourToIndex(colours[237], false));
    // The entries lie flat as red, green, blue, three bytes each, so entry 19 starts at byte 57.
    const auto& entries = palette.GetEntries();
    EXPECT_EQ(GetRValue(colours[0]), entries[19 * 3]);
    EXPECT_EQ(GetGValue(colours[0]), entries[19 * 3 + 1]);
    EXPECT_EQ(GetBValue(colours[0]), entries[19 * 3 + 2]);
}

// ---------------------------------------------------------------------------------------------------

TEST_F(SchemaTree, PngPassesPngcheckAndHoldsTheDiagramsPixelsThroughItsPalette)
{
    if (!HaveTool("pngcheck"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "pngcheck is not installed";
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-pil is not installed";
    PutViewState();
    const ViewState before = GetViewState();
    const fs::path png = folder.Path() / "schema.png";
    // The fourth argument picks the format, false for PNG and true for EMF; the fifth is the logo
    // and the last the callbacks, both absent here.
    ASSERT_TRUE(w.SaveDiagramToFile(POINT{0, 0}, true, QoString::FromUTF8(png.string()).c_str(), false,
                                    nullptr, false, nullptr));
    EXPECT_EQ(before, GetViewState()) << "selection order, focus and scroll positions are restored";
    // This has to be checked before the Pillow step, which puts pixels.raw into the same folder.
    EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"schema.png"})) << "nothing is left beside it";

    // The echo appends the exit status to the text that comes back, so one string serves both the
    // check of the report and that of the status.
    const std::string check = QoRunPeer("pngcheck -v '" + png.string() + "' 2>&1; echo rc=$?");
    EXPECT_NE(check.find("No errors detected"), std::string::npos) << check;
    EXPECT_NE(check.find("rc=0"), std::string::npos) << check;
    EXPECT_NE(check.find("8-bit palette"), std::string::npos) << check;

    const fs::path raw = folder.Path() / "pixels.raw";
    // The script writes a text line with mode, width and height, then 768 palette bytes, then one
    // index byte per pixel. The offsets used below, headerEnd + 1 and headerEnd + 1 + 768, follow
    // from this layout and must change with it.
    const std::string script =
        "from PIL import Image; im = Image.open('" + png.string() + "'); f = open('" + raw.string() +
        "', 'wb'); f.write(('%s %d %d\\n' % (im.mode, im.size[0], im.size[1])).encode()); "
        "f.write(bytes(im.getpalette()[:768])); f.write(im.tobytes())";
    ASSERT_EQ(0, std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()));
    const std::string read = ReadAll(raw);
    // The first newline is the one that ends the header line; the value 10 may well occur again
    // among the palette and pixel bytes after it.
    const size_t headerEnd = read.find('\n');
    ASSERT_NE(headerEnd, std::string::npos);
    std::istringstream header(read.substr(0, headerEnd));
    std::string mode;
    int width = 0;
    int height = 0;
    header >> mode >> width >> height;

    RECT rect{};
    QoRelDispImagePalette palette;
    const std::vector<uint8_t> expected = ExpectedIndices(rect, palette);
    EXPECT_EQ("P", mode);
    ASSERT_EQ(rect.right - rect.left, width);
    ASSERT_EQ(rect.bottom - rect.top, height);
    EXPECT_GT(height, 1024) << "the image spans several tiles";
    const std::string pal = read.substr(headerEnd + 1, 768);
    // Only the entries in use are compared, not the rest of the 768 bytes. The cast matters where
    // char is signed: a byte 0xC0 would otherwise compare as -64 and not as 192. The assertion
    // stops at the first wrong byte.
    for (int i = 0; i < palette.GetCount() * 3; ++i)
        ASSERT_EQ(palette.GetEntries()[size_t(i)], uint8_t(pal[size_t(i)])) << "palette byte " << i;
    const std::string pixels = read.substr(headerEnd + 1 + 768);
    ASSERT_EQ(expected.size(), pixels.size());
    size_t differing = 0;
    std::map<int, size_t> histogram;
    // Differences are counted and reported once, since an expectation per pixel could print a
    // failure for each pixel of a large image. The histogram counts what the file holds, not what
    // was expected.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        differing += expected[i] != uint8_t(pixels[i]) ? 1 : 0;
        ++histogram[uint8_t(pixels[i])];
    }
    EXPECT_EQ(0u, differing) << "pixels that differ from the diagram drawn at once";
    EXPECT_GT(histogram[2], expected.size() / 2) << "the white background is entry 2";
    EXPECT_GT(histogram[0], 0u) << "black text is entry 0";
    EXPECT_EQ(0u, histogram[1]) << "the second black is never chosen";
}

TEST_F(SchemaTree, LogoIsPlacedBelowFlushRightAndWidensTheImageOnlyWhileTheSettingIsOn)
{
    QoBitmap logo;
    CClientDC reference(&w);
    // The logo must be wider than the diagram's right edge, or it could not widen the image; the
    // assertion on rect.right below makes sure of that.
    ASSERT_TRUE(logo.CreateCompatible(&reference, 2000, 30));
    RECT rect{};
    QoRelDisp_SaveDiagramAsPng probe(&w, false);
    probe.GetImageRect(rect, POINT{0, 0}, &probe);
    ASSERT_LT(rect.right, 2000);
    const fs::path png = folder.Path() / "logo.png";
    // Reads the size straight from the PNG header: width at byte 16 and height at byte 20, most
    // significant byte first. The bytes 00 07 D0 at the end of a width give 7 * 256 + 208 = 2000.
    // The uint8_t casts keep bytes from 0x80 upwards from being sign-extended into the higher
    // ones.
    auto sizeOf = [&]
    {
        const std::string bytes = ReadAll(png);
        auto be32 = [&](size_t at)
        {
            return (uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) |
                   (uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]);
        };
        return std::make_pair(int(be32(16)), int(be32(20)));
    };
    QoSettingProgramLogo::Instance()->logoInSchemaDiagram = true;
    ASSERT_TRUE(w.SaveDiagramToFile(POINT{0, 0}, false, QoString::FromUTF8(png.string()).c_str(), false,
                                    &logo, false, nullptr));
    EXPECT_EQ(std::make_pair(2000 - int(rect.left), int(rect.bottom - rect.top) + 10 + 30), sizeOf())
        << "the right edge moves out to the logo's width, the logo goes 10 px below";
    QoSettingProgramLogo::Instance()->logoInSchemaDiagram = false;
    // The logo is passed again and the target is the same file, so the setting is the only thing
    // that differs from the first export, and sizeOf() reads the header of the new picture.
    ASSERT_TRUE(w.SaveDiagramToFile(POINT{0, 0}, false, QoString::FromUTF8(png.string()).c_str(), false,
                                    &logo, false, nullptr));
    EXPECT_EQ(std::make_pair(int(rect.right - rect.left), int(rect.bottom - rect.top)), sizeOf());
    // The setting belongs to a shared instance, so leaving it off would carry over into whatever
    // runs next.
    QoSettingProgramLogo::Instance()->logoInSchemaDiagram = true;
}

// Record types by their numbers, as the walk below meets them.
struct EmfRecord
{
    uint32_t type;
    // The size in bytes of the whole record, including the eight bytes of type and size
    // themselves, so at + size is where the next record starts.
    uint32_t size;
    size_t at;
};

// Steps from record to record by their sizes. A size below 8, one that is no multiple of 4 or one
// reaching past the end stops the walk; a size of 0 would otherwise loop forever. Damage is not
// reported here: the caller sees it when the last record does not end at the file's end.
std::vector<EmfRecord> WalkEmf(const std::string& bytes)
{
    std::vector<EmfRecord> records;
    size_t at = 0;
    while (at + 8 <= bytes.size())
    {
        uint32_t type;
        uint32_t size;
        std::memcpy(&type, bytes.data() + at, 4);
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (size < 8 || size % 4 != 0 || at + size > bytes.size())
            break;
        records.push_back({type, size, at});
        at += size;
    }
    return records;
}

TEST_F(SchemaTree, EmfRecordsTheDiagramWithEveryLabelAsTextThatPeersRead)
{
    PutViewState();
    const ViewState before = GetViewState();
    const fs::path emf = folder.Path() / "schema.emf";
    ASSERT_TRUE(w.SaveDiagramToFile(POINT{0, 0}, true, QoString::FromUTF8(emf.string()).c_str(), true,
                                    nullptr, false, nullptr));
    EXPECT_EQ(before, GetViewState());
    EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"schema.emf"}));

    RECT rect{};
    QoRelDisp_SaveDiagramAsEMF probe(&w, false);
    probe.GetImageRect(rect, POINT{0, 0}, &probe);
    const std::string bytes = ReadAll(emf);
    const std::vector<EmfRecord> records = WalkEmf(bytes);
    // The header, at least one record and the end record; front(), back() and the fixed header
    // offsets below depend on the walk having found something.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(bytes.size(), records.back().at + records.back().size) << "the records fill the file";
    EXPECT_EQ(EMR_HEADER, records.front().type);
    EXPECT_EQ(EMR_EOF, records.back().type);
    // The bounds follow the header's type and size, hence offset 8. They are inclusive while RECT
    // is exclusive on the right and below, so a diagram 800 wide has a right bound of 799.
    int32_t bounds[4];
    std::memcpy(bounds, bytes.data() + 8, 16);
    EXPECT_EQ(0, bounds[0]);
    EXPECT_EQ(0, bounds[1]);
    EXPECT_EQ(rect.right - rect.left - 1, bounds[2]);
    EXPECT_EQ(rect.bottom - rect.top - 1, bounds[3]);
    // The header states the file's length at byte 48 and its number of records at byte 52. That
    // number includes the header and the end record, as the walk's count does.
    uint32_t total;
    uint32_t count;
    std::memcpy(&total, bytes.data() + 48, 4);
    std::memcpy(&count, bytes.data() + 52, 4);
    EXPECT_EQ(bytes.size(), total);
    EXPECT_EQ(records.size(), count);
    // Rows marked secondary are left out of the label count, so the text records may outnumber the
    // labels; a lower number means that a label was lost.
    size_t texts = 0;
    for (const EmfRecord& r : records)
        texts += r.type == EMR_EXTTEXTOUTW ? 1 : 0;
    size_t labels = 0;
    for (QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        labels += data->secondary ? 0 : 1;
    EXPECT_GE(texts, labels) << "a text record per label at least";

    // The checks above use no outside program, so they have already run when the tools are absent
    // and only the peers' part is skipped.
    if (!HaveTool("printemf") || !HaveTool("emf2svg-conv"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "printemf (printemf) or emf2svg-conv (emf2svg) is not installed";
    // The program runs twice: once without its error output, so that the listing must begin with
    // the header record, and once for its exit status alone.
    const std::string listing = QoRunPeer("printemf '" + emf.string() + "' 2>/dev/null");
    const std::string status = QoRunPeer("printemf '" + emf.string() + "' >/dev/null 2>&1; echo rc=$?");
    EXPECT_NE(status.find("rc=0"), std::string::npos) << status;
    EXPECT_EQ(0u, listing.find("*HEADER*")) << listing.substr(0, 3000);
    const std::string boundsLine = "rclBounds\t\t: (0, 0) - (" + std::to_string(rect.right - rect.left - 1) +
                                   ", " + std::to_string(rect.bottom - rect.top - 1) + ")";
    EXPECT_NE(listing.find(boundsLine), std::string::npos) << listing.substr(0, 400);
    // Record names stand between asterisks in the listing, so no further asterisk after the five
    // characters of *EOF* means no further record.
    const size_t eof = listing.rfind("*EOF*");
    ASSERT_NE(eof, std::string::npos);
    EXPECT_EQ(std::string::npos, listing.find('*', eof + 5)) << "EOF is the last record";
    EXPECT_NE(listing.find("*EXTTEXTOUTW*"), std::string::npos);

    const fs::path svg = folder.Path() / "schema.svg";
    ASSERT_EQ(
        0, std::system(
               ("emf2svg-conv -i '" + emf.string() + "' -o '" + svg.string() + "' >/dev/null 2>&1").c_str()));
    const std::string picture = ReadAll(svg);
    std::multiset<std::string> svgTexts;
    // The text of each element, plain or in a CDATA section.
    const std::regex text("<text[^>]*>(?:<!\\[CDATA\\[([^\\]]*)\\]\\]>|([^<]*))</text>");
    // Group 1 holds CDATA content and group 2 plain content, and only one of them takes part in a
    // match. An element whose content is <![CDATA[Place]]> matches through group 1 and gives
    // Place.
    for (auto it = std::sregex_iterator(picture.begin(), picture.end(), text); it != std::sregex_iterator();
         ++it)
        svgTexts.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    size_t missing = 0;
    for (QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        if (!data->secondary)
        {
            const std::string label = QoString(w.texts[data->item].c_str()).ToUTF8String();
            // The count goes up only for a label that is absent, and the comparison then limits
            // the separate failures to the first four. The expectation after the loop still
            // reports the full number.
            if (svgTexts.count(label) == 0 && ++missing < 5)
                ADD_FAILURE() << "no SVG text for " << label;
        }
    EXPECT_EQ(0u, missing);
}

// Luminance 0 (black) to 255 (white).
int Luminance(const wxImage& image, int x, int y)
{
    // The weights add up to 1000, so white gives exactly 255; pure red gives 255 * 299 / 1000 = 76
    // after integer division.
    return (image.GetRed(x, y) * 299 + image.GetGreen(x, y) * 587 + image.GetBlue(x, y) * 114) / 1000;
}

// Whether a pixel within the distance of (x, y) is darker than the limit.
bool DarkNear(const wxImage& image, int x, int y, int distance, int limit)
{
    // The distance applies to each axis separately, so distance 1 searches a 3 by 3 square,
    // corners included. Positions outside the image are passed over, which lets callers probe
    // right at its edges.
    for (int dy = -distance; dy <= distance; ++dy)
        for (int dx = -distance; dx <= distance; ++dx)
        {
            const int px = x + dx;
            const int py = y + dy;
            if (px >= 0 && py >= 0 && px < image.GetWidth() && py < image.GetHeight() &&
                Luminance(image, px, py) < limit)
                return true;
        }
    return false;
}

// Another program's picture of the EMF: emf2svg-conv makes SVG of it and rsvg-convert draws that.
// Its text comes from other fonts, and it strokes filled rectangles a pixel wider; the boxes' frames
// and the lines between them lie where the PNG export has them.
TEST_F(SchemaTree, TheEmfDrawnByRsvgMatchesThePngExportAtBoxesAndLines)
{
    if (!HaveTool("emf2svg-conv") || !HaveTool("rsvg-convert"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "emf2svg-conv (emf2svg) or rsvg-convert (librsvg2-bin) is not installed";
    const fs::path png = folder.Path() / "schema.png";
    const fs::path emf = folder.Path() / "schema.emf";
    ASSERT_TRUE(w.SaveDiagramToFile(POINT{0, 0}, false, QoString::FromUTF8(png.string()).c_str(), false,
                                    nullptr, false, nullptr));
    ASSERT_TRUE(w.SaveDiagramToFile(POINT{0, 0}, false, QoString::FromUTF8(emf.string()).c_str(), true,
                                    nullptr, false, nullptr));
    const fs::path svg = folder.Path() / "schema.svg";
    const fs::path drawn = folder.Path() / "rsvg.png";
    ASSERT_EQ(0, std::system(("emf2svg-conv -i '" + emf.string() + "' -o '" + svg.string() +
                              "' >/dev/null 2>&1 && rsvg-convert '" + svg.string() + "' -o '" + drawn.string() +
                              "' >/dev/null 2>&1")
                                 .c_str()));
    // LoadFile() needs a PNG handler, and another test may have registered one already. wxImage
    // takes ownership of the handler it is given.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxImage ours;
    wxImage peer;
    ASSERT_TRUE(ours.LoadFile(png.string(), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(peer.LoadFile(drawn.string(), wxBITMAP_TYPE_PNG));
    RECT image{};
    QoRelDisp_SaveDiagramAsPng probe(&w, false);
    probe.GetImageRect(image, POINT{0, 0}, &probe);
    // With the sizes equal, a diagram position becomes an image pixel by subtracting image.left
    // and image.top, which the boxes below rely on.
    ASSERT_EQ(ours.GetSize(), wxSize(image.right - image.left, image.bottom - image.top));
    // The converter takes the header's inclusive bounds for the size: a pixel less each way.
    ASSERT_GE(peer.GetWidth(), ours.GetWidth() - 1);
    ASSERT_GE(peer.GetHeight(), ours.GetHeight() - 1);
    // All comparisons keep to the area both pictures have, since the peer's may be a pixel smaller
    // or may be larger.
    const int width = std::min(ours.GetWidth(), peer.GetWidth());
    const int height = std::min(ours.GetHeight(), peer.GetHeight());

    // The boxes, in image pixels, and a pixel around them: their texts are left out below.
    std::vector<RECT> boxes;
    std::vector<char> inBox(size_t(width) * size_t(height), 0);
    for (QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        if (!data->secondary)
        {
            const RECT box{data->rect.left - image.left, data->rect.top - image.top, data->rect.right - image.left,
                           data->rect.bottom - image.top};
            boxes.push_back(box);
            // The upper limits are exclusive: a box with top 10 and bottom 30 marks rows 9 to 31.
            // Clamping to the common area keeps the index inside the mask for boxes at the border.
            for (int y = std::max(0, int(box.top) - 1); y < std::min(height, int(box.bottom) + 2); ++y)
                for (int x = std::max(0, int(box.left) - 1); x < std::min(width, int(box.right) + 2); ++x)
                    inBox[size_t(y) * size_t(width) + size_t(x)] = 1;
        }
    ASSERT_GT(boxes.size(), 100u);

    // Frames: at the middle of each side of each box, the PNG's dark pixels have dark ones in the
    // peer's picture a pixel away at most.
    size_t frameProbes = 0;
    size_t frameMissing = 0;
    for (const RECT& box : boxes)
    {
        const POINT sides[] = {{(box.left + box.right) / 2, box.top},
                               {(box.left + box.right) / 2, box.bottom},
                               {box.left, (box.top + box.bottom) / 2},
                               {box.right, (box.top + box.bottom) / 2}};
        for (const POINT& side : sides)
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                {
                    const int x = side.x + dx;
                    const int y = side.y + dy;
                    // Only pixels that are dark in our own picture count as probes, so a 5 by 5
                    // square around a side's middle adds just the part of the frame it covers.
                    if (x < 0 || y < 0 || x >= width || y >= height || Luminance(ours, x, y) >= 100)
                        continue;
                    ++frameProbes;
                    frameMissing += DarkNear(peer, x, y, 1, 100) ? 0 : 1;
                }
    }
    // Guards against an empty success: with no probes at all the next check would read 0 <= 0.
    // More than four per box means more than one per side on average.
    EXPECT_GT(frameProbes, boxes.size() * 4);
    // An allowance of one percent, kept in integers: 5000 probes may have 50 misses.
    EXPECT_LE(frameMissing * 100, frameProbes) << frameMissing << " of " << frameProbes << " frame pixels";

    // Lines, outside the boxes: what the PNG marks the peer marks a pixel away at most, and the
    // peer marks nothing two pixels away from the PNG's marks.
    size_t linePixels = 0;
    size_t lineMissing = 0;
    size_t peerMarks = 0;
    size_t peerExtra = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (inBox[size_t(y) * size_t(width) + size_t(x)] != 0)
                continue;
            // The limits are uneven in favour of a match. A peer pixel of luminance 215 is too
            // pale to count as a mark of its own, which takes less than 200, yet it does confirm
            // one of our line pixels, for which less than 230 is enough.
            if (Luminance(ours, x, y) < 230)
            {
                ++linePixels;
                lineMissing += DarkNear(peer, x, y, 1, 230) ? 0 : 1;
            }
            if (Luminance(peer, x, y) < 200)
            {
                ++peerMarks;
                peerExtra += DarkNear(ours, x, y, 2, 230) ? 0 : 1;
            }
        }
    EXPECT_GT(linePixels, boxes.size() * 5) << "the lines between the boxes";
    EXPECT_LE(lineMissing * 100, linePixels) << lineMissing << " of " << linePixels << " line pixels";
    EXPECT_LE(peerExtra * 100, peerMarks) << peerExtra << " of " << peerMarks << " marks of the peer";
}

// ---------------------------------------------------------------------------------------------------
// Bad targets: one clear message (none for a cancel), no new file, an earlier file unchanged, the
// view as before.

struct BadTarget
{
    const char* name;
    bool emf;
    // Returns the target; may arrange the failure before the export or at its first drawing.
    std::function<fs::path(const fs::path& folder, HookedCallbacks& hooks)> arrange;
    // A cancelled export must show no message at all; each of the other cases must show exactly
    // one.
    bool cancel = false;
    // Takes write permission off the folder for the length of the export.
    bool readOnly = false;
    // The test puts a file at the target first and expects the same bytes afterwards. It is off
    // for the device and for the folder that vanishes, where no earlier file can be kept.
    bool keepsEarlier = true;
};

// A click on the Cancel button of the shown progress dialog.
void ClickCancelOfProgress()
{
    // Searches the children depth first, since the button may lie inside nested panels. The return
    // type is spelled out because the lambda returns both button pointers and nullptr.
    std::function<wxButton*(wxWindow*)> find = [&](wxWindow* parent) -> wxButton*
    {
        for (wxWindow* child : parent->GetChildren())
        {
            if (auto* button = dynamic_cast<wxButton*>(child);
                button != nullptr && button->GetLabel().Contains("Cancel"))
                return button;
            if (wxButton* inner = find(child))
                return inner;
        }
        return nullptr;
    };
    // The list also holds hidden top-level windows, so only shown ones are searched.
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown())
            if (wxButton* button = find(window))
            {
                wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                click.SetEventObject(button);
                // ProcessEvent() calls the handlers directly and returns when they are done, so
                // the click needs no event loop and is handled before the first part is drawn.
                button->GetEventHandler()->ProcessEvent(click);
                return;
            }
    // Without this failure the cancel case would go on as an ordinary export, and the reason would
    // be hard to see.
    ADD_FAILURE() << "no progress dialog with a Cancel button";
}

const BadTarget kBadTargets[] = {
    {"png into /dev/full", false, [](const fs::path&, HookedCallbacks&) { return fs::path("/dev/full"); },
     false, false, false},
    {"emf into /dev/full", true, [](const fs::path&, HookedCallbacks&) { return fs::path("/dev/full"); },
     false, false, false},
    {"png into a read-only folder", false, [](const fs::path& f, HookedCallbacks&) { return f / "old.png"; },
     false, true},
    {"emf into a read-only folder", true, [](const fs::path& f, HookedCallbacks&) { return f / "old.emf"; },
     false, true},
    {"png into a folder removed during the export", false,
     [](const fs::path& f, HookedCallbacks& hooks)
     {
         // The folder exists when the export starts, so the target looks good at first and the
         // trouble comes only once drawing has begun.
         fs::create_directory(f / "gone");
         // The path is captured by value because the hook runs after arrange has returned.
         hooks.atFirstDraw = [f] { fs::remove_all(f / "gone"); };
         return f / "gone" / "new.png";
     },
     false, false, false},
    {"emf into a folder removed during the export", true,
     [](const fs::path& f, HookedCallbacks& hooks)
     {
         fs::create_directory(f / "gone");
         hooks.atFirstDraw = [f] { fs::remove_all(f / "gone"); };
         return f / "gone" / "new.emf";
     },
     false, false, false},
    {"png whose writing fails half-way", false,
     [](const fs::path& f, HookedCallbacks& hooks)
     {
         // The fault is armed at the first drawing, not before, so it cannot touch writes made
         // ahead of the export, such as the earlier file's.
         hooks.atFirstDraw = [] { QoSetWriteFileFault(1000, ERROR_DISK_FULL); };
         return f / "old.png";
     }},
    {"png cancelled in its progress dialog", false,
     [](const fs::path& f, HookedCallbacks& hooks)
     {
         hooks.atFirstDraw = [] { ClickCancelOfProgress(); };
         return f / "old.png";
     },
     true},
};

TEST_F(SchemaTree, BadTargetsGiveOneMessageLeaveNoFileAndKeepTheEarlierOne)
{
    const std::string earlier = "an earlier picture, kept whatever happens";
    for (const BadTarget& bad : kBadTargets)
    {
        SCOPED_TRACE(bad.name);
        TempFolder work;
        TempFolder logs;
        HookedCallbacks hooks;
        // The order matters: arrange may create the target's folder, the earlier file goes into it
        // next, and only then is the listing taken that the folder must match afterwards.
        const fs::path target = bad.arrange(work.Path(), hooks);
        if (bad.keepsEarlier)
            std::ofstream(target, std::ios::binary) << earlier;
        const std::set<std::string> before = Listing(target.parent_path());
        PutViewState();
        const ViewState state = GetViewState();
        // The log stays writable for the user the read-only case takes on.
        fs::permissions(logs.Path(), fs::perms::all, fs::perm_options::add);
        QoBoxLog boxes(logs.Path());
        QoBoxAnswers answers({}, IDOK, 20);
        if (bad.readOnly)
        {
            // Creating, renaming or removing a file needs write permission on its folder, so
            // without it no temporary file can be put beside the target and moved over it.
            fs::permissions(work.Path(),
                            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            fs::permissions(work.Path(), fs::perms::others_read | fs::perms::others_exec,
                            fs::perm_options::add);
            // A privileged user writes anywhere: the export runs as nobody's file access.
            if (::geteuid() == 0)
                ::setfsuid(65534);
        }
        const bool result = w.SaveDiagramToFile(
            POINT{0, 0}, true, QoString::FromUTF8(target.string()).c_str(), bad.emf, nullptr, false, &hooks);
        if (bad.readOnly)
        {
            ::setfsuid(::geteuid());
            ::setfsuid(::geteuid());
            // Only the owner or a privileged user may change permissions, so the file access
            // identity is set back first. The folder is made writable again so that its contents
            // can be removed.
            fs::permissions(work.Path(), fs::perms::owner_all, fs::perm_options::add);
        }
        // Runs after every case, because a fault still armed would reach the writes of the next
        // one.
        QoSetWriteFileFault(0, 0);
        EXPECT_FALSE(result);
        const std::vector<std::string> messages = boxes.Take();
        if (bad.cancel)
        {
            // The message is streamed only when the expectation fails, that is when the list is
            // not empty, so front() is never called on an empty list.
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
        else
        {
            ASSERT_EQ(1u, messages.size());
            EXPECT_NE(messages[0].find(target.string()), std::string::npos) << messages[0];
            // The path /dev/full names no format, so in those cases the word has to come from the
            // message's own text.
            EXPECT_NE(messages[0].find(bad.emf ? "emf" : "png"), std::string::npos) << messages[0];
        }
        // A folder removed by the hook has nothing left to list, and it must not be compared with
        // the listing taken before.
        if (fs::exists(target.parent_path()))
        {
            EXPECT_EQ(before, Listing(target.parent_path())) << "no file is left behind";
        }
        if (bad.keepsEarlier)
        {
            EXPECT_EQ(earlier, ReadAll(target));
        }
        EXPECT_EQ(state, GetViewState());
    }
    // An export that moved a finished file over its target would have replaced the device with a
    // regular file.
    EXPECT_TRUE(fs::exists("/dev/full") && !fs::is_regular_file("/dev/full")) << "the device stays a device";
}
} // namespace
