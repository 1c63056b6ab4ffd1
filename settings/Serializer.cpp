/*
 * Carries named members between objects and a stored form, with the mode choosing the direction. A
 * member method normally clears the old error through BeginMember, leaves EndMember to a
 * MemberScope, and hands the value to the deriving class's WriteValue, ReadValue or Native
 * methods. A read leaves its outcome in missing and currentText, which decide between the
 * missing-value policy and checking and converting the text. Nested objects go through
 * SerializeObjects and ReadObjects, which match child names to objects.
 */
#include "settings/Serializer.h"

#include "settings/QoPasswordTextCodec.h"
#include "settings/SerializeClasses.h"

namespace morvane::serialize
{
namespace
{
// Neither text may be null. Texts of different length part at the shorter one's terminator, so the
// loop never runs past an end. Ignoring case folds ASCII letters only: 'A' (65) becomes 97 and
// equals 'a', while accented letters must match exactly.
bool TextsEqual(const char16_t* a, const char16_t* b, bool ignoreCase)
{
    for (;; ++a, ++b)
    {
        char16_t x = *a, y = *b;
        if (ignoreCase)
        {
            x = (x >= u'A' && x <= u'Z') ? static_cast<char16_t>(x + 32) : x;
            y = (y >= u'A' && y <= u'Z') ? static_cast<char16_t>(y + 32) : y;
        }
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

const char16_t* OrEmpty(const char16_t* text)
{
    return text ? text : u"";
}
} // namespace

const ValueCheckers& NoCheckers()
{
    static const ValueCheckers none;
    return none;
}

// The first text of each list is the one written, here 1 and 0; the others are only accepted on
// reading.
Serializer::Options::Options()
    : trueTexts{QoString(u"1"), QoString(u"true")}, falseTexts{QoString(u"0"), QoString(u"false")}
{
}

Serializer::ChildScope::ChildScope(Serializer& serializer, const char16_t* name)
    : serializer(serializer), entered(serializer.EnterChild(name))
{
}

Serializer::ChildScope::~ChildScope()
{
    if (entered)
        serializer.LeaveChild();
}

Serializer::Serializer(uint8_t mode)
{
    // An override in a deriving class does not run from here, as that part of the object does not
    // exist yet; such a class must set up its own state.
    Serializer::Reset(mode);
}

Serializer::~Serializer() = default;

void Serializer::Reset(uint8_t newMode)
{
    mode = newMode;
    missing = 0;
    currentText = nullptr;
    error.reset();
}

// Takes ownership of the error. A thrown pointer still belongs to this object: a catcher must not
// delete it, and it dies with the next BeginMember or Reset.
void Serializer::SetError(Error* newError)
{
    error.reset(newError);
    if (options.throwErrors)
        throw newError;
}

// An error belongs to one member. The next member clears it, so a caller who needs it must look at
// GetError first.
void Serializer::BeginMember(const char16_t*, const void*)
{
    error.reset();
}

// The callers here use 0 for an enumeration value without a name, 1 for a missing value, 2 and 3
// for unknown boolean and enumeration texts, 10 for an unknown child, 12 and 13 for a password
// that cannot be decoded or encoded. HasError tests the stored object and not the code, so 0 is a
// failure too.
void Serializer::ReportError(int32_t code, const char16_t* text, const char16_t* detail)
{
    SetError(new Error{code, QoString(OrEmpty(text)), QoString(OrEmpty(detail))});
}

// Index 0 gives the bare name, so three entries of Host are Host, Host1 and Host2, and a list of
// one is stored like a single member.
QoString Serializer::NumberedName(const char16_t* name, int index)
{
    QoString out(name);
    if (index != 0)
        out.AppendInt(index);
    return out;
}

// Checkers see the raw text before conversion, and the first one to report ends the run. This
// relies on BeginMember having emptied the error slot.
bool Serializer::RunCheckers(const char16_t* name, const ValueCheckers& checkers)
{
    for (ValueChecker* checker : checkers)
    {
        checker->Check(name, currentText, *this);
        if (HasError())
            return false;
    }
    return true;
}

// Two option sets meet here: texts supplies the accepted words and their case rule, while the
// serialiser's own options decide about defaults and missing values. Text output takes the first
// word of a list, so neither list may be empty.
bool Serializer::SerializeBool(const char16_t* name, bool* member, bool defaultValue, const Options& texts,
                               const ValueCheckers& checkers)
{
    BeginMember(name, member);
    MemberScope scope(*this);
    if (IsWriting())
    {
        // A value equal to the default is left out. It comes back only if the reader passes the
        // same default and the missing policy is 0.
        if (options.omitDefaults && *member == defaultValue)
            return !HasError();
        if (HasNativeValues())
            NativeBool(name, member);
        else
            WriteValue(name, (*member ? texts.trueTexts : texts.falseTexts).front().c_str());
        return !HasError();
    }
    const bool native = HasNativeValues();
    if (native)
        NativeBool(name, member);
    else
        ReadValue(name);
    // The base class clears missing only in Reset, so a writer must set it for both outcomes in
    // ReadValue and its Native reads.
    if (missing)
    {
        ApplyMissing(name, member, defaultValue);
        return !HasError();
    }
    // A native read has already filled the member and leaves no text to check. A checker's
    // complaint also ends here, with the member unchanged.
    if (native || !RunCheckers(name, checkers))
        return !HasError();
    for (const QoString& text : texts.trueTexts)
        if (TextsEqual(currentText, text.c_str(), texts.boolIgnoreCase))
        {
            *member = true;
            return !HasError();
        }
    for (const QoString& text : texts.falseTexts)
        if (TextsEqual(currentText, text.c_str(), texts.boolIgnoreCase))
        {
            *member = false;
            return !HasError();
        }
    ReportError(2, name, currentText);
    return false;
}

// Policy 1 matches neither branch: the member keeps its value and the call succeeds. Policy 2 also
// leaves the member alone but makes the call fail. D is separate from T so that a QoString member
// can take a plain text as its default.
template <class T, class D>
void Serializer::ApplyMissing(const char16_t* name, T* member, const D& defaultValue)
{
    if (options.missingPolicy == 0)
        *member = defaultValue;
    else if (options.missingPolicy == 2)
        ReportError(1, name, nullptr);
}

namespace
{
void SerializerFormatNumber(QoString& text, int32_t value)
{
    text.SetInt32(value);
}
void SerializerFormatNumber(QoString& text, uint32_t value)
{
    text.SetUInt32(value);
}
void SerializerParseNumber(const char16_t* text, int32_t* member)
{
    // Parsing starts from the member's own value, so a parse that stores nothing leaves the member
    // as it was.
    int value = *member;
    QoString::ParseInt32(text, &value);
    *member = value;
}
void SerializerParseNumber(const char16_t* text, uint32_t* member)
{
    unsigned value = *member;
    QoString::ParseUInt32(text, &value);
    *member = value;
}
} // namespace

template <class T>
bool Serializer::SerializeNumber(const char16_t* name, T* member, T defaultValue,
                                 const ValueCheckers& checkers)
{
    BeginMember(name, member);
    MemberScope scope(*this);
    const bool native = HasNativeValues();
    if (IsWriting())
    {
        if (options.omitDefaults && *member == defaultValue)
            return !HasError();
        if (native)
            Native(name, member);
        else
        {
            QoString text;
            SerializerFormatNumber(text, *member);
            WriteValue(name, text.c_str());
        }
        return !HasError();
    }
    if (native)
        Native(name, member);
    else
        ReadValue(name);
    if (missing)
        ApplyMissing(name, member, defaultValue);
    else if (!native && RunCheckers(name, checkers))
        SerializerParseNumber(currentText, member);
    return !HasError();
}

bool Serializer::SerializeInt(const char16_t* name, int32_t* member, int32_t defaultValue,
                              const ValueCheckers& checkers)
{
    return SerializeNumber(name, member, defaultValue, checkers);
}

bool Serializer::SerializeUInt(const char16_t* name, uint32_t* member, uint32_t defaultValue,
                               const ValueCheckers& checkers)
{
    return SerializeNumber(name, member, defaultValue, checkers);
}

// A false result has two meanings: a native value already stands in the member, or the text waits
// in currentText for the caller to check and store. Callers therefore test HasNativeValues next.
bool Serializer::ReadMemberText(const char16_t* name, QoString* member, const char16_t* defaultText)
{
    if (HasNativeValues())
        NativeString(name, member);
    else
        ReadValue(name);
    if (!missing)
        return false;
    ApplyMissing(name, member, OrEmpty(defaultText));
    return true;
}

bool Serializer::SerializeString(const char16_t* name, QoString* member, const char16_t* defaultText,
                                 const ValueCheckers& checkers)
{
    BeginMember(name, member);
    MemberScope scope(*this);
    if (IsWriting())
    {
        if (options.omitDefaults && *member == OrEmpty(defaultText))
            return !HasError();
        if (HasNativeValues())
            NativeString(name, member);
        else
            WriteValue(name, member->c_str());
        return !HasError();
    }
    if (ReadMemberText(name, member, defaultText) || HasNativeValues())
        return !HasError();
    if (RunCheckers(name, checkers))
        *member = OrEmpty(currentText);
    return !HasError();
}

bool Serializer::SerializeStringArray(const char16_t* name, qovector<QoString>& list)
{
    BeginMember(name, &list);
    MemberScope scope(*this);
    if (IsWriting())
    {
        // When a list of four has shrunk to two, Name and Name1 are written, Name2 and Name3 are
        // removed, and the failed removal of Name4 ends the loop.
        int index = 0;
        for (; index < static_cast<int>(list.size()); ++index)
            WriteValue(NumberedName(name, index).c_str(), list[index].c_str());
        // A list that shrank must not come back whole from the numbers it left behind.
        while (RemoveValue(NumberedName(name, index).c_str()))
            ++index;
        return !HasError();
    }
    list.clear();
    // The end of the list is an ordinary missing value, so the missing policy is not consulted.
    // With Name, Name1 and Name3 stored, two entries are read.
    for (int index = 0;; ++index)
    {
        ReadValue(NumberedName(name, index).c_str());
        if (missing)
            break;
        list.push_back(QoString(OrEmpty(currentText)));
    }
    return !HasError();
}

// Stores names even when the writer has native values. The first entry with the member's value
// supplies the written name; later entries with the same value serve as further names accepted on
// reading.
template <class T, class E>
bool Serializer::SerializeEnumT(const char16_t* name, T* member, T defaultValue, const E* table, size_t count)
{
    BeginMember(name, member);
    MemberScope scope(*this);
    if (IsWriting())
    {
        if (options.omitDefaults && *member == defaultValue)
            return !HasError();
        for (size_t i = 0; i < count; ++i)
            if (table[i].value == *member)
            {
                WriteValue(name, table[i].name);
                return !HasError();
            }
        ReportError(0, name, nullptr);
        return false;
    }
    ReadValue(name);
    if (missing)
    {
        ApplyMissing(name, member, defaultValue);
        return !HasError();
    }
    for (size_t i = 0; i < count; ++i)
        if (TextsEqual(OrEmpty(currentText), table[i].name, options.enumIgnoreCase))
        {
            *member = table[i].value;
            return !HasError();
        }
    ReportError(3, name, currentText);
    return false;
}

bool Serializer::SerializeEnum(const char16_t* name, uint32_t* member, uint32_t defaultValue,
                               const EnumName* table, size_t count)
{
    return SerializeEnumT(name, member, defaultValue, table, count);
}

bool Serializer::SerializeEnum(const char16_t* name, int32_t* member, int32_t defaultValue,
                               const SignedEnumName* table, size_t count)
{
    return SerializeEnumT(name, member, defaultValue, table, count);
}

// A missing value gives the default whatever the policy. Under policy 2 the call still returns
// false for error 1, unless throwErrors ends it before the member is set.
bool Serializer::SerializeUIntOrDefault(const char16_t* name, uint32_t* member, uint32_t defaultValue)
{
    if (IsWriting())
    {
        if (options.omitDefaults && *member == defaultValue)
            return true;
        return SerializeUInt(name, member, defaultValue, NoCheckers());
    }
    uint32_t value = *member;
    const bool result = SerializeUInt(name, &value, defaultValue, NoCheckers());
    *member = missing ? defaultValue : value;
    return result;
}

bool Serializer::SerializePassword(const char16_t* name, QoString* member, const char16_t* defaultText,
                                   const ValueCheckers& checkers)
{
    BeginMember(name, member);
    MemberScope scope(*this);
    if (IsWriting())
    {
        if (options.omitDefaults && *member == OrEmpty(defaultText))
            return !HasError();
        if (HasNativeValues())
        {
            // NativeString is the fallback for a writer that keeps no separate secrets. Reading
            // tries both in the same order, so it looks where the write went.
            if (!NativeSecret(name, member))
                NativeString(name, member);
            return !HasError();
        }
        QoString encoded;
        // The flat text (kind 2) never leaves memory and must show every change of the password.
        if (GetKind() == 2)
            encoded = EncodeFlatPasswordText(*member);
        else if (!EncodePasswordText(*member, encoded))
        {
            // A character the stored form cannot carry fails the write instead of being cut.
            ReportError(13, name, nullptr);
            return false;
        }
        WriteValue(name, encoded.c_str());
        return !HasError();
    }
    if (HasNativeValues())
    {
        if (!NativeSecret(name, member))
            NativeString(name, member);
        if (missing)
        {
            ApplyMissing(name, member, OrEmpty(defaultText));
        }
        return !HasError();
    }
    ReadValue(name);
    if (missing)
    {
        ApplyMissing(name, member, OrEmpty(defaultText));
        return !HasError();
    }
    if (!RunCheckers(name, checkers))
        return false;
    // The kind must select the decoder just as it selected the encoder. The checkers above have
    // seen the encoded text, not the password.
    const int decoded = GetKind() == 2 ? DecodeFlatPasswordText(*member, OrEmpty(currentText))
                                       : DecodePasswordText(*member, OrEmpty(currentText));
    if (decoded != 0)
        ReportError(12, name, currentText);
    return !HasError();
}

// Native values pass unescaped in both directions. Text is escaped in a copy, so writing leaves
// the member as it is.
bool Serializer::SerializeEscapedString(const char16_t* name, QoString* member, const char16_t* defaultText,
                                        const char16_t* const* escapeChars, const ValueCheckers& checkers)
{
    BeginMember(name, member);
    MemberScope scope(*this);
    if (IsWriting())
    {
        if (options.omitDefaults && *member == OrEmpty(defaultText))
            return !HasError();
        if (HasNativeValues())
        {
            NativeString(name, member);
            return !HasError();
        }
        QoString escaped(*member);
        escaped.EscapeXML(true, escapeChars ? *escapeChars : nullptr);
        WriteValue(name, escaped.c_str());
        return !HasError();
    }
    if (ReadMemberText(name, member, defaultText) || HasNativeValues())
        return !HasError();
    // Checkers see the text still escaped; entities are resolved only after they accept it.
    if (RunCheckers(name, checkers))
    {
        *member = OrEmpty(currentText);
        member->UnescapeEntities(true, true);
    }
    return !HasError();
}

bool Serializer::SerializeObjects(ClassToName& names, ClassContainer& container, const char16_t*)
{
    // The name is null here, so an override of BeginMember must accept that.
    BeginMember(nullptr, &container);
    MemberScope scope(*this);
    if (IsWriting())
    {
        while (Class* object = container.Next())
        {
            BeginChild(names.NameOf(object));
            object->Serialize(*this);
            EndChild();
        }
        return !HasError();
    }
    container.Clear();
    ReadObjects(names, container);
    return !HasError();
}

// With a fixed name the container supplies the object in ReadNext, and children with other names
// are passed over without an error. Otherwise the child's name chooses the class: CreateByName
// makes the object and AddCreated hands it to the container.
void Serializer::ReadObjects(ClassToName& names, ClassContainer& container)
{
    BeginChildIteration();
    for (const char16_t* name = GetCurrentChildName(); name != nullptr; name = GetCurrentChildName())
    {
        bool matched = false;
        Class* object = nullptr;
        if (names.IsFixed())
            matched = TextsEqual(name, OrEmpty(names.FixedName()), false);
        else
        {
            object = names.CreateByName(name);
            matched = object != nullptr;
            if (!matched && options.reportUnknownChildren)
                ReportError(10, name, nullptr);
        }
        if (matched)
        {
            if (!EnterCurrentChild())
                break;
            if (object)
                container.AddCreated(*this, object);
            else
                container.ReadNext(*this);
            // The child is left before the container is asked, so it is closed even when the
            // container wants no more.
            if (!LeaveCurrentChild() || !container.WantsMore())
                break;
        }
        if (!NextChild(matched))
            break;
    }
    EndChildIteration();
}

// A match returns with the iteration still open, because LeaveChild ends it; without a match it is
// ended here. When reading, the first child of that name is taken, with case significant.
bool Serializer::EnterChild(const char16_t* name)
{
    if (IsWriting())
    {
        BeginChild(name);
        return true;
    }
    BeginChildIteration();
    for (const char16_t* child = GetCurrentChildName(); child != nullptr; child = GetCurrentChildName())
    {
        if (TextsEqual(child, name, false))
        {
            EnterCurrentChild();
            return true;
        }
        if (!NextChild(false))
            break;
    }
    EndChildIteration();
    return false;
}

void Serializer::LeaveChild()
{
    if (IsWriting())
        EndChild();
    else
    {
        LeaveCurrentChild();
        EndChildIteration();
    }
}

// One fixed name and a container for one object let a single child share the code for lists.
bool Serializer::SerializeChildObject(const char16_t* name, Class* object, const char16_t* listName)
{
    ClassToNameFix names(name);
    ClassContainerSingle container(object);
    return SerializeObjects(names, container, listName);
}

Class* ClassToNameVariableWithCreators::CreateByName(const char16_t* name)
{
    CreatorEntry* entry = Find(name);
    return entry ? entry->creator->Create() : nullptr;
}

// Class names are learned on demand and kept in the table, so a later lookup needs no new sample.
// Entries behind the match stay unresolved until a lookup reaches them.
CreatorEntry* ClassToNameVariableWithCreators::Find(const char16_t* name)
{
    for (size_t i = 0; i < count; ++i)
    {
        CreatorEntry& entry = table[i];
        if (entry.className.IsEmpty())
        {
            Class* sample = entry.creator->Create();
            // The name is taken while the sample still exists, since GetClassName may point into
            // it.
            entry.className = OrEmpty(sample->GetClassName());
            entry.creator->Destroy(sample);
        }
        if (TextsEqual(entry.className.c_str(), name, false))
            return &entry;
    }
    return nullptr;
}
} // namespace morvane::serialize
