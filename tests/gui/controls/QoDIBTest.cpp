// BMP files written by ImageMagick from the system's icons, read back and compared pixel by pixel with
// what ImageMagick itself reads from the same file; damaged copies refused without reading outside
// their bytes; pictures from HTTP, HTTPS and FTP servers whose logins never show their password;
// transparent drawing that leaves the source bitmap as it was.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include "gui/controls/QoDIB.h"
#include "gui/controls/QoMemDC.h"
#include "platform/inet/WinInet.h"
#include "platform/mfc/SystemBitmaps.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/ResourceModule.h"
#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/RemoteServers.h"

namespace qo_dib_test
{
using Bytes = std::vector<BYTE>;

// Reads the whole file in binary mode. A file that cannot be opened gives an empty vector, which
// the tests check for as a failure.
Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads a little-endian 32-bit value, as BMP headers store them: the bytes 36 00 00 00 (hex) give
// 54. Each byte is widened before its shift so that the top one cannot run into a sign bit. The
// caller must make sure that four bytes exist at the offset.
DWORD Get32(const Bytes& b, size_t at)
{
    return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

// The inverse of Get32. Negative numbers are passed as their two's complement, so DWORD(-48) is
// stored as D0 FF FF FF.
void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = BYTE(v >> (8 * i));
}

void Put16(Bytes& b, size_t at, WORD v)
{
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
}

// A stream over exactly the bytes given: a read past them is an address error under ASan.
class MemoryStream : public QoBitmapStream
{
public:
    // Only a reference is kept, so the bytes must outlive the stream.
    explicit MemoryStream(const Bytes& bytes) : m_bytes(bytes) {}
    size_t Read(void* buffer, size_t count) override
    {
        // The request is cut to what is left, so the last read may be short and later ones return
        // 0. m_at never passes the size, which keeps the subtraction from wrapping round.
        const size_t n = std::min(count, m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    const Bytes& m_bytes;
    size_t m_at = 0;
};

// Loads a BMP held in memory through the stream interface. The caller owns the returned bitmap,
// and the palette if it asked for one, and releases both with DeleteObject.
HBITMAP LoadBytes(const Bytes& bytes, HPALETTE* palette = nullptr)
{
    MemoryStream stream(bytes);
    return LoadDIBFromStream(stream, palette, nullptr);
}

// Runs a shell command with its output discarded and is true only for exit status 0. A program
// that is not installed therefore counts as a failure like any other.
bool RunQuiet(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// What ImageMagick reads from the file: width x height RGBA bytes.
Bytes PeerPixels(const std::filesystem::path& file)
{
    // The suffix is added to the full name instead of replacing the extension, so each BMP gets a
    // pixel file of its own beside it.
    const std::filesystem::path out = file.string() + ".rgba";
    if (!RunQuiet("convert '" + file.string() + "' -depth 8 rgba:'" + out.string() + "'"))
        return {};
    // Four bytes a pixel with the top row first and no padding between rows, which is the order
    // ExpectPixelsAsPeer indexes by.
    return ReadFileBytes(out);
}

// The BMP with its rows in the other order and the height negated.
Bytes TopDown(const Bytes& bmp)
{
    Bytes out = bmp;
    // Width and height are read as 32-bit fields, so this works for headers of 40 bytes and more.
    // A 12-byte core header packs both into 16-bit fields and must not be passed in.
    const auto width = LONG(Get32(bmp, 18));
    const auto height = LONG(Get32(bmp, 22));
    const int bits = bmp[28] | bmp[29] << 8;
    // Rows are padded to a multiple of four bytes. A row of 45 pixels at 24 bits has 1080 bits:
    // (1080 + 31) / 32 = 34, times 4 gives 136 bytes for 135 bytes of pixels.
    const size_t stride = size_t((width * bits + 31) / 32 * 4);
    const size_t start = Get32(bmp, 10);
    // Rows are copied from the untouched input into the copy. Swapping within one buffer would
    // overwrite rows that are still to be read.
    for (LONG y = 0; y < height; ++y)
        std::memcpy(out.data() + start + size_t(y) * stride,
                    bmp.data() + start + size_t(height - 1 - y) * stride, stride);
    // A negative height is how a BMP says that its first stored row is the top one. Together with
    // the reversed rows the picture stays the same.
    Put32(out, 22, DWORD(-height));
    return out;
}

// The 8-bit BMP with a colour table of the given number of entries (0: the full 256 and a colour
// count of 0), file size and offset of the bits moved with it.
Bytes WithTable(const Bytes& bmp, DWORD entries)
{
    // The colour table follows the info header, whose size stands at offset 14 just behind the
    // 14-byte file header. With a 40-byte header the table starts at 54.
    const size_t tableAt = 14 + Get32(bmp, 14);
    // A stored colour count of 0 stands for the full table of the bit depth, 256 entries at 8
    // bits.
    const DWORD oldEntries = Get32(bmp, 46) != 0 ? Get32(bmp, 46) : 256;
    const size_t bitsAt = Get32(bmp, 10);
    const DWORD newEntries = entries != 0 ? entries : 256;
    Bytes out(bmp.begin(), bmp.begin() + long(tableAt));
    // A smaller table drops entries from the end and a larger one is filled up with black. The
    // pixels are not renumbered, so the new count must lie above the highest index in use.
    for (DWORD i = 0; i < newEntries; ++i)
        for (int k = 0; k < 4; ++k)
            out.push_back(i < oldEntries ? bmp[tableAt + i * 4 + size_t(k)] : 0);
    const size_t newBitsAt = out.size();
    out.insert(out.end(), bmp.begin() + long(bitsAt), bmp.end());
    // These fields are set last because they depend on the finished layout. With a 40-byte header
    // and 40 entries the bits start at 54 + 160 = 214.
    Put32(out, 2, DWORD(out.size()));
    Put32(out, 10, DWORD(newBitsAt));
    Put32(out, 46, entries);
    return out;
}

// The highest colour index an 8-bit BMP uses.
DWORD HighestIndex(const Bytes& bmp)
{
    DWORD highest = 0;
    // Scans everything from the bits to the end of the file, row padding included. The result can
    // thus lie above the highest index of a pixel but never below it, which is what a table size
    // needs.
    for (size_t i = Get32(bmp, 10); i < bmp.size(); ++i)
        highest = std::max<DWORD>(highest, bmp[i]);
    return highest;
}

// Shares one temporary folder among its tests, made before the first and removed after the last.
// Tests are skipped, or fail under CI, when the convert program is not there to produce and judge
// the files.
class QoDIBFilesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps test programs running at the same time out of each
        // other's files.
        folder = std::filesystem::temp_directory_path() / ("qo_dib_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        haveConvert = RunQuiet("command -v convert");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }
    void SetUp() override
    {
        if (!haveConvert)
            QO_SKIP_OR_FAIL_UNDER_CI() << "convert (imagemagick) is not installed";
    }

    // Writes the source through convert with the options into name; its bytes, empty on failure.
    static Bytes Convert(const std::string& source, const std::string& options, const std::string& name,
                         const std::string& format = "")
    {
        // The format, such as "BMP3:", is written directly before the output path, where convert
        // takes it as the file format to write. An existing file of the same name is overwritten.
        const std::filesystem::path out = folder / name;
        if (!RunQuiet("convert '" + source + "' " + options + " '" + format + out.string() + "'"))
            return {};
        return ReadFileBytes(out);
    }

    static inline std::filesystem::path folder;
    static inline bool haveConvert = false;
};

// This picture has to be 48 x 48, the size that the server test expects back.
constexpr const char* kLogo = "/usr/share/pixmaps/debian-logo.png";
constexpr const char* kFolder = "/usr/share/icons/Adwaita/48x48/places/folder.png";

// Our bitmap against ImageMagick's reading of the same file; RGB of every pixel (the bitmaps here
// have no alpha channel).
void ExpectPixelsAsPeer(const std::filesystem::path& file, int bits)
{
    SCOPED_TRACE(file.filename().string());
    const Bytes peer = PeerPixels(file);
    ASSERT_FALSE(peer.empty()) << "convert cannot read it";
    HPALETTE palette = nullptr;
    std::u16string path = QoUTF8ToUTF16(file.string());
    HBITMAP bitmap = LoadImageFromLocation(path.c_str(), &palette, nullptr);
    ASSERT_NE(bitmap, nullptr);
    // The loader hands out a palette exactly when the file has a colour table, so the pointer must
    // stay null for 24 and 32 bits.
    EXPECT_EQ(palette != nullptr, bits <= 8) << "a palette exactly for 8 bits and fewer";
    // The pixels are taken out before the bitmap and palette are deleted; the comparison below
    // works on the image alone.
    wxImage image = QoBitmapPixels(bitmap);
    DeleteObject(bitmap);
    if (palette != nullptr)
        DeleteObject(palette);
    // This must stop the function on a mismatch, since the loop below indexes the peer's bytes by
    // our own width and height and could otherwise run past their end.
    ASSERT_EQ(size_t(image.GetWidth()) * size_t(image.GetHeight()) * 4, peer.size());
    int differing = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            // Pixel (3, 2) of a picture 45 wide is at (2 * 45 + 3) * 4 = 372. The fourth byte,
            // alpha, is not compared.
            const BYTE* p = peer.data() + (size_t(y) * size_t(image.GetWidth()) + size_t(x)) * 4;
            if (image.GetRed(x, y) != p[0] || image.GetGreen(x, y) != p[1] || image.GetBlue(x, y) != p[2])
                if (differing++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(image.GetRed(x, y)) << " "
                                  << int(image.GetGreen(x, y)) << " " << int(image.GetBlue(x, y))
                                  << " against " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
    EXPECT_EQ(differing, 0);
}

// Writes every case whole and cut to an odd size, and again with its rows top-down where the
// header allows that. Each file is then loaded by both sides, so padding, row order, header kind
// and colour table are tested in combination.
TEST_F(QoDIBFilesTest, EveryDepthAndHeaderReadsAsImageMagickReadsIt)
{
    struct Case
    {
        const char* name;
        const char* source;
        const char* options;
        int bits;
    };
    // The folder icon cut to 45 x 37, so that rows need padding at every depth.
    const std::string odd = "-crop 45x37+2+5 +repage ";
    const Case cases[] = {
        {"logo1.bmp", kLogo, "-monochrome -compress none", 1},
        {"logo1v3.bmp", kLogo, "-monochrome -compress none BMP3:", 1},
        {"logo4.bmp", kLogo, "-colors 16 -type Palette -compress none", 4},
        {"logo4v3.bmp", kLogo, "-colors 16 -type Palette -compress none BMP3:", 4},
        {"logo8.bmp", kLogo, "-colors 256 -type Palette -compress none", 8},
        {"logo24.bmp", kLogo, "-type TrueColor -compress none", 24},
        {"logo32.bmp", kLogo, "-type TrueColorAlpha", 32},
        {"folder1.bmp", kFolder, "-monochrome -compress none", 1},
        {"folder4.bmp", kFolder, "-colors 16 -type Palette -compress none", 4},
        {"folder8.bmp", kFolder, "-colors 40 -type Palette -compress none", 8},
        {"folder24.bmp", kFolder, "-type TrueColor -compress none", 24},
        {"folder32.bmp", kFolder, "-type TrueColorAlpha", 32},
        // Core headers: 3-byte colour entries, and only the colours used before the bits.
        {"core1.bmp", kFolder, "-monochrome BMP2:", 1},
        {"core4.bmp", kLogo, "-colors 16 -type Palette -compress none BMP2:", 4},
        {"core8.bmp", kFolder, "-colors 40 -type Palette -compress none BMP2:", 8},
        {"core24.bmp", kLogo, "-type TrueColor BMP2:", 24},
    };
    for (const Case& c : cases)
        for (bool cut : {false, true})
        {
            const std::string name = (cut ? "odd" : "") + std::string(c.name);
            const std::string options = (cut ? odd : "") + c.options;
            // A last word ending in a colon is an output format, not an option, and has to move in
            // front of the file name. "-monochrome -compress none BMP3:" becomes the prefix
            // "BMP3:" and the plain options "-monochrome -compress none".
            const std::string prefix = options.ends_with(':') ? options.substr(options.rfind(' ') + 1) : "";
            const std::string plain = prefix.empty() ? options : options.substr(0, options.rfind(' '));
            const std::filesystem::path bottomUp = folder / name;
            ASSERT_TRUE(RunQuiet("convert '" + std::string(c.source) + "' " + plain + " '" + prefix +
                                 bottomUp.string() + "'"))
                << name;
            ExpectPixelsAsPeer(bottomUp, c.bits);
            // The same rows stored top-down (negative height), which core headers cannot state.
            const Bytes bytes = ReadFileBytes(bottomUp);
            // A header size of 12 marks a core header. Its dimensions are 16-bit fields, so
            // TopDown could not read them either.
            if (Get32(bytes, 14) != 12)
            {
                const std::filesystem::path topDown = folder / ("td-" + name);
                WriteFileBytes(topDown, TopDown(bytes));
                ExpectPixelsAsPeer(topDown, c.bits);
            }
        }
}

// Rewrites the table of one picture in three ways without touching its pixels, so that the picture
// must stay the same while the palette size follows the stated count.
TEST_F(QoDIBFilesTest, ColourCountZeroMeansTheWholeTableAndAStatedCountIsKept)
{
    // Colour counts that ImageMagick writes with 8 bits.
    for (auto [source, colours] : {std::pair(kLogo, "200"), std::pair(kFolder, "40")})
    {
        SCOPED_TRACE(source);
        const Bytes written = Convert(
            source, std::string("-colors ") + colours + " -type Palette -compress none", "table8.bmp");
        ASSERT_FALSE(written.empty());
        // Offset 28 holds the bit count. WithTable and HighestIndex both treat a byte as one pixel
        // and would be wrong at other depths.
        ASSERT_EQ(written[28], 8);
        // Indices count from 0, so a highest index of 39 needs 40 entries. This is the smallest
        // table that still covers every pixel.
        const DWORD used = HighestIndex(written) + 1;
        // 0 and 256 produce the same table but state it differently; the count in between checks
        // that a shorter table is not padded to 256.
        for (DWORD entries : {DWORD(0), used, DWORD(256)})
        {
            SCOPED_TRACE(entries);
            const Bytes bmp = WithTable(written, entries);
            const std::filesystem::path file = folder / ("table8-" + std::to_string(entries) + ".bmp");
            WriteFileBytes(file, bmp);
            ExpectPixelsAsPeer(file, 8);
            HPALETTE palette = nullptr;
            // Loaded a second time because ExpectPixelsAsPeer releases its own palette, while the
            // checks below need one to look at.
            HBITMAP bitmap = LoadBytes(bmp, &palette);
            ASSERT_NE(bitmap, nullptr);
            // With a null buffer GetPaletteEntries copies nothing and returns the number of
            // entries in the palette.
            EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), entries != 0 ? entries : 256u);
            PALETTEENTRY first{};
            ASSERT_EQ(GetPaletteEntries(palette, 0, 1, &first), 1u);
            const size_t tableAt = 14 + Get32(bmp, 14);
            // The file stores an entry as blue, green, red, reserved, so red is at offset 2 and
            // blue at 0. Comparing both would show a swapped order.
            EXPECT_EQ(first.peRed, bmp[tableAt + 2]);
            EXPECT_EQ(first.peBlue, bmp[tableAt]);
            // The packed DIB alone states the same palette.
            int count = -1;
            // A packed DIB is the file without its 14-byte file header: info header, table, bits.
            // Pointer and length must be moved by the same 14.
            HPALETTE packed = CreatePaletteFromDIB(bmp.data() + 14, bmp.size() - 14, &count);
            EXPECT_EQ(count, int(entries != 0 ? entries : 256));
            DeleteObject(packed);
            DeleteObject(palette);
            DeleteObject(bitmap);
        }
    }
    // Starts at -1 so that the 0 expected below has to be written by the call: a 24-bit picture
    // has no palette and still reports a count.
    int count = -1;
    const Bytes bmp24 = Convert(kLogo, "-type TrueColor -compress none", "count24.bmp");
    EXPECT_EQ(CreatePaletteFromDIB(bmp24.data() + 14, bmp24.size() - 14, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// Each damage of a sound file, read from a buffer of exactly the damaged bytes: no bitmap, and under
// ASan no read outside them.
TEST_F(QoDIBFilesTest, DamagedFilesAreRefused)
{
    // The four originals differ in header and depth so that each damage below finds the field it
    // needs: 40-byte headers at 8 and 24 bits, a 124-byte header with colour masks, and a core
    // header with a table.
    const Bytes bmp8 = Convert(kLogo, "-colors 256 -type Palette -compress none", "sound8.bmp", "BMP3:");
    const Bytes bmp24 = Convert(kFolder, "-type TrueColor -compress none", "sound24.bmp", "BMP3:");
    const Bytes bmp32 = Convert(kFolder, "-type TrueColorAlpha", "sound32.bmp");
    const Bytes core8 = Convert(kFolder, "-colors 40 -type Palette -compress none", "core8.bmp", "BMP2:");
    ASSERT_FALSE(bmp8.empty() || bmp24.empty() || bmp32.empty() || core8.empty());
    // The offsets used in the damage table hold only for these header sizes, for example the masks
    // at 14 + 40 and onwards in the 124-byte header.
    ASSERT_EQ(Get32(bmp8, 14), 40u);
    ASSERT_EQ(Get32(bmp32, 14), 124u);
    // Without this check the refusals below would prove nothing, since a loader that refuses every
    // file would pass them too.
    for (const Bytes* sound : {&bmp8, &bmp24, &bmp32, &core8})
    {
        HBITMAP bitmap = LoadBytes(*sound);
        EXPECT_NE(bitmap, nullptr) << "the undamaged file reads";
        DeleteObject(bitmap);
    }
    struct Damage
    {
        const char* what;
        const Bytes* file;
        std::function<void(Bytes&)> apply;
    };
    // Shortens the data and leaves the stated file size as it was, so the two disagree.
    auto cut = [](size_t keep) { return [keep](Bytes& b) { b.resize(keep); }; };
    auto cutTo = [](size_t keep)
    {
        return [keep](Bytes& b)
        {
            b.resize(keep);
            // The stated size is made to match the shortened data. The file then agrees with
            // itself at that level and has to be refused for the header, table or bits that are
            // cut.
            Put32(b, 2, DWORD(keep));
        };
    };
    const size_t bits8 = Get32(bmp8, 10);
    // Each entry changes one property of a good file. The offsets are 2 for the file size, 10 for
    // the start of the bits, 14 for the header size, 18 and 22 for width and height, 26 for
    // planes, 28 for the bit count, 30 for compression and 46 for the colour count. The height
    // 0x80000000 is the one value whose negation does not fit in 32 bits, and the mask 0xF3 is
    // 11110011, with two clear bits between set ones.
    const Damage damages[] = {
        {"file shorter than its stated size", &bmp24, cut(bmp24.size() - 1)},
        {"stated size past the data", &bmp24, [](Bytes& b) { Put32(b, 2, Get32(b, 2) + 4096); }},
        {"stated size tiny", &bmp24, [](Bytes& b) { Put32(b, 2, 20); }},
        {"stated size below the file header", &bmp24, [](Bytes& b) { Put32(b, 2, 3); }},
        {"stated size huge", &bmp24, [](Bytes& b) { Put32(b, 2, 0xFFFFFFFF); }},
        {"no file header", &bmp24, cut(13)},
        {"not a BMP", &bmp24, [](Bytes& b) { b[0] = 'X'; }},
        {"header cut", &bmp24, cutTo(14 + 30)},
        {"header size past the data", &bmp24, [](Bytes& b) { Put32(b, 14, Get32(b, 2)); }},
        {"unknown header size", &bmp24, [](Bytes& b) { Put32(b, 14, 64); }},
        {"bits cut", &bmp24, cutTo(bmp24.size() - 10)},
        {"width past the data", &bmp24, [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
        {"height past the data", &bmp24, [](Bytes& b) { Put32(b, 22, 0x10000); }},
        {"height of the lowest integer", &bmp24, [](Bytes& b) { Put32(b, 22, 0x80000000); }},
        {"width zero", &bmp24, [](Bytes& b) { Put32(b, 18, 0); }},
        {"negative width", &bmp24, [](Bytes& b) { Put32(b, 18, DWORD(-48)); }},
        {"planes 0", &bmp24, [](Bytes& b) { Put16(b, 26, 0); }},
        {"bit count 7", &bmp24, [](Bytes& b) { Put16(b, 28, 7); }},
        {"run-length compression", &bmp8, [](Bytes& b) { Put32(b, 30, 1); }},
        {"bit fields on 8 bits", &bmp8, [](Bytes& b) { Put32(b, 30, 3); }},
        {"colour count above the bit count's", &bmp8, [](Bytes& b) { Put32(b, 46, 257); }},
        {"colour count huge", &bmp8, [](Bytes& b) { Put32(b, 46, 0xFFFFFFF0); }},
        {"colour table cut", &bmp8, cutTo(14 + 40 + 100 * 4)},
        {"bits offset past the data", &bmp8, [](Bytes& b) { Put32(b, 10, DWORD(b.size() + 1)); }},
        {"bits offset inside the table", &bmp8, [bits8](Bytes& b) { Put32(b, 10, DWORD(bits8 - 4)); }},
        {"bits offset below the file header", &bmp8, [](Bytes& b) { Put32(b, 10, 4); }},
        {"bits offset leaving too few bits", &bmp8, [bits8](Bytes& b) { Put32(b, 10, DWORD(bits8 + 1)); }},
        {"mask zero", &bmp32, [](Bytes& b) { Put32(b, 14 + 40, 0); }},
        {"masks overlapping", &bmp32, [](Bytes& b) { Put32(b, 14 + 44, 0x00FFFF00); }},
        {"mask with a gap", &bmp32, [](Bytes& b) { Put32(b, 14 + 48, 0x000000F3); }},
        {"mask wider than a channel", &bmp32,
         [](Bytes& b)
         {
             // Bits 15 to 31 make a mask 17 bits wide. The next mask is moved to bits 8 to 14 so
             // that the two do not overlap and the width alone is to blame.
             Put32(b, 14 + 40, 0xFFFF8000);
             Put32(b, 14 + 44, 0x00007F00);
         }},
        {"core header with 16 bits", &core8, [](Bytes& b) { Put16(b, 14 + 10, 16); }},
        {"core header cut", &core8, cutTo(14 + 8)},
        {"core table cut", &core8, cutTo(14 + 12 + 30)},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.what);
        Bytes damaged = *d.file;
        d.apply(damaged);
        // A fresh buffer of exactly that size.
        damaged.shrink_to_fit();
        // A non-null start value shows that a refusal sets the caller's palette to null rather
        // than leaving it as it was.
        HPALETTE palette = reinterpret_cast<HPALETTE>(1);
        HBITMAP bitmap = LoadBytes(damaged, &palette);
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_EQ(palette, nullptr);
        DeleteObject(bitmap);
        // The packed DIB alone, when the damage lies inside it.
        const std::string what = d.what;
        // These damages sit in the 14 bytes that a packed DIB lacks, or concern the file size
        // stated there, so the packed form is not expected to be refused. The choice goes by the
        // wording of the name: a new damage to the file header must contain "stated size" or
        // "offset", or be added here.
        const bool fileHeaderOnly = what.find("stated size") != std::string::npos ||
                                    what.find("offset") != std::string::npos || what == "not a BMP";
        if (!fileHeaderOnly && damaged.size() > 14)
        {
            // Copied into a buffer of its own, so that the packed reader too works on exactly the
            // bytes it is given.
            Bytes packed(damaged.begin() + 14, damaged.end());
            EXPECT_EQ(CreateDDBFromPackedDIB(packed.data(), packed.size(), nullptr, nullptr), nullptr);
        }
    }
}

// A header longer than 40 bytes holds its masks from its byte 40 on; here blue in the low byte.
TEST(QoDIBTest, BitFieldMasksOfLongHeadersAreReadInsideThem)
{
    // The full 124 bytes are allocated although only the first 40 and the three masks are filled,
    // since the header states that length.
    std::vector<BYTE> info(124, 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    *header = BITMAPINFOHEADER{124, 2, 1, 1, 32, BI_BITFIELDS, 8, 0, 0, 0, 0};
    // The order is red, green, blue, so red takes the lowest byte here, the reverse of the usual
    // layout. A reader that ignored the masks would swap red and blue.
    const DWORD masks[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
    std::memcpy(info.data() + 40, masks, sizeof masks);
    // Two pixels of four bytes. The first has 200 in the byte of the red mask, the second 100 in
    // the byte of the blue mask.
    const BYTE bits[8] = {200, 0, 0, 0, 0, 0, 100, 0};
    wxImage image = QoImageFromDib(reinterpret_cast<const BITMAPINFO*>(info.data()), bits);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(QoImagePixel(image, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(QoImagePixel(image, 1, 0), RGB(0, 0, 100));
}

// Covers the ways a QoBitmap is filled other than from a file: resources by number, system bitmaps
// and a computed gradient. Failed loads are checked to leave the object empty.
TEST(QoDIBTest, ResourceBitmapsAndGradients)
{
    QoBitmap strip;
    ASSERT_TRUE(strip.LoadResourceBitmap(u"#128", nullptr));
    EXPECT_EQ(strip.m_width, 176);
    EXPECT_EQ(strip.m_height, 16);
    // The same object is used again on purpose: a failed load must also drop the bitmap and size
    // left from the successful one before.
    EXPECT_FALSE(strip.LoadResourceBitmap(u"#59999", nullptr));
    EXPECT_EQ(strip.m_hObject, nullptr);
    EXPECT_EQ(strip.m_width, 0);

    // A BMP file and its packed DIB embedded as bitmap resources: two pixels, blue and red.
    static const Bytes file = []
    {
        // 14 bytes of file header, 40 of info header and one row. Two pixels of 3 bytes make 6,
        // padded to 8, so the file has 62 bytes and its bits start at 54.
        Bytes b(14 + 40 + 8, 0);
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, DWORD(b.size()));
        Put32(b, 10, 54);
        Put32(b, 14, 40);
        Put32(b, 18, 2);
        Put32(b, 22, 1);
        Put16(b, 26, 1);
        Put16(b, 28, 24);
        // Pixels are stored blue, green, red. Byte 54 is the blue of the first pixel; the second
        // starts at 57, so its red is byte 59.
        b[54] = 255;     // blue
        b[57 + 2] = 255; // red
        return b;
    }();
    // The same picture as a whole file, as a packed DIB of 48 bytes, and as one of 47. The byte
    // missing from the last is only row padding, yet it must be refused. Table and bytes are
    // static because the registered module keeps pointing at them.
    static const QoEmbeddedResourceEntry files[] = {
        {u"#2", u"#60700", file.data(), DWORD(file.size())},
        {u"#2", u"#60701", file.data() + 14, DWORD(file.size() - 14)},
        {u"#2", u"#60702", file.data() + 14, DWORD(file.size() - 15)},
    };
    static const QoResourceTable table{"dib-tests", nullptr, 0, files, std::size(files)};
    // A static initialiser runs once, so the table is not registered again when the test is
    // repeated in the same process.
    static const bool registered = (QoRegisterResourceModule(table), true);
    (void)registered;
    for (const char16_t* name : {u"#60700", u"#60701"})
    {
        QoBitmap embedded;
        ASSERT_TRUE(embedded.LoadResourceBitmap(name, nullptr));
        wxImage image = QoBitmapPixels(static_cast<HBITMAP>(embedded.m_hObject));
        EXPECT_EQ(QoImagePixel(image, 0, 0), RGB(0, 0, 255));
        EXPECT_EQ(QoImagePixel(image, 1, 0), RGB(255, 0, 0));
    }
    QoBitmap cut;
    EXPECT_FALSE(cut.LoadResourceBitmap(u"#60702", nullptr)) << "a byte short";

    QoBitmap grip;
    EXPECT_EQ(grip.LoadSystemBitmap(OBM_SIZE), 1);
    EXPECT_EQ(grip.m_width, GetSystemMetrics(SM_CXVSCROLL));
    // An unknown number returns 0 and also releases the bitmap loaded just before.
    EXPECT_EQ(grip.LoadSystemBitmap(32000), 0);
    EXPECT_EQ(grip.m_hObject, nullptr);

    QoBitmap gradient;
    ASSERT_TRUE(gradient.CreateGradient(40, 3, RGB(255, 0, 0), RGB(0, 0, 255), 0));
    EXPECT_EQ(gradient.m_width, 40);
    wxImage image = QoBitmapPixels(static_cast<HBITMAP>(gradient.m_hObject));
    // Only the ends are checked, with some tolerance, so the exact rounding of the steps stays
    // free. The colour runs from left to right: red in column 0, blue in column 39.
    EXPECT_GT(image.GetRed(0, 1), 240);
    EXPECT_GT(image.GetBlue(39, 1), 240);
    EXPECT_LT(image.GetRed(39, 1), 15);
}

// A 6 x 4 bitmap of red and blue with magenta as its transparent colour, drawn on green.
TEST(QoDIBTest, TransparentDrawingKeepsTheDestinationUnderTheKeyColourAndTheSourceAsItWas)
{
    constexpr COLORREF kKey = RGB(255, 0, 255);
    constexpr COLORREF kRed = RGB(255, 0, 0);
    constexpr COLORREF kBlue = RGB(0, 0, 255);
    constexpr COLORREF kGreen = RGB(0, 255, 0);
    QoMemDC source(nullptr, 6, 4);
    // With k for the key colour, the four rows become kkkbkk, krrbkk, krrbkk and kkkbkk.
    source.FillSolidRect(0, 0, 6, 4, kKey);
    source.FillSolidRect(1, 1, 2, 2, kRed);
    source.FillSolidRect(3, 0, 1, 4, kBlue);
    // A bitmap selected in no DC, as callers keep theirs.
    QoBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatible(&source, 6, 4));
    {
        CDC copy;
        copy.CreateCompatibleDC(nullptr);
        CBitmap* old = copy.SelectObject(&bitmap);
        copy.BitBlt(0, 0, 6, 4, &source, 0, 0, SRCCOPY);
        // A bitmap can be selected in only one DC at a time. Selecting the old one back frees it
        // for the DC that the drawing function uses.
        copy.SelectObject(old);
    }
    // A snapshot from before any drawing, compared at the end of the first part to show that
    // masking did not alter the source.
    const wxImage original = QoBitmapPixels(static_cast<HBITMAP>(bitmap.m_hObject));

    QoMemorySurface target(10, 6);
    target.dc.FillSolidRect(0, 0, 10, 6, kGreen);
    // Takes 4 x 4 pixels from (1, 0) of the source to (2, 1) of the target. Source row 1 gives
    // rrbk, which lands in target row 2 from x = 2 on; k leaves the green, so the row reads
    // ggrrbggggg.
    DrawTransparentBitmap(&target.dc, &bitmap, 2, 1, 1, 0, 4, 4, kKey, nullptr);
    wxImage drawn = target.Image();
    auto row = [&](const wxImage& image, int y, int width)
    {
        std::string text;
        for (int x = 0; x < width; ++x)
        {
            COLORREF c = QoImagePixel(image, x, y);
            // Any colour other than the four in use becomes a question mark, so blended or wrong
            // pixels fail the comparison and show in its message.
            text += c == kRed ? 'r' : c == kBlue ? 'b' : c == kGreen ? 'g' : c == kKey ? 'k' : '?';
        }
        return text;
    };
    EXPECT_EQ(row(drawn, 0, 10), "gggggggggg");
    EXPECT_EQ(row(drawn, 1, 10), "ggggbggggg");
    EXPECT_EQ(row(drawn, 2, 10), "ggrrbggggg");
    EXPECT_EQ(row(drawn, 4, 10), "ggggbggggg");
    EXPECT_EQ(row(drawn, 5, 10), "gggggggggg");
    const wxImage after = QoBitmapPixels(static_cast<HBITMAP>(bitmap.m_hObject));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(row(after, y, 6), row(original, y, 6));

    QoMemorySurface whole(8, 5);
    whole.dc.FillSolidRect(0, 0, 8, 5, kGreen);
    // Moves logical x = 0 to device x = 1 to check that drawing follows the target's origin.
    // Source row 1, krrbkk, then covers device columns 1 to 6 of row 2, which reads ggrrbggg.
    whole.dc.SetViewportOrg(1, 0);
    DrawTransparentBitmapAt(&whole.dc, &bitmap, 0, 1, kKey, nullptr);
    // Set back before the image is taken, so that the rows are compared in plain device
    // coordinates.
    whole.dc.SetViewportOrg(0, 0);
    wxImage all = whole.Image();
    EXPECT_EQ(row(all, 0, 8), "gggggggg");
    EXPECT_EQ(row(all, 2, 8), "ggrrbggg");
    EXPECT_EQ(row(all, 4, 8), "ggggbggg");
}

// Pictures from the loopback servers, with the marker password in the location where a login needs
// it: never in an error text or a log message.
class QoDIBServersTest : public ::testing::Test
{
protected:
    // The servers are started once for the suite. The test server's certificate authority is
    // registered as trusted, since the HTTPS request would otherwise fail at the certificate.
    static void SetUpTestSuite()
    {
        servers = new qo_remote_test::SharedServers;
        if (servers->apacheReady)
            SetInternetTrustedCAFile(servers->apache.CAFile().c_str());
    }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
        // The trusted file is a global setting, so it is taken back for the suites that run later
        // in the same process.
        SetInternetTrustedCAFile(nullptr);
    }
    static inline qo_remote_test::SharedServers* servers = nullptr;
};

// Collects what is logged while it lives.
struct LogCollector : wxLog
{
    // Becomes the active log target on construction and puts the former one back on destruction.
    // Collectors must therefore end in the reverse order of their creation, as local variables do.
    LogCollector() : previous(wxLog::SetActiveTarget(this)) {}
    ~LogCollector() override { wxLog::SetActiveTarget(previous); }
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override
    {
        text += message.utf8_string() + "\n";
    }
    wxLog* previous;
    std::string text;
};

// Has to be called directly after the failed load, because later calls may replace the thread's
// last error.
std::string LastErrorText()
{
    char16_t text[2048] = {};
    DWORD length = 0;
    GetInternetErrorText(GetLastError(), text, 2048, &length);
    return QoUTF16ToUTF8(text);
}

// Sends requests that succeed and requests that fail over each protocol, gathers every error text
// and log message on the way, and searches them for the password at the end.
TEST_F(QoDIBServersTest, PicturesComeFromHttpHttpsAndFtpAndNoTextShowsThePassword)
{
    const std::filesystem::path source =
        std::filesystem::temp_directory_path() / ("qo_dib_server_" + std::to_string(::getpid()) + ".bmp");
    if (!RunQuiet("convert '" + std::string(kLogo) + "' -type TrueColor -compress none BMP3:'" +
                  source.string() + "'"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "convert (imagemagick) is not installed";
    const Bytes bmp = ReadFileBytes(source);
    // The bytes are in memory by now and the servers get copies of their own, so the temporary
    // file can go before any check might end the test.
    std::filesystem::remove(source);
    const std::string user = qo_remote_test::markerUser;
    const std::string password = qo_remote_test::markerPassword;
    // Lives until the end of the test, so it also catches messages from requests that succeed.
    LogCollector log;
    std::string errors;
    std::string missing;
    auto load = [&](const std::string& location)
    {
        SCOPED_TRACE(location);
        std::u16string text = QoUTF8ToUTF16(location);
        // Stays null for these pictures, as they have 24 bits, so there is no palette to release.
        HPALETTE palette = nullptr;
        HBITMAP bitmap = LoadImageFromLocation(text.c_str(), &palette, nullptr);
        if (bitmap == nullptr)
        {
            // The error text is collected at once, and the size 0 x 0 stands for "no picture" in
            // the comparisons.
            errors += LastErrorText() + "\n";
            return std::pair(0, 0);
        }
        wxImage image = QoBitmapPixels(bitmap);
        DeleteObject(bitmap);
        return std::pair(image.GetWidth(), image.GetHeight());
    };
    const auto size = std::pair(48, 48);
    if (servers->apacheReady)
    {
        qo_remote_test::WriteWhole(servers->apache.DocumentRoot() + "/open/p.bmp",
                                   std::string(bmp.begin(), bmp.end()));
        qo_remote_test::WriteWhole(servers->apache.DocumentRoot() + "/basic/p.bmp",
                                   std::string(bmp.begin(), bmp.end()));
        // Half of the bytes under a header that still states the full size, as after a transfer
        // that broke off.
        qo_remote_test::WriteWhole(servers->apache.DocumentRoot() + "/open/cut.bmp",
                                   std::string(bmp.begin(), bmp.begin() + long(bmp.size() / 2)));
        const std::string http = "http://127.0.0.1:" + std::to_string(servers->apache.httpPort);
        EXPECT_EQ(load(http + "/open/p.bmp"), size);
        EXPECT_EQ(load("http://" + user + ":" + password +
                       "@127.0.0.1:" + std::to_string(servers->apache.httpPort) + "/basic/p.bmp"),
                  size);
        EXPECT_EQ(load(http + "/basic/p.bmp"), std::pair(0, 0)) << "no login: an error page, no picture";
        // The wrong password contains the real marker, so a failure text that repeats the login is
        // still found by the search below. The FTP case further down does the same.
        EXPECT_EQ(load("http://" + user + ":wrong-" + password +
                       "@127.0.0.1:" + std::to_string(servers->apache.httpPort) + "/basic/p.bmp"),
                  std::pair(0, 0));
        EXPECT_EQ(load(http + "/open/cut.bmp"), std::pair(0, 0)) << "half a file";
        EXPECT_EQ(load(http + "/open/none.bmp"), std::pair(0, 0));
        EXPECT_EQ(load("https://" + user + ":" + password +
                       "@localhost:" + std::to_string(servers->apache.httpsPort) + "/basic/p.bmp"),
                  size);
    }
    else
        missing += "apache2: " + servers->apacheReason + "\n";
    if (servers->ftpReady)
    {
        qo_remote_test::WriteWhole(servers->ftp.Root() + "/p.bmp", std::string(bmp.begin(), bmp.end()));
        const std::string ftp =
            "ftp://" + user + ":" + password + "@127.0.0.1:" + std::to_string(servers->ftp.port);
        EXPECT_EQ(load(ftp + "/p.bmp"), size);
        EXPECT_EQ(load(ftp + "/none.bmp"), std::pair(0, 0));
        EXPECT_EQ(load("ftp://" + user + ":x" + password + "@127.0.0.1:" + std::to_string(servers->ftp.port) +
                       "/p.bmp"),
                  std::pair(0, 0));
    }
    else
        missing += "pyftpdlib: " + servers->ftpReason + "\n";
    // Needs no server, so at least this failure produces an error text even where neither server
    // could be started.
    EXPECT_EQ(load("http://127.0.0.1:1/p.bmp"), std::pair(0, 0)) << "nothing listens there";
    EXPECT_EQ(errors.find(password), std::string::npos) << errors;
    EXPECT_EQ(log.text.find(password), std::string::npos) << log.text;
    // The skip comes last so that the checks for the servers that did start, and the search for
    // the password, have already run.
    if (!missing.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "server not available: " << missing;
}
} // namespace qo_dib_test
