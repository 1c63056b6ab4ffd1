/*
 * Joins registry access to a serialiser given as template parameter. ToRegistryBase holds the open
 * keys and does the work without knowing S; it reaches the serialiser's mode, error state and
 * result fields through pure virtual hooks. ToRegistryT derives from both, answers the hooks from
 * S and forwards the serialiser's scope, walk and value calls to the base. A walk runs from
 * BeginChildIteration through pairs of EnterCurrentChild and LeaveCurrentChild, with NextChild
 * between them, to EndChildIteration.
 */
#pragma once

// The registry form: the object's node is an open registry key, child scopes and list objects are
// sub-keys, members are typed values (REG_DWORD for bool and numbers, REG_SZ for texts). Secrets go
// to the desktop's secret store and leave no value in the key.

#include <deque>
#include <map>

#include "platform/win32/Registry.h"
#include "settings/SerializeClasses.h"

namespace morvane::serialize
{
class ToRegistryBase
{
public:
    ToRegistryBase() = default;
    // The object closes the handles on its stack, so a copy would close them a second time.
    ToRegistryBase(const ToRegistryBase&) = delete;
    ToRegistryBase& operator=(const ToRegistryBase&) = delete;

    virtual ~ToRegistryBase();
    virtual bool IsReading() const = 0;
    virtual bool IsWriting() const = 0;
    virtual Serializer::Options& GetRegistryOptions() = 0;
    virtual bool HasRegistryError() const = 0;
    virtual void ReportRegistryError(int32_t code, const char16_t* text, const char16_t* detail) = 0;
    // Address of the serialiser's text pointer; ReadValue sets it to its own buffer, or to null
    // when nothing was read.
    virtual const char16_t** GetCurrentTextSlot() = 0;
    // Address of the serialiser's flag, set to 1 when a value is absent or a walk entered no
    // child, otherwise to 0.
    virtual uint8_t* GetMissingSlot() = 0;
    virtual void WriteValue(const char16_t* name, const char16_t* text);
    virtual void ReadValue(const char16_t* name);
    virtual void ListValueNames(qovector<QoString>& names);
    virtual void BeginChildIteration();
    virtual const char16_t* GetCurrentChildName();
    virtual bool EnterCurrentChild();
    virtual bool LeaveCurrentChild();
    virtual bool NextChild(bool matched);
    virtual void EndChildIteration();
    virtual void BeginChild(const char16_t* name);
    virtual void EndChild();

    // Closes every open key; false when a close failed (the hive's file was not written).
    bool CloseAll();
    // Closes whatever is open before it starts, so one object can move on to another root.
    bool OpenRoot(HKEY root, const char16_t* path);
    bool WriteNumber(const char16_t* name, uint32_t value);
    bool ReadNumber(const char16_t* name, uint32_t& value);
    bool WriteText(const char16_t* name, const QoString& text);
    bool ReadText(const char16_t* name, QoString& text);
    bool DeleteValue(const char16_t* name);
    // The path of the current key below the opened root, for the secret store's attributes.
    QoString CurrentPath() const;
    // Result of the latest call that records one. Absent values and a wrong type found by
    // ReadNumber or ReadText do not change it.
    LSTATUS LastResult() const { return lastResult; }

private:
    // Progress through the sub-keys of one open key. Each key on the stack can have its own, which
    // lets walks nest.
    struct Walk
    {
        qovector<QoString> names;
        int32_t index = 0;
        // Counts attempts to enter, not successes; zero at the end marks the list as missing.
        int32_t entered = 0;
    };
    bool OpenSubKey(const char16_t* name);
    bool Push(HKEY key, const char16_t* name);

    // Open handles, outermost first. The back one is the current key, and paths has exactly one
    // entry for each.
    std::deque<HKEY> keys;
    std::deque<QoString> paths;
    LSTATUS lastResult = 0;
    // Backs the pointer handed out by ReadValue, so it must outlive the call.
    QoString textBuffer;
    // Keyed by handle value; an entry has to go when its key is closed, as the value can be used
    // again.
    std::map<HKEY, Walk> walks;
};

template <class S> class ToRegistryT : public S, public ToRegistryBase
{
public:
    ToRegistryT(uint8_t mode, HKEY root, const char16_t* path);
    ~ToRegistryT() override;

    int32_t GetKind() const override { return 4; }
    bool HasNativeValues() const override { return true; }
    void NativeUInt32(const char16_t* name, uint32_t* member) override;
    void NativeInt32(const char16_t* name, int32_t* member) override;
    void NativeUInt16(const char16_t* name, uint16_t* member) override;
    void NativeInt16(const char16_t* name, int16_t* member) override;
    void NativeUInt8(const char16_t* name, uint8_t* member) override;
    void NativeInt8(const char16_t* name, int8_t* member) override;
    void NativeBool(const char16_t* name, bool* member) override;
    void NativeString(const char16_t* name, QoString* member) override;
    bool NativeSecret(const char16_t* name, QoString* member) override;
    // False also when an error is already set; the value is then left in place.
    bool RemoveValue(const char16_t* name) override { return !this->HasError() && DeleteValue(name); }

    // Both bases declare this function, and the one override serves both. The qualified call picks
    // the serialiser's version and keeps it from calling itself.
    bool IsReading() const override { return S::IsReading(); }
    bool IsWriting() const override { return S::IsWriting(); }
    Serializer::Options& GetRegistryOptions() override { return S::GetOptions(); }
    bool HasRegistryError() const override { return S::HasError(); }
    void ReportRegistryError(int32_t code, const char16_t* text, const char16_t* detail) override
    {
        S::ReportError(code, text, detail);
    }
    const char16_t** GetCurrentTextSlot() override { return &this->currentText; }
    uint8_t* GetMissingSlot() override { return &this->missing; }

    // This and the forwarders below are needed because the two bases are unrelated: without them a
    // call through the serialiser would not reach the registry version.
    void WriteValue(const char16_t* name, const char16_t* text) override
    {
        ToRegistryBase::WriteValue(name, text);
    }
    void ReadValue(const char16_t* name) override { ToRegistryBase::ReadValue(name); }
    void ListValueNames(qovector<QoString>& names) override { ToRegistryBase::ListValueNames(names); }
    void BeginChild(const char16_t* name) override { ToRegistryBase::BeginChild(name); }
    void EndChild() override { ToRegistryBase::EndChild(); }
    void BeginChildIteration() override { ToRegistryBase::BeginChildIteration(); }
    void EndChildIteration() override { ToRegistryBase::EndChildIteration(); }
    const char16_t* GetCurrentChildName() override { return ToRegistryBase::GetCurrentChildName(); }
    bool NextChild(bool matched) override { return ToRegistryBase::NextChild(matched); }
    bool EnterCurrentChild() override { return ToRegistryBase::EnterCurrentChild(); }
    bool LeaveCurrentChild() override { return ToRegistryBase::LeaveCurrentChild(); }

private:
    // Defined in the .cpp file, where the integer overrides that use it are also compiled.
    template <class T> void NativeNumber(const char16_t* name, T* member);
    HKEY rootKey;
};
extern template class ToRegistryT<Serializer>;
} // namespace morvane::serialize
