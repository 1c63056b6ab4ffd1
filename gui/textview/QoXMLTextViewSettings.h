#pragma once

// The settings of every text view: margins, visible white space and line ends, word wrap, the
// typing help with its size limit, and tabs. Its values lie directly in the application's key.

#include "settings/QoSettingBase.h"

class QoXMLTextViewSettings : public QoSettingBase
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return u""; }

    // One tab with tabs on, else TabWidth spaces (none for a width of 0 or less).
    QoString GetIndentUnit() const;

    bool lineNumberMargin = true;
    bool bookmarksMargin = true;
    bool foldingMargin = true;
    bool indentGuides = true;
    bool whitespace = false;
    bool eol = false;
    bool textWordWrap = true;
    bool autoCompleteInTextView = true;
    // In MiB of UTF-16 units: the largest text that gets the XML configuration and the typing help.
    uint32_t entryHelperFileSizeLimit = 10;
    bool useTabs = true;
    int32_t tabWidth = 4;
    bool indentPrettyPrint = true;
};

// The shared instance, made on first use.
QoXMLTextViewSettings* GetXMLTextViewSettings();
