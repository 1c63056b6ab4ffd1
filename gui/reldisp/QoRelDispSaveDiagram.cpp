/*
 * Exports the diagram of a QoRelDisp window as PNG or EMF. The window's two functions choose path
 * and format and make an exporter, whose Save works through its callbacks: GetImageRect for the
 * area, BeginExport, DrawImagePart, then EndExport. BeginExport strips the window of focus,
 * selection and scrolling, so an EndExport must follow it on every path. The PNG exporter draws
 * tiles and reads the pixels twice, first to collect a palette and then to write rows; the EMF
 * exporter records the area in one go. Output goes to a QoRelDispImageTarget, which is committed
 * on success and otherwise discarded.
 */
#include "gui/reldisp/QoRelDispSaveDiagram.h"

#include "gui/controls/QoMemDC.h"
#include "gui/controls/QoProgressBar.h"
#include "gui/reldisp/QoRelDispGraph_RenderingBase.h"
#include "gui/reldisp/QoRelDispImageTarget.h"
#include "gui/reldisp/QoRelDispOverviewWnd.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/MetaFileDc.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/LastError.h"
#include "platform/win32/SystemErrors.h"
#include "resources/resource.h"
#include "settings/QoSettings.h"
#include "settings/Serializer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <memory>

// Lives as long as the process, so the next dialog opens with the format chosen last time.
bool lastExportWasEMF = false;

namespace
{
// The system's text for an error code, or an empty string if it has none.
QoString SystemText(DWORD code)
{
    LPWSTR buffer = nullptr;
    // With ALLOCATE_BUFFER the function makes the buffer itself and stores its address through the
    // buffer argument, hence the cast of a pointer to a pointer; the caller must give it back with
    // LocalFree. IGNORE_INSERTS leaves marks such as %1 in the text, as no arguments are passed
    // for them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                            FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                        nullptr, code, 0x400, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QoString text = length != 0 && buffer != nullptr ? QoString(buffer) : QoString();
    if (buffer != nullptr)
        LocalFree(buffer);
    return text;
}

// One slot shared by Instance and the callback it registers, so that both see the same pointer.
QoSettingProgramLogo*& LogoSlot()
{
    static QoSettingProgramLogo* group = nullptr;
    return group;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Settings.

QoSettingProgramLogo* QoSettingProgramLogo::Instance()
{
    QoSettingProgramLogo*& slot = LogoSlot();
    // The group is made on the first call. The callback empties the slot when the object it is
    // given is the one held there, so that a later call makes a new group instead of returning a
    // dead pointer.
    if (slot == nullptr)
        slot = QoSettings::Instance().AddGroup(new QoSettingProgramLogo,
                                               [](QoSettingBase* released)
                                               {
                                                   if (LogoSlot() == released)
                                                       LogoSlot() = nullptr;
                                                   return true;
                                               });
    return slot;
}

// PlaceLogo reads logoInSchemaDiagram to decide whether an export carries the logo.
void QoSettingProgramLogo::Serialize(morvane::serialize::Serializer& s)
{
    using morvane::serialize::NoCheckers;
    s.SerializeBool(u"SplashOnStart", &splashOnStart, true, s.GetOptions(), NoCheckers());
    s.SerializeBool(u"LogoOnPrint", &logoOnPrint, true, s.GetOptions(), NoCheckers());
    s.SerializeBool(u"LogoInSchemaDiagram", &logoInSchemaDiagram, true, s.GetOptions(), NoCheckers());
}

// ---------------------------------------------------------------------------------------------------
// The window's operations.

bool QoRelDisp::SaveDiagramAsImage(POINT margin, bool showProgress, QoBitmap* logo, LPCWSTR initialFileName,
                                   bool displayExtentOnly, QoRelDisp_SaveDiagramAsImage_Callbacks* callbacks)
{
    QoString filter;
    filter.LoadStringOrClear(IDS_RELDISP_EXPORT_FILTER);
    CFileDialog dialog(FALSE, u"png", initialFileName,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter.c_str(), nullptr, 0,
                       FALSE);
    // Filter indexes start at 1: PNG must stay first and EMF second in the filter resource, since
    // the choice is read back below by the same numbers.
    dialog.m_nFilterIndex = lastExportWasEMF ? 2 : 1;
    if (dialog.DoModal() != IDOK)
        return false;
    // The type chosen decides the format, whatever the name's extension.
    lastExportWasEMF = dialog.m_nFilterIndex == 2;
    const std::u16string path = dialog.GetPathName();
    // The export changes selection, focus and scrolling of this window; redraw of the overview is
    // off meanwhile so that it does not paint those passing states.
    CWnd* overview = GetOverviewWindow();
    if (overview != nullptr && overview->GetSafeHwnd() != nullptr)
        overview->SendMessage(WM_SETREDRAW, FALSE, 0);
    const bool result = SaveDiagramToFile(margin, showProgress, path.c_str(), lastExportWasEMF, logo,
                                          displayExtentOnly, callbacks);
    if (overview != nullptr && overview->GetSafeHwnd() != nullptr)
        overview->SendMessage(WM_SETREDRAW, TRUE, 0);
    return result;
}

bool QoRelDisp::SaveDiagramToFile(POINT margin, bool showProgress, LPCWSTR path, bool asEMF, QoBitmap* logo,
                                  bool displayExtentOnly, QoRelDisp_SaveDiagramAsImage_Callbacks* callbacks)
{
    if (path == nullptr || path[0] == 0)
        return false;
    CWaitCursor wait;
    std::unique_ptr<QoRelDisp_SaveDiagramAsImage> exporter;
    if (asEMF)
        exporter = std::make_unique<QoRelDisp_SaveDiagramAsEMF>(this, displayExtentOnly);
    else
        exporter = std::make_unique<QoRelDisp_SaveDiagramAsPng>(this, displayExtentOnly);
    // Without callbacks from the caller the exporter keeps itself as the callback object, as its
    // constructor set it. Callbacks from outside get the exporter as the last argument, so they
    // can hand a step on to it.
    if (callbacks != nullptr)
        exporter->callbacks = callbacks;
    return exporter->Save(path, margin, showProgress, logo);
}

// ---------------------------------------------------------------------------------------------------
// The common base.

QoRelDisp_SaveDiagramAsImage::QoRelDisp_SaveDiagramAsImage(QoRelDisp* window, bool displayExtentOnly)
    : window(window), displayExtentOnly(displayExtentOnly), callbacks(this)
{
}

// The area to export in diagram coordinates, widened by the margin on all four sides. Without a
// rendering only the margins remain: a margin of 10 by 10 gives -10, -10, 10, 10, an image of 20
// by 20.
void QoRelDisp_SaveDiagramAsImage::GetImageRect(RECT& out, POINT margin, QoRelDisp_SaveDiagramAsImage*)
{
    QoRelDispRenderingBase* rendering = window->GetRenderingBase();
    out = RECT{};
    if (rendering != nullptr)
    {
        // Only a graph rendering has the variant of the extent that displayExtentOnly asks for;
        // other renderings give their ordinary extent whatever the flag says.
        auto* graph = dynamic_cast<QoRelDispGraph_RenderingBase*>(rendering);
        out = displayExtentOnly && graph != nullptr ? graph->GetDisplayExtent(false)
                                                    : rendering->GetDisplayExtent();
    }
    out.left -= margin.x;
    out.right += margin.x;
    out.top -= margin.y;
    out.bottom += margin.y;
}

// Each value is saved just before it is cleared, for EndExport to put back. There is one set of
// saved values, so a second call before EndExport would overwrite them with the cleared state.
void QoRelDisp_SaveDiagramAsImage::BeginExport(QoRelDisp_SaveDiagramAsImage*)
{
    savedFocusItem = window->GetFocusItem();
    window->SetFocusItem(0);
    savedSelection = window->GetSelection();
    window->DeselectAll();
    savedScrollX = window->GetScrollPos(SB_HORZ);
    savedScrollY = window->GetScrollPos(SB_VERT);
    window->SetScrollPos(SB_HORZ, 0, false);
    window->SetScrollPos(SB_VERT, 0, false);
    window->printing = true;
}

// Undoes BeginExport and relies on the values it saved.
void QoRelDisp_SaveDiagramAsImage::EndExport(QoRelDisp_SaveDiagramAsImage*)
{
    window->printing = false;
    for (QoRelDispItem item : savedSelection)
        window->SelectItem(item, false, false);
    window->SetFocusItem(savedFocusItem);
    // Last, as setting the focus item may scroll it into view.
    window->SetScrollPos(SB_HORZ, savedScrollX, false);
    window->SetScrollPos(SB_VERT, savedScrollY, false);
}

// Draws the part of the diagram inside rect with its top left corner at the origin of dc; both
// exporters count on this when they place the logo relative to that corner.
void QoRelDisp_SaveDiagramAsImage::DrawImagePart(CDC* dc, const RECT& rect, QoRelDisp_SaveDiagramAsImage*)
{
    // Drawn as onto a page: the whole print rectangle, not the window's item area.
    const BOOL wasPrinting = dc->m_bPrinting;
    dc->m_bPrinting = TRUE;
    window->SetPrintRect(rect);
    window->DrawAll(dc, 0, 0);
    dc->m_bPrinting = wasPrinting;
}

// Makes room for the logo below the diagram, flush with the right edge and 10 pixels down. For a
// rect of 0, 0, 300, 200 and a logo of 120 by 40, logoRect becomes 180, 210, 300, 250 and
// rect.bottom 250. On false both rectangles are left as they were.
bool QoRelDisp_SaveDiagramAsImage::PlaceLogo(QoBitmap* logo, RECT& rect, RECT& logoRect) const
{
    if (logo == nullptr || logo->GetSafeHandle() == nullptr ||
        !QoSettingProgramLogo::Instance()->logoInSchemaDiagram)
        return false;
    BITMAP info{};
    if (logo->GetBitmap(&info) == 0)
        return false;
    // Moves the right edge out for a logo wider than that: with a right edge at 300 and a logo 400
    // wide it goes to 400.
    rect.right = std::max<LONG>(rect.right, info.bmWidth);
    logoRect =
        RECT{rect.right - info.bmWidth, rect.bottom + 10, rect.right, rect.bottom + 10 + info.bmHeight};
    rect.bottom = logoRect.bottom;
    return true;
}

// With reportErrors off a failure shows only in the result of Save. A null caption makes the
// system use its own default title.
void QoRelDisp_SaveDiagramAsImage::ShowMessage(const QoString& text, UINT type) const
{
    if (!reportErrors)
        return;
    const CWinApp* app = AfxGetApp();
    const std::u16string caption = app != nullptr ? app->m_pszAppName : std::u16string();
    MessageBoxW(window->GetSafeHwnd(), text.c_str(), caption.empty() ? nullptr : caption.c_str(), type);
}

// ---------------------------------------------------------------------------------------------------
// The palette.

QoRelDispImagePalette::QoRelDispImagePalette()
{
    // These 19 entries are in the palette whatever the image holds, which leaves 237 for colours
    // found in it. A COLORREF keeps red in its lowest byte, so 0x0000FF is red. Black comes twice:
    // it fills entries 0 and 1, but emplace keeps the first key, so black maps to 0.
    static const COLORREF kFixed[] = {0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x202020,
                                      0x000080, 0x0000FF, 0x008080, 0x00FFFF, 0x008000, 0x00FF00, 0x808000,
                                      0xFFFF00, 0x800000, 0xFF0000, 0x800080, 0xFF00FF};
    for (COLORREF colour : kFixed)
        AddPaletteColour(colour);
}

// Does not check for room: the caller must make sure that count is below 256. The true in the map
// marks a colour that owns its entry, as against one that merely borrows the nearest.
int QoRelDispImagePalette::AddPaletteColour(COLORREF colour)
{
    const int index = count;
    map.emplace(colour, std::make_pair(index, true));
    entries[size_t(index) * 3] = GetRValue(colour);
    entries[size_t(index) * 3 + 1] = GetGValue(colour);
    entries[size_t(index) * 3 + 2] = GetBValue(colour);
    ++count;
    return index;
}

// Gives the palette index for a colour and remembers the answer, so a colour met in the first pass
// gets the same index in the second. New entries are added only while collecting, since the
// palette is already in the file when rows are written.
int QoRelDispImagePalette::MapColourToIndex(COLORREF colour, bool collecting)
{
    if (auto found = map.find(colour); found != map.end())
        return found->second.first;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry compared
    // always wins at first.
    long best = 1L << 24;
    int nearest = 0;
    for (const auto& [key, entry] : map)
    {
        // Borrowed colours are skipped, as their key is not the colour stored at their index;
        // matching against them would let errors add up from one near colour to the next.
        if (!entry.second)
            continue;
        const long dr = long(GetRValue(key)) - GetRValue(colour);
        const long dg = long(GetGValue(key)) - GetGValue(colour);
        const long db = long(GetBValue(key)) - GetBValue(colour);
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < best)
        {
            best = distance;
            nearest = entry.first;
        }
    }
    // Squared distances up to 4 count as the same colour. Next to C0C0C0, the colour C1C1C1 is at
    // 3 and shares its entry, while one that differs by 2 in one channel and 1 in another is at 5
    // and gets its own. Once all 256 entries are taken, the nearest one serves.
    if (collecting && best > 4 && count < 256)
        return AddPaletteColour(colour);
    map.emplace(colour, std::make_pair(nearest, false));
    return nearest;
}

// ---------------------------------------------------------------------------------------------------
// PNG.

int QoRelDisp_SaveDiagramAsPng::maxTileSize = 8192;

namespace
{
// What the write function needs, reached through libpng's io pointer. It must outlive the writing;
// the target is only borrowed.
struct PngState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    QoRelDispImageTarget* target = nullptr;
};

// A failed write is not raised as a libpng error here; Save asks target.Failed() after each row
// and once more at the end.
void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    state->target->Write(data, length);
}

// Empty but needed: given a null flush function, libpng falls back on its own, which takes the io
// pointer for a FILE.
void PngFlush(png_structp) {}

// libpng's errors come back here as a false answer; the frames between hold nothing to destroy.
template <class F> bool PngCall(png_structp png, F&& call)
{
    // setjmp answers 0 when called and non-zero when libpng jumps back after an error. It is set
    // anew for each call because the jump is valid only while this frame exists.
    if (setjmp(png_jmpbuf(png)))
        return false;
    call();
    return true;
}

// Replaces libpng's default, which prints warnings to stderr.
void PngSilentWarning(png_structp, png_const_charp) {}
} // namespace

bool QoRelDisp_SaveDiagramAsPng::Save(LPCWSTR path, POINT margin, bool showProgress, QoBitmap* logo)
{
    RECT rect{};
    callbacks->GetImageRect(rect, margin, this);
    RECT logoRect{};
    const bool useLogo = PlaceLogo(logo, rect, logoRect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    CClientDC reference(window);

    // Both helpers return false, so that a failing step can show its message and leave Save in one
    // statement.
    auto noMemory = [&]
    {
        QoString text;
        text.LoadStringOrClear(IDS_RELDISP_EXPORT_NO_MEMORY);
        ShowMessage(text, MB_ICONEXCLAMATION);
        return false;
    };
    auto writeError = [&](DWORD code)
    {
        QoString text;
        text.FormatResource(IDS_RELDISP_EXPORT_PNG_ERROR, path, SystemText(code).c_str());
        ShowMessage(text, MB_ICONEXCLAMATION);
        return false;
    };

    CDC memory;
    if (!memory.CreateCompatibleDC(&reference))
        return noMemory();
    PngState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngSilentWarning);
    if (state.png != nullptr)
        state.info = png_create_info_struct(state.png);
    // Frees the libpng structures on every return from here on. It holds the state by reference,
    // so it sees whatever was created by then, and null pointers do no harm.
    struct PngRelease
    {
        PngState& state;
        ~PngRelease() { png_destroy_write_struct(&state.png, state.info != nullptr ? &state.info : nullptr); }
    } pngRelease{state};
    // Covers both failures: without a write structure the info pointer was never set.
    if (state.info == nullptr)
        return noMemory();

    QoRelDispImageTarget target(path);
    if (!target.Open())
        return writeError(target.GetError());
    state.target = &target;
    png_set_write_fn(state.png, &state, PngWrite, PngFlush);
    // Eight bits per pixel with a palette: one byte, the index, for each pixel, which is why a row
    // buffer has width bytes. Nothing is written yet; a size that libpng refuses ends here before
    // any drawing.
    if (!PngCall(state.png,
                 [&]
                 {
                     png_set_IHDR(state.png, state.info, png_uint_32(width), png_uint_32(height), 8,
                                  PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                                  PNG_FILTER_TYPE_DEFAULT);
                 }))
    {
        target.Discard();
        return noMemory();
    }
    QoRelDispImagePalette palette;
    std::vector<png_byte> row(static_cast<size_t>(width));

    // The largest tile the system gives, two of them at once so that drawing keeps room.
    int tileW = std::min(width, maxTileSize);
    int tileH = std::min(height, maxTileSize);
    // A band of tiles across the image keeps their pixels: its height is cut so that the band holds
    // no more pixels than one tile of the largest size.
    if (width > tileW)
        tileH = std::max(1, std::min(tileH, int((long long)maxTileSize * maxTileSize / width)));
    CBitmap tile;
    // Tries until two bitmaps fit; the spare is freed at the end of each round. Failures halve the
    // height, but every twelfth halves the width. From 8192 by 8192, eleven failures bring the
    // height to 4, the twelfth the width to 4096, and three more the height to 0, which gives up.
    for (int attempt = 1;; ++attempt)
    {
        CBitmap spare;
        if (tile.CreateCompatibleBitmap(&reference, tileW, tileH) &&
            spare.CreateCompatibleBitmap(&reference, tileW, tileH))
            break;
        tile.DeleteObject();
        if (tileW < 10 || tileH < 1)
        {
            target.Discard();
            return noMemory();
        }
        if (attempt % 12 != 0)
            tileH /= 2;
        else
            tileW /= 2;
        if (tileH < 1)
        {
            target.Discard();
            return noMemory();
        }
    }

    // From here on there is no early return: failure and cancelling only set flags, so that
    // control reaches EndExport below.
    callbacks->BeginExport(this);
    std::unique_ptr<QoProgressBar> progress;
    if (showProgress)
    {
        progress = std::make_unique<QoProgressBar>(window, true, 0, false, 100);
        QoString status;
        status.LoadStringOrClear(IDS_RELDISP_EXPORT_SAVING);
        QoString cancel;
        cancel.LoadStringOrClear(IDS_RELDISP_EXPORT_CANCEL);
        const CWinApp* app = AfxGetApp();
        const std::u16string caption = app != nullptr ? app->m_pszAppName : std::u16string();
        // Each row is counted once per pass, hence twice the height.
        progress->Begin(0, 2 * height, 0, status.c_str(), caption.empty() ? nullptr : caption.c_str(),
                        cancel.c_str());
    }

    const COLORREF background = window->GetBackgroundColor();
    std::unique_ptr<CDC> logoDC;
    if (useLogo)
    {
        logoDC = std::make_unique<CDC>();
        logoDC->CreateCompatibleDC(&reference);
        logoDC->SelectObject(logo);
    }
    // The tiles of one band of rows are drawn once each and their pixels kept until the rows leave
    // the band, so that an image wider than a tile does not redraw its tiles for every row.
    const int columns = (width + tileW - 1) / tileW;
    std::vector<wxImage> band(static_cast<size_t>(columns));
    std::vector<LONG> bandLeft(static_cast<size_t>(columns), 0);
    LONG bandTop = 0;
    bool bandValid = false;
    // Returns the pixels of the tile that holds the point, drawing it only if this band does not
    // have it yet. The second pass starts again at the top; if one band covers the whole image, it
    // reuses the tiles of the first pass.
    auto tileAt = [&](int x, int y) -> const wxImage&
    {
        if (!bandValid || y < bandTop || y >= bandTop + tileH)
        {
            for (wxImage& image : band)
                image = wxImage();
            // The last band is moved up to end at the bottom of the image, so tiles keep their
            // full size. With top -10, height 1000 and tiles 300 high, row 890 would start a band
            // at 890, but 990 - 300 makes it start at 690.
            bandTop = std::min<LONG>(rect.top + ((y - rect.top) / tileH) * tileH, rect.bottom - tileH);
            bandValid = true;
        }
        const int column = std::min((x - rect.left) / tileW, columns - 1);
        wxImage& image = band[size_t(column)];
        if (!image.IsOk())
        {
            RECT current{};
            // The last column is likewise moved left: with 20000 pixels from 0 the third tile
            // starts at 11808, not 16384. bandLeft keeps the true start, which readers need to
            // find a pixel.
            current.left = std::min<LONG>(rect.left + column * tileW, rect.right - tileW);
            current.top = bandTop;
            current.right = current.left + tileW;
            current.bottom = current.top + tileH;
            bandLeft[size_t(column)] = current.left;
            CBitmap* previous = memory.SelectObject(&tile);
            // The same bitmap serves one tile after another, so the previous tile must be painted
            // over first.
            memory.FillSolidRect(0, 0, tileW, tileH, background);
            callbacks->DrawImagePart(&memory, current, this);
            if (useLogo)
            {
                RECT part{};
                // The logo may lie across several tiles; each copies just the piece that falls
                // inside it, taken from the matching offset in the logo.
                if (::IntersectRect(&part, &logoRect, &current))
                    memory.BitBlt(part.left - current.left, part.top - current.top, part.right - part.left,
                                  part.bottom - part.top, logoDC.get(), part.left - logoRect.left,
                                  part.top - logoRect.top, SRCCOPY);
            }
            // The bitmap leaves the device context before its pixels are read, as GDI functions
            // such as GetDIBits require.
            memory.SelectObject(previous);
            image = QoBitmapPixels(static_cast<HBITMAP>(tile.GetSafeHandle()));
        }
        return image;
    };

    bool cancelled = false;
    bool failed = false;
    int rowsDone = 0;
    bool updated = false;
    DWORD lastUpdate = 0;
    // PNG stores the palette ahead of the pixels, so every colour must be known before the first
    // row is written: pass 1 collects them, pass 2 maps them again and writes.
    for (int pass = 1; pass <= 2 && !cancelled && !failed; ++pass)
    {
        const bool collecting = pass == 1;
        COLORREF lastColour = 0;
        // Forces a look-up for the first pixel of each pass, as the starting value of lastColour
        // is a real colour, black.
        int lastIndex = -1;
        if (!collecting &&
            !PngCall(state.png,
                     [&]
                     {
                         png_set_PLTE(state.png, state.info,
                                      reinterpret_cast<png_const_colorp>(palette.GetEntries().data()), 256);
                         png_write_info(state.png, state.info);
                     }))
        {
            failed = true;
            break;
        }
        for (int y = rect.top; y < rect.bottom && !cancelled && !failed; ++y)
        {
            // No step here: the inner loop moves x on to the end of the tile, and the next round
            // fetches the neighbour.
            for (int x = rect.left; x < rect.right;)
            {
                const wxImage& pixels = tileAt(x, y);
                const int column = std::min((x - rect.left) / tileW, columns - 1);
                const LONG left = bandLeft[size_t(column)];
                const int end = std::min<int>(rect.right, left + tileW);
                // Three bytes a pixel, with tiles tileW pixels wide. If the tile's pixels could
                // not be had, p stays null and the stretch counts as black.
                const unsigned char* p =
                    pixels.IsOk()
                        ? pixels.GetData() + (size_t(y - bandTop) * size_t(tileW) + size_t(x - left)) * 3
                        : nullptr;
                for (; x < end; ++x, p = p != nullptr ? p + 3 : nullptr)
                {
                    const COLORREF colour = p != nullptr ? RGB(p[0], p[1], p[2]) : 0;
                    // A colour keeps its index once met: runs of one colour look it up once.
                    if (colour != lastColour || lastIndex < 0)
                    {
                        lastColour = colour;
                        lastIndex = palette.MapColourToIndex(colour, collecting);
                    }
                    row[size_t(x - rect.left)] = png_byte(lastIndex);
                }
            }
            if (!collecting && !PngCall(state.png, [&] { png_write_row(state.png, row.data()); }))
                failed = true;
            if (target.Failed())
                failed = true;
            if (progress != nullptr)
            {
                ++rowsDone;
                const DWORD now = QoProgressBar::Now();
                // The first row updates the bar at once, later ones only after 501 ticks, to keep
                // it cheap. The unsigned difference stays right when the counter wraps. Cancelling
                // is noticed only here, so it needs the progress bar.
                if (!updated || now - lastUpdate >= 501)
                {
                    updated = true;
                    lastUpdate = now;
                    progress->SetPos(rowsDone);
                    cancelled = progress->IsCancelled();
                }
            }
        }
    }
    if (!cancelled && !failed && !PngCall(state.png, [&] { png_write_end(state.png, state.info); }))
        failed = true;
    // Asked again because png_write_end has written the closing data since the last check in the
    // loop.
    failed = failed || target.Failed();
    bool written = false;
    if (!cancelled && !failed)
        written = target.Commit();
    else
        target.Discard();
    band.clear();
    logoDC.reset();
    callbacks->EndExport(this);
    if (progress != nullptr)
        progress->DestroyWindow();
    progress.reset();
    tile.DeleteObject();
    // Cancelling gives false without a message. If libpng failed but the target has no error code
    // of its own, a general failure is reported.
    if (!cancelled && !written)
        return writeError(target.GetError() != 0 ? target.GetError() : ERROR_GEN_FAILURE);
    return written;
}

// ---------------------------------------------------------------------------------------------------
// EMF.

bool QoRelDisp_SaveDiagramAsEMF::Save(LPCWSTR path, POINT margin, bool, QoBitmap* logo)
{
    // There is no progress bar or way to cancel here, so the showProgress argument is ignored.
    RECT rect{};
    callbacks->GetImageRect(rect, margin, this);
    RECT logoRect{};
    const bool useLogo = PlaceLogo(logo, rect, logoRect);
    CClientDC reference(window);
    std::unique_ptr<CDC> logoDC;
    if (useLogo)
    {
        logoDC = std::make_unique<CDC>();
        logoDC->CreateCompatibleDC(&reference);
        logoDC->SelectObject(logo);
    }
    // Serves as the device that the metafile asks for text metrics and the like. An empty area is
    // not refused here, so the size is kept to at least 1 by 1.
    QoMemDC attributes(&reference, std::max<LONG>(rect.right - rect.left, 1),
                       std::max<LONG>(rect.bottom - rect.top, 1));
    if (attributes.GetBitmap().GetSafeHandle() == nullptr)
    {
        QoString text;
        text.LoadStringOrClear(IDS_RELDISP_EXPORT_NO_MEMORY);
        ShowMessage(text, MB_ICONEXCLAMATION);
        return false;
    }
    // Without a file name the recording stays in memory; the file is written only when the
    // finished metafile is copied to disk below.
    HDC recording = CreateEnhMetaFileW(nullptr, nullptr, nullptr, u"");
    if (recording == nullptr)
        return false;
    CMetaFileDC metafile;
    metafile.Attach(recording);
    // An MFC metafile context starts without an attribute context, and queries made while drawing
    // would have nothing to answer them.
    metafile.SetAttribDC(attributes.GetSafeHdc());
    callbacks->BeginExport(this);
    callbacks->DrawImagePart(&metafile, rect, this);
    // Drawn at an offset from the corner of rect, since DrawImagePart puts that corner at the
    // origin.
    if (useLogo)
        metafile.BitBlt(logoRect.left - rect.left, logoRect.top - rect.top, logoRect.right - logoRect.left,
                        logoRect.bottom - logoRect.top, logoDC.get(), 0, 0, SRCCOPY);
    callbacks->EndExport(this);
    HENHMETAFILE handle = metafile.CloseEnhanced();

    QoRelDispImageTarget target(path);
    DWORD error = 0;
    bool written = false;
    // Prepare rather than Open, since CopyEnhMetaFileW creates the file itself from a path.
    if (!target.Prepare())
        error = target.GetError();
    else
    {
        // Cleared so that a code left by an earlier call is not taken for the reason of this one.
        SetLastError(0);
        HENHMETAFILE copy = CopyEnhMetaFileW(handle, target.GetWritePath().c_str());
        target.MarkCreated();
        if (copy != nullptr)
        {
            // Frees only the handle, not the file on disk, and does so before Commit so that the
            // metafile is no longer held open.
            DeleteEnhMetaFile(copy);
            written = target.Commit();
            if (!written)
                error = target.GetError();
        }
        else
        {
            // A copy that failed fails, whatever the code says.
            error = GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
            target.Discard();
        }
    }
    // The recording in memory belongs to this function and is freed whether or not the copy
    // worked.
    DeleteEnhMetaFile(handle);
    if (written)
        return true;
    QoString text;
    text.FormatResource(IDS_RELDISP_EXPORT_EMF_ERROR, path, SystemText(error).c_str());
    ShowMessage(text, MB_ICONINFORMATION);
    return false;
}
