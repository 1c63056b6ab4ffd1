/*
 * Loads a strip of button images and renders single ones as opaque pictures. Load fills the strip
 * that GetImageBitmap later takes its image from, and each pixel is mixed with grey by its alpha
 * or mask.
 */
#include "gui/uimanager/QoUIExternalImages.h"

#include <wx/bitmap.h>
#include <wx/image.h>

bool QoUIExternalImages::Load(const char16_t* path)
{
    if (path == nullptr)
        return false;
    // A trial load into a local strip: a file that fails here leaves the current images in place.
    CMFCToolBarImages loaded;
    if (!loaded.Load(path, 819200))
        return false;
    images.Clear();
    if (!images.Load(path, 819200))
        return false;
    images.SetImageSize(SIZE{16, 16});
    file = path;
    return true;
}

std::unique_ptr<wxImage> QoUIExternalImages::GetImageBitmap(int index) const
{
    if (index < 0 || index >= images.GetCount())
        return nullptr;
    const wxBitmap bitmap = images.QoGetBitmap(index);
    if (!bitmap.IsOk())
        return nullptr;
    const wxImage source = bitmap.ConvertToImage();
    const SIZE size = images.GetImageSize();
    auto out = std::make_unique<wxImage>(size.cx, size.cy);
    // The image over the grey that button images are drawn on; its clear parts stay grey.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
        {
            // Pixels beyond the source's edge must not be read; they keep alpha 0 and so come out
            // as plain grey.
            const bool inside = x < source.GetWidth() && y < source.GetHeight();
            // The toolkit gives a bitmap's clear parts as alpha or as a mask colour.
            unsigned alpha = 0;
            if (inside)
                alpha = source.HasAlpha() ? source.GetAlpha(x, y)
                        : source.HasMask() && source.GetRed(x, y) == source.GetMaskRed() &&
                                source.GetGreen(x, y) == source.GetMaskGreen() &&
                                source.GetBlue(x, y) == source.GetMaskBlue()
                            ? 0
                            : 255;
            // Adding 127 rounds the division to the nearest value: 0 at alpha 128 gives (0 + 192 *
            // 127 + 127) / 255 = 96, while alpha 255 returns the value unchanged and alpha 0 gives
            // 192.
            auto blend = [alpha](unsigned char value)
            { return static_cast<unsigned char>((value * alpha + 192 * (255 - alpha) + 127) / 255); };
            out->SetRGB(x, y, blend(inside ? source.GetRed(x, y) : 0),
                        blend(inside ? source.GetGreen(x, y) : 0), blend(inside ? source.GetBlue(x, y) : 0));
        }
    return out;
}
