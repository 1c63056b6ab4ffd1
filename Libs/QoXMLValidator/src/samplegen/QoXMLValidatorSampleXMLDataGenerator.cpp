/*
 * Chooses the text values that fill a generated sample XML document, so that each suits the schema
 * component or DTD attribute definition it stands for. AssignSample looks at the kind of component
 * and hands over to a method for DTD attributes, IDs, IDREFs, atomic types, lists, unions or plain
 * text. Candidates come from annotation examples, a requested value, enumerations, patterns and
 * finally the remaining facets; an Enumerator decides which candidate of a list is taken, and
 * ValidateCandidate or IsValidFor checks most of them against the type. One generator object
 * serves a whole run: the used IDs, the IDREF values still waiting for an ID, the ID counter and
 * the cached hints and pattern values carry over from call to call, so the order in which samples
 * are requested affects the results. Failure is reported either by a false return or by the
 * NoValue marker, and the two mean different things to the callers.
 */
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLDataGenerator.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace
{
using U16 = std::u16string;

// Base chains are acyclic once a schema has loaded; the cap only keeps a damaged one finite.
constexpr size_t sampleChainLimit = 4096;
// Longest bound an integer range expression is written for.
constexpr size_t rangeDigitLimit = 512;

U16 SampleText(const QoSymbol& s)
{
    // A null symbol and an empty one both give the empty string, so a caller that must tell them
    // apart has to test the pointer itself.
    return s.GetPointer() && s.c_str() ? U16(s.c_str()) : U16();
}

// A counted handle to a component reached by pointer (the pointer constructor would adopt it).
QoSymbol SampleHandle(QoSymbolImpl* component)
{
    QoSymbol handle;
    handle = component;
    return handle;
}

bool SampleIsEmpty(const QoSymbol& s)
{
    return !s.GetPointer() || !s.c_str() || !*s.c_str();
}

// A facet's value as a count; values past 64 bits saturate. False for no number.
bool SampleCount(const QoSymbol& value, uint64_t& out)
{
    // Leading plus signs are skipped, a text with no digits after them is refused, and so is any
    // other character, a minus sign or a decimal point included. out is written only on success,
    // so a caller's default survives a failure.
    const U16 text = SampleText(value);
    size_t i = 0;
    while (i < text.size() && text[i] == u'+')
        ++i;
    if (i == text.size())
        return false;
    uint64_t n = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        // Two guards keep the sum from wrapping. Once n exceeds a tenth of the maximum it becomes
        // the maximum and stays there for the remaining digits; otherwise the product is capped
        // nine below the maximum, which leaves room for the largest digit.
        n = n > UINT64_MAX / 10 ? UINT64_MAX : std::min<uint64_t>(UINT64_MAX - 9, n * 10) + (text[i] - u'0');
    }
    out = n;
    return true;
}

bool IsSchemaNamespaceSymbol(const QoSymbol& ns)
{
    return SampleText(ns) == XMLSchemaNamespace;
}

// A facet that a type declares or inherits; with userOnly, none that a built-in type declares.
QoXMLVal_FacetImpl* SampleFacet(const QoXMLVal_SimpleTypeDefinitionImpl* type, const char16_t* name,
                                bool userOnly)
{
    QoXMLVal_FacetImpl* f = type ? type->GetFacet(name, false) : nullptr;
    // A facet without an owner type counts as a built-in one here, since nothing shows that a
    // user's type declared it.
    if (f && userOnly && (!f->ownerType || f->ownerType->IsBuiltin()))
        return nullptr;
    return f;
}

bool SampleFacetCount(const QoXMLVal_SimpleTypeDefinitionImpl* type, const char16_t* name, bool userOnly,
                      uint64_t& out)
{
    QoXMLVal_FacetImpl* f = SampleFacet(type, name, userOnly);
    return f && SampleCount(f->value, out);
}

int PrimitiveCode(const QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    // 0 stands for a missing type or one without a primitive type, and callers compare it with
    // real codes without a separate null test.
    const QoXMLVal_SimpleTypeDefinitionImpl* primitive = type ? type->GetPrimitiveTypeDefinition() : nullptr;
    return primitive ? primitive->GetBuiltinTypeCode() : 0;
}

const std::vector<QoSymbol>& AnnotationExamples(const QoSymbol& annotation)
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::vector<QoSymbol> none;
    if (!annotation.GetPointer() || !annotation.IsKindOf(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
        return none;
    return static_cast<QoXMLVal_AnnotationImpl*>(annotation.GetPointer())->exampleValues;
}

// The element whose declarations hold the prefixes of a schema document.
QoXMLData* SchemaRootElement(QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    QoXMLVal_SchemaComponentImpl* schema = type ? type->GetSchema() : nullptr;
    // The schema's node may be the document rather than its root element; then the first child
    // element is taken. The result is null when there is no schema or no element, and callers then
    // leave prefixes as they are.
    QoXMLData* node = schema ? schema->node : nullptr;
    if (node && !node->IsElement())
        node = node->GetFirstChildElement();
    return node;
}

// ---- decimal integers as digit strings ----

struct SampleInteger
{
    bool negative = false;
    U16 digits; // no leading zeros; "0" for zero
};

void TrimZeros(U16& digits)
{
    // An empty string becomes "0" as well, which IntegerBound needs for a text such as ".5" that
    // has no digits before the point.
    const size_t first = digits.find_first_not_of(u'0');
    digits = first == U16::npos ? U16(u"0") : digits.substr(first);
}

// |n| + 1 or |n| - 1 on the digits (the magnitude of a non-zero number for the decrement).
void AddOne(U16& digits)
{
    // Works from the last digit and carries to the left: "199" turns both nines into zeros and
    // ends at "200". When every digit was a nine the loop runs out with only zeros, as "00" for
    // "99", and the inserted 1 makes "100".
    for (size_t i = digits.size(); i-- > 0;)
    {
        if (digits[i] != u'9')
        {
            ++digits[i];
            return;
        }
        digits[i] = u'0';
    }
    digits.insert(digits.begin(), u'1');
}

void SubtractOne(U16& digits)
{
    // Borrows from the right: "100" becomes "099", and the trim leaves "99". Zero must not be
    // passed, because the borrow would find no digit to take from and "0" would turn into "9";
    // Increment and Decrement keep to that.
    for (size_t i = digits.size(); i-- > 0;)
    {
        if (digits[i] != u'0')
        {
            --digits[i];
            break;
        }
        digits[i] = u'9';
    }
    TrimZeros(digits);
}

void Increment(SampleInteger& n)
{
    // Moving a negative number up shrinks its magnitude. When -1 reaches zero the sign is dropped,
    // so that zero has a single form and the range patterns need not deal with a negative zero.
    if (!n.negative)
        AddOne(n.digits);
    else
    {
        SubtractOne(n.digits);
        if (n.digits == u"0")
            n.negative = false;
    }
}

void Decrement(SampleInteger& n)
{
    // The mirror of Increment. Zero is handled apart, since SubtractOne cannot take it: it becomes
    // -1 by setting the sign and the digit directly.
    if (n.negative)
        AddOne(n.digits);
    else if (n.digits == u"0")
    {
        n.negative = true;
        n.digits = u"1";
    }
    else
        SubtractOne(n.digits);
}

// The bound as the nearest integer on the allowed side: rounded up for a lower bound, down for an
// upper one, then stepped past it when exclusive. False for a text that is no decimal number.
bool IntegerBound(const QoSymbol& bound, bool lower, bool exclusive, SampleInteger& out)
{
    const U16 text = SampleText(bound);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // The text is split at the point into two digit strings, so a bound of any length is handled
    // without a numeric type. Text left over after the digits, such as an exponent, makes the
    // whole bound unusable, as does a text with no digits at all.
    U16 whole, fraction;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        whole += text[i];
    if (i < text.size() && text[i] == u'.')
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            fraction += text[i];
    if (i != text.size() || (whole.empty() && fraction.empty()))
        return false;
    TrimZeros(whole);
    out.digits = whole;
    // A negative text whose whole part is zero, such as "-0.5", is stored as plain 0. The rounding
    // below therefore looks at the sign read from the text and not at out.negative: as an upper
    // bound, "-0.5" has to become -1.
    out.negative = negative && whole != u"0";
    const bool fractional = fraction.find_first_not_of(u'0') != U16::npos;
    // Examples: a lower bound of 2.5 truncates to 2 and is raised to 3, while -2.5 truncates to
    // -2, which already lies above it. As upper bounds, 2.5 stays at 2 and -2.5 is lowered to -3.
    // A fraction of zeros only, as in "5.0", counts as a whole number and falls through to the
    // exclusive step.
    if (fractional)
    {
        // Truncation moved a positive number down and a negative one up.
        if (lower && !negative)
            Increment(out);
        else if (!lower && negative)
            Decrement(out);
        return true; // already strictly inside
    }
    // Only a whole bound can itself be an integer that the exclusive facet rules out: an exclusive
    // lower bound of 5 becomes 6, an exclusive upper bound of 5 becomes 4.
    if (exclusive)
        lower ? Increment(out) : Decrement(out);
    return true;
}

U16 Number(size_t n)
{
    const std::string s = std::to_string(n);
    return U16(s.begin(), s.end());
}

// A compiled pattern symbol of the text; empty when it does not compile.
QoSymbol CompileSamplePattern(const U16& text)
{
    QoSymbol compiled;
    // The symbol must own a regexp implementation before the compile call, which fills it in. The
    // error position is required by the call but not used, since a failed compile is reported only
    // as an empty symbol.
    compiled._SetImpl(new QoXSDatatype_regexpImpl());
    const char16_t* errorPos = nullptr;
    if (!CompileRegexpSymbol(compiled, QoSymbol(text), &errorPos, false))
        return QoSymbol();
    return compiled;
}

// n octets of "a" as the binary type writes them.
U16 EncodedOctets(int primitive, uint64_t n)
{
    U16 out;
    // Length facets of the binary types count octets and not characters, so a plain run of n
    // letters would have the wrong length. In hexadecimal each octet takes two characters: 3
    // octets give "616161".
    if (primitive == QoXSHexBinary)
    {
        for (uint64_t i = 0; i < n; ++i)
            out += u"61";
        return out;
    }
    // Base64 writes three octets as four characters and pads the rest: 3 octets give "YWFh", 4
    // give "YWFhYQ==" and 5 give "YWFhYWE=".
    for (uint64_t i = 0; i + 3 <= n; i += 3)
        out += u"YWFh";
    if (n % 3 == 1)
        out += u"YQ==";
    else if (n % 3 == 2)
        out += u"YWE=";
    return out;
}

// Texts of the date and time types whose fields are all in range (days to 28, so in every month), and
// URIs as RFC 2396 has them, for steering pattern samples; empty for other types.
U16 ValueShape(int primitive)
{
    const U16 zone = u"(Z|[+\\-](0[0-9]|1[0-3]):[0-5][0-9])?";
    // The year has at least four digits, and its alternatives together leave out 0000. The zone
    // stops at 13:59, and the clock leaves out 24:00:00, so some legal values are missing; that
    // does no harm, because the shape is only tried first and dropped when it yields nothing.
    const U16 year = u"-?([1-9][0-9]{3,}|0[1-9][0-9]{2}|00[1-9][0-9]|000[1-9])";
    const U16 month = u"(0[1-9]|1[0-2])";
    const U16 day = u"(0[1-9]|1[0-9]|2[0-8])";
    const U16 clock = u"([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](\\.[0-9]+)?";
    switch (primitive)
    {
    case QoXSDateTime:
        return year + u"-" + month + u"-" + day + u"T" + clock + zone;
    case QoXSTime:
        return clock + zone;
    case QoXSDate:
        return year + u"-" + month + u"-" + day + zone;
    case QoXSGYearMonth:
        return year + u"-" + month + zone;
    case QoXSGYear:
        return year + zone;
    case QoXSGMonthDay:
        return u"--" + month + u"-" + day + zone;
    case QoXSGDay:
        return u"---" + day + zone;
    case QoXSGMonth:
        return u"--" + month + zone;
    // A scheme begins with a letter; without one, no colon may come before a slash.
    case QoXSAnyURI:
        return u"[a-zA-Z][a-zA-Z0-9+.\\-]*:.*|[^:]*";
    default:
        return U16();
    }
}

U16 DigitRun(uint64_t n)
{
    // Counts 1 to 9 and starts over, so 11 digits give "12345678912". No digit is a zero, which
    // matters for the digit facets: a leading or trailing zero would not count as a significant
    // digit.
    U16 out;
    for (uint64_t i = 0; i < n; ++i)
        out += static_cast<char16_t>(u'1' + i % 9);
    return out;
}
} // namespace

// ---- candidate policies ----

class QoXMLValidatorSampleXMLDataGenerator::AcceptAllEnumerator : public Enumerator
{
public:
    // Takes the first candidate unchecked; plain text has no type to validate against.
    bool Accept(QoSymbol&) override { return true; }
};

// Candidate policy for ID values. A value that an earlier IDREF is waiting for is accepted at
// once, since taking it gives that reference its target; the first other usable value is only
// remembered and is taken by Fallback when the list holds no awaited one. With the candidates "a"
// and "b" and "b" pending, "b" wins although "a" comes first. Accept and Fallback both change the
// generator's ID sets, so a value they return must really be used.
class QoXMLValidatorSampleXMLDataGenerator::IDEnumerator : public Enumerator
{
public:
    IDEnumerator(QoXMLValidatorSampleXMLDataGenerator& g, QoXMLVal_SimpleTypeDefinitionImpl* type)
        : g(g), type(type)
    {
    }
    void Reset() override { remembered = QoSymbol(), hasRemembered = false; }
    bool Accept(QoSymbol& candidate) override
    {
        const U16 text = SampleText(candidate);
        // An ID value may occur only once in a document, so a used one is refused before the
        // costlier validation.
        if (g.usedIDs.count(text) || !g.IsValidFor(type, candidate))
            return false;
        if (g.pendingIDREFs.erase(text))
        {
            // A pending value taken by an ID is an ID from now on: no second ID may take it.
            g.usedIDs.insert(text);
            return true;
        }
        if (!hasRemembered)
            remembered = candidate, hasRemembered = true;
        return false;
    }
    bool Fallback(QoSymbol& out) override
    {
        if (!hasRemembered)
            return false;
        out = remembered;
        g.usedIDs.insert(SampleText(remembered));
        return true;
    }

private:
    QoXMLValidatorSampleXMLDataGenerator& g;
    QoXMLVal_SimpleTypeDefinitionImpl* type;
    QoSymbol remembered;
    bool hasRemembered = false;
};

// Candidate policy for IDREF values, the counterpart of IDEnumerator. A value that an ID holds, or
// that another reference already waits for, is preferred because it adds no new obligation.
// Otherwise Fallback takes the first valid candidate and records it as pending, so that a later ID
// sample can take it and resolve the reference.
class QoXMLValidatorSampleXMLDataGenerator::IDREFEnumerator : public Enumerator
{
public:
    IDREFEnumerator(QoXMLValidatorSampleXMLDataGenerator& g, QoXMLVal_SimpleTypeDefinitionImpl* type)
        : g(g), type(type)
    {
    }
    void Reset() override { remembered = QoSymbol(), hasRemembered = false; }
    bool Accept(QoSymbol& candidate) override
    {
        if (!g.IsValidFor(type, candidate))
            return false;
        const U16 text = SampleText(candidate);
        if (g.usedIDs.count(text) || g.pendingIDREFs.count(text))
            return true;
        if (!hasRemembered)
            remembered = candidate, hasRemembered = true;
        return false;
    }
    bool Fallback(QoSymbol& out) override
    {
        if (!hasRemembered)
            return false;
        out = remembered;
        g.pendingIDREFs.insert(SampleText(remembered));
        return true;
    }

private:
    QoXMLValidatorSampleXMLDataGenerator& g;
    QoXMLVal_SimpleTypeDefinitionImpl* type;
    QoSymbol remembered;
    bool hasRemembered = false;
};

// Candidate policy for the other types: the first candidate that validates wins. For QName and
// NOTATION types the check also rewrites the candidate's prefix, which is why Accept takes it by
// non-const reference. With noSpace, a valid candidate that contains a space is refused too.
class QoXMLValidatorSampleXMLDataGenerator::ImplicitEnumerator : public Enumerator
{
public:
    ImplicitEnumerator(QoXMLValidatorSampleXMLDataGenerator& g, QoXMLVal_SimpleTypeDefinitionImpl* type,
                       bool noSpace)
        : g(g), type(type), noSpace(noSpace)
    {
    }
    bool Accept(QoSymbol& candidate) override
    {
        if (!g.ValidateCandidate(type, candidate, IsQNameOrNotationType(type)))
            return false;
        return !noSpace || SampleText(candidate).find(u' ') == U16::npos;
    }

private:
    QoXMLValidatorSampleXMLDataGenerator& g;
    QoXMLVal_SimpleTypeDefinitionImpl* type;
    bool noSpace;
};

bool QoXMLValidatorSampleXMLDataGenerator::EnumerationProcessor::Choose(
    const std::vector<QoSymbol>& candidates, QoSymbol& out)
{
    // The result has three outcomes. False means the list was empty and out is untouched; true
    // with NoValue means there were candidates but none was acceptable; true with any other value
    // is a choice. Callers that treat a list as binding, such as an enumeration, rely on telling
    // the first two apart.
    if (candidates.empty())
        return false;
    // Clears the value remembered from an earlier list, so that Fallback cannot return a candidate
    // that is not in this one.
    enumerator.Reset();
    for (const QoSymbol& c : candidates)
    {
        // The policy may rewrite a candidate (a QName's prefix); the list keeps its own.
        QoSymbol candidate = c;
        if (enumerator.Accept(candidate))
        {
            out = candidate;
            return true;
        }
    }
    if (!enumerator.Fallback(out))
        out = generator.NoValue();
    return true;
}

// ---- run state ----

QoXMLValidatorSampleXMLDataGenerator::~QoXMLValidatorSampleXMLDataGenerator()
{
    // Gives back the reference taken when ValidateCandidate created the store; a run that never
    // needed a scratch element has none.
    if (scratchStore)
        scratchStore->ReleaseRef();
}

const QoSymbol& QoXMLValidatorSampleXMLDataGenerator::NoValue() const
{
    // Serves a generator that works without an owner. It is static because IsNoValue compares
    // pointers: each call has to hand out the same symbol.
    static const QoSymbol alone(u"x");
    return owner ? owner->GetNoValue() : alone;
}

bool QoXMLValidatorSampleXMLDataGenerator::IsNoValue(const QoSymbol& value) const
{
    // Compares identity and not text, so the marker must be passed on as it is and never rebuilt
    // from its characters.
    return value.GetPointer() == NoValue().GetPointer();
}

bool QoXMLValidatorSampleXMLDataGenerator::HintsEnabled() const
{
    return !owner || owner->GetSettings().useSampleValueHints;
}

void QoXMLValidatorSampleXMLDataGenerator::SetContextElement(QoXMLData* node)
{
    // Namespace declarations are looked up on elements, so an attribute is replaced by its parent.
    // Only a plain pointer is kept, and ValidateCandidate later walks from it to the root: the
    // node has to stay alive until the context is set again or no more QName values are checked.
    if (node && node->IsAttribute())
        node = node->GetParent();
    contextElement = node;
}

// ---- hints ----

const QoXMLValidatorSampleXMLDataGenerator::HintEntry&
QoXMLValidatorSampleXMLDataGenerator::GetSampleValueHints(const QoSymbol& component)
{
    static const HintEntry none;
    if (!component.GetPointer())
        return none;
    // Hints are gathered once per component and found again by its address. The entry is created
    // before it is filled, so a component without examples or of another kind leaves an empty
    // entry and is not examined again.
    auto [at, inserted] = hints.try_emplace(component.GetPointer());
    if (!inserted)
        return at->second;
    HintEntry& entry = at->second;
    // The entry holds the component itself, so that its address, which is the key, cannot pass to
    // another component while the cache exists.
    entry.holder = component;
    if (QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(component))
    {
        // An enumeration facet without a value stands for the empty string. It is stored as an
        // empty symbol and not as a null one, so the entry still counts as a candidate and the
        // list does not look empty.
        for (const QoSymbol& f : simple->enumerations)
            if (QoXMLVal_FacetImpl* facet = AsFacet(f))
                entry.enumerationValues.push_back(facet->value.GetPointer() ? facet->value : QoSymbol(u""));
        entry.exampleValues = AnnotationExamples(simple->annotation);
    }
    else if (QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(component))
    {
        // A complex type can carry several annotations; their examples are joined in order, so the
        // first annotation's examples are tried first.
        for (const QoSymbol& a : complex->annotations)
        {
            const std::vector<QoSymbol>& examples = AnnotationExamples(a);
            entry.exampleValues.insert(entry.exampleValues.end(), examples.begin(), examples.end());
        }
    }
    else if (QoXMLVal_ElementDeclarationImpl* element = AsElementDeclaration(component))
        entry.exampleValues = AnnotationExamples(element->annotation);
    else if (QoXMLVal_AttributeDeclarationImpl* attribute = AsAttributeDeclaration(component))
        entry.exampleValues = AnnotationExamples(attribute->annotation);
    return entry;
}

QoSymbol QoXMLValidatorSampleXMLDataGenerator::FindComplexTypeWithSampleHints(const QoSymbol& complexType)
{
    // Returns the type itself or its nearest base with example values, and a null symbol when
    // there is none. The walk ends at anyType and at a type that is its own base, which would
    // otherwise repeat until the step limit.
    QoSymbol at = complexType;
    for (size_t steps = 0; steps < sampleChainLimit; ++steps)
    {
        QoXMLVal_ComplexTypeDefinitionImpl* type = AsComplexType(at);
        if (!type || type->IsAnyType())
            break;
        if (!GetSampleValueHints(at).exampleValues.empty())
            return at;
        if (type->GetBaseType().GetPointer() == at.GetPointer())
            break;
        at = type->GetBaseType();
    }
    return QoSymbol();
}

bool QoXMLValidatorSampleXMLDataGenerator::IsQNameOrNotationType(
    const QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    const int code = PrimitiveCode(type);
    return code == QoXSQName || code == QoXSNOTATION;
}

bool QoXMLValidatorSampleXMLDataGenerator::HoldsQNameValues(const QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    // Depth-bounded: a schema that loaded has no circular list or union, but a bound costs nothing.
    std::vector<std::pair<const QoXMLVal_SimpleTypeDefinitionImpl*, int>> pending{{type, 0}};
    while (!pending.empty())
    {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        if (!at || depth > 32)
            continue;
        if (at->GetVariety() == VarietyList)
            pending.emplace_back(at->GetItemTypeDefinition(), depth + 1);
        else if (at->GetVariety() == VarietyUnion)
            for (const QoXMLVal_SimpleTypeDefinitionImpl* member : at->GetMemberTypeDefinitions())
                pending.emplace_back(member, depth + 1);
        else if (IsQNameOrNotationType(at))
            return true;
    }
    return false;
}

QoSymbol QoXMLValidatorSampleXMLDataGenerator::AdjustQNameWords(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                                const QoSymbol& value)
{
    // Rewrites the prefixes in a text of several words from those the schema document declares to
    // those the generated document uses. If the schema binds "p" to a namespace for which the
    // owner's map gives "q", "p:a b" becomes "q:a b". White space is copied as it stands, and the
    // original symbol is returned when nothing changed.
    QoXMLData* root = SchemaRootElement(type);
    const QoXMLDataScopeRecord::PrefixMap* declarations = root ? root->GetNamespaceDeclarations() : nullptr;
    if (!declarations || !owner)
        return value;
    const U16 text = SampleText(value);
    U16 out;
    bool changed = false;
    for (size_t at = 0; at < text.size();)
    {
        const auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
        if (space(text[at]))
        {
            out.push_back(text[at++]);
            continue;
        }
        size_t end = at;
        while (end < text.size() && !space(text[end]))
            ++end;
        const U16 word = text.substr(at, end - at);
        at = end;
        const size_t colon = word.find(u':');
        // Only a prefixed word is looked up. A word without a colon may belong to a list item or
        // union member that is no QName, so the default namespace is not applied to it, and a word
        // whose prefix the schema does not declare passes through unchanged.
        const auto declared =
            colon == U16::npos ? declarations->end() : declarations->find(word.substr(0, colon).c_str());
        if (declared == declarations->end())
        {
            out += word;
            continue;
        }
        const U16 prefix = owner->GetPrefixMap().GetPrefix(AttributeValueText(declared->second), true);
        const U16 local = word.substr(colon + 1);
        const U16 rebound = prefix.empty() ? local : prefix + u":" + local;
        changed |= rebound != word;
        out += rebound;
    }
    return changed ? QoSymbol(out) : value;
}

// ---- validation of candidates ----

void QoXMLValidatorSampleXMLDataGenerator::AdjustQNameSample(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                             QoSymbol& value, QoSymbol& prefix, QoSymbol& ns)
{
    if (!type)
        return;
    // White space is normalized before the split, or a leading space would become part of the
    // prefix and the look-up would fail. value keeps the normalized text even when no declaration
    // is found below.
    value = type->NormalizeValue(value, true);
    const U16 text = SampleText(value);
    const size_t colon = text.find(u':');
    const U16 given = colon == U16::npos ? U16() : text.substr(0, colon);
    const U16 local = colon == U16::npos ? text : text.substr(colon + 1);
    QoXMLData* root = SchemaRootElement(type);
    const QoXMLDataScopeRecord::PrefixMap* declarations = root ? root->GetNamespaceDeclarations() : nullptr;
    if (!declarations || !owner)
        return;
    // For a name without a colon, given is empty and the look-up asks for the default namespace
    // declaration; AdjustQNameWords does not do this. When nothing is declared, prefix and ns stay
    // empty, which tells ValidateCandidate that there is no new binding to declare.
    auto at = declarations->find(given.c_str());
    if (at == declarations->end())
        return;
    const QoSymbol space = AttributeValueText(at->second);
    const U16 newPrefix = owner->GetPrefixMap().GetPrefix(space, true);
    // The name is written with the prefix that the generated document's map assigns to the
    // namespace; an empty one means the bare local name. The caller gets the prefix and namespace
    // as well, because the new binding may not yet be in scope at the context element.
    value = QoSymbol(newPrefix.empty() ? local : newPrefix + u":" + local);
    prefix = QoSymbol(newPrefix);
    ns = space;
}

bool QoXMLValidatorSampleXMLDataGenerator::ValidateCandidate(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                             QoSymbol& candidate, bool qnameTreatment,
                                                             bool validate)
{
    if (!type)
        return false;
    QoSymbol prefix, ns;
    // The rewrite happens before the validate test, so a caller can pass false for validate to get
    // only the adjusted prefix. It also means that candidate may have changed even when the result
    // is false; callers that need the original pass a copy.
    if (qnameTreatment)
        AdjustQNameSample(type, candidate, prefix, ns);
    if (!validate)
        return true;
    // QName values resolve their prefixes through the validator's instance context: a scratch
    // element that holds the declarations in scope at the context element and the one just chosen.
    auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(type->validator);
    QoXMLData* scratch = nullptr;
    QoXMLData* savedContext = nullptr;
    // The scratch element is needed for every QName or NOTATION check, even when the prefix was
    // not rewritten, as with a datatype's own sample text.
    if (schemaValidator && (qnameTreatment || IsQNameOrNotationType(type)))
    {
        // The store is created on first use and kept for the run; each scratch element is deleted
        // again after its check.
        if (!scratchStore)
        {
            scratchStore = new QoXMLDataStore();
            scratchStore->AddRef();
        }
        scratch = new QoXMLDataElement(u"sample", nullptr, scratchStore);
        // The binding just chosen is declared first, so the loop below finds its prefix taken and
        // cannot replace it with an outer declaration. An empty prefix is written as the default
        // declaration, xmlns.
        if (!SampleIsEmpty(ns))
            scratch->AppendNewAttribute(
                SampleIsEmpty(prefix) ? u"xmlns" : (U16(u"xmlns:") + prefix.c_str()).c_str(), ns.c_str());
        // Nearest first: a declaration further out does not override a nearer one.
        for (const QoXMLData* n = contextElement; n; n = n->GetParent())
        {
            const QoXMLDataScopeRecord::PrefixMap* declared =
                n->IsElement() ? n->GetNamespaceDeclarations() : nullptr;
            if (!declared)
                continue;
            for (const auto& [p, attribute] : *declared)
            {
                // Fetched anew for each declaration, since the previous pass may have added one,
                // and null as long as the scratch element has none. Skipping a prefix already
                // present gives the nearest declaration precedence, as XML namespace scoping
                // requires.
                const QoXMLDataScopeRecord::PrefixMap* own = scratch->GetNamespaceDeclarations();
                if (own && own->count(p))
                    continue;
                scratch->AppendNewAttribute(*p ? (U16(u"xmlns:") + p).c_str() : u"xmlns",
                                            SampleText(AttributeValueText(attribute)).c_str());
            }
        }
        // The validator may be in the middle of another element with a context of its own. It is
        // saved here and put back after the check, before the scratch element is deleted, so the
        // validator does not keep a pointer to a deleted element.
        savedContext = schemaValidator->GetInstanceNamespaceContext();
        schemaValidator->SetInstanceNamespaceContext(scratch);
    }
    const bool valid = IsValidFor(type, candidate);
    if (scratch)
    {
        schemaValidator->SetInstanceNamespaceContext(savedContext);
        scratch->DeleteSelf();
    }
    return valid;
}

bool QoXMLValidatorSampleXMLDataGenerator::IsValidFor(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                      const QoSymbol& value)
{
    if (!type)
        return false;
    // A refused candidate leaves its causes among the validator's pending records: they are no
    // failure of the user's document.
    std::vector<QoXMLValidatorException>* pending =
        type->validator ? type->validator->GetExceptionList() : nullptr;
    // Only records added by this check are cut off again; those that were already pending keep
    // their place. A null value is checked as the empty string.
    const size_t before = pending ? pending->size() : 0;
    const bool valid = type->ValidateValue(value.GetPointer() ? value : QoSymbol(u""), true, nullptr);
    if (pending && pending->size() > before)
        type->validator->TruncateExceptionList(before);
    return valid;
}

// ---- dispatch ----

bool QoXMLValidatorSampleXMLDataGenerator::AssignSample(const QoSymbol& component, QoSymbol& out,
                                                        const QoSymbol& requested, const QoSymbol& hint,
                                                        bool takeRequested, bool noSpace)
{
    // The return value says whether out holds a usable sample. requested is a value proposed by
    // the caller, or NoValue; takeRequested uses it without validation; hint is a component whose
    // example values are tried, such as the declaration that refers to the type.
    if (!component.GetPointer())
        return false;
    if (component.IsKindOf(QoXMLVal_AttlistDeclImpl::GetAttlistDeclClass()))
        return AssignSampleForDTDAttribute(*static_cast<QoXMLVal_AttlistDeclImpl*>(component.GetPointer()),
                                           out);
    if (QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(component))
    {
        switch (simple->GetVariety())
        {
        case VarietyAtomic:
        {
            const int code = simple->GetBuiltinTypeCode();
            // ID and IDREF types are separated from the other atomic types because their values
            // depend on the rest of the document and not on the type alone. An ID does not receive
            // the requested value, since using it could repeat an ID.
            if (IsDerivedFromBuiltinType(code, QoXSID))
                return AssignSampleForID(simple, out, hint);
            if (IsDerivedFromBuiltinType(code, QoXSIDREF))
                return AssignSampleForIDREF(simple, out, requested, hint, takeRequested);
            return AssignSampleForAtomicType(simple, out, requested, hint, takeRequested, noSpace);
        }
        case VarietyList:
            return AssignSampleForListType(simple, out, requested, hint, takeRequested);
        case VarietyUnion:
            return AssignSampleForUnionType(simple, out, requested, hint, takeRequested);
        default:
            return AssignPlainTextSample(out, requested, hint);
        }
    }
    if (component.IsKindOf(QoXMLVal_contentparticleImpl::GetContentParticleClass()))
    {
        const int32_t kind = QoXMLVal_contentparticle(component).GetGroupKind();
        // Of the content particles only the all and mixed kinds receive text; the others get
        // false, as there is no character data to choose for them.
        if (kind != QoContentModelAll && kind != QoContentModelMixed)
            return false;
        return AssignPlainTextSample(out, NoValue(), QoSymbol());
    }
    if (QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(component))
    {
        // A complex type without a content type is empty: success with a null value, which differs
        // from having no sample. With simple content the content type decides, and takeRequested
        // is passed as false, so a requested value is validated there.
        if (!complex->contentType.GetPointer())
        {
            out = QoSymbol();
            return true;
        }
        if (AsSimpleType(complex->contentType))
            return AssignSample(complex->contentType, out, requested, hint, false, false);
        return false;
    }
    return false;
}

bool QoXMLValidatorSampleXMLDataGenerator::AssignPlainTextSample(QoSymbol& out, const QoSymbol& requested,
                                                                 const QoSymbol& component)
{
    // The order is the requested value, then the first example of the given component, then the
    // word "text". Nothing is validated and the result is always true.
    if (!IsNoValue(requested))
    {
        out = requested;
        return true;
    }
    if (HintsEnabled() && component.GetPointer())
    {
        AcceptAllEnumerator all;
        QoSymbol chosen = NoValue();
        if (EnumerationProcessor(*this, all).Choose(GetSampleValueHints(component).exampleValues, chosen) &&
            !IsNoValue(chosen))
        {
            out = chosen;
            return true;
        }
    }
    out = QoSymbol(u"text");
    return true;
}

// ---- DTD attribute definitions ----

std::u16string QoXMLValidatorSampleXMLDataGenerator::NewIDValue()
{
    // Only finds a free value and does not reserve it: the caller has to add it to usedIDs or
    // pendingIDREFs itself.
    for (;;)
    {
        const U16 value = u"ID_" + Number(++idCounter);
        if (!usedIDs.count(value))
            return value;
    }
}

bool QoXMLValidatorSampleXMLDataGenerator::AssignSampleForDTDAttribute(QoXMLVal_AttlistDeclImpl& definition,
                                                                       QoSymbol& out)
{
    const int32_t type = definition.GetType();
    const int32_t kind = definition.GetDefaultKind();
    if (type == QoXSID)
    {
        // A pending IDREF value is taken first, unless an ID holds it already; else the next numbered
        // value no ID holds. Each is looked up once: taking it is the look-up.
        for (auto at = pendingIDREFs.begin(); at != pendingIDREFs.end();)
        {
            const bool taken = usedIDs.insert(*at).second;
            if (taken)
                out = QoSymbol(*at);
            // The entry is removed in both cases: a value taken here is no longer pending, and one
            // that an ID already holds needs no further ID. With "a" and "b" pending and "a" used,
            // "a" is dropped and "b" is returned.
            at = pendingIDREFs.erase(at);
            if (taken)
                return true;
        }
        for (;;)
        {
            // Inserted as a copy: the copy holds no spare capacity of the joined text.
            const U16 value = u"ID_" + Number(++idCounter);
            const auto [at, taken] = usedIDs.insert(value);
            if (taken)
            {
                out = QoSymbol(*at);
                return true;
            }
        }
    }
    // These types are handled before the general default branch, since the value has to point to
    // an ID. A fixed value must be used as declared and is noted as pending if no ID holds it.
    // Otherwise an existing ID is reused, then an awaited value, so that several references can
    // share one target; a new number is the last resort.
    if (type == QoXSIDREF || type == QoXSIDREFS)
    {
        if (kind == QoXMLVal_AttlistDeclImpl::DefaultFixed)
        {
            out = definition.GetDefaultValue();
            if (!usedIDs.count(SampleText(out)))
                pendingIDREFs.insert(SampleText(out));
        }
        else if (!usedIDs.empty())
            out = QoSymbol(*usedIDs.begin());
        else if (!pendingIDREFs.empty())
            out = QoSymbol(*pendingIDREFs.begin());
        else
        {
            const U16 value = NewIDValue();
            pendingIDREFs.insert(value);
            out = QoSymbol(value);
        }
        return true;
    }
    if (kind == QoXMLVal_AttlistDeclImpl::DefaultFixed || kind == QoXMLVal_AttlistDeclImpl::DefaultValue)
    {
        out = definition.GetDefaultValue();
        return true;
    }
    if (type == QoXSENTITY || type == QoXSENTITIES)
    {
        // Only the name of a declared unparsed entity is a value; without one there is none.
        if (unparsedEntities.empty())
            return false;
        out = unparsedEntities.front();
        return true;
    }
    // An enumerated attribute accepts only the listed tokens, so the first one in declaration
    // order is taken.
    if (!definition.GetEnumerationInOrder().empty())
    {
        out = definition.GetEnumerationInOrder().front();
        return true;
    }
    return AssignPlainTextSample(out, NoValue(), QoSymbol());
}

// ---- IDs and IDREFs of schema types ----

bool QoXMLValidatorSampleXMLDataGenerator::TryTypeEnumerations(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                               Enumerator& enumerator, QoSymbol& out)
{
    // Walks from the type to its bases and stops at the first one that has enumeration values,
    // whether or not one of them was acceptable. True with NoValue therefore means that the type
    // is enumerated but nothing in the list will do, and the caller has to test for it.
    QoXMLVal_SimpleTypeDefinitionImpl* at = type;
    for (size_t steps = 0; at && !at->IsAnySimpleType() && steps < sampleChainLimit;
         ++steps, at = at->GetBaseType())
        if (EnumerationProcessor(*this, enumerator)
                .Choose(GetSampleValueHints(SampleHandle(at)).enumerationValues, out))
            return true;
    return false;
}

bool QoXMLValidatorSampleXMLDataGenerator::TryTypeHints(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                        Enumerator& enumerator, QoSymbol& out)
{
    // Unlike an enumeration, examples do not limit the type's values. When none of a type's
    // examples is acceptable, the walk goes on to the base type instead of stopping.
    QoXMLVal_SimpleTypeDefinitionImpl* at = type;
    for (size_t steps = 0; at && !at->IsAnySimpleType() && steps < sampleChainLimit;
         ++steps, at = at->GetBaseType())
    {
        QoSymbol chosen = NoValue();
        if (EnumerationProcessor(*this, enumerator)
                .Choose(GetSampleValueHints(SampleHandle(at)).exampleValues, chosen) &&
            !IsNoValue(chosen))
        {
            out = chosen;
            return true;
        }
    }
    return false;
}

bool QoXMLValidatorSampleXMLDataGenerator::TryIDCandidates(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                           Enumerator& enumerator, QoSymbol& out,
                                                           const QoSymbol& hint, bool& settled)
{
    // settled tells the caller whether the return value is final. It is cleared only when neither
    // examples nor an enumeration decided the matter, and then the caller may make up a value.
    settled = true;
    if (HintsEnabled() && hint.GetPointer())
    {
        QoSymbol chosen = NoValue();
        if (EnumerationProcessor(*this, enumerator).Choose(GetSampleValueHints(hint).exampleValues, chosen) &&
            !IsNoValue(chosen))
        {
            out = chosen;
            return true;
        }
    }
    if (HintsEnabled() && TryTypeHints(type, enumerator, out))
        return true;
    QoSymbol chosen = NoValue();
    if (TryTypeEnumerations(type, enumerator, chosen))
    {
        // An enumerated type allows no value outside its list. If it lists only "a" and an ID
        // already holds "a", the result is a settled failure, because an invented ID could not be
        // valid.
        if (IsNoValue(chosen))
            return false;
        out = chosen;
        return true;
    }
    settled = false;
    return false;
}

bool QoXMLValidatorSampleXMLDataGenerator::AssignSampleForID(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                             QoSymbol& out, const QoSymbol& hint)
{
    IDEnumerator ids(*this, type);
    bool settled = false;
    const bool found = TryIDCandidates(type, ids, out, hint, settled);
    if (settled)
        return found;
    // A value that a reference already waits for is preferred to a new number, as it gives that
    // reference its target. The value must still be valid for this ID type, which may be narrower
    // than the type of the reference.
    for (const U16& pending : pendingIDREFs)
    {
        const QoSymbol candidate(pending);
        if (!usedIDs.count(pending) && IsValidFor(type, candidate))
        {
            // pending refers to an element of the set that the next line changes, so it is
            // recorded as used before it is erased. The erase also ends the use of the loop's
            // iterator, which is why the return has to follow.
            usedIDs.insert(pending);
            pendingIDREFs.erase(pending);
            out = candidate;
            return true;
        }
    }
    QoSymbol fresh(NewIDValue());
    // Numbered IDs may not meet the type's pattern or length: then a value made from those facets,
    // once (no second ID may take it).
    if (!IsValidFor(type, fresh) &&
        (!AssignSampleForAtomicType(type, fresh, NoValue(), QoSymbol(), false, false) ||
         usedIDs.count(SampleText(fresh))))
        return false;
    // NewIDValue and the atomic fallback do not record anything, so the ID is marked as used here.
    // It may happen to equal a value that a reference waits for, and is then no longer pending.
    usedIDs.insert(SampleText(fresh));
    pendingIDREFs.erase(SampleText(fresh));
    out = fresh;
    return true;
}

bool QoXMLValidatorSampleXMLDataGenerator::AssignSampleForIDREF(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                                QoSymbol& out, const QoSymbol& requested,
                                                                const QoSymbol& hint, bool takeRequested)
{
    const bool hasRequest = !IsNoValue(requested);
    // An IDREF value that an ID holds already needs no later ID; a pending one that an ID holds would
    // make a later ID sample a duplicate.
    auto keep = [&](const QoSymbol& value)
    {
        if (!usedIDs.count(SampleText(value)))
            pendingIDREFs.insert(SampleText(value));
    };
    // A value to be taken outright skips validation, but it is still entered as pending unless an
    // ID holds it, so that a later ID sample can match it.
    if (takeRequested && hasRequest)
    {
        out = requested;
        keep(out);
        return true;
    }
    IDREFEnumerator refs(*this, type);
    bool settled = false;
    const bool found = TryIDCandidates(type, refs, out, hint, settled);
    if (settled)
        return found;
    // Existing IDs are tried before pending values, since a reference to an ID already in the
    // document is resolved at once. Both are checked against this type, whose facets may exclude
    // them, and neither set has to change.
    for (const std::set<U16>* from : {&usedIDs, &pendingIDREFs})
        for (const U16& value : *from)
            if (IsValidFor(type, QoSymbol(value)))
            {
                out = QoSymbol(value);
                return true;
            }
    if (!hasRequest)
    {
        // The number is not compared with usedIDs: if an ID held this value and it were valid for
        // the type, the loop above would have returned it. When the facets refuse a numbered
        // value, one is built from the facets instead.
        QoSymbol fresh(u"ID_" + Number(++idCounter));
        if (!IsValidFor(type, fresh) &&
            !AssignSampleForAtomicType(type, fresh, NoValue(), QoSymbol(), false, false))
            return false;
        keep(fresh);
        out = fresh;
        return true;
    }
    out = requested;
    keep(out);
    return true;
}

// ---- simple types ----

bool QoXMLValidatorSampleXMLDataGenerator::AssignImplicitSampleForSimpleType(
    bool& found, QoXMLVal_SimpleTypeDefinitionImpl* type, QoSymbol& out, const QoSymbol& requested,
    const QoSymbol& hint, bool takeRequested, bool noSpace)
{
    // The return value says whether the question is settled, and found whether out holds a value.
    // Settled without a value happens for an enumerated type with no acceptable entry; an
    // unsettled result lets the caller go on to the other facets. The order is a value to be taken
    // outright, the hint's examples, the type's examples, the requested value if valid, the
    // enumerations and then the patterns.
    found = false;
    const bool qname = IsQNameOrNotationType(type);
    if (takeRequested && !IsNoValue(requested))
    {
        QoSymbol value = requested;
        // Called only for the prefix rewrite, with validation off, so the result carries no
        // information. Lists and unions that contain QNames are rewritten word by word instead.
        if (qname)
            ValidateCandidate(type, value, true, false);
        else if (HoldsQNameValues(type))
            value = AdjustQNameWords(type, value);
        out = value;
        found = true;
        return true;
    }
    ImplicitEnumerator implicit(*this, type, noSpace);
    if (HintsEnabled())
    {
        QoSymbol chosen = NoValue();
        if (hint.GetPointer() &&
            EnumerationProcessor(*this, implicit).Choose(GetSampleValueHints(hint).exampleValues, chosen) &&
            !IsNoValue(chosen))
        {
            out = chosen;
            found = true;
            return true;
        }
        if (TryTypeHints(type, implicit, out))
        {
            found = true;
            return true;
        }
    }
    if (!IsNoValue(requested))
    {
        QoSymbol value = requested;
        if (ValidateCandidate(type, value, qname))
        {
            out = value;
            found = true;
            return true;
        }
    }
    QoSymbol chosen = NoValue();
    if (TryTypeEnumerations(type, implicit, chosen))
    {
        // An enumeration settles the matter even when nothing was acceptable: a value built from
        // patterns or other facets would lie outside the list.
        found = !IsNoValue(chosen);
        if (found)
            out = chosen;
        return true;
    }
    // Patterns come after enumerations and before the remaining facets. The value is kept per
    // type, so each later use of the type in the run that gets this far receives the same text
    // without building the automaton again.
    auto cached = patternValues.find(type);
    if (cached != patternValues.end())
    {
        out = cached->second;
        found = true;
        return true;
    }
    // A type's automaton is built once a run, whether or not it gave a value.
    QoSymbol generated;
    if (patternFailures.count(type) || !GeneratePatternValue(type, generated))
    {
        patternFailures.insert(type);
        return false;
    }
    patternValues.emplace(type, generated);
    out = generated;
    found = true;
    return true;
}

bool QoXMLValidatorSampleXMLDataGenerator::GeneratePatternValue(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                                QoSymbol& out)
{
    QoSymbol automaton;
    // The type's own patterns must all hold; the expressions made from its other facets only steer
    // the sample, so one beyond the engine's budget is left out (the value is checked at the end).
    auto add = [&](const U16& expression, bool required)
    {
        QoSymbol compiled = CompileSamplePattern(expression);
        if (!compiled.GetPointer())
            return !required;
        if (!automaton.GetPointer())
        {
            automaton = compiled;
            return true;
        }
        // The intersection is made in a second symbol and replaces the automaton only when it has
        // a compiled result. An optional expression that cannot be combined thus leaves the
        // automaton as it was, while a required one makes the whole attempt fail.
        QoSymbol both = automaton;
        IntersectRegexpSymbols(both, compiled);
        if (!GetCompiledRegexp(both))
            return !required;
        automaton = both;
        return true;
    };
    QoXMLVal_SimpleTypeDefinitionImpl* at = type;
    for (size_t steps = 0; at && !at->IsAnySimpleType() && steps < sampleChainLimit;
         ++steps, at = at->GetBaseType())
    {
        if (at->patterns.empty() || at->IsBuiltin() || IsSchemaNamespaceSymbol(at->GetTargetNamespace()))
            continue;
        // Patterns declared by one type are alternatives and are joined with "|", so "a+" and "b+"
        // become "a+|b+". Each derivation step must hold in addition, so every type of the chain
        // is added as a separate expression and intersected.
        U16 joined;
        for (const QoSymbol& f : at->patterns)
            if (QoXMLVal_FacetImpl* facet = AsFacet(f))
                joined += (joined.empty() ? U16() : U16(u"|")) + SampleText(facet->value);
        // A pattern the type compiled compiles here too; one that does not leaves the type alone.
        if (!add(joined, true))
            return false;
    }
    // Without a pattern from a user's type there is nothing to generate, and the simpler facet
    // rules of the callers take over.
    if (!automaton.GetPointer())
        return false;
    // A collapsed value loses its leading and trailing spaces, and a list its separators there: the
    // sample begins and ends with something else (or is empty).
    QoXMLVal_FacetImpl* whiteSpace = SampleFacet(type, u"whiteSpace", false);
    if (type->GetVariety() == VarietyList || (whiteSpace && SampleText(whiteSpace->value) == u"collapse"))
        add(u"([^ \\t\\n\\r]([^\\t\\n\\r]*[^ \\t\\n\\r])?)?", false);
    uint64_t n = 0;
    // A list's lengths count items: so many runs of non-space characters.
    const bool list = type->GetVariety() == VarietyList;
    auto lengthExpression = [&](uint64_t count, bool atLeast)
    {
        // For other types each character counts, and [\d\D] matches any character, line breaks
        // included. For a list of exactly 3 items the expression is one run of non-space
        // characters followed by {2} further runs, each after a single space. Zero items cannot be
        // written that way: exactly zero is the empty expression, and at least zero allows
        // anything.
        if (!list)
            return u"[\\d\\D]{" + Number(count) + (atLeast ? u",}" : u"}");
        if (count == 0)
            return atLeast ? U16(u"[\\d\\D]*") : U16(u"");
        return u"[^ \\t\\n\\r]+( [^ \\t\\n\\r]+){" + Number(count - 1) + (atLeast ? u",}" : u"}");
    };
    if (SampleFacetCount(type, u"length", false, n))
    {
        // Gives up the whole pattern value and not just this expression: every valid text would
        // have to be longer than the limit.
        if (n > maxSampleLength)
            return false;
        add(lengthExpression(n, false), false);
    }
    else if (SampleFacetCount(type, u"minLength", false, n))
    {
        if (n > maxSampleLength)
            return false;
        add(lengthExpression(n, true), false);
    }
    QoXMLVal_FacetImpl* fraction = SampleFacet(type, u"fractionDigits", false);
    // The range expressions describe whole numbers, so they apply only to decimals without
    // fraction digits. Facets of the built-in types are included here, so the fractionDigits of 0
    // that integer declares is found for types derived from it.
    if (PrimitiveCode(type) == QoXSDecimal && fraction && SampleCount(fraction->value, n) && n == 0)
    {
        struct Range
        {
            const char16_t* name;
            bool lower;
            bool exclusive;
        };
        // Without these expressions the pattern \d+ with a minInclusive of 10 would produce a
        // one-digit sample that validation refuses; with them the shortest match is "10". A bound
        // for which no expression can be made is left out.
        for (const Range& r : {Range{u"minInclusive", true, false}, Range{u"minExclusive", true, true},
                               Range{u"maxInclusive", false, false}, Range{u"maxExclusive", false, true}})
            if (QoXMLVal_FacetImpl* f = SampleFacet(type, r.name, false))
            {
                const U16 expression =
                    r.lower ? MinValuePattern(f->value, r.exclusive) : MaxValuePattern(f->value, r.exclusive);
                if (!expression.empty())
                    add(expression, false);
            }
        // Past a hundred digits the limit leaves every short sample alone, and the expression would
        // cost more than it steers.
        if (SampleFacetCount(type, u"totalDigits", false, n) && n <= 100)
            add(u"[+-]?0*[0-9]{1," + Number(n) + u"}", false);
    }
    // Generates one text from an automaton and accepts it only after validation, since expressions
    // may have been left out or may not cover a facet. out is written only on success, so a failed
    // attempt does not disturb the next one.
    auto sampleOf = [&](QoSymbol& from)
    {
        QoXMLRegexDFA* dfa = GetCompiledRegexp(from);
        std::u16string sample;
        if (!dfa || !dfa->GenerateSample(sample))
            return false;
        QoSymbol value(sample);
        if (!ValidateCandidate(type, value, IsQNameOrNotationType(type)))
            return false;
        out = value;
        return true;
    };
    // The shortest text takes the lowest digits: "\d{4}-\d{2}" would give the month 00. Within the
    // shape of the type's values first, then without it.
    // A union's values take the shape of one of its members.
    std::vector<int> primitives{PrimitiveCode(type)};
    if (type->GetVariety() == VarietyUnion)
        for (QoXMLVal_SimpleTypeDefinitionImpl* member : type->GetMemberTypeDefinitions())
            primitives.push_back(PrimitiveCode(member));
    for (int primitive : primitives)
    {
        const U16 shape = ValueShape(primitive);
        QoSymbol compiled = shape.empty() ? QoSymbol() : CompileSamplePattern(shape);
        if (!compiled.GetPointer())
            continue;
        // Each shape is intersected with the plain automaton and not with the previous shape, so
        // the members of a union are tried independently. For the gYearMonth pattern \d{4}-\d{2},
        // the shape turns the invalid "0000-00" into "0001-01".
        QoSymbol shaped = automaton;
        IntersectRegexpSymbols(shaped, compiled);
        if (sampleOf(shaped))
            return true;
    }
    return sampleOf(automaton);
}

bool QoXMLValidatorSampleXMLDataGenerator::AssignSampleForAtomicType(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                                     QoSymbol& out, const QoSymbol& requested,
                                                                     const QoSymbol& hint, bool takeRequested,
                                                                     bool noSpace)
{
    bool found = false;
    // A settled result ends here, even without a value. What follows builds values from the facets
    // and lets the first one that validates win.
    if (AssignImplicitSampleForSimpleType(found, type, out, requested, hint, takeRequested, noSpace))
        return found;
    const bool qname = IsQNameOrNotationType(type);
    auto take = [&](const QoSymbol& value)
    {
        QoSymbol candidate = value;
        if (!ValidateCandidate(type, candidate, qname))
            return false;
        out = candidate;
        return true;
    };

    // Only bounds that a user's type declares are considered. With the built-in ones, a plain byte
    // would come out as its lowest value, -128, instead of the datatype's own sample text.
    QoXMLVal_FacetImpl* minInclusive = SampleFacet(type, u"minInclusive", true);
    QoXMLVal_FacetImpl* maxInclusive = SampleFacet(type, u"maxInclusive", true);
    QoXMLVal_FacetImpl* minExclusive = SampleFacet(type, u"minExclusive", true);
    QoXMLVal_FacetImpl* maxExclusive = SampleFacet(type, u"maxExclusive", true);
    // An inclusive bound is itself a legal value and needs no computing. It can still be refused,
    // for instance when another facet excludes it, and then the next source is tried.
    if (minInclusive && take(minInclusive->value))
        return true;
    if (maxInclusive && take(maxInclusive->value))
        return true;
    // An exclusive bound is not a value, so the next one above it is computed, with the upper
    // bound as the limit: for an integer above 5 and at most 10 the result is 6. The flag after
    // the second bound says whether that bound may itself be reached.
    if (minExclusive)
    {
        const QoSymbol v =
            maxInclusive   ? ComputeBoundedValue(type, minExclusive->value, true, maxInclusive->value, true)
            : maxExclusive ? ComputeBoundedValue(type, minExclusive->value, true, maxExclusive->value, false)
                           : ComputeBoundedValue(type, minExclusive->value, true, QoSymbol(), false);
        if (v.GetPointer() && take(v))
            return true;
    }
    // The same from the other end, tried when stepping up from the lower bound gave nothing valid:
    // an integer below 5 gives 4.
    if (maxExclusive)
    {
        const QoSymbol v =
            minInclusive   ? ComputeBoundedValue(type, maxExclusive->value, false, minInclusive->value, true)
            : minExclusive ? ComputeBoundedValue(type, maxExclusive->value, false, minExclusive->value, false)
                           : ComputeBoundedValue(type, maxExclusive->value, false, QoSymbol(), false);
        if (v.GetPointer() && take(v))
            return true;
    }

    uint64_t count = 0;
    // length decides before minLength, and maxLength is used only when neither is present. The
    // evaluation stops at the first facet found, so count belongs to that one.
    bool counted =
        SampleFacetCount(type, u"length", true, count) || SampleFacetCount(type, u"minLength", true, count);
    if (!counted && SampleFacetCount(type, u"maxLength", true, count))
    {
        // Any shorter value meets a maxLength, so the sample is kept to a readable size: a
        // maxLength of 4000 gives 100 characters. length and minLength cannot be shortened in this
        // way and are limited by the test below.
        count = std::min<uint64_t>(count, 100);
        counted = true;
    }
    // Past the bound the value is not made; the datatype's sample below cannot meet the length either,
    // and the caller writes the placeholder.
    if (counted && count <= maxSampleLength)
    {
        const int primitive = PrimitiveCode(type);
        U16 text = primitive == QoXSBase64Binary || primitive == QoXSHexBinary
                       ? EncodedOctets(primitive, count)
                       : U16(count, u'a');
        // A language tag's subtags have at most 8 letters: the same length as "aaaaaaaa-a...".
        if (IsDerivedFromBuiltinType(type->GetBuiltinTypeCode(), QoXSLanguage) && count > 8)
        {
            text.clear();
            // Segments of 8 letters and a hyphen take 9 characters, so a count divisible by 9
            // would end in a hyphen. A first segment of 7 avoids that: 18 becomes 7 letters, a
            // hyphen, 8 letters, a hyphen and 1 letter.
            for (uint64_t segment = count % 9 == 0 ? 7 : 8; text.size() < count; segment = 8)
            {
                if (!text.empty())
                    text += u'-';
                text.append(std::min<uint64_t>(segment, count - text.size()), u'a');
            }
        }
        if (take(QoSymbol(text)))
            return true;
    }

    uint64_t total = 0, fraction = 0;
    const bool hasTotal = SampleFacetCount(type, u"totalDigits", true, total);
    const bool hasFraction = SampleFacetCount(type, u"fractionDigits", true, fraction);
    if (hasTotal || hasFraction)
    {
        // Splits the digits between both sides of the point. totalDigits 5 with fractionDigits 2
        // gives "123.12"; fractionDigits 2 alone gives "1.12"; totalDigits 4 alone gives "1234".
        // When fractionDigits is not below a total above zero, one digit stays in front, so 3 and
        // 3 give "1.12".
        uint64_t whole = 0, part = 0;
        if (hasTotal && hasFraction && fraction < total)
            whole = total - fraction, part = fraction;
        else if (!hasTotal)
            whole = 1, part = fraction;
        else if (hasFraction && total > 0)
            whole = 1, part = total - 1;
        else
            whole = total, part = 0;
        // Both facets are upper limits, so fewer digits remain valid and 50 on each side are
        // enough.
        whole = std::min<uint64_t>(whole, 50);
        part = std::min<uint64_t>(part, 50);
        U16 text = DigitRun(whole);
        if (part > 0)
            text += u"." + DigitRun(part);
        if (!text.empty() && take(QoSymbol(text)))
            return true;
    }

    QoXSDatatype* datatype = type->GetDatatype();
    if (!datatype)
        return false;
    QoSymbol sample = datatype->GetSampleText();
    // The datatype's text does not come from the schema document, so its prefix is not translated
    // through the schema's declarations. It is still validated, as a facet not handled above may
    // exclude it.
    if (!ValidateCandidate(type, sample, false))
        return false;
    out = sample;
    return true;
}

bool QoXMLValidatorSampleXMLDataGenerator::AssignSampleForListType(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                                   QoSymbol& out, const QoSymbol& requested,
                                                                   const QoSymbol& hint, bool takeRequested)
{
    bool found = false;
    if (AssignImplicitSampleForSimpleType(found, type, out, requested, hint, takeRequested, false))
        return found;
    // One item is the default when no facet says otherwise. byDefault records that the count was
    // not forced, so the empty list may replace it if the item type has no sample. Facets of
    // built-in list types count here as well.
    uint64_t count = 1, n = 0;
    bool byDefault = true;
    if (SampleFacetCount(type, u"length", false, n))
        count = n, byDefault = false;
    // A maxLength of 0 alone leaves the empty list as the only value.
    else if (!SampleFacet(type, u"minLength", false) && SampleFacetCount(type, u"maxLength", false, n) &&
             n == 0)
        count = 0, byDefault = false;
    else if (SampleFacetCount(type, u"minLength", false, n))
    {
        uint64_t most = 0;
        const bool hasMax = SampleFacetCount(type, u"maxLength", false, most);
        // A minLength of 0 permits the empty list, but one item makes a more useful sample, so 0
        // is used only when maxLength is 0 too. A minLength of 3 gives three items.
        count = n > 0 ? n : (hasMax && most == 0 ? 0 : 1);
        byDefault = n == 0 && !hasMax;
    }
    if (count > maxSampleLength)
        return false;
    QoXMLVal_SimpleTypeDefinitionImpl* item = type->GetItemTypeDefinition();
    // Items of one type come out alike, so the first serves for all; IDs must differ.
    const bool distinct = item && IsDerivedFromBuiltinType(item->GetBuiltinTypeCode(), QoXSID);
    U16 joined;
    QoSymbol first;
    for (uint64_t i = 0; i < count; ++i)
    {
        QoSymbol value = first;
        // The first item is repeated without another call. An ID item type skips this branch, and
        // AssignSample is called for each position so that the values differ.
        if (i > 0 && !distinct)
        {
            joined += u" " + SampleText(value);
            continue;
        }
        if (!item || !AssignSample(SampleHandle(item), value, NoValue(), QoSymbol(), false, false))
        {
            // Without a length facet the empty list may do, when the type takes it.
            if (!byDefault || !IsValidFor(type, QoSymbol()))
                return false;
            out = QoSymbol();
            return true;
        }
        if (i == 0)
            first = value;
        joined += (i ? U16(u" ") : U16()) + SampleText(value);
    }
    // Items valid one by one still meet the list's own facets only when the whole is checked.
    const QoSymbol value(joined);
    if (!IsValidFor(type, value))
        return false;
    out = value;
    return true;
}

bool QoXMLValidatorSampleXMLDataGenerator::AssignSampleForUnionType(QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                                    QoSymbol& out, const QoSymbol& requested,
                                                                    const QoSymbol& hint, bool takeRequested)
{
    bool found = false;
    if (AssignImplicitSampleForSimpleType(found, type, out, requested, hint, takeRequested, false))
        return found;
    // Members are tried in order and the first value that also suits the union is taken. The hint
    // is not passed on, because its examples have already been checked against the union as a
    // whole. takeRequested has no effect on a member: with a requested value present, the call
    // above would have settled the matter.
    for (QoXMLVal_SimpleTypeDefinitionImpl* member : type->GetMemberTypeDefinitions())
    {
        QoSymbol value;
        // A member's value must also meet the union's own facets.
        if (member &&
            AssignSample(SampleHandle(member), value, requested, QoSymbol(), takeRequested, false) &&
            IsValidFor(type, value))
        {
            out = value;
            return true;
        }
    }
    return false;
}

// ---- values from bounds ----

std::u16string QoXMLValidatorSampleXMLDataGenerator::AtMostPattern(const std::u16string& digits)
{
    // Builds an expression for the numbers from 0 to digits, which must have no leading zeros. For
    // "250" it gives 0*([0-9]{1,2}|[0-1][0-9]{2}|2[0-4][0-9]{1}|25[0-0]): shorter numbers, then
    // for each position the same beginning with a smaller digit there, and finally the last digit
    // up to its own value. An overlong or empty bound gives an empty string, which callers take as
    // no expression.
    const size_t k = digits.size();
    if (k == 0 || k >= rangeDigitLimit)
        return U16();
    std::vector<U16> alternatives;
    // Fewer digits: one to k-1 of them, never none (a sign alone is no number).
    if (k > 1)
        alternatives.push_back(u"[0-9]{1," + Number(k - 1) + u"}");
    for (size_t i = 0; i < k; ++i)
    {
        const char16_t d = digits[i];
        if (i + 1 < k)
        {
            // Nothing is smaller than a 0 at this position, so it adds no alternative; the range
            // would otherwise end at the character before "0".
            if (d != u'0')
                alternatives.push_back(digits.substr(0, i) + u"[0-" + static_cast<char16_t>(d - 1) +
                                       u"][0-9]{" + Number(k - i - 1) + u"}");
        }
        else
            alternatives.push_back(digits.substr(0, i) + u"[0-" + d + u"]");
    }
    U16 out = u"0*(";
    for (size_t i = 0; i < alternatives.size(); ++i)
        out += (i ? U16(u"|") : U16()) + alternatives[i];
    return out + u")";
}

std::u16string QoXMLValidatorSampleXMLDataGenerator::AtLeastPattern(const std::u16string& digits)
{
    // The counterpart of AtMostPattern for numbers from digits upwards. For "250" it gives
    // 0*([1-9][0-9]{3,}|[3-9][0-9]{2}|2[6-9][0-9]{1}|25[0-9]). The first alternative covers every
    // number with more digits; its leading digit is not zero, so that padding cannot pass for
    // length.
    const size_t k = digits.size();
    if (k == 0 || k >= rangeDigitLimit)
        return U16();
    U16 out = u"0*([1-9][0-9]{" + Number(k) + u",}";
    for (size_t i = 0; i < k; ++i)
    {
        const char16_t d = digits[i];
        if (i + 1 < k)
        {
            // A 9 cannot be exceeded at this position and adds no alternative.
            if (d != u'9')
                out += u"|" + digits.substr(0, i) + u"[" + static_cast<char16_t>(d + 1) + u"-9][0-9]{" +
                       Number(k - i - 1) + u"}";
        }
        else
            out += u"|" + digits.substr(0, i) + u"[" + d + u"-9]";
    }
    return out + u")";
}

std::u16string QoXMLValidatorSampleXMLDataGenerator::MaxValuePattern(const QoSymbol& bound, bool exclusive)
{
    SampleInteger n;
    if (!IntegerBound(bound, false, exclusive, n))
        return U16();
    // Among negative numbers the order of magnitudes is reversed: at most -5 means a minus sign
    // and a magnitude of at least 5. An exclusive bound of 0 also ends up here, because
    // IntegerBound turns it into -1.
    if (n.negative)
    {
        const U16 tail = AtLeastPattern(n.digits);
        return tail.empty() ? U16() : u"-" + tail;
    }
    // For a bound of zero or more, every negative number qualifies too, so the second alternative
    // accepts any magnitude after a minus sign.
    const U16 tail = AtMostPattern(n.digits);
    return tail.empty() ? U16() : u"\\+?" + tail + u"|-[0-9]+";
}

std::u16string QoXMLValidatorSampleXMLDataGenerator::MinValuePattern(const QoSymbol& bound, bool exclusive)
{
    SampleInteger n;
    if (!IntegerBound(bound, true, exclusive, n))
        return U16();
    // The mirror of MaxValuePattern: at least -5 means a minus sign with a magnitude of at most 5,
    // or any number without a minus sign. A bound of zero or more leaves out negative numbers
    // altogether.
    if (n.negative)
    {
        const U16 tail = AtMostPattern(n.digits);
        return tail.empty() ? U16() : u"-" + tail + u"|\\+?[0-9]+";
    }
    const U16 tail = AtLeastPattern(n.digits);
    return tail.empty() ? U16() : u"\\+?" + tail;
}

QoSymbol
QoXMLValidatorSampleXMLDataGenerator::ComputeBoundedValue(const QoXMLVal_SimpleTypeDefinitionImpl* type,
                                                          const QoSymbol& bound, bool upwards,
                                                          const QoSymbol& secondBound, bool secondInclusive)
{
    // The built-in base's datatype, so that the canonical text is one the type's lexical space has
    // (an integer's "6", not the decimal "6.0"); it steps as the primitive does.
    const QoXMLVal_SimpleTypeDefinitionImpl* builtin = type ? type->GetBuiltinBaseType() : nullptr;
    const int code = builtin ? builtin->GetBuiltinTypeCode() : 0;
    std::unique_ptr<QoXSDatatype> value(code ? CreateDatatypeByCode(code) : nullptr);
    if (!value || !value->AssignLexical(bound))
        return QoSymbol();
    // A copy of the bound is kept, because the step changes value in place and the result must be
    // compared with where it began.
    std::unique_ptr<QoXSDatatype> start(value->Clone());
    std::unique_ptr<QoXSDatatype> limit;
    if (secondBound.GetPointer())
    {
        limit.reset(CreateDatatypeByCode(code));
        // A second bound that cannot be read is dropped, and the step runs as if there were none;
        // the caller still validates the result.
        if (!limit->AssignLexical(secondBound))
            limit.reset();
    }
    // The comparison results are combined as bit flags. Going up, the value must be less than the
    // limit, or equal to it when the limit is inclusive; going down, greater or equal.
    const unsigned mask = (upwards ? QoXSLess : QoXSGreater) | (secondInclusive ? QoXSEqual : 0);
    if (upwards)
        value->StepUp(limit.get(), mask);
    else
        value->StepDown(limit.get(), mask);
    // The step may find nothing between the bounds: then the value has not moved past the bound, or
    // has moved past the second one.
    if (!value->IsValid() || value->Compare(start.get()) != (upwards ? QoXSGreater : QoXSLess))
        return QoSymbol();
    if (limit && (static_cast<unsigned>(value->Compare(limit.get())) & mask) == 0)
        return QoSymbol();
    return value->CachedValueText();
}
