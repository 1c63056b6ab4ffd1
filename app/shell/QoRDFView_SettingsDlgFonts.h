#pragma once

// The font pages of the options sheet: "RDF/OWL View Fonts" for the eight kinds of text of the
// detail diagram and "Text  View Fonts" for the text tab. A grid shows one row per line in the
// line's font and colours; the face list, the size list, the two "Use the same for all" boxes and
// the style buttons change the current row's line in the sheet's font working copy.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "app/shell/QoRDFView_SettingsDlg.h"
#include "gui/controls/QoGrid.h"
#include "gui/controls/QoGridTextView.h"

class QoRDFView_SettingsDlgPage_Fonts;

class QoRDFView_SettingsDlgPage_FontsLine
{
public:
    QoRDFView_SettingsDlgPage_FontsLine(const QoString& name, LOGFONTW* record, COLORREF* textColor,
                                        COLORREF* backColor);
    virtual ~QoRDFView_SettingsDlgPage_FontsLine();
    // The font made again from the record.
    void MakeFont();

    QoString name;
    LOGFONTW* record;
    COLORREF* textColor;
    COLORREF* backColor;
    CFont font;
};

class QoRDFView_SettingsDlgPage_FontsGridCell : public QoGridCell
{
public:
    explicit QoRDFView_SettingsDlgPage_FontsGridCell(QoRDFView_SettingsDlgPage_Fonts* page) : page(page) {}
    QoGridCellView* GetCellView(QoGridCellPos cell) override;
    QoRDFView_SettingsDlgPage_Fonts* page;
};

class QoRDFView_SettingsDlgPage_FontsTextView : public QoGridTextView
{
public:
    explicit QoRDFView_SettingsDlgPage_FontsTextView(QoRDFView_SettingsDlgPage_Fonts* page) : page(page) {}
    const char16_t* GetText(QoGridCellPos cell) override;
    CFont* GetFont(QoGridCellPos cell) override;
    COLORREF GetTextColor(QoGridCellPos cell) override;
    COLORREF GetTextBackColor(QoGridCellPos cell) override;
    COLORREF GetBackColor(QoGridCellPos cell) override;
    QoGridMargins GetMargins(QoGridCellPos cell) override;
    int GetSize(int index, bool vertical) override;
    bool IsEditable(QoGridCellPos) override { return false; }
    void DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines) override;
    void OnCurrentChanged(QoGridCellPos cell, bool isCurrent) override;
    QoRDFView_SettingsDlgPage_Fonts* page;
};

class QoRDFView_SettingsDlgPage_FontsGrid : public QoGrid
{
};

class QoRDFView_SettingsDlgPage_Fonts : public QoRDFView_SettingsDlgPage
{
    DECLARE_DYNAMIC(QoRDFView_SettingsDlgPage_Fonts)
public:
    // An installed face under one character set: the record the system reported and its script.
    struct InstalledFont
    {
        LOGFONTW font{};
        QoString script;
    };
    struct FaceLess
    {
        bool operator()(const QoString& a, const QoString& b) const { return a.View() < b.View(); }
    };
    using InstalledFonts = std::map<QoString, std::map<int, InstalledFont>, FaceLess>;

    QoRDFView_SettingsDlgPage_Fonts();
    ~QoRDFView_SettingsDlgPage_Fonts() override;
    BOOL OnInitDialog() override;
    // The face list, the size list and the style buttons show the current row's line.
    virtual void UpdateControls();

    // What the controls do, on the current row's line (also used by the tests as the user's acts).
    void ChooseFace(const QoString& face);
    void ChooseSizeText(const QoString& text);
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ToggleStrikeOut();
    void ChooseTextColor();
    void ChooseBackColor();
    void SameForAllClicked();
    void SelectRow(int row);
    int CurrentRow() const;
    // Whether the face can be used: it has a glyph for "?" (asked of fontconfig, or of the check
    // set here).
    bool MeasureFace(const LOGFONTW& font);
    std::function<bool(const LOGFONTW&)> faceCheck;
    // The refusal of a face without Latin characters; while quiet is set it is only counted.
    void ShowRefusal();
    bool quiet = false;

    std::vector<std::unique_ptr<QoRDFView_SettingsDlgPage_FontsLine>> lines;
    InstalledFonts installed;
    bool sameFace = false;
    bool sameSize = false;
    int refusals = 0;
    QoRDFView_SettingsDlgPage_FontsGrid grid;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* dx) override;
    // The lines of the page, pointing into the sheet's working copy.
    virtual void AddLines() = 0;
    void AddLine(const char16_t* name, int entry, bool withBackground);
    void AfterChange();
    void Propagate();
    void RepaintAll();
    void OnFaceChanged();
    void OnFaceKillFocus();
    void OnSizeEdited();
    void OnSizeChosen();
    void OnSameClicked();
    // The style buttons in place of the place holder; which of them exist is the page's.
    virtual std::vector<UINT> StyleButtons() const = 0;

    std::vector<std::unique_ptr<CButton>> styleButtons;

public:
    QoRDFView_SettingsDlgPage_FontsGridCell cellModel;
    QoRDFView_SettingsDlgPage_FontsTextView textView;
};

class QoRDFView_SettingsDlgPage_SchemaFonts : public QoRDFView_SettingsDlgPage_Fonts
{
    DECLARE_DYNCREATE(QoRDFView_SettingsDlgPage_SchemaFonts)
public:
    QoRDFView_SettingsDlgPage_SchemaFonts();
    BOOL OnInitDialog() override;
    void UpdateControls() override;

protected:
    void AddLines() override;
    std::vector<UINT> StyleButtons() const override;
};

class QoRDFView_SettingsTextFonts : public QoRDFView_SettingsDlgPage_Fonts
{
    DECLARE_DYNCREATE(QoRDFView_SettingsTextFonts)
public:
    QoRDFView_SettingsTextFonts();
    BOOL OnInitDialog() override;

protected:
    void AddLines() override;
    std::vector<UINT> StyleButtons() const override;
};
