/*
 * Keeps the display, encoding and start settings of the RDF view in one shared instance and moves
 * them to and from a section of the settings store. Load and Save use the same key names and have
 * to change together. The background picture is derived from the colour fields, is drawn when
 * first asked for and is never stored.
 */
#include "app/shell/QoRDFView_SettingsDetails.h"

#include "gui/controls/QoMemDC.h"
#include "settings/QoIniRegistry.h"

// The non-XML encoding comes from the locale, so the fallback that Load uses for it can differ
// between machines.
QoRDFView_SettingsDetails::QoRDFView_SettingsDetails()
{
    encodings.encodingOpen = u"UTF-8";
    encodings.encodingNew = u"UTF-8";
    encodings.byteOrderNew = 1;
    encodings.encodingNonXML = QoUtilXMLEncodingSettings::LocaleEncodingName();
}

// The new object has no bitmap when the assignment runs, so none is drawn for it; it gets its own
// when one is asked for.
QoRDFView_SettingsDetails::QoRDFView_SettingsDetails(const QoRDFView_SettingsDetails& other)
{
    *this = other;
}

QoRDFView_SettingsDetails::~QoRDFView_SettingsDetails() = default;

// The bitmap object is created once and then redrawn in place, so pointers handed out by
// EnsureBackgroundBitmap stay valid. A solid background is a gradient whose two ends are both
// BGColor1.
void QoRDFView_SettingsDetails::UpdateBackgroundBitmap()
{
    if (backgroundBitmap == nullptr)
        backgroundBitmap = std::make_unique<QoBitmap>();
    backgroundBitmap->CreateGradient(100, 100, COLORREF(BGColor1), COLORREF(BGSolidColor ? BGColor1 : BGColor2),
                                     BGOrientation);
}

// Also draws again when the object exists but has no handle. The settings keep ownership of the
// returned bitmap.
QoBitmap* QoRDFView_SettingsDetails::EnsureBackgroundBitmap()
{
    if (backgroundBitmap == nullptr || backgroundBitmap->GetSafeHandle() == nullptr)
        UpdateBackgroundBitmap();
    return backgroundBitmap.get();
}

// Copies field by field, so a field added to the class has to be added here too, or copies
// silently lose it.
QoRDFView_SettingsDetails& QoRDFView_SettingsDetails::operator=(const QoRDFView_SettingsDetails& other)
{
    if (this == &other)
        return *this;
    ParentChildDist = other.ParentChildDist;
    ChildChildDist = other.ChildChildDist;
    ShowConsistencyWarnings = other.ShowConsistencyWarnings;
    ShowComments = other.ShowComments;
    CommentMinWidth = other.CommentMinWidth;
    ShowLabelsAsName = other.ShowLabelsAsName;
    ShowLabelAsNameLangTag = other.ShowLabelAsNameLangTag;
    MinWidth = other.MinWidth;
    MaxWidth = other.MaxWidth;
    vertical = other.vertical;
    // The background fields have to be set before the redraw below, which reads them from this
    // object.
    BGSolidColor = other.BGSolidColor;
    BGColor1 = other.BGColor1;
    BGColor2 = other.BGColor2;
    BGOrientation = other.BGOrientation;
    // A picture already handed to the views follows the colours at once; an instance that has none
    // draws it when it is first asked for.
    if (backgroundBitmap != nullptr && backgroundBitmap->GetSafeHandle() != nullptr)
        UpdateBackgroundBitmap();
    ShowReferenceName = other.ShowReferenceName;
    ShowReferenceClass = other.ShowReferenceClass;
    ShowReferenceProperty = other.ShowReferenceProperty;
    ShowReferenceIndividuals = other.ShowReferenceIndividuals;
    encodings.encodingOpen = other.encodings.encodingOpen;
    encodings.encodingNew = other.encodings.encodingNew;
    encodings.byteOrderNew = other.encodings.byteOrderNew;
    encodings.encodingNonXML = other.encodings.encodingNonXML;
    encodings.preserveBOM = other.encodings.preserveBOM;
    ShowSplash = other.ShowSplash;
    ShowLogoOnPrint = other.ShowLogoOnPrint;
    OnOpenAction = other.OnOpenAction;
    namespaceColors = other.namespaceColors;
    return *this;
}

// Created at the first call and shared by all callers, who get a reference they can change.
QoRDFView_SettingsDetails& QoRDFView_SettingsDetails::Instance()
{
    static QoRDFView_SettingsDetails instance;
    return instance;
}

// Without a registry the current values stay as they are.
void QoRDFView_SettingsDetails::Load(QoIniRoot* registry, const char16_t* section)
{
    if (registry == nullptr)
        return;
    // A fresh object supplies the fallbacks, so a missing key returns to the built-in default and
    // does not keep the value this instance had before.
    const QoRDFView_SettingsDetails defaults;
    QoIniSection* values = registry->GetSection(section);
    auto number = [&](const char16_t* name, int32_t fallback)
    { return values->GetKey(name)->GetInt(fallback); };
    auto flag = [&](const char16_t* name, bool fallback) { return values->GetKey(name)->GetBool(fallback); };
    auto colour = [&](const char16_t* name, uint32_t fallback)
    { return values->GetKey(name)->GetUInt(fallback); };
    auto text = [&](const char16_t* name, const QoString& fallback)
    { return values->GetKey(name)->GetString(fallback.c_str()); };
    MinWidth = number(u"MinWidth", defaults.MinWidth);
    MaxWidth = number(u"MaxWidth", defaults.MaxWidth);
    ShowConsistencyWarnings = flag(u"ShowConsistencyWarnings", defaults.ShowConsistencyWarnings);
    ShowComments = flag(u"ShowComments", defaults.ShowComments);
    CommentMinWidth = number(u"CommentMinWidth", defaults.CommentMinWidth);
    ShowLabelsAsName = flag(u"ShowLabelsAsName", defaults.ShowLabelsAsName);
    BGSolidColor = flag(u"BGSolidColor", defaults.BGSolidColor);
    BGColor1 = colour(u"BGColor1", defaults.BGColor1);
    BGColor2 = colour(u"BGColor2", defaults.BGColor2);
    BGOrientation = number(u"BGOrientation", defaults.BGOrientation);
    ChildChildDist = number(u"ChildChildDist", defaults.ChildChildDist);
    ParentChildDist = number(u"ParentChildDist", defaults.ParentChildDist);
    // The stored number is the reverse of the field: 0 means vertical. With a default of true the
    // fallback is 0, and 0 == 0 gives true again.
    vertical = number(u"DrawDir", defaults.vertical ? 0 : 1) == 0;
    ShowReferenceName = flag(u"ShowReferenceName", defaults.ShowReferenceName);
    ShowReferenceIndividuals = flag(u"ShowReferenceIndividuals", defaults.ShowReferenceIndividuals);
    ShowReferenceClass = flag(u"ShowReferenceClass", defaults.ShowReferenceClass);
    ShowReferenceProperty = flag(u"ShowReferenceProperty", defaults.ShowReferenceProperty);
    ShowLabelAsNameLangTag = text(u"ShowLabelAsNameLangTag", defaults.ShowLabelAsNameLangTag);
    encodings.encodingNew = text(u"EncodingNew", defaults.encodings.encodingNew);
    // The colour helper serves here just because it reads an unsigned number.
    encodings.byteOrderNew = colour(u"ByteOrderNew", defaults.encodings.byteOrderNew);
    encodings.encodingOpen = text(u"EncodingOpen", defaults.encodings.encodingOpen);
    encodings.encodingNonXML = text(u"EncodingNonXML", defaults.encodings.encodingNonXML);
    ShowSplash = flag(u"ShowSplash", defaults.ShowSplash);
    ShowLogoOnPrint = flag(u"ShowLogoOnPrint", defaults.ShowLogoOnPrint);
    OnOpenAction = number(u"OnOpenAction", defaults.OnOpenAction);

    // Cleared first, so that assignments from before the load do not mix with the stored ones.
    namespaceColors.clear();
    const int32_t count = number(u"NsToColorCount", 0);
    // With a count of 5 but only NsToColor0 to NsToColor2 stored, the loop stops at n = 3 and
    // keeps three entries.
    for (int32_t n = 0; n < count; ++n)
    {
        QoString name;
        name.Format(u"NsToColor%d", n);
        QoIniSection* entry = values->GetSection(name.c_str());
        // A count beyond the entries stored ends at the first one missing: it would add an empty
        // namespace that the next save writes back, and a huge count would stall the start.
        qovector<QoString> stored;
        entry->GetValueNames(stored);
        if (stored.empty())
            break;
        // A missing colour becomes white. If two sections name the same namespace, the later one
        // wins.
        namespaceColors[entry->GetKey(u"NS")->GetString(u"")] = entry->GetKey(u"color")->GetUInt(0xFFFFFF);
    }
}

// Writes each value under the key that Load reads. The object itself is not changed, and a null
// registry means that nothing is written.
void QoRDFView_SettingsDetails::Save(QoIniRoot* registry, const char16_t* section) const
{
    if (registry == nullptr)
        return;
    QoIniSection* values = registry->GetSection(section);
    auto number = [&](const char16_t* name, int32_t value) { values->GetKey(name)->SetInt(value); };
    auto flag = [&](const char16_t* name, bool value) { values->GetKey(name)->SetBool(value); };
    auto colour = [&](const char16_t* name, uint32_t value) { values->GetKey(name)->SetUInt(value); };
    auto text = [&](const char16_t* name, const QoString& value)
    { values->GetKey(name)->SetString(value.c_str()); };
    number(u"MinWidth", MinWidth);
    number(u"MaxWidth", MaxWidth);
    flag(u"ShowConsistencyWarnings", ShowConsistencyWarnings);
    flag(u"ShowComments", ShowComments);
    number(u"CommentMinWidth", CommentMinWidth);
    flag(u"ShowLabelsAsName", ShowLabelsAsName);
    flag(u"BGSolidColor", BGSolidColor);
    colour(u"BGColor1", BGColor1);
    colour(u"BGColor2", BGColor2);
    number(u"BGOrientation", BGOrientation);
    number(u"ChildChildDist", ChildChildDist);
    number(u"ParentChildDist", ParentChildDist);
    // Written as a flag but read by Load as a number, so this relies on false being stored as 0,
    // the value for vertical.
    flag(u"DrawDir", !vertical);
    flag(u"ShowReferenceName", ShowReferenceName);
    flag(u"ShowReferenceIndividuals", ShowReferenceIndividuals);
    flag(u"ShowReferenceClass", ShowReferenceClass);
    flag(u"ShowReferenceProperty", ShowReferenceProperty);
    text(u"ShowLabelAsNameLangTag", ShowLabelAsNameLangTag);
    text(u"EncodingNew", encodings.encodingNew);
    colour(u"ByteOrderNew", encodings.byteOrderNew);
    text(u"EncodingOpen", encodings.encodingOpen);
    text(u"EncodingNonXML", encodings.encodingNonXML);
    flag(u"ShowSplash", ShowSplash);
    flag(u"ShowLogoOnPrint", ShowLogoOnPrint);
    number(u"OnOpenAction", OnOpenAction);

    // Sections are numbered from 0 without gaps, because Load stops at the first one missing.
    int32_t n = 0;
    for (const auto& [namespaceText, value] : namespaceColors)
    {
        QoString name;
        name.Format(u"NsToColor%d", n++);
        QoIniSection* entry = values->GetSection(name.c_str());
        entry->GetKey(u"NS")->SetString(namespaceText.c_str());
        entry->GetKey(u"color")->SetUInt(value);
    }
    // After the loop n is the number of entries written. If five were stored before and three are
    // now, NsToColor3 and NsToColor4 are not removed here, but the count of 3 keeps Load from
    // reading them.
    number(u"NsToColorCount", n);
}
