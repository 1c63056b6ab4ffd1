/*
 * Evaluates identity constraints while a document is validated and keeps the resulting key tables
 * by element. PushScope opens a declaring element, MatchSelectors starts a key sequence for a
 * selected element, and the Offer methods fill its fields with typed, canonical values. EndElement
 * then stores the finished sequences in the scope's table, merges key and unique tables into the
 * nearest enclosing scope and checks keyrefs against what was gathered. Lookups rest on one rule:
 * sequences that compare equal must hash alike, so values are brought to a canonical text before
 * they are hashed.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintTable.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace
{
const char16_t* const tableUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_IdentityConstraintTable";

// Wraps a node for use in an exception value; a null node gives the empty symbol, so callers need
// not test for one.
QoSymbol ItemSymbolOf(QoXMLData* node)
{
    QoSymbol out;
    if (node)
        QoXMLValidatorExceptionXMLDataSymbolImpl::Create(out, node);
    return out;
}

// Null for the empty symbol and for a complex type, so callers also use it to ask whether a type
// is simple at all.
QoXMLVal_SimpleTypeDefinitionImpl* SimpleTypeOf(const QoSymbol& type)
{
    return type.GetPointer() && type.IsKindOf(QoXMLVal_SimpleTypeDefinitionImpl::GetSimpleTypeClass())
               ? static_cast<QoXMLVal_SimpleTypeDefinitionImpl*>(type.GetPointer())
               : nullptr;
}

// Texts that compare as texts; every other built-in compares as a value of its type.
bool ComparesAsText(int code)
{
    // FieldsEqual and ValueHash both branch on this list, so a type moved in or out changes
    // equality and hashing together. QNames can be here because OfferMatched replaces their text
    // with the one CanonicalValue reads in context.
    switch (code)
    {
    case QoXSString:
    case QoXSQName:
    case QoXSNormalizedString:
    case QoXSToken:
    case QoXSLanguage:
    case QoXSNMTOKEN:
    case QoXSName:
    case QoXSNCName:
    case QoXSID:
    case QoXSIDREF:
        return true;
    default:
        return false;
    }
}

// A symbol without text hashes like an empty text, which matches how FieldsEqual compares the two.
uint64_t TextHash(const QoSymbol& text)
{
    const char16_t* p = text.c_str();
    return std::hash<std::u16string_view>()(std::u16string_view(p ? p : u""));
}

// The result depends on the order of the calls, so the fields (1, 2) and (2, 1) normally give
// different sequence hashes.
uint64_t Combine(uint64_t seed, uint64_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Null for lists, unions and anything that is not a simple type; ValueHash then falls back to the
// plain text.
QoXSDatatype* AtomicDatatype(const QoSymbol& type)
{
    QoXMLVal_SimpleTypeDefinitionImpl* simple = SimpleTypeOf(type);
    return simple && simple->GetVariety() == VarietyAtomic ? simple->GetDatatype() : nullptr;
}

// Whether normalising white space could change the text: collapse and replace touch only these.
bool HasWhiteSpace(const QoSymbol& text)
{
    for (const char16_t* p = text.c_str(); p && *p; ++p)
        if (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r')
            return true;
    return false;
}

// Values whose reading depends on where they stand (prefixes, declared names) are read by a copy of
// their own datatype each time; the others by one shared value object per built-in type.
bool ReadsInContext(int code)
{
    // A shared reader would keep no link to the element the value stands in, so CanonicalValue
    // clones the datatype it was given for these codes.
    return code == QoXSQName || code == QoXSNOTATION || code == QoXSENTITY || code == QoXSENTITIES;
}

// The canonical form of every integer type: a value written so reads as itself in any of them.
bool IsCanonicalInteger(const QoSymbol& text)
{
    // Accepts 0, 7 and -12. Rejects +7, 007 and -0, which are valid integers in another spelling
    // and have to go through the datatype.
    const char16_t* p = text.c_str();
    if (!p || !*p)
        return false;
    if (p[0] == u'0')
        return p[1] == 0;
    if (*p == u'-')
        ++p;
    // After an optional minus the first digit must be 1 to 9; this also turns away a lone minus,
    // where the terminator stands here.
    if (*p < u'1' || *p > u'9')
        return false;
    for (++p; *p; ++p)
        if (*p < u'0' || *p > u'9')
            return false;
    return true;
}

// The types derived from decimal are the integer types.
bool IsIntegerType(int code)
{
    return code != QoXSDecimal && GetPrimitiveBuiltinType(code) == QoXSDecimal;
}

// A value written the way its primitive type writes it: values of two built-in types that compare
// equal in their common base type share it. canonical reads a text as a value of a built-in type.
template <typename Canonical>
uint64_t ValueHash(const QoSymbol& type, const QoSymbol& value, Canonical canonical)
{
    // The hash must agree with FieldsEqual: two values it finds equal have to land in one bucket,
    // or a duplicate key goes unnoticed. The opposite is harmless, since unequal values with one
    // hash are told apart by the comparison.
    QoXSDatatype* datatype = AtomicDatatype(type);
    // A list, an untyped value or a type without a datatype compares as text with its own kind: it
    // takes the bucket of its text, as a string does. (One bucket for all of them would make every
    // insertion compare with every key of the table.)
    if (!datatype)
        return TextHash(value);
    const int code = datatype->GetTypeCode();
    if (ComparesAsText(code))
        return TextHash(value);
    const int primitive = GetPrimitiveBuiltinType(code);
    // A value of a primitive type already carries its canonical text from OfferMatched, so it is
    // hashed as it stands. The primitive code is mixed in to keep equal spellings of unrelated
    // types apart.
    if (ComparesAsText(primitive) || primitive == code)
        return Combine(primitive, TextHash(value));
    // An integer in its canonical form is written as a decimal with ".0" after it; no decimal is read.
    if (IsIntegerType(code) && IsCanonicalInteger(value))
    {
        // An xs:int 5 becomes 5.0 here, the same text a decimal 5 has in canonical form, so both
        // get one hash and can meet in FieldsEqual.
        const std::u16string_view digits(value.c_str() ? value.c_str() : u"");
        char16_t shortText[64];
        std::u16string longText;
        char16_t* text = shortText;
        // Up to 62 characters fit the stack buffer with the two added ones; a longer integer takes
        // a heap string. No terminator is written because the view carries the length.
        if (digits.size() + 2 > std::size(shortText))
        {
            longText.resize(digits.size() + 2);
            text = longText.data();
        }
        std::copy(digits.begin(), digits.end(), text);
        text[digits.size()] = u'.';
        text[digits.size() + 1] = u'0';
        return Combine(primitive, std::hash<std::u16string_view>()(std::u16string_view(text, digits.size() + 2)));
    }
    // The value is read again as its primitive type to get the shared spelling. If that reading
    // fails, the value's own text is hashed instead.
    const QoSymbol text = canonical(primitive, value);
    return Combine(primitive, TextHash(text.GetPointer() ? text : value));
}

QoSymbol NewSet()
{
    return QoSymbol::MakeSet(QoSymbol());
}

const QoSymbolSetImpl* SetOf(const QoSymbol& set)
{
    return set.GetPointer() && set.IsKindOf(QoSymbolSetImpl::GetClassRecord())
               ? static_cast<const QoSymbolSetImpl*>(set.GetPointer())
               : nullptr;
}

// Null for the empty symbol and for a symbol of another class; the table functions treat that as
// no table.
QoXMLVal_IdentityConstraintBindingImpl* BindingOf(const QoSymbol& table)
{
    return table.GetPointer() && table.IsClass(QoXMLVal_IdentityConstraintBindingImpl::GetBindingClass())
               ? static_cast<QoXMLVal_IdentityConstraintBindingImpl*>(table.GetPointer())
               : nullptr;
}

QoXMLVal_KeySequenceImpl* KeySequenceOf(const QoSymbol& key)
{
    return key.GetPointer() && key.IsClass(QoXMLVal_KeySequenceImpl::GetKeySequenceClass())
               ? static_cast<QoXMLVal_KeySequenceImpl*>(key.GetPointer())
               : nullptr;
}

QoXMLVal_IdentityConstraintBindingPropagatedImpl* PropagatedOf(const QoSymbol& entry)
{
    return entry.GetPointer() &&
                   entry.IsClass(QoXMLVal_IdentityConstraintBindingPropagatedImpl::GetPropagatedClass())
               ? static_cast<QoXMLVal_IdentityConstraintBindingPropagatedImpl*>(entry.GetPointer())
               : nullptr;
}

// The node that stands for a whole key sequence in an error; null when the symbol is not a key
// sequence or has no fields.
QoXMLData* FirstFieldNode(const QoSymbol& key)
{
    const QoXMLVal_KeySequenceImpl* k = KeySequenceOf(key);
    return k && !k->fields.empty() ? k->fields.front().node : nullptr;
}

// The field texts of a definition, as one list for a record.
QoSymbol FieldList(const QoXMLVal_IdentityConstraintDefinitionImpl* d)
{
    QoSymbol list;
    if (!d)
        return list;
    for (const QoSymbol& f : d->GetFields())
        if (f.IsClass(QoXMLVal_fieldImpl::GetFieldClass()))
            list.VectorAppend(static_cast<const QoXMLVal_fieldImpl*>(f.GetPointer())->GetXPathText(), true, true);
    return list;
}

// The field of the definition at the index; the empty symbol past its fields.
QoSymbol FieldAt(const QoXMLVal_IdentityConstraintDefinitionImpl* d, size_t index)
{
    return d && index < d->GetFields().size() ? d->GetFields()[index] : QoSymbol();
}

// A field path's alternatives that end on an attribute of the element with that name.
bool MatchesAttributeOf(const QoXMLVal_XPathExpression& path, const QoXMLData* context, QoXMLData* element,
                        const char16_t* localName, const char16_t* ns, QoXMLVal_XPathNamespaceMemo* memo)
{
    // A defaulted attribute has no node in the tree, so the path cannot be matched against one.
    // The last step is compared with the given names and the earlier steps are matched upwards
    // from the owning element.
    const std::u16string_view local(localName ? localName : u"");
    const std::u16string_view uri(ns ? ns : u"");
    for (const QoXMLVal_XPathLocationPath* p : path.GetPaths())
    {
        const std::vector<QoXMLVal_XPathStep>& steps = p->GetSteps();
        if (steps.empty() || !steps.back().IsAttribute())
            continue;
        const QoXMLVal_XPathStep& last = steps.back();
        if (!last.IsAnyName())
        {
            const char16_t* stepNs = last.namespaceURI.c_str();
            if (std::u16string_view(stepNs ? stepNs : u"") != uri)
                continue;
            // A step without a local name accepts any name in its namespace, which the test above
            // has already compared.
            if (last.localName.GetPointer() && std::u16string_view(last.localName.c_str()) != local)
                continue;
        }
        const QoXMLData* current = element;
        bool ok = true;
        // For a/b/@id on an element b, the loop tries b on the element and then a on its parent.
        // The index is tested before it is lowered, so a path of just @id skips the loop without
        // wrapping below zero.
        for (size_t i = steps.size() - 1; i-- > 0;)
        {
            // Steps are still left to match, so reaching the context here means the path is longer
            // than the distance from the context to the element.
            if (current == nullptr || current == context || !steps[i].Matches(current, memo))
            {
                ok = false;
                break;
            }
            current = current->GetParent();
        }
        // An anchored path must use up its steps exactly at the context: @id fits only the
        // selected element itself. An unanchored one may end at a lower depth.
        if (ok && (!p->IsAnchored() ? true : current == context))
            return true;
    }
    return false;
}
} // namespace

// ---- key sequences ----

const QoSymbolImplClass* QoXMLVal_KeySequenceImpl::GetKeySequenceClass()
{
    static const QoSymbolImplClass record(QoSymbol::GetNullClass(), u"QoXMLVal_KeySequenceImpl");
    return &record;
}

uint64_t QoXMLVal_KeySequenceImpl::GetHash() const
{
    // Starts from the field count, so sequences of different lengths part early. The per-field
    // hashes were computed in OfferMatched and no value is read here.
    uint64_t h = fields.size();
    for (const Field& f : fields)
        h = Combine(h, f.valueHash);
    return h;
}

// The texts are joined without a separator, so the fields 1 and 2 read the same as one field 12.
// Use it for messages, not for comparing keys.
QoSymbol& QoXMLVal_KeySequenceImpl::GetValueText(QoSymbol& out) const
{
    std::u16string text;
    for (const Field& f : fields)
        if (f.value.c_str())
            text += f.value.c_str();
    out = QoSymbol(text);
    return out;
}

bool QoXMLVal_KeySequenceImpl::FieldsEqual(const Field& a, const Field& b)
{
    QoXMLVal_SimpleTypeDefinitionImpl* tA = SimpleTypeOf(a.type);
    QoXMLVal_SimpleTypeDefinitionImpl* tB = SimpleTypeOf(b.type);
    QoXSDatatype* dA = tA ? tA->GetDatatype() : nullptr;
    QoXSDatatype* dB = tB ? tB->GetDatatype() : nullptr;
    // Text comparison is the starting choice and stays in force when a datatype is missing or when
    // neither side is atomic, as with two lists.
    int code = QoXSString;
    if (dA && dB)
    {
        const bool atomicA = tA->GetVariety() == VarietyAtomic;
        const bool atomicB = tB->GetVariety() == VarietyAtomic;
        if (atomicA && atomicB)
        {
            // Values are compared in the closest built-in type both derive from: an xs:int 5 and
            // an xs:decimal 5.0 are both read as decimals and are equal. With no common type they
            // are unequal whatever their texts.
            code = CommonBuiltinBaseType(dA->GetTypeCode(), dB->GetTypeCode());
            if (code == QoXSNoType)
                return false;
        }
        else if (atomicA)
            code = dA->GetTypeCode();
        else if (atomicB)
            code = dB->GetTypeCode();
    }
    if (ComparesAsText(code) || code == QoXSAnySimpleType || code == QoXSAnyType)
        return std::u16string_view(a.value.c_str() ? a.value.c_str() : u"") ==
               std::u16string_view(b.value.c_str() ? b.value.c_str() : u"");
    // Two separate objects are needed because both values have to exist at once for Compare. A
    // text that cannot be read in the common type counts as unequal.
    std::unique_ptr<QoXSDatatype> x(CreateDatatypeByCode(code));
    std::unique_ptr<QoXSDatatype> y(CreateDatatypeByCode(code));
    if (!x || !y || !x->AssignLexical(a.value) || !y->AssignLexical(b.value))
        return false;
    return x->Compare(y.get()) == QoXSEqual;
}

bool QoXMLVal_KeySequenceImpl::Equals(const QoSymbol& other) const
{
    const QoXMLVal_KeySequenceImpl* o = KeySequenceOf(other);
    if (!o)
    {
        // A propagated entry is compared through the sequence it wraps. FindForKeyref and
        // MergeIntoParent depend on this when they look for a bare sequence among propagated
        // entries.
        if (const QoXMLVal_IdentityConstraintBindingPropagatedImpl* p = PropagatedOf(other))
            return Equals(p->keySequence);
        return false;
    }
    if (o == this)
        return true;
    if (o->fields.size() != fields.size())
        return false;
    // Equal sequences hash alike; sequences that meet in a bucket by chance differ here without
    // their values being read again.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].valueHash != o->fields[i].valueHash)
            return false;
    // Equal hashes do not prove equal values, so the fields are still compared one by one.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!FieldsEqual(fields[i], o->fields[i]))
            return false;
    return true;
}

// ---- tables ----

std::pair<const QoSymbol*, bool> QoXMLVal_KeySequenceTable::Insert(const QoSymbol& entry)
{
    // Adds the entry unless an equal one is present. The pointer leads to the stored entry in
    // either case and the flag tells whether it is new, which lets MergeIntoParent mark the entry
    // that was there first.
    const uint64_t hash = entry.GetHash();
    if (const QoSymbol* found = Find(entry, hash))
        return {found, false};
    // Keeps at most half the slots in use, so a probe always reaches a free one. With 16 slots the
    // eighth entry still fits (8 * 2 = 16) and the ninth doubles them to 32.
    if ((entries.size() + 1) * 2 > slots.size())
        Grow();
    // The slot count is a power of two, so the mask wraps a probe from the last slot to the first.
    // The home slot is computed after Grow because growing changes it.
    const size_t mask = slots.size() - 1;
    size_t i = Home(hash);
    while (slots[i])
        i = (i + 1) & mask;
    entries.push_back(entry);
    hashes.push_back(hash);
    // A slot holds the entry's index plus one, since zero marks a free slot. The entry is appended
    // first, so its new count is already that number.
    slots[i] = static_cast<uint32_t>(entries.size());
    return {&entries.back(), true};
}

const QoSymbol* QoXMLVal_KeySequenceTable::Find(const QoSymbol& probe, uint64_t hash) const
{
    if (slots.empty())
        return nullptr;
    const size_t mask = slots.size() - 1;
    // Linear probing: the search ends at the first free slot. This works because entries are not
    // removed one at a time, which would leave gaps in a run.
    for (size_t i = Home(hash); slots[i]; i = (i + 1) & mask)
    {
        const size_t at = slots[i] - 1;
        // The stored hash is compared first so that the costly comparison of typed values runs
        // only for likely matches.
        if (hashes[at] == hash && entries[at] == probe)
            return &entries[at];
    }
    return nullptr;
}

void QoXMLVal_KeySequenceTable::Grow()
{
    // Entry numbers are stored in 32 bits; the limit is checked before the slots double, so the
    // casts to uint32_t keep their value.
    if (entries.size() >= (size_t(1) << 31))
        throw std::length_error("identity-constraint table full");
    std::vector<uint32_t> grown(slots.empty() ? 16 : slots.size() * 2, 0);
    const size_t mask = grown.size() - 1;
    // Sixteen slots go with a shift of 60 and each doubling takes one off, so it stays at 64 minus
    // the base-two logarithm of the slot count. It has to change before Home is called for the new
    // slots.
    shift = slots.empty() ? 60 : shift - 1;
    // The slots point into the entries, which stay where they are: only the hashes are read.
    for (size_t at = 0; at < hashes.size(); ++at)
    {
        // The entries are known to differ from one another, so placing them needs a free slot and
        // no comparison.
        size_t i = Home(hashes[at]);
        while (grown[i])
            i = (i + 1) & mask;
        grown[i] = static_cast<uint32_t>(at + 1);
    }
    slots.swap(grown);
}

const QoSymbolImplClass* QoXMLVal_IdentityConstraintBindingImpl::GetBindingClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_IdentityConstraintBindingImpl, QoXMLVal_IdentityConstraintBindingImpl>
        record(QoSymbol::GetNullClass(), u"Identity constraint table");
    return &record;
}

void QoXMLVal_IdentityConstraintBindingImpl::CopyFrom(const QoSymbolImpl& source)
{
    // The cast is unchecked: source must be a table of this same class.
    const auto& s = static_cast<const QoXMLVal_IdentityConstraintBindingImpl&>(source);
    definition = s.definition;
    ownEntries = s.ownEntries;
    propagatedEntries = s.propagatedEntries;
}

QoSymbol& QoXMLVal_IdentityConstraintBindingImpl::GetName(QoSymbol& out) const
{
    return definition.GetName(out);
}

// A table hashes and compares as its definition. That is what lets a set of tables be searched
// with a definition as the probe, as FindOrInsert and the keyref check do.
uint64_t QoXMLVal_IdentityConstraintBindingImpl::GetHash() const
{
    return definition.GetHash();
}

bool QoXMLVal_IdentityConstraintBindingImpl::Equals(const QoSymbol& other) const
{
    if (!other.GetPointer())
        return false;
    // Two tables of one definition are equal whatever keys they hold, so a set has room for one
    // table per definition.
    if (const QoXMLVal_IdentityConstraintBindingImpl* b = BindingOf(other))
        return b == this || b->definition.GetPointer() == definition.GetPointer();
    return other.GetPointer() == definition.GetPointer();
}

const QoSymbolImplClass* QoXMLVal_IdentityConstraintBindingPropagatedImpl::GetPropagatedClass()
{
    static const QoSymbolImplClass_T<QoXMLVal_IdentityConstraintBindingPropagatedImpl,
                                     QoXMLVal_IdentityConstraintBindingPropagatedImpl>
        record(QoSymbol::GetNullClass(), u"Propagated node table entry");
    return &record;
}

void QoXMLVal_IdentityConstraintBindingPropagatedImpl::CopyFrom(const QoSymbolImpl& source)
{
    const auto& s = static_cast<const QoXMLVal_IdentityConstraintBindingPropagatedImpl&>(source);
    // The conflict goes along with the sequence; without it a copy would look like a usable key
    // again.
    keySequence = s.keySequence;
    conflict = s.conflict;
}

bool QoXMLVal_IdentityConstraintBindingPropagatedImpl::Equals(const QoSymbol& other) const
{
    if (const QoXMLVal_IdentityConstraintBindingPropagatedImpl* p = PropagatedOf(other))
        return keySequence == p->keySequence;
    // Lets a bare key sequence match the entry that wraps it, the mirror of the case in the
    // sequence's own Equals. An entry without a sequence equals no such probe.
    return keySequence.GetPointer() && keySequence == other;
}

namespace QoXMLVal_IdentityTables
{
QoSymbol CreateTable(const QoSymbol& definition)
{
    QoSymbol table;
    auto* b = new QoXMLVal_IdentityConstraintBindingImpl(definition);
    table._SetImpl(b);
    return table;
}

QoSymbol InsertKeySequence(const QoSymbol& table, const QoSymbol& keySequence)
{
    // Returns the sequence when it is new and the empty symbol when an equal one is present.
    // EndElement reads the empty result as a duplicate key.
    QoXMLVal_IdentityConstraintBindingImpl* b = BindingOf(table);
    if (!b)
        return QoSymbol();
    return b->ownEntries.Insert(keySequence).second ? keySequence : QoSymbol();
}

QoSymbol WrapAsPropagated(const QoSymbol& entry)
{
    // An entry that is already wrapped is passed on as it is, which keeps any conflict recorded in
    // it.
    if (PropagatedOf(entry))
        return entry;
    QoSymbol wrapped;
    wrapped._SetImpl(new QoXMLVal_IdentityConstraintBindingPropagatedImpl(entry));
    return wrapped;
}

void MergeIntoParent(const QoSymbol& parentTable, const QoSymbol& childTable)
{
    QoXMLVal_IdentityConstraintBindingImpl* parent = BindingOf(parentTable);
    QoXMLVal_IdentityConstraintBindingImpl* child = BindingOf(childTable);
    if (!parent || !child || parent == child)
        return;
    auto enter = [parent](const QoSymbol& entry, const QoSymbol& key)
    {
        // Two children that both bring key 7 clash: the first one's entry is stored, and the
        // second marks it, so that 7 can no longer be referred to from the parent. The pointer
        // test keeps an entry that arrives twice from conflicting with itself.
        const auto [existing, entered] = parent->propagatedEntries.Insert(entry);
        if (!entered)
            if (QoXMLVal_IdentityConstraintBindingPropagatedImpl* there = PropagatedOf(*existing);
                there && there != entry.GetPointer())
                there->conflict = key;
    };
    // A key the parent holds itself takes precedence over an equal one from below, so the child's
    // is dropped without a conflict.
    for (const QoSymbol& k : child->ownEntries)
        if (!parent->ownEntries.Find(k))
            enter(WrapAsPropagated(k), k);
    for (const QoSymbol& e : child->propagatedEntries)
    {
        const QoXMLVal_IdentityConstraintBindingPropagatedImpl* p = PropagatedOf(e);
        // Own keys hide propagated ones at both levels. The child is asked too, because its own
        // sequence may have been entered after a deeper one was merged into it.
        if (!p || child->ownEntries.Find(p->keySequence) || parent->ownEntries.Find(p->keySequence))
            continue;
        enter(e, p->keySequence);
    }
}

bool FindForKeyref(const QoSymbol& keyTable, const QoSymbol& keySequence, QoSymbol& conflict)
{
    conflict = QoSymbol();
    const QoXMLVal_IdentityConstraintBindingImpl* b = BindingOf(keyTable);
    if (!b)
        return false;
    // Own keys are searched first: one entered after a merge is still valid even if an equal
    // propagated entry carries a conflict.
    if (b->ownEntries.Find(keySequence))
        return true;
    const QoSymbol* found = b->propagatedEntries.Find(keySequence);
    const QoXMLVal_IdentityConstraintBindingPropagatedImpl* p = found ? PropagatedOf(*found) : nullptr;
    if (!p)
        return false;
    // The key exists below this element more than once, so the reference is ambiguous and counts
    // as not found. The entry is handed back so that the error can name both nodes.
    if (p->conflict.GetPointer())
    {
        conflict = *found;
        return false;
    }
    return true;
}

QoSymbol FindOrInsert(QoSymbol& tables, const QoSymbol& definition)
{
    // The set is passed by reference because it may be created here. Tables are made on first use,
    // so a missing table means that no complete key sequence was stored or merged for that
    // definition.
    if (!tables.GetPointer())
        tables = NewSet();
    if (const QoSymbol& found = tables.SetFind(definition); found.GetPointer())
        return found;
    const QoSymbol table = CreateTable(definition);
    tables.SetInsert(table, false);
    return table;
}
} // namespace QoXMLVal_IdentityTables

// ---- the path stack ----

QoXMLVal_XPathStack::QoXMLVal_XPathStack(QoXMLVal_SchemaValidator_1_0* validator) : owner(validator) {}

QoXMLVal_XPathStack::~QoXMLVal_XPathStack() = default;

// Scopes and selections hold pointers into definitionTests, so they are dropped together. The
// namespace memo and the match list are left alone because each pass clears them before use.
void QoXMLVal_XPathStack::Clear()
{
    scopes.clear();
    selections.clear();
    tables.clear();
    finished.clear();
    valueReaders.clear();
    definitionTests.clear();
}

// The pointers held by scopes and selections stay valid, since the tests they lead to are separate
// heap objects and only change maps. The owner is not exchanged: each stack goes on reporting to
// its own validator.
void QoXMLVal_XPathStack::Swap(QoXMLVal_XPathStack& other)
{
    scopes.swap(other.scopes);
    selections.swap(other.selections);
    tables.swap(other.tables);
    finished.swap(other.finished);
    valueReaders.swap(other.valueReaders);
    definitionTests.swap(other.definitionTests);
    std::swap(namespaces, other.namespaces);
}

// Reads the text as a value of the given type and returns its canonical spelling, or the empty
// symbol when it cannot be read.
QoSymbol QoXMLVal_XPathStack::CanonicalValue(const QoXSDatatype& datatype, int code, const QoSymbol& text)
{
    const QoSymbol& lexical = text.GetPointer() ? text : QoSymbol::GetEmpty();
    if (ReadsInContext(code) && code == datatype.GetTypeCode())
    {
        std::unique_ptr<QoXSDatatype> copy(datatype.Clone());
        return copy->AssignLexical(lexical) ? copy->CachedValueText() : QoSymbol();
    }
    std::unique_ptr<QoXSDatatype>& reader = valueReaders[code];
    if (!reader)
        reader.reset(CreateDatatypeByCode(code));
    if (!reader)
        return QoSymbol();
    // The reader is shared by all values of its code, so the XML version of the current datatype
    // is set before each reading.
    reader->SetXMLVersion(datatype.GetXMLVersion());
    return reader->AssignLexical(lexical) ? reader->CachedValueText() : QoSymbol();
}

void QoXMLVal_XPathStack::PushScope(const QoSymbol& definition, QoXMLData* element)
{
    const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(definition);
    if (!d || !element)
        return;
    // The selector's path and the name tests are looked up here once, so matching an element needs
    // no further search by definition.
    scopes.push_back({element, definition, &QoXMLVal_XPathComponentImpl::PathOf(d->GetSelector(), true),
                      &TestsOf(definition)});
    // Each definition of the element installs a fresh set, so all of them must be pushed before
    // the first selection ends and stores a key there.
    TableOf(element) = NewSet();
}

// The definition must be an identity constraint, because it is used without a test; PushScope
// checks this before it calls.
const QoXMLVal_XPathStack::DefinitionTests& QoXMLVal_XPathStack::TestsOf(const QoSymbol& definition)
{
    // Held by pointer so that the address stays the same when the map grows; scopes and selections
    // keep it for as long as they are open.
    std::unique_ptr<DefinitionTests>& tests = definitionTests[definition.GetPointer()];
    if (!tests)
    {
        const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(definition);
        tests.reset(new DefinitionTests{
            definition,
            QoXMLVal_XPathNameTest(QoXMLVal_XPathComponentImpl::PathOf(d->GetSelector(), true)),
            {},
            {}});
        // The name tests and the paths are filled in step, so index i means the same field in
        // both, and in the key sequence as well.
        for (const QoSymbol& field : d->GetFields())
        {
            const QoXMLVal_XPathExpression& path = QoXMLVal_XPathComponentImpl::PathOf(field, false);
            tests->fields.emplace_back(path);
            tests->paths.push_back(&path);
        }
    }
    return *tests;
}

void QoXMLVal_XPathStack::MatchSelectors(QoXMLData* element)
{
    // The memo serves a single pass: prefixes found for one element are not carried over to the
    // next.
    namespaces.Clear();
    // Selectors select elements only.
    if (!element->IsElement())
        return;
    // The element's local name is read once for every scope's test.
    const char16_t* local = element->GetLocalName();
    const std::u16string_view name(local ? local : u"");
    // The name test is a cheap filter before the full path is matched. The element's scopes must
    // be pushed before this runs, or a selector that selects the scope element itself would miss
    // it.
    for (size_t i = 0; i < scopes.size(); ++i)
        if (scopes[i].tests->selector.MayMatch(false, name) &&
            scopes[i].selector->Matches(scopes[i].element, element, &namespaces))
            StartSelection(scopes[i].definition, scopes[i].element, element);
}

void QoXMLVal_XPathStack::StartSelection(const QoSymbol& definition, QoXMLData* scope, QoXMLData* selected)
{
    // The paths are found once per definition, for all its selections.
    const DefinitionTests& tests = TestsOf(definition);
    // One empty field per path. A field counts as unfilled while its type is null, which
    // OfferMatched and EndElement both test.
    auto* key = new QoXMLVal_KeySequenceImpl(tests.paths.size());
    key->selected = selected;
    QoSymbol handle;
    handle._SetImpl(key);
    // New selections go on top and belong to the current element, so EndElement can take them off
    // from the back until it meets another element's.
    selections.push_back({selected, scope, definition, handle, &tests.paths, &tests});
}

void QoXMLVal_XPathStack::OfferNode(QoXMLData* node, const QoSymbol& type, const QoSymbol& declaration,
                                    const QoSymbol& text, const QoSymbol& memberType)
{
    // With no open selection no field can take the node, so the names are not even read.
    if (selections.empty() || !node)
        return;
    namespaces.Clear();
    const bool attribute = node->IsAttribute();
    // Neither element nor attribute: the tests leave the node to the paths.
    const bool named = attribute || node->IsElement();
    const char16_t* local = named ? node->GetLocalName() : nullptr;
    const std::u16string_view name(local ? local : u"");
    // Matches are collected first and valued afterwards, so a node that no field wants costs no
    // reading of its value. The list is a member and keeps its memory between calls.
    std::vector<std::pair<size_t, size_t>>& matches = matchScratch;
    matches.clear();
    for (size_t s = 0; s < selections.size(); ++s)
    {
        const std::vector<const QoXMLVal_XPathExpression*>& paths = *selections[s].paths;
        const DefinitionTests& tests = *selections[s].tests;
        // One node may fill fields of several selections, or several fields of one, so the loops
        // do not stop at the first match.
        for (size_t i = 0; i < paths.size(); ++i)
            if ((!named || i >= tests.fields.size() || tests.fields[i].MayMatch(attribute, name)) &&
                paths[i]->Matches(selections[s].selected, node, &namespaces))
                matches.emplace_back(s, i);
    }
    if (!matches.empty())
        OfferMatched(matches, node, node, type, declaration, text, memberType);
}

// A quick test by name alone. False means that no open field can take such an attribute; true
// still leaves the full path to be matched.
bool QoXMLVal_XPathStack::MayTakeAttribute(std::u16string_view localName) const
{
    for (const Selection& selection : selections)
        for (const QoXMLVal_XPathNameTest& field : selection.tests->fields)
            if (field.MayMatch(true, localName))
                return true;
    return false;
}

void QoXMLVal_XPathStack::OfferDefaultedAttribute(QoXMLData* element, const char16_t* localName, const char16_t* ns,
                                                  const QoSymbol& type, const QoSymbol& text)
{
    if (selections.empty() || !element)
        return;
    namespaces.Clear();
    std::vector<std::pair<size_t, size_t>>& matches = matchScratch;
    matches.clear();
    for (size_t s = 0; s < selections.size(); ++s)
    {
        const std::vector<const QoXMLVal_XPathExpression*>& paths = *selections[s].paths;
        for (size_t i = 0; i < paths.size(); ++i)
            if (MatchesAttributeOf(*paths[i], selections[s].selected, element, localName, ns, &namespaces))
                matches.emplace_back(s, i);
    }
    // There is no node, so errors and the stored field refer to the element. The declaration is
    // empty, which leaves the nillable test for keys nothing to examine.
    if (!matches.empty())
        OfferMatched(matches, nullptr, element, type, QoSymbol(), text, QoSymbol());
}

void QoXMLVal_XPathStack::OfferMatched(const std::vector<std::pair<size_t, size_t>>& matches, QoXMLData* node,
                                       QoXMLData* at, const QoSymbol& type, const QoSymbol& declaration,
                                       const QoSymbol& text, const QoSymbol& memberType)
{
    // The value depends on the arguments and not on the selection, so it is worked out for the
    // first match and reused for the rest.
    bool computed = false;
    QoSymbol value;
    QoSymbol valueType;
    uint64_t valueHash = 0;
    for (const auto& [s, i] : matches)
    {
        Selection& selection = selections[s];
        auto* key = KeySequenceOf(selection.keySequence);
        QoXMLVal_KeySequenceImpl::Field& field = key->fields[i];
        const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(selection.definition);
        // A type already set means an earlier node filled this field, and a field may select one
        // node at most.
        if (field.type.GetPointer())
            RaiseValidationError(k_Schema_cvc_identity_constraint, tableUnit, __LINE__, u"3.more_than_one",
                                 QoXMLValidatorExceptionValue::Make(QoSymbol(), FieldList(d)), owner, at,
                                 selection.definition, FieldAt(d, i));
        // An element of complex type with simple content, such as a price with a currency
        // attribute, is valued by that content's type. A type without simple content cannot supply
        // a key value.
        QoSymbol fieldType = type;
        if (!SimpleTypeOf(fieldType))
        {
            const QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(type);
            fieldType = complex && SimpleTypeOf(complex->contentType) ? complex->contentType : QoSymbol();
            if (!fieldType.GetPointer())
                RaiseValidationError(k_Schema_cvc_identity_constraint, tableUnit, __LINE__, u"3.simple_type",
                                     QoXMLValidatorExceptionValue::Make(type, FieldList(d)), owner, at,
                                     selection.definition, FieldAt(d, i));
        }
        // For a key the declaration decides: a nillable element is reported even when this one is
        // not nil. Fields of a unique or keyref are not tested.
        if (d->GetCategory() == QoXMLVal_IdentityConstraintDefinitionImpl::CategoryKey)
            if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(declaration); e && e->IsNillable())
                RaiseValidationError(k_Schema_cvc_identity_constraint, tableUnit, __LINE__, u"4.2.3",
                                     QoXMLValidatorExceptionValue::Make(declaration, ItemSymbolOf(selection.scope)),
                                     owner, at, selection.definition);
        if (!computed)
        {
            computed = true;
            // A union's value is its member's.
            valueType = fieldType;
            if (QoXMLVal_SimpleTypeDefinitionImpl* simple = SimpleTypeOf(fieldType);
                simple && simple->GetVariety() == VarietyUnion && SimpleTypeOf(memberType))
                valueType = memberType;
            QoXMLVal_SimpleTypeDefinitionImpl* simple = SimpleTypeOf(valueType);
            value = text.GetPointer() ? text : QoSymbol(u"");
            if (simple && HasWhiteSpace(value))
                value = simple->NormalizeValue(value, true);
            QoXSDatatype* datatype = AtomicDatatype(valueType);
            // Strings (but for QNames, read with their prefixes) and integers written canonically are
            // their own canonical texts; a canonical text equal to the value's leaves the value's symbol
            // (a default's is shared by every element).
            const int code = datatype ? datatype->GetTypeCode() : QoXSNoType;
            // The hash is taken from text, so different spellings of one value have to become the
            // same text: a boolean 1 turns into true. A value that cannot be read keeps the text
            // it had.
            if (datatype && !(ComparesAsText(code) && !ReadsInContext(code)) &&
                !(IsIntegerType(code) && IsCanonicalInteger(value)))
                if (const QoSymbol canonical = CanonicalValue(*datatype, code, value);
                    canonical.GetPointer() && std::u16string_view(canonical.c_str() ? canonical.c_str() : u"") !=
                                                  std::u16string_view(value.c_str() ? value.c_str() : u""))
                    value = canonical;
            // The lambda can use datatype without a test, since ValueHash calls it only after
            // finding an atomic datatype for the same type.
            valueHash = ValueHash(valueType, value, [this, datatype](int code, const QoSymbol& t)
                                  { return CanonicalValue(*datatype, code, t); });
        }
        // Setting the type is what marks the field as filled.
        field.type = valueType;
        field.value = value;
        field.node = node ? node : at;
        field.valueHash = valueHash;
    }
}

// To be called after the element's value and attributes have been offered, since key sequences are
// judged here with the fields they have. Ended selections come first, because an element may be
// selected by its own scope and its tables must be complete before they are merged and checked.
void QoXMLVal_XPathStack::EndElement(QoXMLData* element)
{
    using namespace QoXMLVal_IdentityTables;
    // The key sequences of the selections that end here go into their scopes' tables.
    while (!selections.empty() && selections.back().selected == element)
    {
        // A copy, because pop_back destroys the stored selection while its key and scope are still
        // needed.
        const Selection selection = selections.back();
        selections.pop_back();
        const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(selection.definition);
        const QoXMLVal_KeySequenceImpl* key = KeySequenceOf(selection.keySequence);
        bool complete = true;
        for (const QoXMLVal_KeySequenceImpl::Field& f : key->fields)
            complete = complete && f.type.GetPointer() != nullptr;
        // A sequence with an unfilled field is an error for a key. For a unique or a keyref it is
        // left out of the table and so takes no part in later checks.
        if (!complete)
        {
            if (d->GetCategory() == QoXMLVal_IdentityConstraintDefinitionImpl::CategoryKey)
                RaiseValidationError(k_Schema_cvc_identity_constraint, tableUnit, __LINE__, u"4.2.1",
                                     QoXMLValidatorExceptionValue::Make(FieldList(d), ItemSymbolOf(selection.scope)),
                                     owner, element, selection.definition);
            continue;
        }
        QoSymbol& scopeTables = TableOf(selection.scope);
        const QoSymbol table = FindOrInsert(scopeTables, selection.definition);
        // Repeats are normal for a keyref, since several elements may refer to one key; the table
        // then keeps the first of them.
        if (!InsertKeySequence(table, selection.keySequence).GetPointer() &&
            d->GetCategory() != QoXMLVal_IdentityConstraintDefinitionImpl::CategoryKeyref)
        {
            QoSymbol text;
            selection.keySequence.GetValueText(text);
            const bool unique = d->GetCategory() == QoXMLVal_IdentityConstraintDefinitionImpl::CategoryUnique;
            // Reported at the element whose key repeats one before it.
            RaiseValidationError(k_Schema_cvc_identity_constraint, tableUnit, __LINE__, unique ? u"4.1" : u"4.2.2",
                                 QoXMLValidatorExceptionValue::Make(text, ItemSymbolOf(selection.scope)), owner,
                                 selection.selected ? selection.selected : selection.scope, selection.definition);
        }
    }

    // The scopes of the element close; its tables go up to the nearest enclosing scope element.
    bool closed = false;
    // An element may have opened several scopes, one per definition. All are removed first, so
    // that the last one left is an enclosing element's.
    while (!scopes.empty() && scopes.back().element == element)
    {
        scopes.pop_back();
        closed = true;
    }
    auto own = tables.find(element);
    if (own == tables.end())
        return;
    // The handle is copied before the erase, which destroys the map's own. The tables then wait in
    // finished until TakeTable collects them.
    const QoSymbol elementTables = own->second;
    tables.erase(own);
    finished[element] = elementTables;
    const QoSymbolSetImpl* set = SetOf(elementTables);
    if (!set)
        return;
    if (closed && !scopes.empty())
    {
        // The enclosing element gets a table even for definitions it does not declare, so keys can
        // climb several levels to a keyref declared far above. Keyref tables stay behind, as they
        // matter only to their own element.
        QoSymbol& enclosing = TableOf(scopes.back().element);
        for (const QoSymbol& table : *set)
        {
            const QoXMLVal_IdentityConstraintBindingImpl* b = BindingOf(table);
            if (!b || GetIdentityConstraintCategory(b->definition) ==
                          QoXMLVal_IdentityConstraintDefinitionImpl::CategoryKeyref)
                continue;
            MergeIntoParent(FindOrInsert(enclosing, b->definition), table);
        }
    }

    // Keyrefs are checked against the tables of the element that declares them.
    for (const QoSymbol& table : *set)
    {
        const QoXMLVal_IdentityConstraintBindingImpl* b = BindingOf(table);
        if (!b || GetIdentityConstraintCategory(b->definition) !=
                      QoXMLVal_IdentityConstraintDefinitionImpl::CategoryKeyref)
            continue;
        const QoSymbol& referenced = GetIdentityConstraintReferencedKey(b->definition);
        const QoSymbol& keyTable = elementTables.SetFind(referenced);
        // A keyref table exists only if a complete reference was stored, so an element without
        // references raises nothing here, even when its key has no table.
        if (!keyTable.GetPointer())
            RaiseValidationError(k_Schema_cvc_identity_constraint, tableUnit, __LINE__,
                                 u"4.3-referenced-key-not-found",
                                 QoXMLValidatorExceptionValue::Make(referenced, ItemSymbolOf(element)), owner,
                                 element, b->definition, referenced);
        for (const QoSymbol& k : b->ownEntries)
        {
            QoSymbol conflict;
            if (FindForKeyref(keyTable, k, conflict))
                continue;
            QoSymbol text;
            k.GetValueText(text);
            QoSymbol nodes;
            // After an ambiguous match the error names both clashing nodes by their first fields;
            // after a plain miss the conflict is empty and so is the pair.
            if (const QoXMLVal_IdentityConstraintBindingPropagatedImpl* p = PropagatedOf(conflict))
                nodes = QoSymbol::MakePair(ItemSymbolOf(FirstFieldNode(p->keySequence)),
                                           ItemSymbolOf(FirstFieldNode(p->conflict)));
            // Reported at the element whose fields found no key.
            const QoXMLVal_KeySequenceImpl* sequence = KeySequenceOf(k);
            // Prefers the selected element, then the first field's node, and at the call below the
            // closing element when neither is known.
            QoXMLData* at = sequence && sequence->selected ? sequence->selected : FirstFieldNode(k);
            RaiseValidationError(k_Schema_cvc_identity_constraint, tableUnit, __LINE__, u"4.3-key-sequence-not-found",
                                 QoXMLValidatorExceptionValue::Make(nodes, text), owner, at ? at : element,
                                 b->definition, referenced);
        }
    }
}

// Hands over the tables of an element that EndElement has closed. They are removed on the way, so
// a second call for the same element gives the empty symbol, as does one for an element without
// scopes.
QoSymbol QoXMLVal_XPathStack::TakeTable(QoXMLData* element)
{
    auto it = finished.find(element);
    if (it == finished.end())
        return QoSymbol();
    QoSymbol out = it->second;
    finished.erase(it);
    return out;
}
