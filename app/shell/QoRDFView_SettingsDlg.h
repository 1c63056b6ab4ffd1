#pragma once

// The "Options" sheet of the RDF/OWL views: the detail diagram's widths, distances and shown parts,
// its background, the encodings, and the start and open actions. The view settings change live
// (the views follow at once) and a backup taken when the sheet opened, or at the last Apply, comes
// back on Cancel; the fonts are edited in a working copy that OK and Apply copy over the live ones.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "app/shell/QoRDFViewFontSettings.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "platform/mfc/OptionControls.h"
#include "platform/mfc/PropertySheet.h"

class QoRDFView;
class QoRDFView_TextView;
class QoRDFView_SettingsDlg;
class QoRDFView_SettingsDlgPage_SchemaFonts;
class QoRDFView_SettingsTextFonts;

// Encoding lists: the rows of the encoding table that pass the "all" flag and the filter mask (bit 1:
// ids 1 to 39 and from 90; bit 2: ids 50 to 199); "all" clear leaves out the ids from 2000.
bool QoRDFView_EncodingRowPasses(int id, bool all, int mask);
// Fills the combo box and its parallel list of canonical names and selects the name; a name that
// the list does not offer is kept as an extra item at the end (shown by its display name when the
// table knows it), so that confirming the list does not change it.
void FillEncodingList(CComboBox* combo, std::vector<QoString>& names, const QoString& select, bool all,
                      int mask);
// The first button checked unless the byte order is 2, the second when it is.
void SetByteOrderButtons(CDialog* dialog, int byteOrder, int littleEndianId, int bigEndianId);
// 1 when the little-endian button is checked, else 2.
int GetByteOrderFromButtons(CDialog* dialog, int littleEndianId);
// Both buttons enabled exactly while the selected encoding is one of 16 or 32 bits.
void UpdateByteOrderButtons(CDialog* dialog, CComboBox* combo, const std::vector<QoString>& names,
                            int littleEndianId, int bigEndianId);
// The canonical name of the selected item, empty without a selection.
QoString SelectedEncodingName(CComboBox* combo, const std::vector<QoString>& names);

class QoRDFView_SettingsDlgPage : public CMFCPropertyPage
{
    DECLARE_DYNAMIC(QoRDFView_SettingsDlgPage)
public:
    explicit QoRDFView_SettingsDlgPage(UINT templateId) : CMFCPropertyPage(templateId) {}
    QoRDFView_SettingsDlg* sheet = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

class QoRDFView_SettingsDlgPage_Details : public QoRDFView_SettingsDlgPage
{
    DECLARE_DYNCREATE(QoRDFView_SettingsDlgPage_Details)
public:
    QoRDFView_SettingsDlgPage_Details() : QoRDFView_SettingsDlgPage(15500) {}
    BOOL OnInitDialog() override;
    // The controls from the live settings (sliders clamped to their ranges).
    void ShowSettings();
    // The controls into the live settings; the page is marked modified.
    void ReadDetails();
    CSliderCtrl* Slider(int id) const { return dynamic_cast<CSliderCtrl*>(GetDlgItem(id)); }
    // The question before "Predefined"; the answer set here, when set, stands in for the user's.
    bool AskPredefined();
    std::function<bool()> predefinedAnswer;

protected:
    DECLARE_MESSAGE_MAP()
    void OnClicked();
    void OnLanguageEdited();
    void OnLanguageChosen();
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnPredefined();

private:
    // The five sliders' positions as the live settings last took them (or as they were shown).
    std::array<int, 5> SliderPositions() const;
    std::array<int, 5> takenPositions{};
};

class QoRDFView_SettingsDlgPage_Color : public QoRDFView_SettingsDlgPage
{
    DECLARE_DYNCREATE(QoRDFView_SettingsDlgPage_Color)
public:
    QoRDFView_SettingsDlgPage_Color() : QoRDFView_SettingsDlgPage(15545) {}
    BOOL OnInitDialog() override;
    void ReadColor();
    void UpdateEnabling();
    CMFCColorButton color1;
    CMFCColorButton color2;

protected:
    DECLARE_MESSAGE_MAP()
    QoNativeControl* QoGetOwnControl(int id, const std::u16string& className) override;
    void OnKind();
    void OnDirection();
    void OnColor1();
    void OnColor2();
    void OnSwap();
};

class QoRDFView_SettingsDlgPage_Encoding : public QoRDFView_SettingsDlgPage
{
    DECLARE_DYNCREATE(QoRDFView_SettingsDlgPage_Encoding)
public:
    QoRDFView_SettingsDlgPage_Encoding() : QoRDFView_SettingsDlgPage(15507) {}
    BOOL OnInitDialog() override;
    void OnOK() override;
    CComboBox* Combo(int id) const { return dynamic_cast<CComboBox*>(GetDlgItem(id)); }
    std::vector<QoString> newNames;
    std::vector<QoString> openNames;
    std::vector<QoString> nonXMLNames;

protected:
    DECLARE_MESSAGE_MAP()
    void OnNewChanged();
};

class QoRDFView_SettingsDlgPage_Application : public QoRDFView_SettingsDlgPage
{
    DECLARE_DYNCREATE(QoRDFView_SettingsDlgPage_Application)
public:
    QoRDFView_SettingsDlgPage_Application() : QoRDFView_SettingsDlgPage(15550) {}
    BOOL OnInitDialog() override;

protected:
    DECLARE_MESSAGE_MAP()
    void OnClicked();
};

class QoRDFView_SettingsDlg : public CMFCPropertySheet
{
    DECLARE_DYNAMIC(QoRDFView_SettingsDlg)
public:
    QoRDFView_SettingsDlg(std::vector<QoRDFView*> rdfViews, std::vector<QoRDFView_TextView*> textViews);
    ~QoRDFView_SettingsDlg() override;

    BOOL OnInitDialog() override;
    // The open views show the current settings.
    void ApplyToViews();

    // The font working copy the font pages edit.
    QoRDFViewFontSettings fonts;
    // The settings Cancel returns to: those of the sheet's opening or of the last Apply.
    QoRDFView_SettingsDetails backup;
    std::unique_ptr<QoRDFView_SettingsDlgPage_SchemaFonts> schemaFontsPage;
    QoRDFView_SettingsDlgPage_Color colorPage;
    std::unique_ptr<QoRDFView_SettingsTextFonts> textFontsPage;
    QoRDFView_SettingsDlgPage_Details detailsPage;
    QoRDFView_SettingsDlgPage_Encoding encodingPage;
    QoRDFView_SettingsDlgPage_Application applicationPage;

    // How often the views were told (ApplyToViews runs).
    int applyCount = 0;

protected:
    DECLARE_MESSAGE_MAP()
    void OnOK() override;
    void OnCancel() override;
    void OnApplyNow() override;

private:
    // What the globals grids show of the settings: namespace colours, labels as names and the live
    // fonts (counted by their confirmations). Widths, distances and the background leave the grids
    // as they are, so a slider step does not refill them.
    struct GridSettings
    {
        QoRDFView_SettingsDetails::NamespaceColors namespaceColors;
        bool labelsAsName = false;
        QoString labelLanguage;
        int fontsConfirmed = 0;
        bool operator==(const GridSettings& other) const = default;
    };
    GridSettings CurrentGridSettings() const;
    // What the detail diagrams draw with, the two distances apart: when only those changed, the
    // diagrams move their items instead of measuring them again.
    struct DiagramSettings
    {
        bool showComments = false;
        int32_t commentMinWidth = 0;
        bool labelsAsName = false;
        QoString labelLanguage;
        int32_t minWidth = 0;
        int32_t maxWidth = 0;
        bool vertical = false;
        bool solid = false;
        uint32_t color1 = 0;
        uint32_t color2 = 0;
        int32_t orientation = 0;
        bool referenceName = false;
        bool referenceClass = false;
        bool referenceProperty = false;
        bool referenceIndividuals = false;
        bool consistencyWarnings = false;
        QoRDFView_SettingsDetails::NamespaceColors namespaceColors;
        int fontsConfirmed = 0;
        bool operator==(const DiagramSettings& other) const = default;
    };
    DiagramSettings CurrentDiagramSettings() const;

    std::vector<QoRDFView*> rdfViews;
    std::vector<QoRDFView_TextView*> textViews;
    int fontsConfirmed = 0;
    GridSettings gridsShown;
    DiagramSettings diagramsShown;
    std::array<int32_t, 2> distancesShown{};
};

// Tools > Options: the sheet on every open RDF/OWL view and text tab, run modally.
void QoRunRDFViewOptions();
