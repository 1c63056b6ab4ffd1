#pragma once

// The settings serialiser: one object describes its members once, in Serialize, and the same code
// reads and writes every form (XML tree, registry, defaults, flat text) through the writer that
// derives from Serializer.

#include <cstdint>
#include <memory>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

namespace morvane::serialize
{
class Serializer;
class Class;
class ClassToName;
class ClassContainer;

// One failure: code (see Serializer::ReportError's callers), the name concerned and the offending text.
struct Error
{
    int32_t code = 0;
    QoString text;
    QoString detail;
};

// Reports an error on the serialiser when a text read is not acceptable.
class ValueChecker
{
public:
    virtual ~ValueChecker() = default;
    virtual void Check(const char16_t* name, const char16_t* text, Serializer& serializer) = 0;
};
using ValueCheckers = qovector<ValueChecker*>;
// The shared empty list every member passes.
const ValueCheckers& NoCheckers();

// One entry of an enumeration stored by name.
struct EnumName
{
    const char16_t* name;
    uint32_t value;
};
// The same for enumerations with negative values.
struct SignedEnumName
{
    const char16_t* name;
    int32_t value;
};

class Serializer
{
public:
    struct Options
    {
        Options();
        qovector<QoString> trueTexts;
        qovector<QoString> falseTexts;
        bool boolIgnoreCase = false;
        const char16_t* escapeChars = nullptr;
        bool omitDefaults = true;
        int32_t missingPolicy = 0; // 0 default, 1 keep, 2 error 1
        bool enumIgnoreCase = false;
        bool throwErrors = false;
        bool reportUnknownChildren = false;
        bool dropEmptyChildren = false;
    };

    // Enters a named child for its lifetime when it exists (reading) or creates it (writing).
    class ChildScope
    {
    public:
        ChildScope(Serializer& serializer, const char16_t* name);
        ~ChildScope();
        ChildScope(const ChildScope&) = delete;
        ChildScope& operator=(const ChildScope&) = delete;
        bool IsEntered() const { return entered; }

    private:
        Serializer& serializer;
        bool entered;
    };

    // Ends a member also when an exception passes.
    class MemberScope
    {
    public:
        explicit MemberScope(Serializer& serializer) : serializer(serializer) {}
        ~MemberScope() { serializer.EndMember(); }
        MemberScope(const MemberScope&) = delete;
        MemberScope& operator=(const MemberScope&) = delete;

    private:
        Serializer& serializer;
    };

    explicit Serializer(uint8_t mode);
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    // ---- virtual operations, in slot order ----
    virtual ~Serializer();
    virtual void Reset(uint8_t mode);
    virtual int32_t GetKind() const = 0;
    virtual bool ReadsInAnyOrder() const { return true; }
    virtual void PushReadPosition() {}
    virtual void PopReadPosition() {}
    virtual void SetError(Error* error);
    virtual bool HasNativeValues() const { return false; }
    virtual void NativeUInt32(const char16_t* /*name*/, uint32_t* /*member*/) {}
    virtual void NativeInt32(const char16_t* /*name*/, int32_t* /*member*/) {}
    virtual void NativeUInt16(const char16_t* /*name*/, uint16_t* /*member*/) {}
    virtual void NativeInt16(const char16_t* /*name*/, int16_t* /*member*/) {}
    virtual void NativeUInt8(const char16_t* /*name*/, uint8_t* /*member*/) {}
    virtual void NativeInt8(const char16_t* /*name*/, int8_t* /*member*/) {}
    virtual void NativeBool(const char16_t* /*name*/, bool* /*member*/) {}
    virtual void NativeString(const char16_t* /*name*/, QoString* /*member*/) {}
    // A secret text kept outside the form (the registry writer hands it to the desktop's secret
    // store); true when the writer keeps secrets so.
    virtual bool NativeSecret(const char16_t* /*name*/, QoString* /*member*/) { return false; }
    // Removes a stored value; true when there was one. Only stores that outlive the write keep
    // values to remove.
    virtual bool RemoveValue(const char16_t* /*name*/) { return false; }
    virtual void BeginMember(const char16_t* name, const void* member);
    virtual void EndMember() {}
    virtual bool SerializeObjects(ClassToName& names, ClassContainer& container, const char16_t* listName);
    virtual void BeginChild(const char16_t* name) = 0;
    virtual void EndChild() = 0;
    virtual void BeginChildIteration() {}
    virtual void EndChildIteration() {}
    virtual const char16_t* GetCurrentChildName() { return nullptr; }
    virtual bool NextChild(bool /*matched*/) { return false; }
    virtual bool EnterCurrentChild() { return true; }
    virtual bool LeaveCurrentChild() { return true; }
    virtual void ReadObjects(ClassToName& names, ClassContainer& container);
    virtual void WriteValue(const char16_t* name, const char16_t* text) = 0;
    virtual void ReadValue(const char16_t* name) = 0;
    virtual void ListValueNames(qovector<QoString>& names) = 0;
    virtual bool EnterChild(const char16_t* name);
    virtual void LeaveChild();
    virtual void* BeginUnreadTracking() { return nullptr; }
    virtual void EndUnreadTracking(void* /*node*/) {}
    virtual bool HasUnread(void* /*node*/) { return false; }
    virtual void GetUnreadValues(void* /*node*/, qovector<QoString>* /*names*/, qovector<QoString>* /*texts*/)
    {
    }
    virtual void GetUnreadChildren(void* /*node*/, qovector<QoString>* /*names*/) {}

    // ---- plain operations ----
    void ReportError(int32_t code, const char16_t* text, const char16_t* detail);
    bool IsMissing() const { return missing != 0; }
    bool IsWriting() const { return mode == 1; }
    bool IsReading() const { return mode == 0; }
    bool HasError() const { return error != nullptr; }
    const Error* GetError() const { return error.get(); }
    Options& GetOptions() { return options; }

    bool SerializeBool(const char16_t* name, bool* member, bool defaultValue, const Options& texts,
                       const ValueCheckers& checkers);
    bool SerializeInt(const char16_t* name, int32_t* member, int32_t defaultValue,
                      const ValueCheckers& checkers);
    bool SerializeUInt(const char16_t* name, uint32_t* member, uint32_t defaultValue,
                       const ValueCheckers& checkers);
    bool SerializeString(const char16_t* name, QoString* member, const char16_t* defaultText,
                         const ValueCheckers& checkers);
    // Writing stores every entry under NumberedName; reading stops at the first missing number.
    bool SerializeStringArray(const char16_t* name, qovector<QoString>& list);
    bool SerializeEnum(const char16_t* name, uint32_t* member, uint32_t defaultValue, const EnumName* table,
                       size_t count);
    bool SerializeEnum(const char16_t* name, int32_t* member, int32_t defaultValue,
                       const SignedEnumName* table, size_t count);
    // A vector of objects by value as the child listName holding one child itemName per entry.
    // Reading empties the vector, also when the child is missing, and skips other children.
    // Defined in SerializeClasses.h.
    template <class V> bool SerializeList(const char16_t* listName, const char16_t* itemName, V& vector);
    bool SerializeUIntOrDefault(const char16_t* name, uint32_t* member, uint32_t defaultValue);
    bool SerializePassword(const char16_t* name, QoString* member, const char16_t* defaultText,
                           const ValueCheckers& checkers);
    bool SerializeEscapedString(const char16_t* name, QoString* member, const char16_t* defaultText,
                                const char16_t* const* escapeChars, const ValueCheckers& checkers);
    bool SerializeChildObject(const char16_t* name, Class* object, const char16_t* listName = nullptr);
    // The first half of the text members: reads the text into the member; true when it was missing.
    bool ReadMemberText(const char16_t* name, QoString* member, const char16_t* defaultText);

    static QoString NumberedName(const char16_t* name, int index);

protected:
    // The text the last successful read found; owned by the writer.
    const char16_t* currentText = nullptr;
    uint8_t missing = 0;
    uint8_t mode = 0;

private:
    // What a read does when the value is missing: the default, nothing, or error 1.
    template <class T, class D> void ApplyMissing(const char16_t* name, T* member, const D& defaultValue);
    template <class T, class E>
    bool SerializeEnumT(const char16_t* name, T* member, T defaultValue, const E* table, size_t count);
    template <class T>
    bool SerializeNumber(const char16_t* name, T* member, T defaultValue, const ValueCheckers& checkers);
    void Native(const char16_t* name, int32_t* member) { NativeInt32(name, member); }
    void Native(const char16_t* name, uint32_t* member) { NativeUInt32(name, member); }
    bool RunCheckers(const char16_t* name, const ValueCheckers& checkers);

    Options options;
    std::unique_ptr<Error> error;
};
} // namespace morvane::serialize
