#pragma once
// Writing the whole diagram of an item window into an image file: an 8-bit palette PNG drawn tile by
// tile, or an enhanced metafile recorded in one drawing. Files are written beside their target and
// put in its place only when complete, so that a failure or a cancel leaves an earlier file as it was.

#include "Libs/qocore/QoString.h"
#include "gui/reldisp/QoRelDisp.h"
#include "settings/QoSettingBase.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class QoBitmap;
class QoRelDisp_SaveDiagramAsImage;

// The exporter reaches its window only through these; a caller may hand its own.
class QoRelDisp_SaveDiagramAsImage_Callbacks
{
public:
    virtual ~QoRelDisp_SaveDiagramAsImage_Callbacks() = default;
    // The image rectangle in content coordinates.
    virtual void GetImageRect(RECT& out, POINT margin, QoRelDisp_SaveDiagramAsImage* exporter) = 0;
    virtual void BeginExport(QoRelDisp_SaveDiagramAsImage* exporter) = 0;
    virtual void EndExport(QoRelDisp_SaveDiagramAsImage* exporter) = 0;
    // Draws the part rect (content coordinates) with its top-left at the DC's origin.
    virtual void DrawImagePart(CDC* dc, const RECT& rect, QoRelDisp_SaveDiagramAsImage* exporter) = 0;
};

class QoRelDisp_SaveDiagramAsImage : public QoRelDisp_SaveDiagramAsImage_Callbacks
{
public:
    QoRelDisp_SaveDiagramAsImage(QoRelDisp* window, bool displayExtentOnly);

    void GetImageRect(RECT& out, POINT margin, QoRelDisp_SaveDiagramAsImage* exporter) override;
    void BeginExport(QoRelDisp_SaveDiagramAsImage* exporter) override;
    void EndExport(QoRelDisp_SaveDiagramAsImage* exporter) override;
    void DrawImagePart(CDC* dc, const RECT& rect, QoRelDisp_SaveDiagramAsImage* exporter) override;
    ~QoRelDisp_SaveDiagramAsImage() override = default;
    virtual bool Save(LPCWSTR path, POINT margin, bool showProgress, QoBitmap* logo) = 0;

    QoRelDisp* window;
    QoRelDispItem savedFocusItem = 0;
    std::vector<QoRelDispItem> savedSelection;
    int savedScrollX = 0;
    int savedScrollY = 0;
    bool displayExtentOnly;
    bool reportErrors = true;
    QoRelDisp_SaveDiagramAsImage_Callbacks* callbacks;

protected:
    // The logo's place below the diagram, flush right; widens and lengthens rect. False without a
    // logo to draw (none given, or the setting is off).
    bool PlaceLogo(QoBitmap* logo, RECT& rect, RECT& logoRect) const;
    void ShowMessage(const QoString& text, UINT type) const;
};

// The colour table of a palette PNG: fixed colours first, then the colours met while collecting,
// each farther than a squared distance of 4 from every palette colour, up to 256.
class QoRelDispImagePalette
{
public:
    QoRelDispImagePalette();
    int AddPaletteColour(COLORREF colour);
    int MapColourToIndex(COLORREF colour, bool collecting);
    int GetCount() const { return count; }
    const std::array<uint8_t, 768>& GetEntries() const { return entries; }

private:
    std::array<uint8_t, 768> entries{};
    int count = 0;
    // colour -> (index, exact): exact entries are palette colours, the others cached answers.
    std::map<COLORREF, std::pair<int, bool>> map;
};

class QoRelDisp_SaveDiagramAsPng : public QoRelDisp_SaveDiagramAsImage
{
public:
    using QoRelDisp_SaveDiagramAsImage::QoRelDisp_SaveDiagramAsImage;
    ~QoRelDisp_SaveDiagramAsPng() override = default;
    bool Save(LPCWSTR path, POINT margin, bool showProgress, QoBitmap* logo) override;

    // Tiles start at this size at most (X pixmaps end at 32767 pixels) and halve when not there.
    static int maxTileSize;
};

class QoRelDisp_SaveDiagramAsEMF : public QoRelDisp_SaveDiagramAsImage
{
public:
    using QoRelDisp_SaveDiagramAsImage::QoRelDisp_SaveDiagramAsImage;
    ~QoRelDisp_SaveDiagramAsEMF() override = default;
    bool Save(LPCWSTR path, POINT margin, bool showProgress, QoBitmap* logo) override;
};

// The switches of the program's logo, kept directly under the application's key.
class QoSettingProgramLogo : public QoSettingBase
{
public:
    static QoSettingProgramLogo* Instance();
    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return u""; }

    bool splashOnStart = true;
    bool logoOnPrint = true;
    bool logoInSchemaDiagram = true;
};

// The format the last file dialog chose; the next dialog starts with it.
extern bool lastExportWasEMF;
