#pragma once

// The process-wide registry of settings groups: it gives a group its defaults, loads it from the
// registry and writes it back only when its flat text changed since it was last loaded or saved.
// A named mutex per key path keeps the saves of several running instances apart.

#include <map>
#include <memory>

#include "Libs/qocore/qocontainers.h"
#include "settings/QoSettingBase.h"

class QoSettingsUpdateReceiver;

class QoSettingDependencies
{
public:
    virtual ~QoSettingDependencies();
    std::map<QoSettingBase*, qovector<QoSettingsUpdateReceiver*>> receivers;
};

class QoSettings : public morvane::serialize::Class
{
public:
    QoSettings();
    ~QoSettings() override;

    static QoSettings& Instance();
    // Whether the instance exists (an update receiver destroyed at exit must not create it again).
    static bool Exists();
    // The company and application names of the key path ("Morvane" and "Ontoforge" by default),
    // given by the application at start-up.
    static void SetProfileNames(const char16_t* company, const char16_t* application);
    static const QoString& GetApplicationName();

    void Serialize(morvane::serialize::Serializer& serializer) override;
    virtual const QoString& GetRootName() const { return rootName; }
    virtual void SetRootName(const char16_t* name) { rootName = name ? name : u""; }

    template <class T> bool RegisterCreator(T*)
    {
        creators.push_back({std::make_unique<morvane::serialize::ClassCreator<T>>(), QoString()});
        return true;
    }
    // Takes a new group in: registers its class, gives it its defaults and loads it.
    template <class T> T* AddGroup(T* group, QoSettingBase::OwnerCallback owner = nullptr)
    {
        groups.push_back(group);
        RegisterCreator(group);
        ResetSetting(group);
        LoadSetting(group);
        if (owner)
            group->ownerCallback = owner;
        return group;
    }

    void ResetSetting(QoSettingBase* group);
    void LoadSetting(QoSettingBase* group);
    void SaveSetting(QoSettingBase* group);
    void SerializeSettings(morvane::serialize::Serializer& serializer, QoSettingBase* group);
    void MarkUnsavedGroups();
    void AddDependency(QoSettingBase* group, QoSettingsUpdateReceiver* receiver);
    void RemoveDependent(QoSettingsUpdateReceiver* receiver);
    // Tells every receiver that depends on the group that it changed.
    void NotifyDependents(QoSettingBase* group);

    // The key path of a group under HKEY_CURRENT_USER.
    static QoString RegistryPathFor(QoSettingBase* group);
    // The group's flat text now.
    QoString FlatTextOf(QoSettingBase* group);
    const qovector<QoSettingBase*>& GetGroups() const { return groups; }
    // Destroys the instance (process exit; tests).
    static void DestroyInstance();

private:
    bool WriteGroup(QoSettingBase* group);

    qovector<QoSettingBase*> groups;
    qovector<morvane::serialize::CreatorEntry> creators;
    std::unique_ptr<QoSettingDependencies> dependencies;
    std::map<QoSettingBase*, QoString> referenceTexts;
    QoString rootName;
};

// Wraps one group so that it is stored in the child named after its class.
namespace QoSettingsInternal
{
class QoSerializeSingleSetting : public morvane::serialize::Class
{
public:
    explicit QoSerializeSingleSetting(QoSettingBase* group) : group(group) {}
    void Serialize(morvane::serialize::Serializer& serializer) override;

private:
    QoSettingBase* group;
};
} // namespace QoSettingsInternal

class QoSettingsUpdateReceiver
{
public:
    QoSettingsUpdateReceiver() = default;
    virtual ~QoSettingsUpdateReceiver();
    virtual void SettingsUpdated() = 0;
    void DependOn(QoSettingBase* group);

    bool registered = true;
};
