#pragma once

// The settings of the RDF/OWL views: the details diagram's distances, widths and what it shows, its
// background, the encodings of new and opened files, the logo options, what happens after opening,
// and the namespace colours. One instance for the whole run, read key by key from the registry at
// start-up and written back at shutdown.

#include <cstdint>
#include <map>
#include <memory>

#include "Libs/qocore/QoString.h"
#include "settings/QoSettingsGroups.h"

class QoBitmap;
class QoIniRoot;

class QoRDFView_SettingsDetails
{
public:
    QoRDFView_SettingsDetails();
    QoRDFView_SettingsDetails(const QoRDFView_SettingsDetails& other);
    QoRDFView_SettingsDetails& operator=(const QoRDFView_SettingsDetails& other);
    virtual ~QoRDFView_SettingsDetails();

    // Nothing without a registry; a missing value keeps the default of a fresh instance.
    void Load(QoIniRoot* registry, const char16_t* section);
    void Save(QoIniRoot* registry, const char16_t* section) const;

    // The process-wide instance.
    static QoRDFView_SettingsDetails& Instance();

    // The 100 x 100 picture of the diagram background, drawn anew from BGColor1, BGColor2 (BGColor1
    // when solid) and BGOrientation.
    void UpdateBackgroundBitmap();
    // The picture, drawn first when there is none yet.
    QoBitmap* EnsureBackgroundBitmap();

    // The namespace colours in ascending order of their code units.
    struct NamespaceLess
    {
        bool operator()(const QoString& a, const QoString& b) const { return a.View() < b.View(); }
    };
    using NamespaceColors = std::map<QoString, uint32_t, NamespaceLess>;

    int32_t ParentChildDist = 15;
    int32_t ChildChildDist = 12;
    bool ShowConsistencyWarnings = false;
    bool ShowComments = true;
    int32_t CommentMinWidth = 120;
    bool ShowLabelsAsName = true;
    QoString ShowLabelAsNameLangTag;
    int32_t MinWidth = 50;
    int32_t MaxWidth = 200;
    // Stored inverted as "DrawDir" (1: horizontal).
    bool vertical = false;
    bool BGSolidColor = false;
    uint32_t BGColor1 = 0xF8E4D8;
    uint32_t BGColor2 = 0xFFFFFF;
    int32_t BGOrientation = 1;
    bool ShowReferenceName = true;
    bool ShowReferenceClass = true;
    bool ShowReferenceProperty = true;
    bool ShowReferenceIndividuals = true;
    QoUtilXMLEncodingSettings encodings;
    bool ShowSplash = true;
    bool ShowLogoOnPrint = true;
    int32_t OnOpenAction = 2;
    NamespaceColors namespaceColors;

private:
    std::unique_ptr<QoBitmap> backgroundBitmap;
};
