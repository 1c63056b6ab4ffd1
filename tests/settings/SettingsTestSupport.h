/*
 * Isolates settings tests from the user's registry and from each other, and provides an object to
 * send through the serializers. The sandbox changes process-wide state (environment, hives, secret
 * store and settings instance), so tests in one process have to use it one after another. Sample
 * describes its members once in Serialize, and reading, writing and FlatText all go through that;
 * comparing with operator== then shows what a round trip lost.
 */
#pragma once

// Shared pieces of the settings tests: a registry of its own per test, a sample object with one
// member of every kind, and the flat text of an object.

#include <cstdlib>

#include "platform/win32/Registry.h"
#include "settings/QoSecretStore.h"
#include "settings/QoSettings.h"
#include "settings/ToInternalStringFormatT.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

// A fresh registry folder and a fresh settings registry for one test.
class SettingsSandbox
{
public:
    SettingsSandbox()
    {
        // The variables are set before hives and settings are dropped, so that whatever is loaded
        // next is looked for in the new folder. Child processes inherit them.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        QoRegistryForgetHives();
        QoSecretStore::Instance().Reset();
        QoSettings::DestroyInstance();
    }
    ~SettingsSandbox()
    {
        // The instance goes while the variable still names the folder and the folder still exists;
        // as a member it is deleted only after this body.
        QoSettings::DestroyInstance();
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }
    // As after a restart of the program: settings and hives are read again from the files.
    static void Restart()
    {
        QoSettings::DestroyInstance();
        QoRegistryForgetHives();
    }
    std::string UserFile() const { return folder / "user.reg"; }

    TempFolder folder;
};

struct SampleChild : morvane::serialize::Class
{
    QoString text;
    void Serialize(morvane::serialize::Serializer& s) override
    {
        s.SerializeString(u"D", &text, u"", morvane::serialize::NoCheckers());
    }
    bool operator==(const SampleChild& other) const { return text == other.text; }
};

// The numbers are not the positions: ZIP is entry 1 but has the value 2, so code that mixes up the
// two shows.
inline const morvane::serialize::EnumName SampleKinds[] = {{u"XML", 0}, {u"ZIP", 2}, {u"", 4}};

// One member of every kind, a child scope and a list.
struct Sample : morvane::serialize::Class
{
    // These initial values have to match the defaults passed in Serialize, or an object loaded
    // from empty storage would differ from a new one.
    bool flag = false;
    int32_t number = 5;
    uint32_t count = 7;
    QoString text{u"default"};
    qovector<QoString> list;
    uint32_t kind = 0;
    QoString secret;
    QoString scoped;
    qovector<SampleChild> children;

    void Serialize(morvane::serialize::Serializer& s) override
    {
        using morvane::serialize::NoCheckers;
        s.SerializeBool(u"A", &flag, false, s.GetOptions(), NoCheckers());
        s.SerializeInt(u"Number", &number, 5, NoCheckers());
        s.SerializeUInt(u"Count", &count, 7, NoCheckers());
        s.SerializeString(u"Text", &text, u"default", NoCheckers());
        s.SerializeStringArray(u"N", list);
        s.SerializeEnum(u"Kind", &kind, 0, SampleKinds, 3);
        s.SerializePassword(u"Secret", &secret, u"", NoCheckers());
        {
            // D is also the name used by SampleChild; the scope keeps this one under C and ends
            // before the list is written. If it is not entered, scoped keeps its value.
            morvane::serialize::Serializer::ChildScope scope(s, u"C");
            if (scope.IsEntered())
                s.SerializeString(u"D", &scoped, u"", NoCheckers());
        }
        morvane::serialize::ClassToNameFix names(u"Item");
        morvane::serialize::ClassContainerArr<qovector<SampleChild>> container(&children);
        s.SerializeObjects(names, container, nullptr);
    }
    // A new member has to be added here too, or its loss would go unnoticed.
    bool operator==(const Sample& o) const
    {
        return flag == o.flag && number == o.number && count == o.count && text == o.text && list == o.list &&
               kind == o.kind && secret == o.secret && scoped == o.scoped && children == o.children;
    }
};

// Every member differs from its default. 4000000000 does not fit into a signed 32-bit number, the
// text holds characters that markup must escape, and the list has an empty entry between two
// others.
inline Sample ChangedSample()
{
    Sample sample;
    sample.flag = true;
    sample.number = -12;
    sample.count = 4000000000u;
    sample.text = u"t\u00e9xt <&> \"q\"";
    sample.list = {QoString(u"a"), QoString(u""), QoString(u"c")};
    sample.kind = 2;
    sample.secret = u"pw\u00ff";
    sample.scoped = u"inside";
    sample.children.resize(2);
    sample.children[0].text = u"first";
    return sample;
}

inline QoString FlatText(morvane::serialize::Class& object)
{
    QoString text;
    morvane::serialize::ToInternalStringFormatT<morvane::serialize::Serializer> flat(1);
    flat.SetTarget(&text, 0);
    object.Serialize(flat);
    return text;
}
