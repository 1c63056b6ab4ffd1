/*
 * Moves settings groups between memory and the registry by running a group's own Serialize through
 * different serializers: one that clears, one that renders flat text and one that reads or writes
 * registry keys. Loading a group ends by keeping its flat text as the reference; saving renders
 * the text again and writes only when the two differ. SerializeSettings lies under all of these
 * paths and decides the nesting and which groups a registry write skips. Beside this, a table of
 * receivers per group carries change notices, and its entries may disappear while a notice is
 * under way.
 */
#include "settings/QoSettings.h"

#include <algorithm>

#include "platform/win32/Mutexes.h"
#include "settings/ToClearAllT.h"
#include "settings/ToInternalStringFormatT.h"
#include "settings/ToRegistryT.h"

using morvane::serialize::Class;
using morvane::serialize::ClassContainerPtrArrVariableNames;
using morvane::serialize::ClassToNameVariableWithCreators;
using morvane::serialize::Error;
using morvane::serialize::Serializer;
using morvane::serialize::ToClearAllT;
using morvane::serialize::ToInternalStringFormatT;
using morvane::serialize::ToRegistryT;

namespace
{
std::unique_ptr<QoSettings>& SettingsInstance()
{
    static std::unique_ptr<QoSettings> instance;
    return instance;
}

struct QoSettingsProfile
{
    QoString company{u"Morvane"};
    QoString application{u"Ontoforge"};
};

QoSettingsProfile& Profile()
{
    static QoSettingsProfile profile;
    return profile;
}

constexpr long long FlatTextGrowthStep = 16384;
} // namespace

// Receivers still listed here outlive the settings; clearing their flag keeps their destructors
// from calling back.
QoSettingDependencies::~QoSettingDependencies()
{
    for (auto& [group, list] : receivers)
        for (QoSettingsUpdateReceiver* receiver : list)
            receiver->registered = false;
}

QoSettings::QoSettings() : dependencies(std::make_unique<QoSettingDependencies>()) {}

// The settings own the groups given to AddGroup. The dependency table goes first, so a receiver
// destroyed along with a group finds its flag cleared and does not search a table that is being
// torn down.
QoSettings::~QoSettings()
{
    dependencies.reset();
    for (QoSettingBase* group : groups)
        delete group;
}

// After DestroyInstance the next call builds a new instance, without groups or reference texts.
QoSettings& QoSettings::Instance()
{
    auto& instance = SettingsInstance();
    if (!instance)
        instance = std::make_unique<QoSettings>();
    return *instance;
}

bool QoSettings::Exists()
{
    return SettingsInstance() != nullptr;
}

// The pointer is already null while the old instance is destroyed, so Exists() is false for code
// that runs from the groups' destructors.
void QoSettings::DestroyInstance()
{
    SettingsInstance().reset();
}

// A null or empty name brings back the built-in one, so neither part of the key path is empty.
// Paths are built anew on each call: names changed after a load send later saves to a different
// key.
void QoSettings::SetProfileNames(const char16_t* company, const char16_t* application)
{
    Profile().company = company && *company ? company : u"Morvane";
    Profile().application = application && *application ? application : u"Ontoforge";
}

const QoString& QoSettings::GetApplicationName()
{
    return Profile().application;
}

// With the default names, a group without its own key gives Software\Morvane\Ontoforge, and one
// whose key is "Other" gives Software\Morvane\Other. A null group counts as one without a key.
QoString QoSettings::RegistryPathFor(QoSettingBase* group)
{
    QoString applicationKey(group ? group->GetApplicationKey() : u"");
    if (applicationKey.IsEmpty())
        applicationKey = Profile().application;
    QoString path(u"Software\\");
    path += Profile().company;
    path += u"\\";
    path += applicationKey;
    return path;
}

// Groups that return the same class name share one child, so their value names must differ. With
// an empty class name the values go straight into the current level.
void QoSettingsInternal::QoSerializeSingleSetting::Serialize(Serializer& serializer)
{
    const char16_t* name = group->GetClassName();
    if (name && *name)
        serializer.SerializeChildObject(name, group);
    else
        group->Serialize(serializer);
}

void QoSettings::Serialize(Serializer& serializer)
{
    // Reading fills a list of its own: the container empties (deletes) what it reads into, and
    // the groups stay with their owners.
    qovector<Class*> list;
    if (serializer.IsWriting())
        for (QoSettingBase* group : groups)
            if (!(serializer.GetKind() == 4 && group->doNotSave != 0))
                list.push_back(group);
    ClassToNameVariableWithCreators names(creators.data(), creators.size());
    ClassContainerPtrArrVariableNames<qovector<Class*>> container(&list);
    serializer.SerializeObjects(names, container, nullptr);
    // These objects were made by the creators for this read and belong to nobody else. Reading the
    // whole list therefore leaves the registered groups' values alone; LoadSetting fills those one
    // by one.
    if (serializer.IsReading())
        for (Class* object : list)
            delete object;
}

// A null group means the whole list. A root name adds one outer level in both cases, and it also
// becomes part of the flat texts, so it must be the same when a text is made and when it is
// compared.
void QoSettings::SerializeSettings(Serializer& serializer, QoSettingBase* group)
{
    if (serializer.HasError())
        return;
    if (group == nullptr)
    {
        if (rootName.IsEmpty())
            Serialize(serializer);
        else
            serializer.SerializeChildObject(rootName.c_str(), this);
        return;
    }
    // A single group does not pass the filter in Serialize, so the test is repeated here.
    // SaveSetting stops only at 1; a group marked with another non-zero value is held back at this
    // point.
    if (serializer.IsWriting() && serializer.GetKind() == 4 && group->doNotSave != 0)
        return;
    QoSettingsInternal::QoSerializeSingleSetting wrapper(group);
    if (rootName.IsEmpty())
        wrapper.Serialize(serializer);
    else
        serializer.SerializeChildObject(rootName.c_str(), &wrapper);
}

// The reference text stays as it was, so defaults set after a load count as a change at the next
// save.
void QoSettings::ResetSetting(QoSettingBase* group)
{
    try
    {
        ToClearAllT<Serializer> reset;
        if (!reset.HasError())
            SerializeSettings(reset, group);
    }
    catch (Error*)
    {
    }
}

QoString QoSettings::FlatTextOf(QoSettingBase* group)
{
    QoString text;
    ToInternalStringFormatT<Serializer> flat(1);
    flat.SetTarget(&text, FlatTextGrowthStep);
    SerializeSettings(flat, group);
    return text;
}

void QoSettings::LoadSetting(QoSettingBase* group)
{
    if (group == nullptr)
    {
        // Each group is loaded in a call with its own try block, so an Error* from one does not
        // keep the others from loading.
        for (size_t i = 0; i < groups.size(); ++i)
            LoadSetting(groups[i]);
        return;
    }
    try
    {
        {
            ToRegistryT<Serializer> reader(0, HKEY_CURRENT_USER, RegistryPathFor(group).c_str());
            if (!reader.HasError())
                SerializeSettings(reader, group);
        }
        // Done even when the key could not be opened: the values the group holds then, its
        // defaults when it comes from AddGroup, become the reference and are not written until
        // something changes.
        referenceTexts[group] = FlatTextOf(group);
    }
    catch (Error*)
    {
    }
}

// One write of the group under its key's mutex; true only when the file holds it.
bool QoSettings::WriteGroup(QoSettingBase* group)
{
    const QoString path = RegistryPathFor(group);
    QoString mutexName(path);
    // Backslashes separate namespaces in the names of Windows kernel objects, so
    // Software\Morvane\Ontoforge becomes Software/Morvane/Ontoforge. Groups under the same key
    // path share the mutex; if it cannot be created, the write goes ahead without it.
    mutexName.Replace(u"\\", 1, u"/", 1);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (mutex)
        WaitForSingleObject(mutex, INFINITE);
    bool written = false;
    {
        // CloseAll stands on the left of the && below, so the keys are closed after a failed
        // serialisation too.
        ToRegistryT<Serializer> writer(1, HKEY_CURRENT_USER, path.c_str());
        if (!writer.HasError())
        {
            SerializeSettings(writer, group);
            written = !writer.HasError();
        }
        // Closing the keys writes the file; a failed write leaves the group to be saved again.
        written = writer.CloseAll() && written;
    }
    if (mutex)
    {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return written;
}

void QoSettings::SaveSetting(QoSettingBase* group)
{
    try
    {
        if (group == nullptr)
        {
            for (size_t i = 0; i < groups.size(); ++i)
                SaveSetting(groups[i]);
            return;
        }
        if (group->doNotSave == 1)
            return;
        const QoString current = FlatTextOf(group);
        // A group that was never loaded gets an empty reference here, so any text it has counts as
        // a change.
        if (current == referenceTexts[group])
            return;
        const QoString applicationKey(group->GetApplicationKey());
        if (!applicationKey.IsEmpty() && !(applicationKey == Profile().application))
        {
            // Another application's key may have changed since it was read.
            ResetSetting(group);
            // Loading also moves the reference to what the registry holds now. If that equals the
            // wanted text, nothing is left to write; if not, a write that fails below still shows
            // as a difference next time.
            LoadSetting(group);
            if (FlatTextOf(group) == current)
                return;
            // The group now holds the registry's values, so it is cleared and its own are read
            // back from the text taken before the reload.
            ResetSetting(group);
            QoString text(current);
            ToInternalStringFormatT<Serializer> reader(0);
            reader.SetTarget(&text, FlatTextGrowthStep);
            SerializeSettings(reader, group);
        }
        // The reference moves only after a complete write, so that a failed save is tried again.
        if (WriteGroup(group))
            referenceTexts[group] = current;
    }
    catch (Error*)
    {
    }
}

// Nothing here takes the mark off again; it lasts until doNotSave is set anew, which assigning
// another group also does.
void QoSettings::MarkUnsavedGroups()
{
    for (QoSettingBase* group : groups)
        if (group->ExcludeFromSaveAfterLayoutReset())
            group->doNotSave = 1;
}

// A receiver is listed once per group however often it asks, so one change tells it once.
void QoSettings::AddDependency(QoSettingBase* group, QoSettingsUpdateReceiver* receiver)
{
    if (!dependencies)
        return;
    auto& list = dependencies->receivers[group];
    if (std::find(list.begin(), list.end(), receiver) == list.end())
        list.push_back(receiver);
}

void QoSettings::RemoveDependent(QoSettingsUpdateReceiver* receiver)
{
    if (!dependencies)
        return;
    for (auto& [group, list] : dependencies->receivers)
    {
        auto it = std::find(list.begin(), list.end(), receiver);
        if (it != list.end())
            list.erase(it);
    }
}

void QoSettings::NotifyDependents(QoSettingBase* group)
{
    if (!dependencies)
        return;
    auto found = dependencies->receivers.find(group);
    if (found == dependencies->receivers.end())
        return;
    // A receiver may leave (or join) while it is told: walk a copy.
    const qovector<QoSettingsUpdateReceiver*> list = found->second;
    for (QoSettingsUpdateReceiver* receiver : list)
    {
        // The live list is looked up again for each receiver: if the first one's SettingsUpdated
        // destroys the second, the second has left this list and its stale pointer in the copy is
        // skipped. One that joins meanwhile is not told in this round.
        auto& current = dependencies->receivers[group];
        if (std::find(current.begin(), current.end(), receiver) != current.end())
            receiver->SettingsUpdated();
    }
}

QoSettingsUpdateReceiver::~QoSettingsUpdateReceiver()
{
    if (registered && QoSettings::Exists())
        QoSettings::Instance().RemoveDependent(this);
}

// A receiver that outlived an instance has its flag cleared and stays detached, even if a new
// instance is made later.
void QoSettingsUpdateReceiver::DependOn(QoSettingBase* group)
{
    if (registered)
        QoSettings::Instance().AddDependency(group, this);
}
