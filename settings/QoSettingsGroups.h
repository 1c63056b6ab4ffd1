#pragma once

// Small settings groups: the URL dialog, sample XML generation, automatic appending while typing,
// the encodings of new and opened files, and watching open files for outside changes.

#include "settings/QoSettingBase.h"

class QoURLParams : public QoSettingBase
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return u"URL"; }

    int32_t docType = -1; // -1, 0 or 1; stored plus one
    bool noCache = false;
    bool savePassword = false;
    QoString userName;
    QoString password;
    qovector<QoString> urls;
    qovector<QoString> serverURLs;
    QoString lastURL; // not stored
};

class QoXMLGenerateXMLSettings : public QoSettingBase
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;

    int32_t optimization = 0;
    bool nonMandatoryAttributes = false;
    int32_t repeatCount = 1;
    bool fillElementsWithData = true;
    bool fillAttributesWithData = true;
    bool nillablesNonMandatory = false;
    bool tryNonAbstractTypes = true;
    bool considerSampleValueHints = true;
    int32_t schemaDTDAssignment = 0;
    int32_t sampleValueHints = 1;
};

class QoXMLAutoAppendXMLSettings : public QoSettingBase
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;

    bool children = true;
    int32_t optimization = 1;
    bool nonMandatoryAttributes = false;
    bool nillableIsNonMandatory = false;
    bool tryNonAbstractTypes = true;
};

class QoUtilXMLEncodingSettings : public QoSettingBase
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;
    // The name of the legacy code page that goes with the user's locale (LC_ALL, LC_CTYPE, LANG):
    // "windows-1252" unless the language calls for another.
    static QoString LocaleEncodingName();

    QoString encodingOpen{u"UTF-8"};
    QoString encodingNew{u"UTF-8"};
    uint32_t byteOrderNew = 1;
    QoString encodingNonXML;
    bool preserveBOM = false;
};

class QoUtilSettingFileAlert : public QoSettingBase
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;

    bool watchForFileChanges = true;
    bool askBeforeAutoFileReload = true;
};
