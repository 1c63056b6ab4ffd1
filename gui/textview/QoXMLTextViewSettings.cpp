/*
 * Ties the text view's settings to their stored names and turns the tab settings into the text of
 * one indent step. Serialize hands each field to the serializer with its name and default, and
 * GetIndentUnit builds its answer from the current fields at every call.
 */
#include "gui/textview/QoXMLTextViewSettings.h"

#include "gui/textview/QoTextViewSettingsInstance.h"

using morvane::serialize::NoCheckers;
using morvane::serialize::Serializer;

void QoXMLTextViewSettings::Serialize(Serializer& s)
{
    const auto& texts = s.GetOptions();
    // The defaults here repeat the initialisers in the class, so a default has to be changed in
    // both places.
    s.SerializeBool(u"LineNumberMargin", &lineNumberMargin, true, texts, NoCheckers());
    s.SerializeBool(u"BookmarksMargin", &bookmarksMargin, true, texts, NoCheckers());
    s.SerializeBool(u"FoldingMargin", &foldingMargin, true, texts, NoCheckers());
    s.SerializeBool(u"IndentGuides", &indentGuides, true, texts, NoCheckers());
    s.SerializeBool(u"EOL", &eol, false, texts, NoCheckers());
    s.SerializeBool(u"Whitespace", &whitespace, false, texts, NoCheckers());
    s.SerializeBool(u"TextWordWrap", &textWordWrap, true, texts, NoCheckers());
    s.SerializeBool(u"AutoCompleteInTextView", &autoCompleteInTextView, true, texts, NoCheckers());
    s.SerializeUInt(u"EntryHelperFileSizeLimit", &entryHelperFileSizeLimit, 10, NoCheckers());
    s.SerializeBool(u"UseTabs", &useTabs, true, texts, NoCheckers());
    s.SerializeInt(u"TabWidth", &tabWidth, 4, NoCheckers());
    s.SerializeBool(u"IndentPrettyPrint", &indentPrettyPrint, true, texts, NoCheckers());
}

QoString QoXMLTextViewSettings::GetIndentUnit() const
{
    if (useTabs)
        return QoString(u"\t");
    QoString unit;
    // With useTabs off and a tabWidth of 4 this gives four spaces.
    for (int32_t i = 0; i < tabWidth; ++i)
        unit += u" ";
    return unit;
}

QoXMLTextViewSettings* GetXMLTextViewSettings()
{
    return QoGetTextViewSettingsInstance<QoXMLTextViewSettings>();
}
