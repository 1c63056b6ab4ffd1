/*
 * Turns the arguments and the subject of a validation message into text parts with links. An Init
 * method first sets the validator, the context node and the subject; the rendering methods then
 * use them. Each argument is classified once into a SymbolShape, which steers both LocateSymbol,
 * for the place its text leads to, and LocateDefinition, for the place its definition is at. Both
 * write positions into the caller's location list, and ToLink turns these into references to list
 * entries, so the links depend on that list staying alive.
 */
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageArguments.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"

namespace qomsginfo_detail
{
// Widens byte by byte without decoding, which is right only for ASCII; the callers here pass
// nothing but digits and a possible minus sign.
QoSymbol AsciiSymbol(const std::string& text)
{
    return QoSymbol(std::u16string(text.begin(), text.end()));
}

// The node as the information item that chooses namespace prefixes.
QoInfoset_InformationItem ContextItem(QoXMLData* node)
{
    // Without a node the item is empty, so the rendered text has no context to take prefixes from.
    if (node == nullptr)
        return QoInfoset_InformationItem();
    if (node->IsAttribute())
        return QoInfoset_InformationItem::FromAttributeNode(node);
    return QoInfoset_InformationItem::FromElementNode(node);
}

// The breadcrumb text of one step: a marker by its kind, then its name.
QoString StepText(const QoXMLDataLocationStep& step)
{
    std::u16string_view marker;
    switch (step.kind)
    {
    case QoXMLDataLocationStep::KindAttributeName:
    case QoXMLDataLocationStep::KindAttributeValue:
        marker = u"@";
        break;
    case QoXMLDataLocationStep::KindText:
        marker = u"Text";
        break;
    case QoXMLDataLocationStep::KindDefElement:
        marker = u"!ELEMENT ";
        break;
    case QoXMLDataLocationStep::KindDefAttlist:
        marker = u"!ATTLIST";
        break;
    case QoXMLDataLocationStep::KindDefEntity:
        marker = u"!ENTITY ";
        break;
    case QoXMLDataLocationStep::KindDefNotation:
        marker = u"!NOTATION ";
        break;
    default:
        break;
    }
    // Steps may come without a name; such a step is shown by its marker alone, as "Text" for a
    // text step.
    const std::u16string_view name = step.name != nullptr ? std::u16string_view(step.name) : std::u16string_view();
    // Made at its full size at once, and written in place.
    QoString text;
    // For an attribute step named "id" the marker "@" gives 1 and the name 2, so 3 characters are
    // reserved, the name is copied to offset 1 and the end is set at 3. A step with neither marker
    // nor name returns before any storage is requested.
    const long long length = static_cast<long long>(marker.size() + name.size());
    if (length == 0)
        return text;
    text._AllocateStorage(length);
    char16_t* out = text.GetBuffer();
    std::copy(marker.begin(), marker.end(), out);
    std::copy(name.begin(), name.end(), out + marker.size());
    text._SetStringEnd(length);
    return text;
}

// Whether "schema" occurs in the zero-terminated name, read once without measuring it first.
bool ContainsSchema(const char16_t* name)
{
    static constexpr char16_t word[] = u"schema";
    // After a failed match the search goes on at the next character, so overlapping starts are
    // found: in "sschema" the first s fails and the second succeeds. The inner loop cannot run
    // past the end of the name, because the terminating zero differs from every letter of the
    // word. The match is case-sensitive and may lie anywhere, as in "xs:schema".
    for (const char16_t* p = name; *p != 0; ++p)
        if (*p == word[0])
        {
            size_t i = 1;
            while (word[i] != 0 && p[i] == word[i])
                ++i;
            if (word[i] == 0)
                return true;
        }
    return false;
}

// The entry cut to its first count steps, as an entry of the list; breadcrumb links never count as
// links into the grammar. All its steps are the entry itself.
QoXMLAppOutputMsgLocationRef AddPrefixOf(QoXMLDataLocationList* list, const QoXMLDataLocation& entry,
                                         size_t count)
{
    // The whole entry is already in the list, so it is referred to directly and no copy is added.
    // Shorter prefixes become entries of their own.
    if (count == entry.GetSteps().size())
        return {&entry, false};
    return {&QoXMLDataLocationList::GetEntry(AddLocationPrefix(list, entry, count)), false};
}

// What locating and rendering an argument ask of its class, from one class request and one walk up
// its class chain rather than a type test for each question.
struct SymbolShape
{
    // Null for a null symbol and for a cache slot that has not been filled yet.
    const QoSymbolImplClass* cls = nullptr;
    bool string = false;      // a plain text
    bool declaration = false; // a DTD or a schema component
    bool particle = false;
    bool attributeUse = false;
};

// The class records the shape is told by, asked for once.
struct ShapeClasses
{
    const QoSymbolImplClass* string = QoSymbolStringImpl::GetStringClass();
    const QoSymbolImplClass* dtdComponent =
        QoXMLVal_ValidationComponentImpl::GetXMLValidationComponentClass();
    const QoSymbolImplClass* schemaComponent = QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass();
    const QoSymbolImplClass* particle = QoXMLVal_ParticleImpl::GetParticleClass();
    const QoSymbolImplClass* attributeUse = QoXMLVal_AttributeUseImpl::GetAttributeUseClass();
    const QoSymbolImplClass* value = QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass();
    const QoSymbolImplClass* gotoDef = QoXMLValidatorExceptionGotoDefSymbolImpl::GetGotoDefSymbolClass();
    const QoSymbolImplClass* particleSymbol =
        QoXMLValidatorExceptionParticleSymbolImpl::GetParticleSymbolClass();
    const QoSymbolImplClass* usage =
        QoXMLValidatorExceptionUsageLinkRefSymbolImpl::GetUsageLinkRefSymbolClass();
    const QoSymbolImplClass* pair = QoSymbolSetPairImpl::GetClassRecord();
};

const ShapeClasses& Classes()
{
    // Built on first use, after which no getter has to be called again; the references handed out
    // stay valid for the rest of the program.
    static const ShapeClasses classes;
    return classes;
}

// One walk up the class chain. Particles and attribute uses are kinds of schema components: the walk
// ends at the component classes, above which only the root is left.
SymbolShape WalkClass(const QoSymbolImplClass* cls)
{
    const ShapeClasses& c = Classes();
    SymbolShape shape;
    shape.cls = cls;
    // Particle and attribute use are noted on the way up without stopping, so such a class ends
    // with its own flag and declaration both set. Code that means plain declarations has to
    // exclude the other two. The exact wrapper classes set none of the flags and are told apart by
    // cls.
    for (const QoMetaClass* k = cls; k != nullptr; k = k->parent)
    {
        if (k == c.schemaComponent || k == c.dtdComponent)
        {
            shape.declaration = true;
            break;
        }
        if (k == c.string)
        {
            shape.string = true;
            break;
        }
        shape.particle = shape.particle || k == c.particle;
        shape.attributeUse = shape.attributeUse || k == c.attributeUse;
    }
    return shape;
}

SymbolShape ShapeOf(const QoSymbol& symbol)
{
    if (symbol.IsNull())
        return SymbolShape();
    const QoSymbolImplClass* cls = symbol.GetPointer()->GetClass();
    // Class records live as long as the program: the shapes of the classes met last are kept per
    // thread, so that a class is walked up once rather than at every argument.
    thread_local SymbolShape known[32];
    // The slot comes from the record's address: 0x1230 shifted by 4 is 0x123, or 291, and 291 % 32
    // is slot 3. An address such as 0x1430 falls on slot 3 as well. Comparing cls detects this, so
    // a collision costs another walk but never returns the shape of a different class.
    SymbolShape& slot = known[(reinterpret_cast<uintptr_t>(cls) >> 4) % 32];
    if (slot.cls != cls)
        slot = WalkClass(cls);
    // Returned by value, so a caller's shape does not change when a later call overwrites the
    // slot.
    return slot;
}

template <class Impl>
const Impl* As(const QoSymbol& symbol, const SymbolShape& shape, const QoSymbolImplClass* cls)
{
    // The shape must have been made from this same symbol, since the cast relies on shape.cls
    // alone. A null symbol has a null cls, which matches no class record and gives null.
    return shape.cls == cls ? static_cast<const Impl*>(symbol.GetPointer()) : nullptr;
}

const QoXMLValidatorExceptionValueSymbolImpl* AsValue(const QoSymbol& symbol, const SymbolShape& shape)
{
    return As<QoXMLValidatorExceptionValueSymbolImpl>(symbol, shape, Classes().value);
}

const QoXMLValidatorExceptionGotoDefSymbolImpl* AsGotoDef(const QoSymbol& symbol, const SymbolShape& shape)
{
    return As<QoXMLValidatorExceptionGotoDefSymbolImpl>(symbol, shape, Classes().gotoDef);
}

const QoXMLValidatorExceptionParticleSymbolImpl* AsParticleSymbol(const QoSymbol& symbol,
                                                                  const SymbolShape& shape)
{
    return As<QoXMLValidatorExceptionParticleSymbolImpl>(symbol, shape, Classes().particleSymbol);
}

const QoXMLValidatorExceptionUsageLinkRefSymbolImpl* AsUsage(const QoSymbol& symbol, const SymbolShape& shape)
{
    return As<QoXMLValidatorExceptionUsageLinkRefSymbolImpl>(symbol, shape, Classes().usage);
}

// Whether a location of the symbol points at a value, its shape known.
bool PointsAtValue(const QoSymbol& symbol, const SymbolShape& shape)
{
    if (shape.cls == Classes().value)
        return true;
    // For these two classes the answer depends on what they hold, so the symbol itself has to be
    // examined; the shape is not enough.
    if (shape.cls == Classes().gotoDef || shape.cls == Classes().pair)
        return ::PointsAtValue(symbol);
    return false;
}

// A schema component read from an element of a schema document.
bool IsDefinedComponent(const QoSymbol& symbol)
{
    if (symbol.IsNull() || !symbol.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        return false;
    // The class test above makes this cast valid. A component without a node was not read from an
    // element and has no place to point at.
    return static_cast<const QoXMLVal_SchemaComponentImpl*>(symbol.GetPointer())->node != nullptr;
}
} // namespace qomsginfo_detail

namespace qmi = qomsginfo_detail;

void QoXMLValidatorSampleXMLGenMsgSource::Init(QoXMLValidator* sourceValidator,
                                               const char16_t* /*sourceFile*/, int32_t /*sourceLine*/,
                                               const QoSymbol& sourceSubject, QoXMLData* sourceContext)
{
    validator = sourceValidator;
    subject = sourceSubject;
    context = sourceContext;
}

QoXMLValidatorCommonMessageInfo::~QoXMLValidatorCommonMessageInfo()
{
    Subject.Release();
    ContextNode = nullptr;
}

void QoXMLValidatorCommonMessageInfo::Init(const QoXMLValidatorAnalysisContext& holder,
                                           const QoXMLValidatorException& record, bool takeSubject)
{
    ContextNode = holder.contextSymbol.IsNull() ? nullptr : holder.contextSymbol.GetXMLData();
    // Cleared before anything else, so an object that is initialized again, or without
    // takeSubject, does not keep an earlier subject.
    Subject = QoSymbol();
    Validator = holder.validator;
    Locations = holder.locations;
    if (!takeSubject)
        return;
    // The choice goes from the most specific source down: the record's own subject, then the
    // component when there is no node, then the node wrapped as a data symbol. A record with a
    // node therefore points at the node even if it names a component as well.
    QoSymbol recordSubject;
    record.GetSubject(recordSubject);
    if (!recordSubject.IsNull())
        Subject = recordSubject;
    else if (record.node == nullptr && qmi::IsDefinedComponent(record.component))
        // A record about a schema component carries no node: the line points at the element that
        // defines the component.
        Subject = record.component;
    else
        QoXMLValidatorExceptionXMLDataSymbolImpl::Create(Subject, record.node);
}

// The source has its subject ready, so nothing is derived from a record here. Locations is left as
// it is.
void QoXMLValidatorCommonMessageInfo::InitFromSource(const QoXMLValidatorSampleXMLGenMsgSource& source)
{
    ContextNode = source.context;
    Subject = source.subject;
    Validator = source.validator;
}

void QoXMLValidatorCommonMessageInfo::SetSubjectNode(QoXMLData* node, bool /*flag*/)
{
    // Only a node for which IsOutsideFragment is true becomes the subject; for a null node or any
    // other node the previous subject is dropped and the message has none.
    if (node == nullptr || !IsOutsideFragment(node))
    {
        Subject = QoSymbol();
        return;
    }
    QoSymbol owner;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(owner, node);
    // The node is wrapped twice: first as a data symbol, then as a value symbol. The outer class
    // is what makes PointsAtValue answer true, so the location leads to the node's value.
    Subject = MakeValueSymbol(owner, QoSymbol(), QoSymbol(), QoSymbol());
}

void QoXMLValidatorCommonMessageInfo::MarkSubjectAsValue()
{
    if (Subject.IsNull())
        return;
    // The new symbol takes the old subject in before the assignment replaces it, so reading and
    // writing Subject in one statement works. Type, name and namespace stay empty.
    Subject = MakeValueSymbol(Subject, QoSymbol(), QoSymbol(), QoSymbol());
}

// ---- locating ----

QoXMLDataLocationPos QoXMLValidatorCommonMessageInfo::LocateSymbol(QoXMLDataLocationList* list,
                                                                   const QoSymbol& symbol,
                                                                   LocateMode mode) const
{
    return LocateSymbol(list, symbol, qmi::ShapeOf(symbol), mode);
}

QoXMLDataLocationPos QoXMLValidatorCommonMessageInfo::LocateSymbol(QoXMLDataLocationList* list,
                                                                   const QoSymbol& symbol,
                                                                   const qmi::SymbolShape& shape,
                                                                   LocateMode mode) const
{
    const QoXMLValidatorLocationMemoScope memoScope(Locations.get());
    if (symbol.IsNull() || list == nullptr)
        return QoXMLDataLocationPos();
    // These exclusions hold for arguments only. A subject passes them by, so a declaration can
    // still be located when it is the subject of the message.
    if (mode == LocateMode::Argument)
    {
        // A declaration argument is reached through its definition link alone.
        if (shape.declaration && !shape.particle && !shape.attributeUse)
            return QoXMLDataLocationPos();
        // A value symbol has its own class, so the declaration test above does not see a component
        // wrapped in one; it is turned away here and left to LocateDefinition.
        if (const auto* value = qmi::AsValue(symbol, shape);
            value != nullptr && value->IsValueSchemaComponent())
            return QoXMLDataLocationPos();
        // The text of a go-to-definition argument leads where its link value is, and nowhere without one.
        if (const auto* gotoDef = qmi::AsGotoDef(symbol, shape))
            return LocateSymbol(list, gotoDef->linkValue, mode);
    }
    // The particle's own place is preferred. Only when it has none is the display symbol tried, or
    // the particle once more if there is no display symbol.
    if (const auto* particle = qmi::AsParticleSymbol(symbol, shape))
    {
        QoXMLDataLocationPos pos =
            LocateSymbolCore(Validator, list, particle->particle, PointsAtValue(symbol));
        if (!pos.IsNull())
            return pos;
        const QoSymbol& alternative = particle->display.IsNull() ? particle->particle : particle->display;
        return LocateSymbolCore(Validator, list, alternative, PointsAtValue(alternative));
    }
    if (const auto* usage = qmi::AsUsage(symbol, shape))
    {
        // The steps only make sense relative to a base, so without a place for linkBase the whole
        // link is given up.
        const QoXMLDataLocationPos base = LocateSymbolCore(Validator, list, usage->linkBase, false);
        if (base.IsNull())
            return base;
        // A copy, so that the steps added below do not lengthen the entry of linkBase, which other
        // links may refer to.
        QoXMLDataLocation location = QoXMLDataLocationList::GetEntry(base);
        for (const UsageLinkStep& step : usage->steps)
        {
            // A location step holds bare name pointers, so the text is interned in the list first
            // and the step does not point into the symbol's own string. With "@type" on a base at
            // /xs:schema/xs:element, the new entry ends in an attribute step "type".
            const char16_t* name = QoXMLDataLocationList::InternString(list, step.text.c_str());
            location.AddStep({name, name, step.kind, 0});
        }
        QoXMLDataLocationPos pos;
        QoXMLDataLocationList::Add(list, pos, location);
        return pos;
    }
    // All remaining symbols go straight to the core lookup, including a go-to-definition symbol
    // that is the subject of the message.
    return LocateSymbolCore(Validator, list, symbol, qmi::PointsAtValue(symbol, shape));
}

QoXMLDataLocationPos QoXMLValidatorCommonMessageInfo::LocateDefinition(QoXMLDataLocationList* list,
                                                                       const QoSymbol& symbol) const
{
    return LocateDefinition(list, symbol, qmi::ShapeOf(symbol));
}

QoXMLDataLocationPos QoXMLValidatorCommonMessageInfo::LocateDefinition(QoXMLDataLocationList* list,
                                                                       const QoSymbol& symbol,
                                                                       const qmi::SymbolShape& shape) const
{
    const QoXMLValidatorLocationMemoScope memoScope(Locations.get());
    if (symbol.IsNull() || list == nullptr)
        return QoXMLDataLocationPos();
    const auto* value = qmi::AsValue(symbol, shape);
    const auto* gotoDef = qmi::AsGotoDef(symbol, shape);
    // True only for value symbols and some go-to-definition symbols. A symbol has exactly one
    // class, so in the branches for declarations, usage links, particle symbols and pairs the flag
    // is false.
    const bool valueFlag =
        value != nullptr || (gotoDef != nullptr && DefinitionPointsAtValue(gotoDef->target));
    // A particle leads on to its term, a use to its declaration, where they are written elsewhere.
    if (shape.particle || shape.attributeUse)
    {
        // This has to come before the declaration test, because particles and attribute uses carry
        // that flag too and would otherwise be given their own place as definition.
        const QoSymbol& target =
            shape.particle
                ? static_cast<const QoXMLVal_ParticleImpl*>(symbol.GetPointer())->term
                : static_cast<const QoXMLVal_AttributeUseImpl*>(symbol.GetPointer())->attributeDeclaration;
        QoXMLDataLocationPos definition = LocateSymbolCore(Validator, list, target, false);
        const QoXMLDataLocationPos where = LocateSymbolCore(Validator, list, symbol, false);
        // A term declared in place shares the particle's location, and a second link to the same
        // spot is suppressed. One declared elsewhere gets its definition link.
        return LocationsDiffer(definition, where) ? definition : QoXMLDataLocationPos();
    }
    if (shape.declaration)
        return LocateSymbolCore(Validator, list, symbol, valueFlag);
    // The counterpart of the test in LocateSymbol: a value that is a schema component gets a
    // definition link and no text link, any other value a text link and no definition link.
    if (value != nullptr)
        return value->IsValueSchemaComponent() ? LocateSymbolCore(Validator, list, symbol, valueFlag)
                                               : QoXMLDataLocationPos();
    if (gotoDef != nullptr)
        return LocateSymbolCore(Validator, list, gotoDef->target, valueFlag);
    // The text of a usage link leads to the place of the reference, which starts from linkBase;
    // the definition is that of the shown component.
    if (const auto* usage = qmi::AsUsage(symbol, shape))
        return LocateSymbolCore(Validator, list, usage->shown, valueFlag);
    if (const auto* particle = qmi::AsParticleSymbol(symbol, shape))
    {
        const QoSymbol& alternative = particle->display.IsNull() ? particle->particle : particle->display;
        QoXMLDataLocationPos definition = LocateSymbolCore(Validator, list, alternative, valueFlag);
        // Compared with the place the text already leads to, so that a particle whose display
        // symbol lies at the same spot does not get two equal links.
        const QoXMLDataLocationPos where = LocateSymbol(list, symbol, shape, LocateMode::Argument);
        return LocationsDiffer(definition, where) ? definition : QoXMLDataLocationPos();
    }
    // The second member of a pair supplies the definition, and only if it lies somewhere other
    // than the first.
    if (shape.cls == qmi::Classes().pair)
    {
        QoXMLDataLocationPos second = LocateSymbolCore(Validator, list, symbol.GetPairSecond(), valueFlag);
        const QoXMLDataLocationPos first =
            LocateSymbolCore(Validator, list, symbol.GetPairFirst(), PointsAtValue(symbol.GetPairFirst()));
        return LocationsDiffer(second, first) ? second : QoXMLDataLocationPos();
    }
    return QoXMLDataLocationPos();
}

QoXMLAppOutputMsgLocationRef QoXMLValidatorCommonMessageInfo::ToLink(QoXMLDataLocationList* list,
                                                                     const QoXMLDataLocationPos& pos)
{
    if (list == nullptr || pos.IsNull() || pos.GetListEntry() == nullptr)
        return {};
    const QoXMLDataLocation& entry = QoXMLDataLocationList::GetEntry(pos);
    bool inGrammar = false;
    if (!entry.GetSteps().empty())
    {
        const QoXMLDataLocationStep& first = entry.GetSteps().front();
        // Only the first step decides, as it names the document's root: an element whose name
        // contains "schema", such as "xs:schema", counts as grammar. For DTD steps the range test
        // relies on the declaration kinds being numbered without a gap of foreign kinds between
        // KindDefElement and KindDoctype.
        if (first.kind == QoXMLDataLocationStep::KindElement && first.name != nullptr)
            inGrammar = qmi::ContainsSchema(first.name);
        else if (first.kind >= QoXMLDataLocationStep::KindDefElement &&
                 first.kind <= QoXMLDataLocationStep::KindDoctype)
            inGrammar = true;
    }
    return {&entry, inGrammar};
}

// ---- rendering ----

QoXMLAppOutputMsgLocationRef QoXMLValidatorCommonMessageInfo::MakeLink(QoXMLDataLocationList* list,
                                                                       const QoSymbol& symbol) const
{
    const QoXMLValidatorLocationMemoScope memoScope(Locations.get());
    // Subject mode, so that declarations are located as well; argument mode would refuse them.
    return ToLink(list, LocateSymbol(list, symbol, LocateMode::Subject));
}

void QoXMLValidatorCommonMessageInfo::AppendSubjectPath(QoXMLDataLocationList* list,
                                                        QoXMLAppOutputMsgLocationParts& parts) const
{
    const QoXMLValidatorLocationMemoScope memoScope(Locations.get());
    const QoXMLDataLocationPos pos = LocateSymbol(list, Subject, LocateMode::Subject);
    if (pos.IsNull())
        return;
    // This reference is used while AddPrefixOf adds further entries to the same list, so entries
    // must keep their address when the list grows.
    const QoXMLDataLocation& entry = QoXMLDataLocationList::GetEntry(pos);
    const auto& steps = entry.GetSteps();
    parts.reserve(parts.size() + steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        // Each part links to the path up to and including its own step. For root, item, @id the
        // links are /root, /root/item and the complete entry.
        parts.emplace_back(nullptr, nullptr, qmi::AddPrefixOf(list, entry, i + 1));
        parts.back().text = qmi::StepText(steps[i]);
    }
    // An element's content is reached through the element's own name.
    if (steps.size() > 1 && steps.back().kind == QoXMLDataLocationStep::KindText)
    {
        parts.pop_back();
        // For root, item, Text the last part is removed and "item" is given the complete entry, so
        // a click on the name leads to the content. The size test above guarantees that a part of
        // this path is left to carry the link.
        parts.back().location = qmi::AddPrefixOf(list, entry, steps.size());
    }
}

QoXMLAppOutputMsgTextPart& QoXMLValidatorCommonMessageInfo::MakeArgumentPart(QoXMLAppOutputMsgTextPart& part,
                                                                             QoXMLDataLocationList* list,
                                                                             const QoSymbol& argument) const
{
    const QoXMLValidatorLocationMemoScope memoScope(Locations.get());
    // Puts the part into a known state first; the early return for plain texts relies on this for
    // the fields it does not set.
    InitMsgLineTextPart(part, nullptr, true, true);
    const qmi::SymbolShape shape = qmi::ShapeOf(argument);
    // A plain text is its own short text, quoted, with no place, no definition, no full form and no
    // offending position.
    if (shape.string)
    {
        part.text = GetArgumentText(argument, QoArgumentTextForm::Short, QoInfoset_InformationItem());
        return part;
    }
    // The shape is handed on, so that the two lookups do not classify the argument again.
    part.link = ToLink(list, LocateSymbol(list, argument, shape, LocateMode::Argument));
    part.definitionLink = ToLink(list, LocateDefinition(list, argument, shape));
    // Not a plain text: it has a full form apart from its short one.
    GetArgumentTexts(argument, qmi::ContextItem(ContextNode), part.text, part.detailText);
    // The flag is set or cleared explicitly, so the result does not depend on what the
    // initialization left in it. The other flags are kept.
    if (IsQuotedArgument(argument))
        part.flags = static_cast<uint8_t>(part.flags | QoXMLAppOutputMsgTextPart::FlagQuoted);
    else
        part.flags = static_cast<uint8_t>(part.flags & ~QoXMLAppOutputMsgTextPart::FlagQuoted);
    // Has to follow GetArgumentTexts, because the position is worked out against the short text
    // that will be shown.
    part.errorPosition = GetValueErrorPosition(argument, part.text);
    return part;
}

void QoXMLValidatorCommonMessageInfo::AppendListArgumentParts(QoXMLDataLocationList* list,
                                                              const QoSymbol& listSymbol,
                                                              QoXMLAppOutputMsgTextParts& parts) const
{
    // Replaces what the caller had in parts, unlike AppendSubjectPath, which adds to it. An empty
    // list therefore leaves parts empty.
    parts.clear();
    for (QoSymbol::Iterator it(listSymbol.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        // A fresh part for each member, so nothing carries over from the one before.
        QoXMLAppOutputMsgTextPart part;
        MakeArgumentPart(part, list, it.GetCurrent());
        parts.push_back(part);
    }
}

// ---- argument values ----

QoSymbol QoXMLValidatorCommonMessageInfo::BooleanText(bool flag)
{
    return QoSymbol(flag ? u"true" : u"false");
}

QoSymbol QoXMLValidatorCommonMessageInfo::ProcessContentsText(uint32_t code)
{
    switch (code)
    {
    case 0x1000:
        return QoSymbol(u"skip");
    case 0x2000:
        return QoSymbol(u"lax");
    case 0x4000:
        return QoSymbol(u"strict");
    default:
        return QoSymbol(u"???");
    }
}

QoSymbol QoXMLValidatorCommonMessageInfo::SignedNumberText(int64_t number)
{
    // Negative numbers keep their minus sign, so -5 becomes "-5". The unsigned variant exists for
    // values above the signed 64-bit range, which would turn negative here.
    return qmi::AsciiSymbol(std::to_string(number));
}

QoSymbol QoXMLValidatorCommonMessageInfo::UnsignedNumberText(uint64_t number)
{
    return qmi::AsciiSymbol(std::to_string(number));
}
