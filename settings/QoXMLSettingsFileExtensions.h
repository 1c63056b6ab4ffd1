#pragma once

// The file-type table: how files are treated by their extension (kind of content, the view that
// opens them, editor switches, display name and content type, and whether the program is offered
// for and is the default handler of the extension). One entry per extension; the entries of the
// user's list are stored, others are made on demand from the built-in table.

#include <memory>

#include "settings/QoSettingBase.h"

class QoXMLSettingsFileExtGroup : public morvane::serialize::Class
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return extension.c_str(); }

    // Reads OpenWith and OpenDefault from the file association; saving never changes it.
    void SerializeFileAssociation(morvane::serialize::Serializer& serializer);
    void SerializeTexts(morvane::serialize::Serializer& serializer);
    void ReadFileAssociation();

    QoString extension;
    QoString group;
    QoString userName;
    QoString contentType;
    bool openDefault = false;
    bool openWith = true;
    uint32_t conform = 0;
    uint32_t fileType = 0;
    uint32_t defaultView = 1;
    bool gridAutoTables = true;
    bool textSyntaxColoring = true;
    bool disableAutoValid = false;
    bool saveStructShortForm = true;
};

class QoXMLSettingsFileExtensions : public QoSettingBase
{
public:
    using GroupList = qovector<QoXMLSettingsFileExtGroup*>;

    QoXMLSettingsFileExtensions() = default;
    ~QoXMLSettingsFileExtensions() override;
    QoXMLSettingsFileExtensions(const QoXMLSettingsFileExtensions&) = delete;
    QoXMLSettingsFileExtensions& operator=(const QoXMLSettingsFileExtensions&) = delete;

    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return u"FileExt"; }

    QoXMLSettingsFileExtGroup* FindGroup(const char16_t* extension);
    static bool ContainsExtension(const GroupList& list, const char16_t* extension);
    QoXMLSettingsFileExtGroup* GetGroup(GroupList& list, const char16_t* extension);
    QoXMLSettingsFileExtGroup* AddGroup(GroupList& list, const char16_t* extension);
    static bool ApplyBuiltInDefaults(QoXMLSettingsFileExtGroup* entry);
    bool LoadStoredGroup(QoXMLSettingsFileExtGroup* entry);

    // The program's version number as text, given by the application; the association markers
    // carry it.
    static void SetVersionNumberText(const QoString& text);
    static const QoString& GetVersionNumberText();

    GroupList userList;
    GroupList onDemandList;
};

QoString& NormalizeExtension(QoString& extension);
bool CompareGroupsByExtension(const QoXMLSettingsFileExtGroup* a, const QoXMLSettingsFileExtGroup* b);
