#pragma once

// A strip of 16 x 16 button images from the bitmap file a UI description names ("ImageFile"), from
// which single images are copied into the program's user images.

#include <memory>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/ToolBar.h"

class wxImage;

class QoUIExternalImagesBase
{
public:
    virtual bool Load(const char16_t* path) = 0;
    virtual ~QoUIExternalImagesBase() = default;
};

class QoUIExternalImages : public QoUIExternalImagesBase
{
public:
    // False for a null path and for a file that cannot be loaded or is larger than 819200 bytes;
    // the path of an earlier load is then kept.
    bool Load(const char16_t* path) override;
    // Image index drawn onto RGB(192, 192, 192); null before a load or for an index the strip does
    // not have.
    std::unique_ptr<wxImage> GetImageBitmap(int index) const;
    int GetCount() const { return images.GetCount(); }

    CMFCToolBarImages images;
    QoString file;
};
