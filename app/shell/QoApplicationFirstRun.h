#pragma once

// The actions an installation leaves for every user in the machine hive: copy a file, copy a folder,
// write a text value, write a number value. One small class per action type; a host binds an action
// to the entry key it reads its values from. The application's first-run slots (QoApplication.h)
// run the list once per user and installation.

#include <memory>

#include "Libs/qocore/QoString.h"
#include "platform/win32/Registry.h"

// The value under the installation key of the machine hive that the installer stamps; 0 or missing
// means no actions are pending.
inline constexpr const char16_t* kFirstRunStampValue = u"InstallationStamp";
inline constexpr const char16_t* kFirstRunMarkerValue = u"FirstRunMarker";
inline constexpr const char16_t* kFirstRunListKey = u"\\RegOnFirstRun";
// Entries looked at, at most.
inline constexpr int kFirstRunMaxEntries = 255;

// A text value of a key of the machine hive, read whole; empty when missing or not text.
QoString ReadFirstRunText(HKEY key, const char16_t* name);
// A number value; all bits set when missing or not a number.
DWORD ReadFirstRunNumber(HKEY key, const char16_t* name);
// The number of sub-keys of a key of the machine hive; 0 when it is missing.
DWORD CountFirstRunSubKeys(const QoString& keyPath);

class QoApplication_ActionHostBase
{
public:
    virtual ~QoApplication_ActionHostBase() = default;
    // Runs the action with the values of the entry key (below the machine hive).
    virtual bool Run(const QoString& entryKey) = 0;
};

class QoApplication_ActionImplementor
{
public:
    virtual ~QoApplication_ActionImplementor() = default;
    virtual void SetKeyPath(const QoString& path) { keyPath = path; }
    virtual bool Perform() = 0;

protected:
    QoString keyPath;
};

// Type 0 copies a file, 1 a folder, 2 writes a text value, 3 a number value.
template <int N> class ActionImplementorForType : public QoApplication_ActionImplementor
{
public:
    bool Perform() override;
};

template <int N> class QoApplication_ActionHost : public QoApplication_ActionHostBase
{
public:
    bool Run(const QoString& entryKey) override
    {
        implementor.SetKeyPath(entryKey);
        return implementor.Perform();
    }

private:
    ActionImplementorForType<N> implementor;
};

// The action of a type 0 to 3; null for any other type.
std::unique_ptr<QoApplication_ActionHostBase> MakeFirstRunAction(DWORD type);
