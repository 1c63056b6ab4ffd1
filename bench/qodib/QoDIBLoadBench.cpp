// qodib_load: a 4096 x 4096 24-bit BMP read from memory through LoadDIBFromStream (every size checked,
// ending in a bitmap) and through the toolkit's wxImage BMP handler (ending in a wxImage, and in a
// wxBitmap as ours does), the two alternating. Prints milliseconds per load, best and median, with
// the ratio ours / toolkit, and the peak resident memory of the process. Run it under xvfb-run.
//
// Usage: qodib_load [loads] [ours|wx]   (a side alone: its peak memory without the other's)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "gui/controls/QoDIB.h"

namespace
{
// Makes one BMP in memory, decodes it repeatedly through LoadDIBFromStream and through wxImage,
// and prints the times and the memory peak. Both sides read the same bytes, ours through a fresh
// Memory stream per load and the handler through a wxMemoryInputStream. The times collect in three
// Times objects; a side left out on the command line leaves its own empty, and the printing checks
// for that before asking for Best or Median.
constexpr int kSide = 4096;

// Lays out a 14-byte file header, a 40-byte info header and the pixels from offset 54. The buffer
// starts zeroed, so the fields not written, compression among them, read as 0, meaning
// uncompressed.
std::vector<BYTE> MakeBmp()
{
    const size_t stride = size_t(QoDibStride(kSide, 24));
    const size_t bitsSize = stride * kSide;
    std::vector<BYTE> bmp(14 + 40 + bitsSize, 0);
    // Writes the low byte first, as BMP requires whatever the host's byte order: 54 becomes 36 00
    // 00 00 in hex.
    auto put32 = [&](size_t at, DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            bmp[at + size_t(i)] = BYTE(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, DWORD(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, kSide);
    // A positive height means rows are stored bottom up, so y = 0 below is the bottom row of the
    // picture.
    put32(22, kSide);
    // Planes and bits per pixel are 16-bit fields; their high bytes stay 0 from the fill.
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, DWORD(bitsSize));
    for (size_t y = 0; y < kSide; ++y)
        for (size_t x = 0; x < kSide; ++x)
        {
            BYTE* p = bmp.data() + 54 + y * stride + x * 3;
            // Bytes go in blue, green, red order and the casts keep the low 8 bits: x = 300, y =
            // 10 gives 38, 64, 10.
            p[0] = BYTE(x ^ y);
            p[1] = BYTE(x + 2 * y);
            p[2] = BYTE(y);
        }
    return bmp;
}

class Memory : public QoBitmapStream
{
public:
    explicit Memory(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}
    // Gives fewer bytes than asked near the end and 0 once there. m_at never passes the size, so
    // the subtraction cannot wrap.
    size_t Read(void* buffer, size_t count) override
    {
        const size_t n = std::min(count, m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    // A reference, so the vector must outlive the stream and keep its contents.
    const std::vector<BYTE>& m_bytes;
    size_t m_at = 0;
};

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// VmHWM is the high-water mark of the whole process, the source BMP included. atol skips the
// blanks after the label and stops before the unit; without such a line the result is 0.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

struct Times
{
    std::vector<double> values;
    // Needs at least one value, as does Median.
    double Best() const { return *std::min_element(values.begin(), values.end()); }
    double Median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        // For an even count this is the upper of the two middle values: the third smallest of
        // four.
        return sorted[sorted.size() / 2];
    }
};
} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    wxEntryStart(argc, argv);
    wxTheApp->OnInit();
    wxImage::AddHandler(new wxBMPHandler);
    // Text that is not a number, zero or a negative count becomes one load.
    const int loads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string only = argc > 2 ? argv[2] : "";
    const std::vector<BYTE> bmp = MakeBmp();
    Times ours, wxImageOnly, wxWithBitmap;
    for (int i = 0; i < loads; ++i)
    {
        if (only.empty() || only == "ours")
        {
            auto start = std::chrono::steady_clock::now();
            Memory stream(bmp);
            HBITMAP bitmap = LoadDIBFromStream(stream, nullptr, nullptr);
            // Taken before the check and DeleteObject, so releasing the bitmap is not timed.
            ours.values.push_back(Milliseconds(start));
            if (bitmap == nullptr)
            {
                std::fprintf(stderr, "the BMP was refused\n");
                return 1;
            }
            DeleteObject(bitmap);
        }
        if (only.empty() || only == "wx")
        {
            auto start = std::chrono::steady_clock::now();
            wxMemoryInputStream input(bmp.data(), bmp.size());
            wxImage image(input, wxBITMAP_TYPE_BMP);
            wxImageOnly.values.push_back(Milliseconds(start));
            wxBitmap bitmap(image, 24);
            // Measured from the same start, so this figure includes the decoding above plus the
            // conversion to a bitmap.
            wxWithBitmap.values.push_back(Milliseconds(start));
            if (!bitmap.IsOk())
                return 1;
        }
    }
    std::printf("4096 x 4096 24-bit BMP, %d loads, ms best / median\n", loads);
    if (!ours.values.empty())
        std::printf("  LoadDIBFromStream -> bitmap      %8.1f / %8.1f\n", ours.Best(), ours.Median());
    if (!wxImageOnly.values.empty())
    {
        std::printf("  wxImage BMP handler -> image     %8.1f / %8.1f\n", wxImageOnly.Best(),
                    wxImageOnly.Median());
        std::printf("  wxImage BMP handler -> wxBitmap  %8.1f / %8.1f\n", wxWithBitmap.Best(),
                    wxWithBitmap.Median());
    }
    // Ratios need both sides; below 1 means ours is faster, so medians of 40 and 80 ms print 0.50.
    if (!ours.values.empty() && !wxImageOnly.values.empty())
        std::printf("  ratio ours / handler (image, bitmap): %.2f, %.2f\n",
                    ours.Median() / wxImageOnly.Median(), ours.Median() / wxWithBitmap.Median());
    std::printf("  peak resident memory: %ld kB\n", PeakKilobytes());
    wxEntryCleanup();
    return 0;
}
