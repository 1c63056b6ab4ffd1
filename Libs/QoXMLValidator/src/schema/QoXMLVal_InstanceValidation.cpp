// Instance validation: an instance document is walked from its root, each element against its
// declaration or a type, complex types through their attribute uses and the chain of content automata
// of their extension chain. The first error ends the run; what was found is written into the
// post-validation records of the nodes, never into the tree itself.

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_AddressMemo.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFA.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace
{
const char16_t* const elementUnit = u"Libs\\QoXMLValidator\\src\\schema1.0\\QoXMLVal_ElementDeclaration";
const char16_t* const complexUnit = u"Libs\\QoXMLValidator\\src\\schema1.0\\QoXMLVal_ComplexTypeDefinition";
const char16_t* const validatorUnit = u"Libs\\QoXMLValidator\\src\\schema1.0\\QoXMLVal_SchemaValidator_1_0";
const char16_t* const localNamespace = u"##local";
// Element levels one instance walk may nest: each level costs several frames, and the walk must end
// with a record well before the stack does, sanitizer builds included.
constexpr int instanceDepthLimit = 512;

// The hash of an attribute's local name in a type's table of attribute uses (FNV-1a over the units).
size_t AttributeNameHash(std::u16string_view name)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (char16_t c : name)
        h = (h ^ c) * 0x100000001b3ull;
    return size_t(h ^ (h >> 29));
}

// Two texts of equal units, compared a block at a time.
bool SameUnits(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// Sets the enclosing namespace for the walk of one element's content and puts the previous one back.
struct EnclosingNamespace
{
    EnclosingNamespace(const char16_t*& slot, const char16_t* value) : slot(slot), previous(slot)
    {
        slot = value;
    }
    ~EnclosingNamespace() { slot = previous; }
    EnclosingNamespace(const EnclosingNamespace&) = delete;
    EnclosingNamespace& operator=(const EnclosingNamespace&) = delete;
    const char16_t*& slot;
    const char16_t* previous;
};

bool SameText(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

bool IsInstanceNamespace(const QoXMLData* node)
{
    return SameText(node->GetNamespaceURI(), XMLSchemaInstanceNamespaceText);
}

// The xsi attribute of the local name on the element; null when absent.
QoXMLData* FindXSIAttribute(QoXMLData* element, const char16_t* localName)
{
    QoXMLData* found = nullptr;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* node = pos->node;
        if (!node || !node->IsAttribute())
            continue;
        // The local name first: the namespace of a prefixed name is looked up through the scopes.
        if (SameText(node->GetLocalName(), localName) && IsInstanceNamespace(node))
            found = node;
    }
    return found;
}

// The four xsi attributes an element may carry, found in one pass; each the last of its name, as
// FindXSIAttribute finds it.
struct XSIAttributes
{
    QoXMLData* type = nullptr;
    QoXMLData* nil = nullptr;
    QoXMLData* schemaLocation = nullptr;
    QoXMLData* noNamespaceSchemaLocation = nullptr;
    // When asked for: the element's attributes but the namespace declarations, in order (as
    // AttributesOf lists them), found in the same pass.
    const std::vector<QoXMLData*>* attributes = nullptr;
};

// attributesFirst: the element lies in a tree as the scanner built it, where its attributes come
// before any other child, so that the walk ends at the first child that is not one.
XSIAttributes FindXSIAttributes(QoXMLData* element, std::vector<QoXMLData*>* attributes = nullptr,
                                bool attributesFirst = false)
{
    XSIAttributes out;
    if (attributes)
    {
        attributes->clear();
        out.attributes = attributes;
    }
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* node = pos->node;
        if (!node)
            continue;
        if (!node->IsAttribute())
        {
            if (attributesFirst)
                break;
            continue;
        }
        if (attributes && !QoXMLData::IsNamespaceDeclarationName(node->GetName()))
            attributes->push_back(node);
        // The first letter tells the four names apart: most attributes are none of them.
        const char16_t* const localName = node->GetLocalName();
        const std::u16string_view local(localName ? localName : u"");
        QoXMLData** slot = nullptr;
        switch (local.empty() ? u'\0' : local.front())
        {
        case u't':
            slot = local == u"type" ? &out.type : nullptr;
            break;
        case u'n':
            slot = local == u"nil"                         ? &out.nil
                   : local == u"noNamespaceSchemaLocation" ? &out.noNamespaceSchemaLocation
                                                           : nullptr;
            break;
        case u's':
            slot = local == u"schemaLocation" ? &out.schemaLocation : nullptr;
            break;
        default:
            break;
        }
        if (slot && IsInstanceNamespace(node))
            *slot = node;
    }
    return out;
}

// The lists of FindXSIAttributes, one for each element level of the walk, kept from one element to
// the next so that an element's attributes cost no allocation.
thread_local std::vector<std::unique_ptr<std::vector<QoXMLData*>>> attributeLists;
thread_local size_t attributeDepth = 0;

struct AttributeListLevel
{
    AttributeListLevel() : list(Take()) {}
    ~AttributeListLevel() { --attributeDepth; }
    AttributeListLevel(const AttributeListLevel&) = delete;
    AttributeListLevel& operator=(const AttributeListLevel&) = delete;

    static std::vector<QoXMLData*>& Take()
    {
        if (attributeLists.size() <= attributeDepth)
            attributeLists.push_back(std::make_unique<std::vector<QoXMLData*>>());
        return *attributeLists[attributeDepth++];
    }

    std::vector<QoXMLData*>& list;
};

// The value texts of a run's attributes: the store keeps one text for equal attribute values, and
// most values of a document (roles, numerations, column names) repeat, so that each is read into a
// symbol once and then shared by every attribute that writes it, its record included, instead of
// being copied for each. Slots chosen by the text's address; a slot is only taken for an address
// whose units are still those of its symbol.
struct AttributeTextMemo
{
    static constexpr size_t slotCount = 512;
    struct Slot
    {
        const char16_t* text = nullptr;
        QoSymbol value;
        // The declaration the value was found valid for in this run, or null.
        const QoXMLVal_AttributeDeclarationImpl* validFor = nullptr;
        // The schema normalized value for the last type that asked, or null; for a union whose
        // members read values alone, with the member that took it.
        const QoXMLVal_SimpleTypeDefinitionImpl* normalizedFor = nullptr;
        QoSymbol normalized;
        QoSymbol member;
    };
    Slot slots[slotCount];
    // Whether a declaration's verdicts hold for the value alone (VerdictOfValueAlone), found once
    // per declaration: the grammar stays as it is for the run, and holds its declarations.
    struct DeclarationSlot
    {
        const QoXMLVal_AttributeDeclarationImpl* declaration = nullptr;
        bool valueAlone = false;
        const void* Key() const { return declaration; }
    };
    QoXMLVal_AddressMemo<DeclarationSlot, 6> declarations;
    // TypeVerdictOfValueAlone of a simple type, found once per type: a union's answer walks its members.
    struct TypeSlot
    {
        const QoXMLVal_SimpleTypeDefinitionImpl* type = nullptr;
        bool valueAlone = false;
        // For a union: whether a member may be an ID type (UnionMayHoldID), found on first use.
        int8_t idMember = -1;
        const void* Key() const { return type; }
    };
    QoXMLVal_AddressMemo<TypeSlot, 6> types;
    // The schema normalized value of an attribute default, by its value constraint, for a type whose
    // normalized values follow from the text alone: most elements of a document take the same defaults.
    struct DefaultSlot
    {
        QoSymbol constraint;
        const QoXMLVal_SimpleTypeDefinitionImpl* type = nullptr;
        QoSymbol normalized;
        const void* Key() const { return constraint.GetPointer(); }
    };
    QoXMLVal_AddressMemo<DefaultSlot, 6> defaults;
};
thread_local AttributeTextMemo* attributeTexts = nullptr;

// A run's memo in force while the scope lives, reached through the thread's pointer that Current
// gives: the grammar stays as it is for the run. One made while another is in force changes nothing;
// what the memo holds goes with the scope that made it.
template <class Memo, Memo*& (*Current)()>
class RunMemoScope
{
public:
    RunMemoScope()
    {
        if (Current() != nullptr)
            return;
        table = std::make_unique<Memo>();
        Current() = table.get();
    }
    ~RunMemoScope()
    {
        if (table)
            Current() = nullptr;
    }
    RunMemoScope(const RunMemoScope&) = delete;
    RunMemoScope& operator=(const RunMemoScope&) = delete;

private:
    std::unique_ptr<Memo> table;
};

AttributeTextMemo*& CurrentAttributeTexts()
{
    return attributeTexts;
}
using AttributeTextScope = RunMemoScope<AttributeTextMemo, &CurrentAttributeTexts>;

// Whether a component is a complex or a simple type, asked of an element's type and of a complex
// type's content at every element: the answer follows the component's class, so a run keeps it by
// the component's address. A slot holds its component, so that no other can take the address while
// the run goes on.
struct TypeKindSlot
{
    QoSymbol component;
    QoXMLVal_ComplexTypeDefinitionImpl* complexType = nullptr;
    QoXMLVal_SimpleTypeDefinitionImpl* simpleType = nullptr;
    const void* Key() const { return component.GetPointer(); }
};
using TypeKindMemo = QoXMLVal_AddressMemo<TypeKindSlot, 9>;
thread_local TypeKindMemo* typeKinds = nullptr;

TypeKindMemo*& CurrentTypeKinds()
{
    return typeKinds;
}
using TypeKindScope = RunMemoScope<TypeKindMemo, &CurrentTypeKinds>;

// AsComplexType and AsSimpleType of the component at once, through the run's memo while one is in force.
const TypeKindSlot* TypeKindsOf(const QoSymbol& component)
{
    QoSymbolImpl* const impl = component.GetPointer();
    if (typeKinds == nullptr || impl == nullptr)
        return nullptr;
    return &typeKinds->Find(impl,
                            [&component]
                            {
                                TypeKindSlot made{component, AsComplexType(component), nullptr};
                                made.simpleType = made.complexType ? nullptr : AsSimpleType(component);
                                return made;
                            });
}

QoXMLVal_ComplexTypeDefinitionImpl* AsComplexTypeInRun(const QoSymbol& component)
{
    const TypeKindSlot* slot = TypeKindsOf(component);
    return slot != nullptr ? slot->complexType : AsComplexType(component);
}

QoXMLVal_SimpleTypeDefinitionImpl* AsSimpleTypeInRun(const QoSymbol& component)
{
    const TypeKindSlot* slot = TypeKindsOf(component);
    return slot != nullptr ? slot->simpleType : AsSimpleType(component);
}

// AttributeValueText, shared through the run's memo where the value is the text as written.
QoSymbol AttributeText(QoXMLData* attribute)
{
    const char16_t* text = attribute != nullptr ? attribute->GetText() : nullptr;
    if (attributeTexts == nullptr || text == nullptr || *text == 0 ||
        static_cast<QoXMLDataAttr*>(attribute)->GetExpandedValue() != nullptr)
        return AttributeValueText(attribute);
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) * 0x9E3779B97F4A7C15ull;
    AttributeTextMemo::Slot& slot = attributeTexts->slots[mixed >> 55];
    static_assert(AttributeTextMemo::slotCount == size_t{1} << 9, "the slot is the top nine bits");
    if (slot.text == text && SameText(slot.value.c_str(), text))
        return slot.value;
    QoSymbol value = AttributeValueText(attribute);
    // A value with references or white space to replace is not the text: it is not kept.
    if (SameText(value.c_str(), text))
    {
        slot.text = text;
        slot.value = value;
        slot.validFor = nullptr;
        slot.normalizedFor = nullptr;
        slot.normalized = QoSymbol();
        slot.member = QoSymbol();
    }
    return value;
}

// The memo's slot of the attribute's text where it holds text (the symbol AttributeText gave), else
// null.
AttributeTextMemo::Slot* TextSlot(const QoXMLData* attribute, const QoSymbol& text)
{
    const char16_t* raw = attribute->GetText();
    if (attributeTexts == nullptr || raw == nullptr || text.GetPointer() == nullptr)
        return nullptr;
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(raw)) * 0x9E3779B97F4A7C15ull;
    AttributeTextMemo::Slot& slot = attributeTexts->slots[mixed >> 55];
    return slot.text == raw && slot.value.GetPointer() == text.GetPointer() ? &slot : nullptr;
}

// Whether a type's verdict on a value, and for a union the member that takes it, follow from the
// value alone: an atomic type's values are checked against the grammar alone, but a QName or
// NOTATION is read in its element's namespace context; a union's members must all be such types.
bool TypeVerdictOfValueAlone(const QoXMLVal_SimpleTypeDefinitionImpl* type, int depth = 0)
{
    // The built-in types that are not read yet have no variety, the built-in lists none of members.
    if (type == nullptr || type->GetVariety() == VarietyList || depth > 8)
        return false;
    if (type->GetVariety() == VarietyUnion)
    {
        if (type->memberTypes.empty())
            return false;
        for (const QoXMLVal_SimpleTypeDefinitionImpl* member : type->memberTypes)
            if (!TypeVerdictOfValueAlone(member, depth + 1))
                return false;
        return true;
    }
    const int code = type->GetBuiltinTypeCode();
    return code != 0 && code != QoXSQName && code != QoXSNOTATION;
}

// TypeVerdictOfValueAlone, through the run's memo while one is in force.
bool KnownTypeVerdictOfValueAlone(const QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    if (attributeTexts == nullptr || type == nullptr)
        return TypeVerdictOfValueAlone(type);
    return attributeTexts->types
        .Find(type,
              [type] {
                  return AttributeTextMemo::TypeSlot{type, TypeVerdictOfValueAlone(type)};
              })
        .valueAlone;
}

// Whether a member of the union, or of a union among its members, may be an ID type; past 64 members
// the walk stops and answers yes.
bool UnionMayHoldID(const QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    bool idMember = false;
    std::vector<const QoXMLVal_SimpleTypeDefinitionImpl*> members(type->memberTypes.begin(),
                                                                  type->memberTypes.end());
    for (size_t i = 0; i < members.size() && !idMember && i < 64; ++i)
    {
        const QoXMLVal_SimpleTypeDefinitionImpl* member = members[i];
        if (!member)
            continue;
        if (member->GetVariety() == VarietyUnion)
            members.insert(members.end(), member->memberTypes.begin(), member->memberTypes.end());
        else
            idMember = member->GetIdKind() != QoXMLVal_SimpleTypeDefinitionImpl::IdKindNone;
    }
    return idMember || members.size() > 64;
}

// UnionMayHoldID, once per union in a run: the members stay as they are while it lasts.
bool KnownUnionMayHoldID(const QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    if (attributeTexts == nullptr)
        return UnionMayHoldID(type);
    AttributeTextMemo::TypeSlot& slot = attributeTexts->types.Find(
        type,
        [type] {
            return AttributeTextMemo::TypeSlot{type, TypeVerdictOfValueAlone(type)};
        });
    if (slot.idMember < 0)
        slot.idMember = UnionMayHoldID(type) ? 1 : 0;
    return slot.idMember == 1;
}

// Whether the declaration's verdict on a value holds for every attribute of the run that writes it.
bool VerdictOfValueAlone(const QoXMLVal_AttributeDeclarationImpl* declaration)
{
    return TypeVerdictOfValueAlone(declaration->GetType());
}

bool KnownVerdictOfValueAlone(AttributeTextMemo& memo, const QoXMLVal_AttributeDeclarationImpl* declaration)
{
    return memo.declarations
        .Find(declaration,
              [declaration] {
                  return AttributeTextMemo::DeclarationSlot{declaration, VerdictOfValueAlone(declaration)};
              })
        .valueAlone;
}

// CheckAttributeValue, once per run for a value its declaration took already.
void CheckAttributeValueOnce(QoXMLVal_AttributeDeclarationImpl* declaration, QoXMLData* attribute,
                             const QoSymbol& text)
{
    AttributeTextMemo::Slot* slot = TextSlot(attribute, text);
    if (slot != nullptr && slot->validFor == declaration)
        return;
    declaration->CheckAttributeValue(attribute, text);
    if (slot != nullptr && KnownVerdictOfValueAlone(*attributeTexts, declaration))
        slot->validFor = declaration;
}

std::vector<QoXMLData*> AttributesOf(QoXMLData* element)
{
    std::vector<QoXMLData*> out;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        if (pos->node && pos->node->IsAttribute() &&
            !QoXMLData::IsNamespaceDeclarationName(pos->node->GetName()))
            out.push_back(pos->node);
    return out;
}

// Whether the element's own attributes declare the default namespace.
bool DeclaresDefaultNamespace(const QoXMLData* element)
{
    const QoXMLDataScopeRecord* scope = element->GetScopeRecord();
    return scope != nullptr && scope->FindDeclaration(u"") != nullptr;
}

bool IsCharacterData(const QoXMLData* node)
{
    const int32_t kind = node->GetKind();
    return kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData;
}

// Appends a text of the tree as the document means it: the tree keeps texts as written, so character
// references, the predefined entities and the internal entities of the document type declaration are
// replaced and line ends read as line feeds. A CDATA section holds no references. What the expansion
// cannot replace (or a text over its bounds) stays as written.
void AppendMeantText(QoXMLData* owner, const char16_t* written, bool cdata,
                     std::unique_ptr<QoXMLDataEntityExpander>& expander, std::u16string& out)
{
    const std::u16string_view text(written ? written : u"");
    if (cdata)
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] != u'\r')
                out += text[i];
            else if (i + 1 >= text.size() || text[i + 1] != u'\n')
                out += u'\n';
        }
        return;
    }
    if (!QoXMLDataEntityExpander::NeedsExpansion(text, false))
    {
        out += text;
        return;
    }
    if (!expander)
    {
        expander = std::make_unique<QoXMLDataEntityExpander>();
        QoXMLData* root = owner;
        while (root->GetParent() != nullptr)
            root = root->GetParent();
        expander->CollectDeclarations(root);
    }
    std::u16string expanded;
    if (expander->Expand(text, false, expanded, nullptr) == QoXMLDataEntityResult::Done)
        out += expanded;
    else
        out += text;
}

// The element's character data as the information set has it (character and entity references
// replaced, line ends read as line feeds, comments and processing instructions left out): the text the
// element holds itself (the tree keeps the text of an element without child nodes there), then its
// character data children in order, each as the document means it.
QoSymbol ElementText(QoXMLData* element)
{
    std::unique_ptr<QoXMLDataEntityExpander> expander;
    std::u16string text;
    AppendMeantText(element, element->GetText(), false, expander, text);
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        if (pos->node && IsCharacterData(pos->node) && pos->node->GetText())
            AppendMeantText(element, pos->node->GetText(), pos->node->GetKind() == QoXMLDataKind::CData, expander,
                            text);
    return QoSymbol(text.c_str());
}

bool AllWhiteSpace(const char16_t* text)
{
    const std::u16string_view view(text ? text : u"");
    return QoXMLCharsAndTokens_1_0::GetInstance()->AllWhitespace(
        view.data(), static_cast<long long>(view.size()), nullptr);
}

QoSymbol ItemSymbol(QoXMLData* node)
{
    QoSymbol out;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(out, node);
    return out;
}

bool IsTrueText(const QoSymbol& text)
{
    const QoSymbol collapsed = NormalizeWhiteSpace(text, WhiteSpaceCollapse);
    return SameText(collapsed.c_str(), u"true") || SameText(collapsed.c_str(), u"1");
}

// Two texts as values of the simple type: equal values, or equal texts without a datatype.
bool SameValue(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& a, const QoSymbol& b)
{
    return type ? SameValueOfType(type, a, b) : SameText(a.c_str(), b.c_str());
}

bool HasNestedKind(const QoXMLValidatorException& x, int32_t kind)
{
    return !x.nested.empty() && x.nested.back().kind == kind;
}

// The schema normalized value of a valid text: a union's is its matching member's; that member goes
// to member when asked.
QoSymbol NormalizedValue(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& text,
                         QoSymbol* member = nullptr)
{
    if (!type)
        return text;
    if (type->GetVariety() == VarietyUnion && type->ValidateSimpleValue(text, true, nullptr))
        if (QoXMLVal_SimpleTypeDefinitionImpl* matched = type->GetLastMatchedMember())
        {
            if (member)
                *member = HoldSymbol(matched);
            return NormalizedValue(matched, text);
        }
    // Every primitive but string collapses white space, whether or not the chain states the facet.
    if (type->GetVariety() != VarietyList && type->GetVariety() != VarietyUnion && type->CollapsesAsPrimitive())
        return NormalizeWhiteSpace(text, WhiteSpaceCollapse);
    return type->NormalizeValue(text, true);
}

// NormalizedValue of an attribute's text, kept in the text's memo slot: a repeated value is normalized
// once per type. A union's is found each time, for its member, unless its members read values alone.
QoSymbol NormalizedAttributeValue(const QoXMLData* attribute, QoXMLVal_SimpleTypeDefinitionImpl* type,
                                  const QoSymbol& text, QoSymbol* member)
{
    const bool memberAlone = type->GetVariety() != VarietyUnion || KnownTypeVerdictOfValueAlone(type);
    if (memberAlone)
        if (AttributeTextMemo::Slot* slot = TextSlot(attribute, text))
        {
            if (slot->normalizedFor != type)
            {
                slot->member = QoSymbol();
                slot->normalized = NormalizedValue(type, text, &slot->member);
                slot->normalizedFor = type;
            }
            if (member)
                *member = slot->member;
            return slot->normalized;
        }
    return NormalizedValue(type, text, member);
}

// NormalizedValue of an attribute default, kept by its value constraint where the type's normalized
// values follow from the text alone; a union with a QName member reads it in each element's context.
QoSymbol NormalizedDefaultValue(const QoSymbol& constraint, QoXMLVal_SimpleTypeDefinitionImpl* type,
                                const QoSymbol& value)
{
    if (attributeTexts == nullptr || constraint.GetPointer() == nullptr ||
        (type->GetVariety() == VarietyUnion && !KnownTypeVerdictOfValueAlone(type)))
        return NormalizedValue(type, value);
    AttributeTextMemo::DefaultSlot& slot = attributeTexts->defaults.Find(
        constraint.GetPointer(),
        [&] {
            return AttributeTextMemo::DefaultSlot{constraint, type, NormalizedValue(type, value)};
        });
    // A constraint shared by declarations of other types is normalized for each.
    return slot.type == type ? slot.normalized : NormalizedValue(type, value);
}

// What validating one element found, for its record.
struct ElementOutcome
{
    ChildSummary summary;
    // The element's attributes as AttributesOf lists them, when they were found already.
    const std::vector<QoXMLData*>* attributes = nullptr;
    // The simple type of the element's value: the type's simple content, or the simple type itself.
    // Set once the content is reached; a nilled element's complex type leaves it unset.
    QoXMLVal_SimpleTypeDefinitionImpl* valueType = nullptr;
    QoSymbol normalized;
    // For the identity constraints: the attributes with their simple types, the supplied ones by name.
    struct AttributeValue
    {
        QoXMLData* attribute;
        QoSymbol type;
        QoSymbol memberType;
        const char16_t* localName;
        const char16_t* ns;
        QoSymbol text;
    };
    // What few elements have: a union's member, defaulted attributes, identity constraints. Made on
    // first use, so that the usual element's outcome ends with one test.
    struct Extra
    {
        QoSymbol memberType;
        std::vector<QoSymbol> defaultedAttributes;
        std::vector<AttributeValue> attributeValues;
        // The element's identity-constraint tables once its constraints ended.
        QoSymbol identityTable;
        // Out of line: the usual outcome's end stays a test and a release where it is used.
        ~Extra();
    };
    std::optional<Extra> extra;
    Extra& MakeExtra()
    {
        if (!extra)
            extra.emplace();
        return *extra;
    }
    const QoSymbol& MemberType() const { return extra ? extra->memberType : QoSymbol::GetEmpty(); }
    // The value is the simple type's normalized text; the member that took a union's goes to extra.
    void SetValue(QoXMLVal_SimpleTypeDefinitionImpl* simple, const QoSymbol& text)
    {
        QoSymbol member;
        normalized = NormalizedValue(simple, text, &member);
        if (member.GetPointer())
            MakeExtra().memberType = member;
    }
};

[[gnu::noinline]] ElementOutcome::Extra::~Extra() = default;

// The component behind a token of the content automata, with its kind found.
struct MatchedComponent
{
    QoSymbol component;
    QoXMLVal_WildcardImpl* wildcard = nullptr;
    QoXMLVal_ElementDeclarationImpl* declaration = nullptr;
};

class InstanceWalk
{
public:
    // A schema document checked against the schema for schemas gets no records: what is built from it
    // reads its tree, and its IDs and identity constraints are checked all the same.
    InstanceWalk(QoXMLVal_SchemaValidator_1_0& validator)
        : v(validator), keepRecords(!validator.IsInSchemaDocument())
    {
    }

    // declaration is d's symbol, held by the caller.
    void ValidateWithDeclaration(const QoSymbol& declaration, QoXMLVal_ElementDeclarationImpl* d,
                                 QoXMLData* e, const XSIAttributes& xsi, bool withRecords);
    void ValidateAgainstType(QoXMLData* e, const QoSymbol& type, bool withRecords);

private:
    void ValidateType(QoXMLData* e, QoXMLVal_ElementDeclarationImpl* d, const QoSymbol& type, bool nilled,
                      ElementOutcome& out, bool withRecords);
    void ValidateComplex(QoXMLVal_ComplexTypeDefinitionImpl* ct, QoXMLData* e,
                         QoXMLVal_ElementDeclarationImpl* d, bool nilled, ElementOutcome& out,
                         bool withRecords);
    void ValidateAttributes(QoXMLVal_ComplexTypeDefinitionImpl* ct, QoXMLData* e, ElementOutcome& out,
                            bool withRecords);
    void ValidateElementContent(QoXMLVal_ComplexTypeDefinitionImpl* ct, QoXMLData* e,
                                QoXMLVal_ElementDeclarationImpl* d, ElementOutcome& out, bool withRecords);
    // ownName: the child has the name of the token's own declaration, not a member's of its
    // substitution group.
    void ValidateChild(QoXMLData* child, bool ownName, const MatchedComponent& matched, QoDFA* automaton,
                       const QoDFAToken& token, bool withRecords);
    void SkipChildren(QoXMLData* e, ChildSummary& summary);
    // matched: the declaration's element declaration when the caller has it.
    void Assess(QoXMLData* child, const QoSymbol& declaration, bool withRecords,
                QoXMLVal_ElementDeclarationImpl* matched = nullptr);
    // text is the attribute's value as AttributeValueText reads it; type is the declaration's.
    void WriteAttributeRecord(QoXMLData* attribute, QoXMLVal_AttributeDeclarationImpl* declaration,
                              QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& text);
    // The component is held only when an error names it.
    void TrackIdValues(QoSymbolImpl* component, QoXMLVal_SimpleTypeDefinitionImpl* type,
                       const QoSymbol& value, QoXMLData* item);
    void TrackIdValues(const QoSymbol& component, QoXMLVal_SimpleTypeDefinitionImpl* type,
                       const QoSymbol& value, QoXMLData* item)
    {
        TrackIdValues(component.GetPointer(), type, value, item);
    }
    // An attribute without a type (skipped, or not found by a lax wildcard) has none for the
    // constraints either; the xsi attributes are read as anySimpleType.
    void NoteAttributeValue(ElementOutcome& out, QoXMLData* attribute, QoXMLVal_SimpleTypeDefinitionImpl* type,
                            bool anySimpleType);
    // The element's own value and its attributes' go to the identity constraints, then its selections
    // and scopes end. With no constraint in force there is nothing to offer: no call is made.
    void EndIdentityConstraints(QoXMLData* e, const QoSymbol& declaration, const QoSymbol& type, bool nilled,
                                ElementOutcome& out)
    {
        if (!v.GetIdentityStack().IsEmpty())
            OfferToIdentityConstraints(e, declaration, type, nilled, out);
    }
    void OfferToIdentityConstraints(QoXMLData* e, const QoSymbol& declaration, const QoSymbol& type,
                                    bool nilled, ElementOutcome& out);

    QoXMLVal_SchemaValidator_1_0& v;
    const bool keepRecords;
};

void InstanceWalk::Assess(QoXMLData* child, const QoSymbol& declaration, bool withRecords,
                          QoXMLVal_ElementDeclarationImpl* matched)
{
    v.AssessNode(child, declaration, withRecords ? 2 : 1, matched);
}

bool HoldsOwnText(const QoXMLData* e)
{
    const char16_t* own = e->GetText();
    return own && *own;
}

void InstanceWalk::SkipChildren(QoXMLData* e, ChildSummary& summary)
{
    summary.elementCount = 0;
    summary.hasCharacterData = HoldsOwnText(e);
    for (QoXMLDataChildPos pos = e->BeginChildren(); !e->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child)
            continue;
        if (child->IsElement())
            ++summary.elementCount;
        else if (IsCharacterData(child))
            summary.hasCharacterData = true;
    }
}

void InstanceWalk::TrackIdValues(QoSymbolImpl* component, QoXMLVal_SimpleTypeDefinitionImpl* type,
                                 const QoSymbol& value, QoXMLData* item)
{
    if (!type || !v.IsTrackingIDs() || !v.GetValidationRoot())
        return;
    if (type->GetVariety() == VarietyUnion)
    {
        // Which member takes the value matters only when one of them is an ID type: most unions
        // (occurrence limits, say) have none, and their values are not read again here.
        if (!KnownUnionMayHoldID(type))
            return;
        type->ValidateSimpleValue(value, true, nullptr);
        if (QoXMLVal_SimpleTypeDefinitionImpl* member = type->GetLastMatchedMember())
            type = member;
    }
    const QoXMLVal_SimpleTypeDefinitionImpl::IdKind kind = type->GetIdKind();
    if (kind == QoXMLVal_SimpleTypeDefinitionImpl::IdKindNone)
        return;
    const QoInfoset_InformationItem at = item->IsAttribute()
                                             ? QoInfoset_InformationItem::FromAttributeNode(item)
                                             : QoInfoset_InformationItem::FromElementNode(item);
    const char16_t* text = value.c_str() ? value.c_str() : u"";
    if (kind == QoXMLVal_SimpleTypeDefinitionImpl::IdKindID)
    {
        if (!v.GetIdTable().DefineID(text, at, false))
            RaiseValidationError(
                k_Schema_cvc_id, u"Libs\\QoXMLValidator\\src\\schema1.0\\QoXMLVal_SchemaComponentImpl",
                __LINE__, u"2", QoXMLValidatorExceptionValue::Make(QoSymbol(text), QoSymbol()), &v, item,
                HoldSymbol(component));
    }
    else if (kind == QoXMLVal_SimpleTypeDefinitionImpl::IdKindIDREFS)
    {
        std::u16string token;
        for (const char16_t* p = text;; ++p)
        {
            if (*p == 0 || *p == u' ' || *p == u'\n' || *p == u'\r' || *p == u'\t')
            {
                if (!token.empty())
                    v.GetIdTable().AddIDReference(token.c_str(), at, false);
                token.clear();
                if (*p == 0)
                    break;
            }
            else
                token += *p;
        }
    }
    else
        v.GetIdTable().AddIDReference(text, at, false);
}

void InstanceWalk::NoteAttributeValue(ElementOutcome& out, QoXMLData* attribute,
                                      QoXMLVal_SimpleTypeDefinitionImpl* type, bool anySimpleType)
{
    const QoXMLVal_XPathStack& stack = v.GetIdentityStack();
    if (stack.IsEmpty())
        return;
    // Most attributes are named by no field of the selections open.
    const char16_t* local = attribute->GetLocalName();
    if (!stack.MayTakeAttribute(std::u16string_view(local ? local : u"")))
        return;
    QoSymbol typeSymbol = type            ? HoldSymbol(type)
                          : anySimpleType ? v.FindGlobalComponent(SymbolSpaceTypes, XMLSchemaNamespace,
                                                                  u"anySimpleType")
                                          : QoSymbol();
    QoSymbol member;
    const QoSymbol text = AttributeText(attribute);
    // The record just written found the member of a union whose members read values alone.
    const AttributeTextMemo::Slot* slot = type ? TextSlot(attribute, text) : nullptr;
    if (slot && slot->normalizedFor == type && type->GetVariety() == VarietyUnion)
        member = slot->member;
    else if (type && type->GetVariety() == VarietyUnion)
    {
        type->ValidateSimpleValue(text, true, nullptr);
        if (QoXMLVal_SimpleTypeDefinitionImpl* m = type->GetLastMatchedMember())
            member = HoldSymbol(m);
    }
    out.MakeExtra().attributeValues.push_back({attribute, typeSymbol, member, nullptr, nullptr, text});
}

void InstanceWalk::OfferToIdentityConstraints(QoXMLData* e, const QoSymbol& declaration, const QoSymbol& type,
                                              bool nilled, ElementOutcome& out)
{
    QoXMLVal_XPathStack& stack = v.GetIdentityStack();
    stack.OfferNode(e, type, declaration, nilled ? QoSymbol() : out.normalized, out.MemberType());
    if (out.extra)
        for (const ElementOutcome::AttributeValue& a : out.extra->attributeValues)
        {
            if (a.attribute)
                stack.OfferNode(a.attribute, a.type, QoSymbol(), a.text, a.memberType);
            else
                stack.OfferDefaultedAttribute(e, a.localName, a.ns, a.type, a.text);
        }
    stack.EndElement(e);
    if (QoSymbol table = stack.TakeTable(e); table.GetPointer())
        out.MakeExtra().identityTable = table;
}

void InstanceWalk::WriteAttributeRecord(QoXMLData* attribute, QoXMLVal_AttributeDeclarationImpl* declaration,
                                        QoXMLVal_SimpleTypeDefinitionImpl* type, const QoSymbol& text)
{
    using Record = QoXMLValInfoset_AttributePSVIImpl;
    const QoInfoset_InformationItem item = QoInfoset_InformationItem::FromAttributeNode(attribute);
    // Made here, of the attribute record's class, so that every write goes to the record itself; a
    // fresh record has the origin of an attribute in the document already. Its components are counted
    // in the store when it is attached.
    auto* impl = new Record();
    QoSymbol record;
    record._SetImpl(impl);
    QoXMLData* node = item.GetNode();
    if (type)
    {
        impl->SetFirstDeclarationAndType(HoldSymbol(declaration), declaration->typeDefinition);
        QoSymbol member;
        impl->SetProperty(Record::PropertyValue, NormalizedAttributeValue(attribute, type, text, &member),
                          item);
        if (member.GetPointer())
            impl->SetFirstComponent(2, member, nullptr);
    }
    else if (declaration)
        impl->SetFirstComponent(0, HoldSymbol(declaration), nullptr);
    AttachRecord(node, record, impl, true);
}

void InstanceWalk::ValidateAttributes(QoXMLVal_ComplexTypeDefinitionImpl* ct, QoXMLData* e,
                                      ElementOutcome& out, bool withRecords)
{
    // Held only when an error names it: the caller's symbols keep the component meanwhile.
    const auto self = [ct]() { return HoldSymbol(ct); };
    // The element's item for the records is made only when one is raised.
    const auto elementItem = [e]() { return ItemSymbol(e); };
    std::vector<QoXMLData*> listed;
    if (!out.attributes)
        listed = AttributesOf(e);
    const std::vector<QoXMLData*>& attributes = out.attributes ? *out.attributes : listed;
    // The type's attribute uses, with their declarations and names, as the type keeps them.
    const QoXMLVal_ComplexTypeDefinitionImpl::AttributeUseTable& table = ct->GetAttributeUseTable();
    const std::vector<QoXMLVal_ComplexTypeDefinitionImpl::AttributeUseEntry>& uses = table.entries;
    // Whether each use's attribute is present, found as the attributes are matched.
    std::vector<char> presentUses;
    if (!attributes.empty() && (table.anyRequired || table.anySupplied))
        presentUses.assign(uses.size(), 0);
    for (QoXMLData* attribute : attributes)
    {
        const char16_t* uri = attribute->GetNamespaceURI();
        const char16_t* const localName = attribute->GetLocalName();
        const std::u16string_view localView(localName ? localName : u"");
        const std::u16string_view uriView(uri ? uri : u"");
        QoXMLVal_AttributeDeclarationImpl* declaration = nullptr;
        QoXMLVal_AttributeUseImpl* use = nullptr;
        if (const ptrdiff_t first = table.Find(localView, uriView); first >= 0)
        {
            use = uses[size_t(first)].use;
            declaration = uses[size_t(first)].declaration;
            if (!presentUses.empty())
                for (ptrdiff_t i = first; i >= 0; i = table.FindNext(size_t(i)))
                    presentUses[size_t(i)] = 1;
        }
        if (use)
            use->CheckFixedValue(attribute);
        else if (IsInstanceNamespace(attribute))
        {
            // type, nil and the two location hints are allowed on any element; their values are
            // read where they are used.
            if (QoXMLVal_ComplexTypeDefinitionImpl::IsXSIAttributeName(attribute->GetLocalName()))
            {
                NoteAttributeValue(out, attribute, nullptr, true);
                continue;
            }
        }
        if (declaration)
        {
            // The value text is read once, for the check and the record.
            const QoSymbol text = AttributeText(attribute);
            try
            {
                CheckAttributeValueOnce(declaration, attribute, text);
            }
            catch (QoXMLValidatorException& x)
            {
                // The declaration's error stays the main one; the complex type adds its clause.
                x.component = self();
                x.nested.push_back(QoXMLValidatorException(
                    k_Schema_cvc_complex_type, complexUnit, __LINE__, u"3.1",
                    QoXMLValidatorExceptionValue::Make(elementItem(), ItemSymbol(attribute)), &v, e, self()));
                throw;
            }
            QoXMLVal_SimpleTypeDefinitionImpl* const type = declaration->GetType();
            if (withRecords)
            {
                if (keepRecords)
                    WriteAttributeRecord(attribute, declaration, type, text);
                TrackIdValues(declaration, type, text, attribute);
            }
            NoteAttributeValue(out, attribute, type, false);
            continue;
        }
        bool prohibited = false;
        for (const QoSymbol& p : ct->prohibitedUseList)
            if (QoXMLVal_AttributeUseImpl* pu = AsAttributeUse(p))
                if (QoXMLVal_AttributeDeclarationImpl* d = pu->GetDeclaration();
                    d && SameText(d->name.c_str(), attribute->GetLocalName()) &&
                    SameText(d->GetTargetNamespace().c_str(), uri))
                    prohibited = true;
        if (prohibited)
            RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"3.1.prohibited",
                                 QoXMLValidatorExceptionValue::Make(elementItem(), QoSymbol()), &v, attribute,
                                 self());
        QoXMLVal_WildcardImpl* wildcard = AsWildcard(ct->attributeWildcard);
        if (!wildcard)
        {
            if (v.GetAssessmentMode() == 3)
                continue;
            RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"3.2.1",
                                 QoXMLValidatorExceptionValue::Make(elementItem(), QoSymbol()), &v, attribute,
                                 self());
        }
        wildcard->ValidateItemNamespace(attribute);
        if (wildcard->processContents == PROCESS_SKIP)
        {
            NoteAttributeValue(out, attribute, nullptr, false);
            continue;
        }
        const QoSymbol global = v.FindGlobalComponent(SymbolSpaceAttributes, uri, attribute->GetLocalName());
        QoXMLVal_AttributeDeclarationImpl* found = AsAttributeDeclaration(global);
        if (!found)
        {
            if (wildcard->processContents == PROCESS_STRICT)
                RaiseValidationError(k_Schema_cvc_assess_attr, complexUnit, __LINE__, u"1.2",
                                     QoXMLValidatorExceptionValue(), &v, attribute, self());
            NoteAttributeValue(out, attribute, nullptr, false);
            continue;
        }
        const QoSymbol text = AttributeText(attribute);
        try
        {
            CheckAttributeValueOnce(found, attribute, text);
        }
        catch (QoXMLValidatorException& x)
        {
            x.component = self();
            x.nested.push_back(QoXMLValidatorException(k_Schema_cvc_assess_attr, complexUnit, __LINE__,
                                                       u"1.2", QoXMLValidatorExceptionValue(), &v, attribute,
                                                       self()));
            throw;
        }
        QoXMLVal_SimpleTypeDefinitionImpl* const type = found->GetType();
        if (withRecords)
        {
            if (keepRecords)
                WriteAttributeRecord(attribute, found, type, text);
            TrackIdValues(global.GetPointer(), type, text, attribute);
        }
        NoteAttributeValue(out, attribute, type, false);
    }

    // Required uses first, then the defaults of the absent optional ones.
    const auto present = [&presentUses](size_t i) { return !presentUses.empty() && presentUses[i]; };
    if (table.anyRequired)
        for (size_t i = 0; i < uses.size(); ++i)
            if (uses[i].required && !present(i))
                RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"4",
                                     QoXMLValidatorExceptionValue::Make(elementItem(), QoSymbol()), &v, e, self(),
                                     uses[i].use->attributeDeclaration);
    if (!table.anySupplied)
        return;
    for (size_t i = 0; i < uses.size(); ++i)
    {
        if (!uses[i].supplied || present(i))
            continue;
        QoXMLVal_AttributeUseImpl* use = uses[i].use;
        QoXMLVal_AttributeDeclarationImpl* d = uses[i].declaration;
        const QoSymbol constraint =
            use->valueConstraint.GetPointer() ? use->valueConstraint : d->valueConstraint;
        const QoSymbol value = ValueConstraintValue(constraint);
        if (keepRecords)
        {
            // The supplied attribute lives in the element's record only: the tree, and so what a save
            // writes, stays as the user wrote it.
            QoSymbol record;
            const QoInfoset_InformationItem item = QoInfoset_InformationItem::FromElementNode(e);
            SetAttributePSVIInt(record, QoXMLValInfoset_AttributePSVIImpl::PropertyOrigin,
                                QoXMLValInfoset_PSVIImpl::OriginDefaulted);
            SetAttributePSVIProperty(record, QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration,
                                     use->attributeDeclaration, item);
            SetAttributePSVIProperty(record, QoXMLValInfoset_AttributePSVIImpl::PropertyTypeDefinition,
                                     d->typeDefinition, item);
            if (QoXMLVal_SimpleTypeDefinitionImpl* type = d->GetType())
                SetAttributePSVIProperty(record, QoXMLValInfoset_AttributePSVIImpl::PropertyValue,
                                         NormalizedDefaultValue(constraint, type, value), item);
            out.MakeExtra().defaultedAttributes.push_back(record);
        }
        if (const QoXMLVal_XPathStack& stack = v.GetIdentityStack();
            !stack.IsEmpty() &&
            stack.MayTakeAttribute(std::u16string_view(d->name.c_str() ? d->name.c_str() : u"")))
            out.MakeExtra().attributeValues.push_back({nullptr, d->typeDefinition, QoSymbol(),
                                                       d->name.c_str(), d->GetTargetNamespace().c_str(),
                                                       value});
        if (withRecords)
            TrackIdValues(use->attributeDeclaration, d->GetType(), value, e);
    }
}

void InstanceWalk::ValidateChild(QoXMLData* child, bool ownName, const MatchedComponent& matched,
                                 QoDFA* automaton, const QoDFAToken& token, bool withRecords)
{
    const QoSymbol& component = matched.component;
    if (QoXMLVal_WildcardImpl* wildcard = matched.wildcard)
    {
        wildcard->ValidateItemNamespace(child);
        if (wildcard->processContents == PROCESS_SKIP)
        {
            Assess(child, QoSymbol(), false);
            return;
        }
        const QoSymbol global =
            v.FindGlobalComponent(SymbolSpaceElements, child->GetNamespaceURI(), child->GetLocalName());
        if (global.GetPointer())
        {
            Assess(child, global, withRecords);
            return;
        }
        // The content of a schema document's annotation may belong to the schema being read.
        if (v.IsInSchemaDocument() && SameText(child->GetParent()->GetNamespaceURI(), XMLSchemaNamespace))
            v.NotePendingAnnotationContent(child);
        if (v.GetAssessmentMode() == 3)
        {
            v.AssessNode(child, QoSymbol(), withRecords ? 3 : 1);
            return;
        }
        if (wildcard->processContents == PROCESS_STRICT)
            RaiseValidationError(k_Schema_cvc_wildcard, complexUnit, __LINE__, u"2",
                                 QoXMLValidatorExceptionValue::Make(component, QoSymbol()), &v, child);
        if (withRecords)
            v.AssessNode(child, QoSymbol(), 3);
        return;
    }
    QoXMLVal_ElementDeclarationImpl* d = matched.declaration;
    if (!d)
        return;
    if (ownName)
    {
        // An element of an abstract declaration reaches the declaration, which refuses it.
        Assess(child, component, withRecords, d);
        return;
    }
    // A member of a substitution group stands in the head's place: the head is the token's own.
    QoSymbol headSymbol = component;
    if (automaton && token.GetPosition() > 0)
        headSymbol = QoXMLVal_SchemaDFA::GetTokenComponent(automaton->GetTokenAt(token.GetPosition()));
    QoXMLVal_ElementDeclarationImpl* head = AsElementDeclaration(headSymbol);
    if (!head)
        head = d;
    const QoSymbol member =
        v.FindGlobalComponent(SymbolSpaceElements, child->GetNamespaceURI(), child->GetLocalName());
    // A head that is local, or that blocks substitution, admits no member.
    if (!member.GetPointer() || !head->IsGlobal() || (head->disallowedSubstitutions & DerivationSubstitution))
        RaiseValidationError(k_Schema_cvc_particle, complexUnit, __LINE__, u"2.3.3",
                             QoXMLValidatorExceptionValue(), &v, child, headSymbol);
    try
    {
        head->CheckSubstitutable(AsElementDeclaration(member), true);
    }
    catch (QoXMLValidatorException& x)
    {
        x.node = child;
        throw;
    }
    Assess(child, member, withRecords);
}

// The buffers of one level of the content walk, kept from one element to the next so that an
// element's content costs no allocation: each nested level has its own.
struct ContentScratch
{
    std::vector<QoXMLVal_ComplexTypeDefinitionImpl*> chain;
    QoDFACursor cursor;
    std::vector<QoDFA*> counted;
    std::vector<uint32_t> counts;
    // The token the last step took, kept from one child to the next: a step that takes the token it
    // took before leaves the handle as it is.
    QoDFAToken token;
    // The last token a child was matched to, and its component: children mostly follow one another
    // on few tokens. Held for as long as the level's content is walked.
    QoDFAToken lastToken;
    MatchedComponent lastMatched;
};

thread_local std::vector<std::unique_ptr<ContentScratch>> contentScratch;
thread_local size_t contentDepth = 0;

// Namespace texts as one walk, from its outermost content, meets them: neither the instance nor the
// grammar changes while it goes on, and most elements share one namespace text of the instance and
// one of the grammar.
struct WalkNamespaces
{
    // A namespace text of the children and one of the tokens found equal.
    std::u16string_view equalChild;
    std::u16string_view equalToken;
    // The namespace text of the last child, measured.
    std::u16string_view child;
};
thread_local WalkNamespaces walkNamespaces;

// Local names of the children and of the tokens found equal, by the child's text, for as long as the
// walk from its outermost content goes on (its texts stay where they are, as with WalkNamespaces):
// the children of a document share the few texts of its names, and comparing them again unit by
// unit was most of the test of whether a child has its token's own name.
struct WalkLocalNames
{
    static constexpr size_t slotBits = 8;
    struct Slot
    {
        const char16_t* child = nullptr;
        const char16_t* token = nullptr;
        size_t size = 0;
    };
    Slot slots[size_t{1} << slotBits];
};
thread_local WalkLocalNames walkLocalNames;

bool SameLocalName(std::u16string_view child, std::u16string_view token)
{
    if (child.size() != token.size())
        return false;
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(child.data())) * 0x9E3779B97F4A7C15ull;
    WalkLocalNames::Slot& slot = walkLocalNames.slots[mixed >> (64 - WalkLocalNames::slotBits)];
    if (slot.child == child.data() && slot.token == token.data() && slot.size == child.size())
        return true;
    if (child != token)
        return false;
    slot = {child.data(), token.data(), child.size()};
    return true;
}

// The component behind each token that a run's children are matched to: finding it casts the token,
// and a run meets the same few tokens again and again. Slots chosen by the token's address; a slot
// holds its token, so that no other can take the address while the run goes on.
struct TokenComponentSlot
{
    QoDFAToken token;
    MatchedComponent matched;
    const void* Key() const { return token.Get(); }
};
using TokenComponentMemo = QoXMLVal_AddressMemo<TokenComponentSlot, 10>;
thread_local TokenComponentMemo* tokenComponents = nullptr;

TokenComponentMemo*& CurrentTokenComponents()
{
    return tokenComponents;
}
using TokenComponentScope = RunMemoScope<TokenComponentMemo, &CurrentTokenComponents>;
using ColumnMemoScope = RunMemoScope<QoDFAColumnMemo, &QoDFACurrentColumnMemo>;

void FindMatchedComponent(const QoDFAToken& token, MatchedComponent& out)
{
    out.component = QoXMLVal_SchemaDFA::GetTokenComponent(token);
    out.wildcard = AsWildcard(out.component);
    out.declaration = out.wildcard ? nullptr : AsElementDeclaration(out.component);
}

void MatchedComponentOf(const QoDFAToken& token, MatchedComponent& out)
{
    if (tokenComponents == nullptr || token.IsNull())
    {
        FindMatchedComponent(token, out);
        return;
    }
    out = tokenComponents
              ->Find(token.Get(),
                     [&token]
                     {
                         TokenComponentSlot made{token, {}};
                         FindMatchedComponent(token, made.matched);
                         return made;
                     })
              .matched;
}

// The namespace of the element whose declaration is being applied, as its assessment read it: the
// content walk of that element starts from it.
struct ElementNamespace
{
    const QoXMLData* element = nullptr;
    const char16_t* uri = nullptr;
};
thread_local ElementNamespace elementNamespace;

// One level of the content walk: its buffers, empty, for as long as the element's content is walked.
struct ContentLevel
{
    ContentLevel() : scratch(Take()) {}
    ~ContentLevel()
    {
        for (QoDFA* automaton : scratch.cursor.GetAutomata())
            --automaton->walks;
        // The tokens and component stay with the automaton they come from, not with the buffers.
        scratch.token = QoDFAToken();
        scratch.lastToken = QoDFAToken();
        scratch.lastMatched = MatchedComponent();
        --contentDepth;
    }
    ContentLevel(const ContentLevel&) = delete;
    ContentLevel& operator=(const ContentLevel&) = delete;

    static ContentScratch& Take()
    {
        if (contentScratch.size() <= contentDepth)
            contentScratch.push_back(std::make_unique<ContentScratch>());
        ContentScratch& s = *contentScratch[contentDepth++];
        s.chain.clear();
        s.cursor.Clear();
        s.counted.clear();
        s.counts.clear();
        if (contentDepth == 1)
        {
            walkNamespaces = WalkNamespaces();
            walkLocalNames = WalkLocalNames();
        }
        return s;
    }

    ContentScratch& scratch;
};

void InstanceWalk::ValidateElementContent(QoXMLVal_ComplexTypeDefinitionImpl* ct, QoXMLData* e,
                                          QoXMLVal_ElementDeclarationImpl* d, ElementOutcome& out,
                                          bool withRecords)
{
    // Held only when an error names it: the caller's symbols keep the component meanwhile.
    const auto self = [ct]() { return HoldSymbol(ct); };
    const ContentLevel level;
    ContentScratch& scratch = level.scratch;
    // The chain: the automata of the extension chain from the most distant base to the type itself.
    std::vector<QoXMLVal_ComplexTypeDefinitionImpl*>& chain = scratch.chain;
    // A type that does not extend another is its chain alone, the usual case.
    if (ct->GetDerivationMethod() != DerivationExtension)
        chain.assign(1, ct);
    else
        FillExtensionChain(ct, chain);
    QoDFACursor& cursor = scratch.cursor;
    // The automata's counts as they stood before this element: only the counts move once an
    // automaton is built, so they are what is kept and put back when the content has been walked.
    // The first automaton's counts are set to zero when the cursor is reset, and every walk starts so:
    // they are kept only for an enclosing walk that steps the automaton too.
    std::vector<QoDFA*>& counted = scratch.counted;
    std::vector<uint32_t>& counts = scratch.counts;
    for (QoXMLVal_ComplexTypeDefinitionImpl* t : chain)
    {
        QoDFA* automaton = t->CompileContentAutomaton();
        if (!automaton)
            continue;
        const bool first = cursor.GetAutomata().empty();
        if (!automaton->GetCounters()->empty() && (!first || automaton->walks > 0))
        {
            counted.push_back(automaton);
            for (const QoDFACounter& c : *automaton->GetCounters())
                counts.push_back(c.count);
        }
        cursor.Append(automaton);
        ++automaton->walks;
    }
    const auto restoreCounts = [&counted](const std::vector<uint32_t>& from)
    {
        size_t at = 0;
        for (QoDFA* automaton : counted)
            for (QoDFACounter& c : *automaton->GetCounters())
                if (at < from.size())
                    c.count = from[at++];
    };
    cursor.Reset();

    // "all" content has no automaton.
    if (cursor.GetAutomata().empty())
    {
        const QoXMLVal_ParticleImpl* particle = AsParticle(ct->contentType);
        QoXMLVal_ModelGroupImpl* group = particle ? AsModelGroup(particle->term) : nullptr;
        if (group && group->GetCompositor() == CompositorAll)
        {
            QoXMLVal_ModelGroupImpl::ValidateAllContent(HoldSymbol(group), e, &v, ct->IsMixed(),
                                                        particle->minOccurs == 0, out.summary);
            return;
        }
    }

    const auto elementItem = [e]() { return ItemSymbol(e); };
    const auto declaration = [d]() { return d ? HoldSymbol(d) : QoSymbol(); };
    if (HoldsOwnText(e))
    {
        out.summary.hasCharacterData = true;
        if (!ct->IsMixed() && !AllWhiteSpace(e->GetText()))
            RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"2.3",
                                 QoXMLValidatorExceptionValue::Make(QoSymbol(e->GetText()), QoSymbol()), &v,
                                 e, self());
    }
    QoXMLData* failed = nullptr;
    // An unprefixed child that declares no default namespace has the default namespace of its
    // element; when the element is unprefixed too, that is the element's own, read once.
    enum class Inherited
    {
        Unread,
        Known,
        None
    } inherited = Inherited::Unread;
    const char16_t* inheritedUri = nullptr;
    for (QoXMLDataChildPos pos = e->BeginChildren(); !e->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || child->IsAttribute())
            continue;
        const int32_t kind = child->GetKind();
        if (IsCharacterData(child))
        {
            out.summary.hasCharacterData = true;
            if (!ct->IsMixed() && !AllWhiteSpace(child->GetText()))
                RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"2.3",
                                     QoXMLValidatorExceptionValue::Make(ItemSymbol(child), QoSymbol()), &v, e,
                                     self());
            continue;
        }
        if (kind == QoXMLDataKind::XMLEntity)
            RaiseValidationError(k_XMLVC_EntityDeclared, complexUnit, __LINE__, nullptr,
                                 QoXMLValidatorExceptionValue::Make(QoSymbol(child->GetName()), QoSymbol()),
                                 &v, child, self());
        if (kind != QoXMLDataKind::Element)
            continue;
        ++out.summary.elementCount;
        if (cursor.GetAutomata().empty())
            RaiseValidationError(
                k_Schema_cvc_model_group, complexUnit, __LINE__, u"no_more",
                QoXMLValidatorExceptionValue::Make(
                    elementItem(), v.FindGlobalComponent(SymbolSpaceElements, child->GetNamespaceURI(),
                                                       child->GetLocalName())),
                &v, child, self());
        QoDFAToken& token = scratch.token;
        // The namespace goes through the scopes: it is read once, here, for the step and the child.
        const char16_t* localName = child->GetLocalName();
        const char16_t* uri = nullptr;
        if (localName == child->GetName() && child->GetParent() == e && !DeclaresDefaultNamespace(child))
        {
            if (inherited == Inherited::Unread)
            {
                inherited = e->GetLocalName() == e->GetName() ? Inherited::Known : Inherited::None;
                if (inherited == Inherited::Known)
                    inheritedUri =
                        elementNamespace.element == e ? elementNamespace.uri : e->GetNamespaceURI();
            }
            uri = inherited == Inherited::Known ? inheritedUri : child->GetNamespaceURI();
        }
        else
            uri = child->GetNamespaceURI();
        const std::u16string_view local(localName ? localName : u"");
        WalkNamespaces& names = walkNamespaces;
        if (uri && uri != names.child.data())
            names.child = std::u16string_view(uri);
        const std::u16string_view ns = uri ? names.child : std::u16string_view(u"");
        // The child's names stay where they are for the run: the tables' memo may keep their columns.
        QoDFAColumnMemo* const columnMemo = QoDFACurrentColumnMemo();
        if (columnMemo)
        {
            columnMemo->offeredLocalName = local;
            columnMemo->offeredNamespace = ns;
        }
        const bool stepped = cursor.Step(local, ns, &token);
        if (columnMemo)
            columnMemo->offeredLocalName = columnMemo->offeredNamespace = std::u16string_view();
        if (!stepped)
        {
            failed = child;
            break;
        }
        QoDFA* current = cursor.GetIndex() < cursor.GetAutomata().size()
                             ? cursor.GetAutomata()[cursor.GetIndex()]
                             : nullptr;
        // A name token keeps views of its declaration's name and namespace texts: the child has the
        // declaration's own name when it has the token's.
        const std::u16string_view tokenNamespace = token.GetNamespace();
        const auto sameView = [](std::u16string_view a, std::u16string_view b)
        { return a.data() == b.data() && a.size() == b.size(); };
        bool ownName = SameLocalName(local, token.GetLocalName());
        if (ownName && !(sameView(ns, names.equalChild) && sameView(tokenNamespace, names.equalToken)))
        {
            ownName = ns == tokenNamespace;
            if (ownName)
            {
                names.equalChild = ns;
                names.equalToken = tokenNamespace;
            }
        }
        // The child may be of this very type, so share our automata: its own content walk puts their
        // counts back as it found them when it ends.
        {
            // The note is good for this child's assessment only, however it ends.
            struct Note
            {
                QoXMLVal_SchemaValidator_1_0& v;
                ~Note() { v.NoteNamespaceOf(nullptr, nullptr); }
            } note{v};
            v.NoteNamespaceOf(child, uri);
            if (token.Get() != scratch.lastToken.Get())
            {
                MatchedComponentOf(token, scratch.lastMatched);
                scratch.lastToken = token;
            }
            ValidateChild(child, ownName, scratch.lastMatched, current, token, withRecords);
        }
    }
    const auto expected = [&cursor]()
    {
        std::vector<QoDFAToken> tokens;
        cursor.GetExpectedTokens(tokens);
        QoSymbol list;
        for (const QoDFAToken& t : tokens)
        {
            if (t.GetLocalName().empty())
                continue;
            const std::u16string_view space = t.GetNamespace();
            std::u16string name;
            name.reserve(space.size() + t.GetLocalName().size() + 2);
            if (!space.empty())
            {
                name.push_back(u'{');
                name.append(space);
                name.push_back(u'}');
            }
            name.append(t.GetLocalName());
            list.VectorAppend(QoSymbol(name.c_str()), true, true);
        }
        return list;
    };
    if (failed)
    {
        const QoSymbol tokens = expected();
        if (!tokens.GetPointer() && !cursor.IsIncomplete())
            RaiseValidationError(k_Schema_cvc_model_group, complexUnit, __LINE__, u"no_more",
                                 QoXMLValidatorExceptionValue::Make(elementItem(), declaration()), &v, failed,
                                 self());
        // The record's node is the unexpected child; its value is the element whose content failed.
        RaiseValidationError(k_Schema_cvc_model_group, complexUnit, __LINE__, u"unexpected",
                             QoXMLValidatorExceptionValue::Make(elementItem(), tokens), &v, failed, self());
    }
    if (!cursor.GetAutomata().empty() && cursor.IsIncomplete())
    {
        QoXMLValidatorException x(k_Schema_cvc_model_group, complexUnit, __LINE__, u"missing",
                                  QoXMLValidatorExceptionValue::Make(expected(), QoSymbol()), &v, e);
        x.number = out.summary.elementCount;
        x.component = self();
        throw x;
    }
    restoreCounts(counts);
}

void InstanceWalk::ValidateComplex(QoXMLVal_ComplexTypeDefinitionImpl* ct, QoXMLData* e,
                                   QoXMLVal_ElementDeclarationImpl* d, bool nilled, ElementOutcome& out,
                                   bool withRecords)
{
    // Held only when an error names it: the caller's symbols keep the component meanwhile.
    const auto self = [ct]() { return HoldSymbol(ct); };
    ct->CompleteDefinitionOnce();
    if (ct->IsAbstract())
        RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"1",
                             QoXMLValidatorExceptionValue(), &v, e, self());
    ValidateAttributes(ct, e, out, withRecords);
    if (nilled)
    {
        SkipChildren(e, out.summary);
        return;
    }
    QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleTypeInRun(ct->contentType);
    out.valueType = simple;
    if (ct->HasComplexContent() && ct->contentType.GetPointer() && !simple)
    {
        ValidateElementContent(ct, e, d, out, withRecords);
        // Children that content validation does not hand on are assessed in skip mode: nothing to do.
        return;
    }
    SkipChildren(e, out.summary);
    if (!ct->contentType.GetPointer())
    {
        if (out.summary.elementCount > 0 || (out.summary.hasCharacterData && !ct->IsMixed()))
            RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"2.1",
                                 QoXMLValidatorExceptionValue(), &v, e, self());
        return;
    }
    if (!simple)
        return;
    if (out.summary.elementCount > 0)
        RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"2.2",
                             QoXMLValidatorExceptionValue(), &v, e, self());
    const QoSymbol text = out.summary.hasCharacterData ? ElementText(e)
                          : d                          ? ValueConstraintValue(d->valueConstraint)
                                                       : QoSymbol();
    if (!simple->ValidateSimpleValue(text.GetPointer() ? text : QoSymbol(u""), true, nullptr))
        RaiseValidationError(k_Schema_cvc_complex_type, complexUnit, __LINE__, u"2.2.type",
                             QoXMLValidatorExceptionValue(), &v, e, self());
    out.SetValue(simple, text.GetPointer() ? text : QoSymbol(u""));
}

void InstanceWalk::ValidateType(QoXMLData* e, QoXMLVal_ElementDeclarationImpl* d, const QoSymbol& type,
                                bool nilled, ElementOutcome& out, bool withRecords)
{
    // Held only when an error names it: the caller's symbols keep the component meanwhile.
    const auto declaration = [d]() { return d ? HoldSymbol(d) : QoSymbol(); };
    if (!type.GetPointer())
        RaiseValidationError(k_Schema_cvc_type, elementUnit, __LINE__, u"1", QoXMLValidatorExceptionValue(),
                             &v, e, declaration());
    if (QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexTypeInRun(type))
    {
        ValidateComplex(ct, e, d, nilled, out, withRecords);
        return;
    }
    QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleTypeInRun(type);
    if (!simple)
        RaiseValidationError(k_Schema_cvc_type, elementUnit, __LINE__, u"1", QoXMLValidatorExceptionValue(),
                             &v, e, declaration());
    out.valueType = simple;
    std::vector<QoXMLData*> listed;
    if (!out.attributes)
        listed = AttributesOf(e);
    for (QoXMLData* attribute : out.attributes ? *out.attributes : listed)
    {
        if (!IsInstanceNamespace(attribute) ||
            !QoXMLVal_ComplexTypeDefinitionImpl::IsXSIAttributeName(attribute->GetLocalName()))
            RaiseValidationError(k_Schema_cvc_type, elementUnit, __LINE__, u"3.1.1",
                                 QoXMLValidatorExceptionValue::Make(ItemSymbol(e), QoSymbol()), &v, attribute,
                                 declaration());
        NoteAttributeValue(out, attribute, nullptr, true);
    }
    SkipChildren(e, out.summary);
    if (out.summary.elementCount > 0)
        RaiseValidationError(k_Schema_cvc_type, elementUnit, __LINE__, u"3.1.2",
                             QoXMLValidatorExceptionValue::Make(ItemSymbol(e), QoSymbol()), &v, e,
                             declaration());
    if (nilled)
        return;
    QoSymbol text = out.summary.hasCharacterData ? ElementText(e)
                    : d                          ? ValueConstraintValue(d->valueConstraint)
                                                 : QoSymbol();
    if (!text.GetPointer())
        text = QoSymbol(u"");
    if (!simple->ValidateSimpleValue(text, true, nullptr))
        RaiseValidationError(k_Schema_cvc_type, elementUnit, __LINE__, u"3.1.3",
                             QoXMLValidatorExceptionValue::Make(text, QoSymbol()), &v, e, declaration(), type);
    out.SetValue(simple, text);
}

void WriteElementRecord(QoXMLData* e, const QoSymbol& declaration, const QoSymbol& type, bool nil,
                        ElementOutcome& out)
{
    using Record = QoXMLValInfoset_ElementPSVIImpl;
    const QoInfoset_InformationItem item = QoInfoset_InformationItem::FromElementNode(e);
    // A fresh record each time: validating twice gives the same records. It is made here, of the
    // element record's class, so that every write goes to the record itself.
    auto* impl = new Record();
    QoSymbol record;
    record._SetImpl(impl);
    impl->SetFlagProperty(Record::PropertyNil, nil);
    QoXMLData* node = item.GetNode();
    // The components are counted in the store when the record is attached.
    impl->SetFirstDeclarationAndType(declaration, type);
    if (out.extra && out.extra->memberType.GetPointer())
        impl->SetFirstComponent(2, out.extra->memberType, nullptr);
    if (out.normalized.GetPointer())
        impl->SetProperty(Record::PropertyValue, out.normalized, item);
    if (out.extra && out.extra->identityTable.GetPointer())
        impl->SetProperty(Record::PropertyIdentityConstraintTable, out.extra->identityTable, item);
    // A fresh record holds no defaulted attributes.
    if (out.extra && !out.extra->defaultedAttributes.empty())
        impl->SetDefaultedAttributes(std::move(out.extra->defaultedAttributes));
    AttachRecord(node, record, impl, true);
}

void InstanceWalk::ValidateWithDeclaration(const QoSymbol& declaration, QoXMLVal_ElementDeclarationImpl* d,
                                           QoXMLData* e, const XSIAttributes& xsi, bool withRecords)
{
    // The element checks name the element together with its declaration; the pair is made only
    // when one is raised.
    const auto elementPair = [e, &declaration]() { return QoSymbol::MakePair(ItemSymbol(e), declaration); };
    d->CompleteDefinition();
    if (d->IsAbstract())
        RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"2",
                             QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, e, declaration);
    bool nilled = false;
    if (QoXMLData* nil = xsi.nil)
    {
        if (!d->IsNillable())
            RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"3.1",
                                 QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, nil,
                                 declaration);
        nilled = IsTrueText(AttributeValueText(nil));
        if (nilled && IsFixedConstraint(d->valueConstraint))
            RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"3.2.2",
                                 QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, e,
                                 declaration);
    }
    QoSymbol actual = d->typeDefinition;
    bool localTypeUsed = false;
    if (QoXMLData* xsiType = xsi.type)
    {
        QoSymbol local, ns;
        if (!QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(AttributeValueText(xsiType), xsiType, local, ns))
            RaiseValidationError(k_Schema_src_qname, validatorUnit, __LINE__, u"1.1",
                                 QoXMLValidatorExceptionValue::Make(AttributeValueText(xsiType), QoSymbol()),
                                 &v, xsiType);
        const QoSymbol found = v.FindGlobalComponent(SymbolSpaceTypes, ns.c_str(), local.c_str());
        if (!found.GetPointer())
            RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"4.2",
                                 QoXMLValidatorExceptionValue::Make(AttributeValueText(xsiType), QoSymbol()),
                                 &v, xsiType, declaration);
        uint32_t blocking = d->disallowedSubstitutions;
        if (const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(d->typeDefinition))
            blocking |= ct->GetBlock();
        if (!TypeIsValidlyDerivedFrom(found, d->typeDefinition,
                                      blocking & (DerivationExtension | DerivationRestriction)))
        {
            v.GetOwner()->GetPendingRecords().clear();
            RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"4.3",
                                 QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, xsiType,
                                 declaration, found);
        }
        actual = found;
        localTypeUsed = true;
    }

    QoXMLVal_XPathStack& identity = v.GetIdentityStack();
    for (const QoSymbol& constraint : d->identityConstraintList)
        identity.PushScope(constraint, e);
    identity.StartElement(e);

    ElementOutcome out;
    out.attributes = xsi.attributes;
    try
    {
        ValidateType(e, d, actual, nilled, out, withRecords);
    }
    catch (QoXMLValidatorException& x)
    {
        if (x.kind == k_Schema_cvc_identity_constraint || x.kind == k_Other_RecursionLimitReached)
            throw;
        if (x.kind == k_Schema_cvc_elt || HasNestedKind(x, k_Schema_cvc_elt))
            throw;
        const bool hasContent = out.summary.elementCount > 0 || out.summary.hasCharacterData;
        const char16_t* clause =
            (!d->valueConstraint.GetPointer() || hasContent || nilled) ? u"5.2.1" : u"5.1.2";
        x.nested.push_back(
            QoXMLValidatorException(k_Schema_cvc_elt, elementUnit, __LINE__, clause,
                                    QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, e,
                                    declaration, actual));
        x.component = declaration;
        throw;
    }
    const bool hasContent = out.summary.elementCount > 0 || out.summary.hasCharacterData;
    const bool constraintStands = d->valueConstraint.GetPointer() && !hasContent && !nilled;
    if (constraintStands && localTypeUsed)
        CheckValidDefault(d, actual, ValueConstraintValue(d->valueConstraint), e);
    if (!constraintStands && IsFixedConstraint(d->valueConstraint) && !nilled)
    {
        const QoSymbol fixed = ValueConstraintValue(d->valueConstraint);
        QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(actual);
        QoXMLVal_SimpleTypeDefinitionImpl* simple = ct ? AsSimpleType(ct->contentType) : AsSimpleType(actual);
        if (out.summary.elementCount > 0)
            RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"5.2.2",
                                 QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, e,
                                 declaration);
        if (simple)
        {
            if (!SameValue(simple, ElementText(e), fixed))
                RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"5.2.2.2.2",
                                     QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, e,
                                     declaration);
        }
        else if (ct && ct->IsMixed() && !SameText(ElementText(e).c_str(), fixed.c_str()))
            RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"5.2.2.2.1",
                                 QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, e,
                                 declaration);
    }
    if (nilled && hasContent)
        RaiseValidationError(k_Schema_cvc_elt, elementUnit, __LINE__, u"3.2.1",
                             QoXMLValidatorExceptionValue::Make(elementPair(), declaration), &v, e,
                             declaration);
    EndIdentityConstraints(e, declaration, actual, nilled, out);
    if (!withRecords)
        return;
    if (v.IsTrackingIDs() && !nilled)
        if (QoXMLVal_SimpleTypeDefinitionImpl* simple = out.valueType)
            TrackIdValues(declaration, simple, out.normalized, e);
    if (keepRecords)
        WriteElementRecord(e, declaration, actual, nilled, out);
}

void InstanceWalk::ValidateAgainstType(QoXMLData* e, const QoSymbol& type, bool withRecords)
{
    ElementOutcome out;
    v.GetIdentityStack().StartElement(e);
    ValidateType(e, nullptr, type, false, out, withRecords);
    EndIdentityConstraints(e, QoSymbol(), type, false, out);
    if (withRecords)
        WriteElementRecord(e, QoSymbol(), type, false, out);
}
} // namespace

// ---- the content automata of a complex type ----

QoDFA* QoXMLVal_ComplexTypeDefinitionImpl::CompileContentAutomaton()
{
    CompleteDefinitionOnce();
    if (!contentAutomaton || automatonCompiled)
        return contentAutomaton.get();
    automatonCompiled = true;
    if (!contentAutomaton->GetTable())
        contentAutomaton->CompileTable(true);
    // A particle that compiled to nothing leaves no table: no element may come.
    if (!contentAutomaton->GetTable())
        contentAutomaton.reset();
    return contentAutomaton.get();
}

ptrdiff_t QoXMLVal_ComplexTypeDefinitionImpl::AttributeUseTable::Find(std::u16string_view localName,
                                                                      std::u16string_view ns) const
{
    if (slots.empty())
        return -1;
    const size_t mask = slots.size() - 1;
    for (size_t at = AttributeNameHash(localName) & mask;; at = (at + 1) & mask)
    {
        const uint32_t held = slots[at];
        if (held == 0)
            return -1;
        const AttributeUseEntry& entry = entries[held - 1];
        if (SameUnits(entry.localName, localName) && SameUnits(entry.ns, ns))
            return ptrdiff_t(held) - 1;
    }
}

const QoXMLVal_ComplexTypeDefinitionImpl::AttributeUseTable&
QoXMLVal_ComplexTypeDefinitionImpl::GetAttributeUseTable() const
{
    // Asked for every element: the check stays small enough to go inline in the walk.
    const AttributeUseTable& kept = attributeUseTable;
    if (kept.generation == QoXMLVal_GrammarGeneration() && kept.uses == attributeUses.GetPointer() &&
        kept.base == baseType.GetPointer())
        return kept;
    return BuildAttributeUseTable();
}

const QoXMLVal_ComplexTypeDefinitionImpl::AttributeUseTable&
QoXMLVal_ComplexTypeDefinitionImpl::BuildAttributeUseTable() const
{
    AttributeUseTable& kept = attributeUseTable;
    const uint64_t generation = QoXMLVal_GrammarGeneration();
    std::vector<QoSymbol> uses;
    CollectAttributeUses(uses, true);
    kept.entries.clear();
    kept.anyRequired = false;
    kept.anySupplied = false;
    for (const QoSymbol& u : uses)
    {
        AttributeUseEntry entry;
        entry.use = AsAttributeUse(u);
        entry.declaration = entry.use ? entry.use->GetDeclaration() : nullptr;
        if (QoXMLVal_AttributeDeclarationImpl* d = entry.declaration)
        {
            entry.localName = d->name.c_str() ? d->name.c_str() : u"";
            entry.ns = d->GetTargetNamespace().c_str() ? d->GetTargetNamespace().c_str() : u"";
            entry.required = entry.use->IsRequired();
            entry.supplied = !entry.required &&
                             (entry.use->valueConstraint.GetPointer() || d->valueConstraint.GetPointer());
            kept.anyRequired = kept.anyRequired || entry.required;
            kept.anySupplied = kept.anySupplied || entry.supplied;
        }
        kept.entries.push_back(entry);
    }
    size_t slotCount = 8;
    while (slotCount < kept.entries.size() * 2)
        slotCount *= 2;
    kept.slots.assign(slotCount, 0);
    kept.nextOfName.assign(kept.entries.size(), 0);
    // The last entry of each name seen so far, to chain the next one of that name to it.
    std::vector<uint32_t> lastOfName(kept.entries.size(), 0);
    for (size_t i = 0; i < kept.entries.size(); ++i)
    {
        const AttributeUseEntry& entry = kept.entries[i];
        if (!entry.declaration)
            continue;
        for (size_t at = AttributeNameHash(entry.localName) & (slotCount - 1);;
             at = (at + 1) & (slotCount - 1))
        {
            const uint32_t held = kept.slots[at];
            if (held == 0)
            {
                kept.slots[at] = uint32_t(i + 1);
                lastOfName[i] = uint32_t(i + 1);
                break;
            }
            const AttributeUseEntry& first = kept.entries[held - 1];
            if (first.localName == entry.localName && first.ns == entry.ns)
            {
                kept.nextOfName[lastOfName[held - 1] - 1] = uint32_t(i + 1);
                lastOfName[held - 1] = uint32_t(i + 1);
                break;
            }
        }
    }
    // The answer stands for the grammar it was read from; reading it may have completed parts of it.
    kept.generation = QoXMLVal_GrammarGeneration() == generation ? generation : 0;
    kept.uses = attributeUses.GetPointer();
    kept.base = baseType.GetPointer();
    return kept;
}

QoXMLVal_SimpleTypeDefinitionImpl::IdKind QoXMLVal_SimpleTypeDefinitionImpl::GetIdKind() const
{
    const uint64_t generation = QoXMLVal_GrammarGeneration();
    if (idKindGeneration == generation)
        return idKind;
    const QoSymbol ns(XMLSchemaNamespace);
    const IdKind found = IsDerivedFrom(QoSymbol(u"ID"), ns)       ? IdKindID
                         : IsDerivedFrom(QoSymbol(u"IDREFS"), ns) ? IdKindIDREFS
                         : IsDerivedFrom(QoSymbol(u"IDREF"), ns)  ? IdKindIDREF
                                                                  : IdKindNone;
    idKind = found;
    idKindGeneration = generation;
    return found;
}

// ---- the validator's part ----

namespace
{
// What a run's look-ups of global components found, or that nothing was there, by the kind and the
// addresses of the two names asked with: the grammar stays as it is for the run, and a run asks for
// the same few names again and again (anyType for every element that no declaration governs, the
// declarations of the elements in annotations). An entry keeps its names' texts, so that an address
// that comes back with another text is looked up afresh.
class GlobalComponentMemo
{
public:
    template <class Look> QoSymbol Find(int kind, const char16_t* ns, const char16_t* local, Look&& look)
    {
        const Key key{kind, ns, local};
        const std::u16string_view nsText(ns ? ns : u"");
        const std::u16string_view localText(local ? local : u"");
        auto it = entries.find(key);
        if (it != entries.end() && it->second.ns == nsText && it->second.local == localText)
            return it->second.found;
        QoSymbol found = look();
        Entry& entry = entries[key];
        entry = {std::u16string(nsText), std::u16string(localText), found};
        return found;
    }

private:
    struct Key
    {
        int kind;
        const char16_t* ns;
        const char16_t* local;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k.local)) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k.ns)) + 0x632BE59BD9B4E019ull + (h << 6) +
                 (h >> 2);
            return static_cast<size_t>(h ^ static_cast<uint64_t>(k.kind));
        }
    };
    struct Entry
    {
        std::u16string ns;
        std::u16string local;
        QoSymbol found;
    };
    std::unordered_map<Key, Entry, KeyHash> entries;
};
thread_local GlobalComponentMemo* globalComponents = nullptr;

// A memo of its own for each run and each walk of a schema document, whatever was in force: a walk's
// grammar is not the run's.
class GlobalComponentScope
{
public:
    GlobalComponentScope() : earlier(globalComponents) { globalComponents = &memo; }
    ~GlobalComponentScope() { globalComponents = earlier; }
    GlobalComponentScope(const GlobalComponentScope&) = delete;
    GlobalComponentScope& operator=(const GlobalComponentScope&) = delete;

private:
    GlobalComponentMemo memo;
    GlobalComponentMemo* earlier;
};
} // namespace

QoSymbol QoXMLVal_SchemaValidator_1_0::FindGlobalComponent(int kind, const char16_t* ns,
                                                           const char16_t* localName) const
{
    if (GlobalComponentMemo* memo = globalComponents)
        return memo->Find(kind, ns, localName, [&] { return LookUpGlobalComponent(kind, ns, localName); });
    return LookUpGlobalComponent(kind, ns, localName);
}

QoSymbol QoXMLVal_SchemaValidator_1_0::LookUpGlobalComponent(int kind, const char16_t* ns,
                                                             const char16_t* localName) const
{
    const QoSymbol nsSymbol = ns && *ns ? QoSymbol(ns) : QoSymbol();
    QoXMLValidator* facade = GetOwner();
    if (QoXMLValidatorSymbolSpaceImpl* root = facade ? facade->GetRootSymbolSpace().GetPointer() : nullptr)
    {
        const QoSymbol grammar = FindSpaceSchema(nsSymbol, root->GetSet());
        if (auto* g = static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer()))
            if (const QoSymbol& found = g->Find(kind, localName); found.GetPointer())
                return found;
    }
    // The grammar the run was given, with what it composes.
    if (auto* g = grammar.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass())
                      ? static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer())
                      : nullptr)
        if (QoSymbol found = g->LookUpQName(g, nullptr, QoSymbol(localName), nsSymbol, kind, false, false);
            found.GetPointer())
            return found;
    if (SameText(ns, XMLSchemaNamespace))
        if (auto* s = static_cast<QoXMLVal_SchemaImpl*>(builtInSchema.GetPointer()))
            return s->Find(kind, localName);
    return QoSymbol();
}

void QoXMLVal_SchemaValidator_1_0::ValidateElementWithDeclaration(QoXMLData* element,
                                                                  const QoSymbol& declaration, int mode)
{
    if (mode == 2)
        ValidateElementItem(declaration, element);
}

void QoXMLVal_SchemaValidator_1_0::AssessNode(QoXMLData* item, const QoSymbol& declaration, int mode,
                                              QoXMLVal_ElementDeclarationImpl* matched)
{
    if (!item || !item->IsElement() || mode == 1)
        return;
    if (mode == 2)
    {
        // The content walk hands the token's component with its declaration: that symbol holds it.
        if (matched && declaration.GetPointer() == matched)
            ValidateElementItem(declaration, matched, item);
        else if (matched)
            ValidateElementItem(matched, item);
        else if (declaration.GetPointer())
            ValidateElementItem(declaration, item);
        else
            ValidateElementItemAgainstType(
                item, FindGlobalComponent(SymbolSpaceTypes, XMLSchemaNamespace, u"anyType"), true);
        return;
    }
    // Lax: the element's global declaration when there is one, else anyType.
    const QoSymbol found =
        FindGlobalComponent(SymbolSpaceElements, item->GetNamespaceURI(), item->GetLocalName());
    if (found.GetPointer())
        ValidateElementItem(found, item);
    else
        ValidateElementItemAgainstType(
            item, FindGlobalComponent(SymbolSpaceTypes, XMLSchemaNamespace, u"anyType"), true);
}

void QoXMLVal_SchemaValidator_1_0::EnterInstanceLevel(QoXMLData* element)
{
    if (++instanceDepth > instanceDepthLimit)
    {
        --instanceDepth;
        RaiseValidationError(k_Other_RecursionLimitReached, validatorUnit, __LINE__, u"",
                             QoXMLValidatorExceptionValue(), this, element);
    }
}

void QoXMLVal_SchemaValidator_1_0::ValidateElementItem(const QoSymbol& declaration, QoXMLData* element)
{
    ValidateElementItem(declaration, AsElementDeclaration(declaration), element);
}

void QoXMLVal_SchemaValidator_1_0::ValidateElementItem(QoXMLVal_ElementDeclarationImpl* d, QoXMLData* element)
{
    ValidateElementItem(HoldSymbol(d), d, element);
}

void QoXMLVal_SchemaValidator_1_0::ValidateElementItem(const QoSymbol& held,
                                                       QoXMLVal_ElementDeclarationImpl* d, QoXMLData* element)
{
    if (!d || !element)
        return;
    // A walk that starts here and not from a run begins with no constraint in force.
    if (instanceDepth == 0)
        identityStack.Clear();
    InstanceLevel level(*this, element);
    currentNode = element;
    SetInstanceNamespaceContext(element);
    // The run's root, or a child of an element found to lie in the run's scanned document, lies there
    // too; while the mark holds, nothing in that tree changed since the scanner built it.
    const bool inScanned = scannedStore != nullptr &&
                           (element == validationRoot ||
                            (scannedElement != nullptr && element->GetParent() == scannedElement));
    struct ScannedElementScope
    {
        const QoXMLData*& slot;
        const QoXMLData* earlier;
        ~ScannedElementScope() { slot = earlier; }
    } scannedElementScope{scannedElement, scannedElement};
    scannedElement = inScanned ? element : nullptr;
    const bool attributesFirst = inScanned && scannedStore->IsScannerChecked(scannedDocument);
    const AttributeListLevel attributeList;
    const XSIAttributes xsi = FindXSIAttributes(element, &attributeList.list, attributesFirst);
    const char16_t* added = nullptr;
    elementNamespace = ElementNamespace();
    // A hint may not name a namespace whose elements were already assessed. A schema document read
    // as an instance names none, and leaves the set of the run it may share a store with alone.
    if (QoXMLDataStore* store = inSchemaDocument ? nullptr : element->GetStore())
    {
        std::vector<std::u16string> hinted;
        if (QoXMLData* pairs = xsi.schemaLocation)
        {
            const QoSymbol value = NormalizeWhiteSpace(AttributeValueText(pairs), WhiteSpaceCollapse);
            std::u16string text(value.c_str() ? value.c_str() : u"");
            size_t index = 0;
            for (size_t start = 0; start < text.size(); ++index)
            {
                size_t end = text.find(u' ', start);
                if (end == std::u16string::npos)
                    end = text.size();
                if (index % 2 == 0)
                    hinted.push_back(text.substr(start, end - start));
                start = end + 1;
            }
        }
        if (xsi.noNamespaceSchemaLocation)
            hinted.emplace_back(localNamespace);
        for (const std::u16string& ns : hinted)
            if (store->FindUsedNamespace(ns.c_str()))
                RaiseValidationError(k_Schema_schemaLocation, elementUnit, __LINE__, u"schema-loc.4",
                                     QoXMLValidatorExceptionValue::Make(QoSymbol(ns.c_str()), QoSymbol()),
                                     this, element);
        const char16_t* own = knownNamespaceNode == element ? knownNamespace : element->GetNamespaceURI();
        elementNamespace = {element, own};
        const char16_t* used = own && *own ? own : localNamespace;
        // The set compares texts: the same text as the enclosing element's is in it already.
        if (used != enclosingNamespace)
            store->AddUsedNamespace(used);
        added = used;
    }
    knownNamespaceNode = nullptr;
    const EnclosingNamespace enclosing(enclosingNamespace, added);
    InstanceWalk(*this).ValidateWithDeclaration(held, d, element, xsi, true);
}

void QoXMLVal_SchemaValidator_1_0::ValidateElementItemAgainstType(QoXMLData* element, const QoSymbol& type,
                                                                  bool withRecords)
{
    if (!element)
        return;
    if (instanceDepth == 0)
        identityStack.Clear();
    InstanceLevel level(*this, element);
    currentNode = element;
    knownNamespaceNode = nullptr;
    elementNamespace = ElementNamespace();
    const EnclosingNamespace enclosing(enclosingNamespace, nullptr);
    InstanceWalk(*this).ValidateAgainstType(element, type, withRecords);
}

bool QoXMLVal_SchemaValidator_1_0::CheckIDReferences(QoXMLData* item)
{
    const QoXMLValIDTable::Entry* missing = nullptr;
    idTable.ForEachEntry(
        [&missing](const QoXMLValIDTable::Entry& entry)
        {
            if (!missing && !entry.IsDefined() && !entry.references.empty())
                missing = &entry;
        });
    if (missing)
        RaiseValidationError(k_Schema_cvc_id, validatorUnit, __LINE__, u"1",
                             QoXMLValidatorExceptionValue::Make(QoSymbol(missing->id), QoSymbol()), this,
                             missing->references.front().GetNode() ? missing->references.front().GetNode()
                                                                   : item);
    return true;
}

void QoXMLVal_SchemaValidator_1_0::NoteScannedDocument(const QoXMLData* root, const QoXMLDataStore* store)
{
    scannedDocument = nullptr;
    scannedStore = nullptr;
    scannedElement = nullptr;
    if (!store)
        return;
    const QoXMLData* document = root;
    while (document->GetParent() != nullptr)
        document = document->GetParent();
    if (store->IsScannerChecked(document))
    {
        scannedDocument = document;
        scannedStore = store;
    }
}

void QoXMLVal_SchemaValidator_1_0::ValidateDocument(QoXMLData* element, uint32_t runFlags)
{
    if (element && !element->IsElement())
        element = element->GetFirstChildElement();
    if (!element)
        return;
    if (runFlags & 0x7c00)
    {
        QoSymbol schema;
        LoadSchemaDocument(schema, element, runFlags);
        return;
    }
    if (!(runFlags & 0x100000))
        return;
    // The grammar stays as it is for the run: each component's schema document is looked up once.
    const qovalidator_detail::SchemaDocumentMemo schemaDocuments;
    const TokenComponentScope tokenComponentScope;
    const ColumnMemoScope columnMemoScope;
    const AttributeTextScope attributeTextScope;
    const TypeKindScope typeKindScope;
    const GlobalComponentScope globalComponentScope;
    trackIDs = (runFlags & 0x200) == 0;
    validationRoot = element;
    instanceDepth = 0;
    assessmentMode = 0;
    idTable = QoXMLValIDTable();
    identityStack.Clear();
    // Each run starts with no namespace assessed, whatever an earlier run left.
    if (QoXMLDataStore* store = element->GetStore())
        store->ClearUsedNamespaces();
    NoteScannedDocument(element, element->GetStore());
    enclosingNamespace = nullptr;
    knownNamespaceNode = nullptr;
    // The run leaves no pointer into the instance behind: the document may be deleted right after it,
    // and a later QName check must not resolve its prefixes there.
    struct EndRun
    {
        QoXMLVal_SchemaValidator_1_0& v;
        QoXMLData* context;
        ~EndRun()
        {
            v.identityStack.Clear();
            v.validationRoot = nullptr;
            v.scannedDocument = nullptr;
            v.scannedStore = nullptr;
            v.scannedElement = nullptr;
            v.SetInstanceNamespaceContext(context);
        }
    } endRun{*this, GetInstanceNamespaceContext()};

    const bool hinted = (runFlags & 0x30000000) != 0 ||
                        FindXSIAttribute(element, u"noNamespaceSchemaLocation") ||
                        FindXSIAttribute(element, u"schemaLocation");
    const QoSymbol declaration =
        FindGlobalComponent(SymbolSpaceElements, element->GetNamespaceURI(), element->GetLocalName());
    if (declaration.GetPointer())
        ValidateElementItem(declaration, element);
    else
    {
        QoSymbol type;
        if (!hinted)
            type = FindGlobalComponent(SymbolSpaceTypes, XMLSchemaNamespace, u"anyType");
        else if (QoXMLData* xsiType = FindXSIAttribute(element, u"type"))
        {
            QoSymbol local, ns;
            if (ResolveQNameValue(AttributeValueText(xsiType), xsiType, local, ns))
                type = FindGlobalComponent(SymbolSpaceTypes, ns.c_str(), local.c_str());
        }
        if (!type.GetPointer())
            RaiseValidationError(k_Schema_cvc_elt, validatorUnit, __LINE__, u"1",
                                 QoXMLValidatorExceptionValue(), this, element);
        ValidateElementItemAgainstType(element, type, true);
    }
    if (trackIDs)
        CheckIDReferences(element);
}

template <class Walk>
void QoXMLVal_SchemaValidator_1_0::WalkSchemaDocument(QoXMLData* root, const QoSymbol& resolving, int mode,
                                                      Walk walk)
{
    // The walk of an instance run or a load in progress gets everything back, whatever happens.
    struct SavedWalk
    {
        QoXMLVal_SchemaValidator_1_0& v;
        QoSymbol grammar = v.grammar;
        QoXMLValIDTable ids = std::move(v.idTable);
        QoXMLData* root = v.validationRoot;
        QoXMLData* node = v.currentNode;
        QoXMLData* context = v.instanceContext;
        const QoXMLData* document = v.scannedDocument;
        const QoXMLDataStore* store = v.scannedStore;
        const QoXMLData* scanned = v.scannedElement;
        QoXMLData* knownNode = v.knownNamespaceNode;
        const char16_t* known = v.knownNamespace;
        const char16_t* enclosing = v.enclosingNamespace;
        ElementNamespace ownNamespace = elementNamespace;
        bool tracking = v.trackIDs;
        bool inDocument = v.inSchemaDocument;
        int mode = v.assessmentMode;
        // The texts a content walk in progress has met belong to its own documents.
        std::unique_ptr<WalkNamespaces> namespaces;
        std::unique_ptr<WalkLocalNames> localNames;
        QoXMLVal_XPathStack stack{&v};
        explicit SavedWalk(QoXMLVal_SchemaValidator_1_0& validator) : v(validator)
        {
            v.idTable = QoXMLValIDTable();
            v.identityStack.Swap(stack);
            if (contentDepth > 0)
            {
                namespaces = std::make_unique<WalkNamespaces>(walkNamespaces);
                localNames = std::make_unique<WalkLocalNames>(walkLocalNames);
                walkNamespaces = WalkNamespaces();
                walkLocalNames = WalkLocalNames();
            }
        }
        ~SavedWalk()
        {
            v.grammar = grammar;
            v.idTable = std::move(ids);
            v.identityStack.Clear();
            v.identityStack.Swap(stack);
            v.validationRoot = root;
            v.currentNode = node;
            v.instanceContext = context;
            v.scannedDocument = document;
            v.scannedStore = store;
            v.scannedElement = scanned;
            v.knownNamespaceNode = knownNode;
            v.knownNamespace = known;
            v.enclosingNamespace = enclosing;
            elementNamespace = ownNamespace;
            v.trackIDs = tracking;
            v.inSchemaDocument = inDocument;
            v.assessmentMode = mode;
            if (namespaces)
                walkNamespaces = *namespaces;
            if (localNames)
                walkLocalNames = *localNames;
        }
        SavedWalk(const SavedWalk&) = delete;
        SavedWalk& operator=(const SavedWalk&) = delete;
    } saved(*this);
    const qovalidator_detail::SchemaDocumentMemo schemaDocuments;
    const TokenComponentScope tokenComponentScope;
    const ColumnMemoScope columnMemoScope;
    const AttributeTextScope attributeTextScope;
    const TypeKindScope typeKindScope;
    const GlobalComponentScope globalComponentScope;
    grammar = resolving;
    inSchemaDocument = true;
    // The IDs of the document are its own: a duplicate is an error of the document, and the run in
    // progress sees none of them.
    trackIDs = true;
    assessmentMode = mode;
    validationRoot = root;
    // The contents assessed again may lie in several documents of the load.
    NoteScannedDocument(root, mode == 3 ? nullptr : root->GetStore());
    enclosingNamespace = nullptr;
    knownNamespaceNode = nullptr;
    walk();
}

bool QoXMLVal_SchemaValidator_1_0::ValidateAgainstSchemaForSchemas(QoXMLData* root)
{
    auto* builtIn = static_cast<QoXMLVal_SchemaImpl*>(builtInSchema.GetPointer());
    if (!builtIn || !root || readingBuiltIns || root == builtIn->node)
        return false;
    // The built-in definitions that only schema documents read as instances need are read here,
    // on their first use.
    const QoSymbol declaration = builtIn->Find(SymbolSpaceElements, u"schema");
    if (!declaration.GetPointer())
        return false;
    WalkSchemaDocument(root, builtInSchema, 0,
                       [&]
                       {
                           ValidateElementItem(declaration, root);
                           CheckIDReferences(root);
                       });
    return true;
}

void QoXMLVal_SchemaValidator_1_0::NotePendingAnnotationContent(QoXMLData* element)
{
    if (inSchemaDocument && assessmentMode != 3 && element)
        pendingAnnotationContents.push_back(element);
}

void QoXMLVal_SchemaValidator_1_0::AssessAnnotationContents(const QoSymbol& schema)
{
    std::vector<QoXMLData*> pending;
    pending.swap(pendingAnnotationContents);
    if (pending.empty() || !builtInSchema.GetPointer())
        return;
    // The contents that no declaration governed while the document was read are assessed laxly
    // again, now that the schema's own declarations are there: in one walk, whose memos serve them
    // all.
    WalkSchemaDocument(pending.front(), schema, 3,
                       [&]
                       {
                           for (QoXMLData* element : pending)
                           {
                               validationRoot = element;
                               AssessNode(element, QoSymbol(), 3);
                           }
                       });
}
