#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaNamespace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <string>
#include <unordered_map>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"

namespace
{
const char16_t* const sourceUnit = u"libs\\qoxmlvalidator\\src\\schema\\QoXMLVal_SchemaValidator_1_0";

bool IsXMLSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

using qoschema::SameZeroEndedText;

using qoschema::IsSchemaNamespaceText;

bool IsSchemaElement(const QoXMLData* element, const char16_t* localName)
{
    // The local name first: the namespace is looked up through the scopes only for a match.
    const char16_t* local = element->GetLocalName();
    if (!local || !SameZeroEndedText(local, localName))
        return false;
    return IsSchemaNamespaceText(element->GetNamespaceURI());
}

uint32_t ReadFinalDefault(const char16_t* text)
{
    uint32_t bits = 0;
    const QoSymbol collapsed = NormalizeWhiteSpace(QoSymbol(text), WhiteSpaceCollapse);
    std::u16string_view rest(collapsed.c_str() ? collapsed.c_str() : u"");
    while (!rest.empty())
    {
        const size_t space = rest.find(u' ');
        const std::u16string_view token = rest.substr(0, space);
        if (token == u"#all")
            bits |= DerivationList | DerivationUnion | DerivationExtension | DerivationRestriction;
        else if (token == u"list")
            bits |= DerivationList;
        else if (token == u"union")
            bits |= DerivationUnion;
        else if (token == u"restriction")
            bits |= DerivationRestriction;
        else if (token == u"extension")
            bits |= DerivationExtension;
        rest = space == std::u16string_view::npos ? std::u16string_view() : rest.substr(space + 1);
    }
    return bits;
}
} // namespace

std::atomic<uint64_t> qovalidator_detail::grammarGeneration{1};

void QoXMLVal_AdvanceGrammarGeneration()
{
    qovalidator_detail::grammarGeneration.fetch_add(1, std::memory_order_acq_rel);
}

QoSymbol NormalizeWhiteSpace(const QoSymbol& value, int mode)
{
    const char16_t* text = value.c_str();
    if (!text || mode == WhiteSpacePreserve)
        return value;
    // Most values of a schema document (names, QNames, numbers) hold no white space at all: they
    // stay the symbol they are, with no copy made.
    const char16_t* scan = text;
    while (*scan && !IsXMLSpace(*scan))
        ++scan;
    if (!*scan)
        return value;
    std::u16string out;
    if (mode == WhiteSpaceReplace)
    {
        out = text;
        for (char16_t& c : out)
            if (IsXMLSpace(c))
                c = u' ';
        return QoSymbol(out);
    }
    bool pendingSpace = false;
    for (const char16_t* p = text; *p; ++p)
    {
        if (IsXMLSpace(*p))
        {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out.push_back(u' ');
        pendingSpace = false;
        out.push_back(*p);
    }
    return QoSymbol(out);
}

QoSymbol ReadAttributeValue(const QoXMLData* element, const char16_t* localName)
{
    QoXMLDataAttr* attribute = element ? element->FindAttribute(localName) : nullptr;
    return attribute ? AttributeValueText(attribute) : QoSymbol();
}

namespace
{
// Stops at the first difference: the names asked for mostly differ from an attribute's in their
// first unit.
bool SameName(const char16_t* a, const char16_t* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == 0)
            return true;
    return false;
}
} // namespace

void FindAttributes(const QoXMLData* element, const char16_t* const* names, size_t count, QoXMLData** found)
{
    // Sixteen names a walk.
    for (size_t first = 0; first < count; first += 16)
    {
        QoXSAttributeNames set;
        set.names = names + first;
        set.count = std::min<size_t>(count - first, 16);
        for (size_t i = 0; i < set.count; ++i)
            set.byFirst[set.names[i][0] & 63] |= uint16_t(1u << i);
        FindAttributes(element, set, found + first);
    }
}

void FindAttributes(const QoXMLData* element, const QoXSAttributeNames& names, QoXMLData** found)
{
    for (size_t i = 0; i < names.count; ++i)
        found[i] = nullptr;
    if (!element)
        return;
    // The names not found yet; an attribute is compared with those of them that begin as it does,
    // most often none.
    unsigned wanted = (1u << names.count) - 1;
    for (QoXMLDataKindIterator it = element->BeginChildrenOfKind(QoXMLDataKind::Attribute); wanted && !it.IsEnd();
         it.Next())
    {
        const char16_t* name = it.Node()->GetName();
        for (unsigned candidates = names.byFirst[name[0] & 63] & wanted; candidates; candidates &= candidates - 1)
        {
            const int i = std::countr_zero(candidates);
            if (SameName(name, names.names[i]))
            {
                found[i] = it.Node();
                wanted &= ~(1u << i);
                break;
            }
        }
    }
}

QoSymbol AttributeValueText(QoXMLData* attribute)
{
    if (!attribute)
        return QoSymbol();
    if (const char16_t* expanded = static_cast<QoXMLDataAttr*>(attribute)->GetExpandedValue())
        return QoSymbol(expanded);
    const char16_t* text = attribute->GetText();
    if (!text)
        return QoSymbol();
    // The value as the information set has it: character references and the predefined entities
    // replaced, white space characters as spaces, a line end written as carriage return and line
    // feed one space. Other references stay as written.
    const char16_t* first = text;
    while (*first && *first != u'&' && *first != u'\t' && *first != u'\n' && *first != u'\r')
        ++first;
    // Most values (names, references, numbers) have nothing to replace: the text as it stands.
    if (!*first)
        return QoSymbol(text, static_cast<size_t>(first - text));
    std::u16string out(text, first);
    for (const char16_t* p = first; *p; ++p)
    {
        if (*p == u'\t' || *p == u'\n' || *p == u'\r')
        {
            if (*p == u'\r' && p[1] == u'\n')
                ++p;
            out.push_back(u' ');
            continue;
        }
        if (*p != u'&')
        {
            out.push_back(*p);
            continue;
        }
        const char16_t* end = p + 1;
        while (*end && *end != u';' && end - p < 16)
            ++end;
        if (*end != u';')
        {
            out.push_back(*p);
            continue;
        }
        const std::u16string_view name(p + 1, static_cast<size_t>(end - p - 1));
        char32_t code = 0;
        bool known = true;
        if (name == u"lt")
            code = u'<';
        else if (name == u"gt")
            code = u'>';
        else if (name == u"amp")
            code = u'&';
        else if (name == u"apos")
            code = u'\'';
        else if (name == u"quot")
            code = u'"';
        else if (name.size() > 1 && name[0] == u'#')
        {
            const bool hex = name[1] == u'x';
            const std::u16string_view digits = name.substr(hex ? 2 : 1);
            known = !digits.empty();
            for (char16_t d : digits)
            {
                int v = d >= u'0' && d <= u'9'          ? d - u'0'
                        : hex && d >= u'a' && d <= u'f' ? d - u'a' + 10
                        : hex && d >= u'A' && d <= u'F' ? d - u'A' + 10
                                                        : -1;
                if (v < 0 || code > 0x10FFFF)
                {
                    known = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
            }
            known = known && code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        }
        else
            known = false;
        if (!known)
        {
            out.push_back(*p);
            continue;
        }
        if (code > 0xFFFF)
        {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(code));
        p = end;
    }
    return QoSymbol(out);
}

// ---- the schema document ----

const QoSymbolImplClass* QoXMLVal_SchemaImpl::GetSchemaClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"schema");
    return &record;
}

QoXMLVal_SchemaImpl::QoXMLVal_SchemaImpl(QoXMLData* element, QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_SchemaComponentImpl(nullptr, nullptr, schemaValidator)
{
    node = element;
    schema = definingSchema = this;
    QoXMLValidator* facade = schemaValidator ? schemaValidator->GetOwner() : nullptr;
    if (!element || !facade)
        return;
    // A schema document is found again by the entity of its document and made stale by the
    // document's change count.
    QoXMLData* root = element;
    while (root->GetParent())
        root = root->GetParent();
    documentURI = facade->GetDocumentLocation(root);
    if (schemaValidator->GetEntityPointer())
        QoXMLVal_ValidationComponentImpl::SetEntity(schemaValidator->GetEntity());
    changeStamp = qovalidator_detail::ChangeStampOfTree(facade, root);
}

QoXMLVal_SchemaImpl::~QoXMLVal_SchemaImpl() = default;

QoSymbol& QoXMLVal_SchemaImpl::GetName(QoSymbol& out) const
{
    out = targetNamespace;
    return out;
}

bool QoXMLVal_SchemaImpl::Equals(const QoSymbol& other) const
{
    if (other.IsKindOf(GetSchemaClass()))
        return other.GetPointer() == this;
    return QoXMLVal_SchemaComponentImpl::Equals(other);
}

bool QoXMLVal_SchemaImpl::CanReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) const
{
    if (phaseFlags & PhaseReleased)
        return false;
    return !requester || requester == entity || (copySource && copySource != this);
}

void QoXMLVal_SchemaImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    deferredElements.clear();
    deferredNames.clear();
    deferredNameText.clear();
    for (const QoSymbol& component : globals)
        if (component.IsKindOf(GetSchemaComponentClass()))
            static_cast<QoXMLVal_SchemaComponentImpl*>(component.GetPointer())->ReleaseReferences(this);
    globals.clear();
    for (QoSymbol& space : spaces)
        space = QoSymbol();
    documents.clear();
    closuresKept = false;
    includedClosure.clear();
    importedClosure.clear();
    importedDocuments.clear();
    includedDocuments.clear();
    redefinedDocuments.clear();
    identityConstraints = QoSymbol();
    if (!substitutionGroups.empty())
        QoXMLVal_AdvanceGrammarGeneration();
    substitutionGroups.clear();
    substitutionLinked.clear();
    substitutionHeadHashes.clear();
    lastLinkedHead = QoSymbol();
    lastLinkedGroup = nullptr;
    lastLinkedKey = nullptr;
    substitutionClosures.clear();
    substitutionClosureMembers = 0;
    componentCache.clear();
}

void QoXMLVal_SchemaImpl::AppendReachedSchemas(std::vector<QoXMLVal_SchemaImpl*>& out) const
{
    for (const std::vector<QoSymbol>* list : {&documents, &importedDocuments, &includedDocuments, &redefinedDocuments})
        for (const QoSymbol& d : *list)
            if (d.IsKindOf(GetSchemaClass()))
                out.push_back(static_cast<QoXMLVal_SchemaImpl*>(d.GetPointer()));
    out.insert(out.end(), includedClosure.begin(), includedClosure.end());
    out.insert(out.end(), importedClosure.begin(), importedClosure.end());
    if (copySource && copySource != this && copySource->GetClass() == GetSchemaClass())
        out.push_back(static_cast<QoXMLVal_SchemaImpl*>(copySource));
}

QoXMLVal_SchemaComponentImpl* QoXMLVal_SchemaImpl::GetSchema() const
{
    return const_cast<QoXMLVal_SchemaImpl*>(this);
}

namespace
{
// The symbol space of a definition of the schema for schemas that waits until it is needed (all but
// its simple types, anyType, notations, annotations and references to other documents); 0 for the
// others. knownNamespace is a namespace text of the tree found to be the schema namespace before:
// siblings share the tree's text, which then needs no comparison of its units.
int DeferredDefinitionKind(QoXMLData* element, const char16_t*& knownNamespace)
{
    const char16_t* ns = element->GetNamespaceURI();
    const char16_t* local = element->GetLocalName();
    if (!ns || !local)
        return 0;
    if (ns != knownNamespace)
    {
        if (std::u16string_view(ns) != XMLSchemaNamespace)
            return 0;
        knownNamespace = ns;
    }
    const std::u16string_view name(local);
    if (name == u"complexType")
    {
        const char16_t* typeName = element->GetAttributeValue(u"name", nullptr);
        return typeName && std::u16string_view(typeName) == u"anyType" ? 0 : SymbolSpaceTypes;
    }
    if (name == u"element")
        return SymbolSpaceElements;
    if (name == u"attribute")
        return SymbolSpaceAttributes;
    if (name == u"attributeGroup")
        return SymbolSpaceAttributeGroups;
    if (name == u"group")
        return SymbolSpaceModelGroups;
    return 0;
}
} // namespace

void QoXMLVal_SchemaImpl::ReadChildren()
{
    auto* reader = AsSchemaValidator10(validator);
    if (!reader || !node || !reader->IsReadingBuiltIns() || !targetNamespace.EqualsText(XMLSchemaNamespace))
    {
        QoXMLVal_SchemaComponentImpl::ReadChildren();
        return;
    }
    const char16_t* knownNamespace = nullptr;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement())
            continue;
        if (const int kind = DeferredDefinitionKind(child, knownNamespace))
        {
            deferredElements.push_back(child);
            // The name as the component will take it; a name without white space is that already.
            const char16_t* text = child->GetAttributeValue(u"name", nullptr);
            std::u16string_view name(text ? text : u"");
            QoSymbol collapsed;
            if (name.find_first_of(u" \t\n\r") != std::u16string_view::npos)
            {
                collapsed = NormalizeWhiteSpace(QoSymbol(text), WhiteSpaceCollapse);
                name = collapsed.c_str() ? collapsed.c_str() : u"";
            }
            deferredNames.push_back(
                {kind, static_cast<uint32_t>(deferredNameText.size()), static_cast<uint32_t>(name.size())});
            deferredNameText.append(name);
        }
        else
            AddChild(reader->CreateComponent(child, this));
    }
    std::sort(deferredNames.begin(), deferredNames.end(),
              [this](const DeferredName& a, const DeferredName& b)
              {
                  if (a.kind != b.kind)
                      return a.kind < b.kind;
                  return std::u16string_view(deferredNameText).substr(a.start, a.length) <
                         std::u16string_view(deferredNameText).substr(b.start, b.length);
              });
    deferredFlags = validator->GetFlags();
}

void QoXMLVal_SchemaImpl::ReadDeferredComponents()
{
    if (deferredElements.empty())
        return;
    std::vector<QoXMLData*> elements;
    elements.swap(deferredElements);
    deferredNames.clear();
    deferredNameText.clear();
    auto* reader = AsSchemaValidator10(validator);
    if (reader && !(phaseFlags & PhaseReleased))
        reader->ReadDeferredBuiltIns(*this, elements);
}

bool QoXMLVal_SchemaImpl::IsDeferredName(int kind, const char16_t* localName) const
{
    if (!localName)
        return false;
    const std::u16string_view text(deferredNameText);
    const std::u16string_view name(localName);
    const auto at = std::lower_bound(deferredNames.begin(), deferredNames.end(), name,
                                     [kind, text](const DeferredName& entry, std::u16string_view wanted)
                                     {
                                         if (entry.kind != kind)
                                             return entry.kind < kind;
                                         return text.substr(entry.start, entry.length) < wanted;
                                     });
    return at != deferredNames.end() && at->kind == kind && text.substr(at->start, at->length) == name;
}

const QoSymbol& QoXMLVal_SchemaImpl::FindDeferredComponent(const QoSymbol& key, int kind, bool skipRedefined)
{
    // A key that is not a plain name may stand for any deferred definition.
    if (key.IsKindOf(QoSymbolStringImpl::GetStringClass()) && !IsDeferredName(kind, key.c_str()))
        return QoSymbol::GetEmpty();
    ReadDeferredComponents();
    return FindComponent(key, kind, skipRedefined);
}

void QoXMLVal_SchemaImpl::RestoreDocumentOrder()
{
    // The components of top-level elements by the elements' order; the rest (local components)
    // after them, in the order they were read.
    std::unordered_map<const QoXMLData*, size_t> order;
    size_t at = 0;
    if (node)
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            if (pos->node && pos->node->IsElement())
                order.emplace(pos->node, at++);
    const auto rank = [&order](const QoSymbol& s)
    {
        const auto* c = s.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass())
                            ? static_cast<const QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
                            : nullptr;
        const auto found = c ? order.find(c->node) : order.end();
        return found == order.end() ? order.size() : found->second;
    };
    std::stable_sort(globals.begin(), globals.end(),
                     [&rank](const QoSymbol& a, const QoSymbol& b) { return rank(a) < rank(b); });
}

void QoXMLVal_SchemaImpl::ReadAttributes()
{
    if (!node)
        return;
    // An anyURI: "foo\t" names the namespace "foo".
    targetNamespace = NormalizeWhiteSpace(ReadAttributeValue(node, u"targetNamespace"), WhiteSpaceCollapse);
    attributeFormDefault = ReadAttributeValue(node, u"attributeFormDefault");
    blockDefault = ReadAttributeValue(node, u"blockDefault");
    elementFormDefault = ReadAttributeValue(node, u"elementFormDefault");
    if (qoschema::IsQualifiedForm(elementFormDefault))
        elementFormDefault = qoschema::QualifiedFormSymbol();
    if (const char16_t* text = node->GetAttributeValue(u"finalDefault", nullptr))
    {
        finalDefaultStated = true;
        finalDefaultText = QoSymbol(text);
        finalDefault = ReadFinalDefault(text);
    }
}

// ---- the validator ----

namespace
{
// The schema validators alive, for ForgetEntity; never freed, so that validators that go at exit
// still find it.
std::vector<QoXMLVal_SchemaValidator_1_0*>& LiveSchemaValidators()
{
    static auto* live = new std::vector<QoXMLVal_SchemaValidator_1_0*>();
    return *live;
}
} // namespace

QoXMLVal_SchemaValidator_1_0::QoXMLVal_SchemaValidator_1_0(QoXMLValidator* facade,
                                                           const QoSymbol& documentEntity)
    : QoXMLVal_SchemaValidator(facade, documentEntity)
{
    LiveSchemaValidators().push_back(this);
}

void QoXMLVal_SchemaValidator_1_0::ForgetEntity(const QoXMLVal_ValidationComponentImpl* gone)
{
    if (gone == nullptr)
        return;
    std::vector<QoXMLVal_SchemaImpl*> work;
    auto add = [&work](const QoSymbol& s)
    {
        if (s.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()))
            work.push_back(static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer()));
    };
    for (QoXMLVal_SchemaValidator_1_0* v : LiveSchemaValidators())
    {
        for (const QoSymbol& loaded : v->loadedSchemas)
            add(loaded);
        add(v->builtInSchema);
        add(v->GetGrammar());
    }
    std::set<QoXMLVal_SchemaImpl*> seen;
    while (!work.empty())
    {
        QoXMLVal_SchemaImpl* s = work.back();
        work.pop_back();
        if (s == nullptr || !seen.insert(s).second)
            continue;
        if (s->NamesEntity(gone))
            s->QoXMLVal_ValidationComponentImpl::SetEntity(QoSymbol());
        s->AppendReachedSchemas(work);
    }
}

void QoXMLVal_SchemaValidator_1_0::ReleaseLoadedSchemas(bool all)
{
    // A schema that an entity holds, with every schema it reaches, stays whole: the entry objects of
    // other facades still answer from it. It stays on the list, to go at a reset after its entities.
    std::set<QoXMLVal_SchemaImpl*> held;
    if (!all)
    {
        std::vector<QoXMLVal_SchemaImpl*> work;
        for (const QoSymbol& loaded : loadedSchemas)
            if (auto* s = static_cast<QoXMLVal_SchemaImpl*>(loaded.GetPointer());
                s && s->entityHolds != 0 && !(s->phaseFlags & QoXMLVal_SchemaComponentImpl::PhaseReleased))
                work.push_back(s);
        while (!work.empty())
        {
            QoXMLVal_SchemaImpl* s = work.back();
            work.pop_back();
            if (s && held.insert(s).second)
                s->AppendReachedSchemas(work);
        }
    }
    std::vector<QoSymbol> staying;
    for (const QoSymbol& loaded : loadedSchemas)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(loaded.GetPointer());
        if (held.count(s))
            staying.push_back(loaded);
        else if (s)
            s->ReleaseReferences(nullptr);
    }
    loadedSchemas.swap(staying);
}

void QoXMLVal_SchemaValidator_1_0::ForgetTrees(const std::function<bool(QoXMLData*)>& ending)
{
    const auto readFrom = [&ending](const QoSymbol& s)
    {
        const auto* impl = static_cast<const QoXMLVal_SchemaImpl*>(s.GetPointer());
        return impl != nullptr && s.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()) && ending(impl->node);
    };
    std::vector<QoSymbol> staying;
    for (const QoSymbol& loaded : loadedSchemas)
    {
        if (!readFrom(loaded))
            staying.push_back(loaded);
        else
            static_cast<QoXMLVal_SchemaImpl*>(loaded.GetPointer())->ReleaseReferences(nullptr);
    }
    loadedSchemas.swap(staying);
    // The next run sets the grammar it resolves through.
    grammar = QoSymbol();
    if (readFrom(builtInSchema))
    {
        static_cast<QoXMLVal_SchemaImpl*>(builtInSchema.GetPointer())->ReleaseReferences(nullptr);
        builtInSchema = QoSymbol();
    }
    keepLoadedOnce = false;
}

QoXMLVal_SchemaValidator_1_0::~QoXMLVal_SchemaValidator_1_0()
{
    std::erase(LiveSchemaValidators(), this);
    Reset();
    ReleaseLoadedSchemas(true);
    for (QoSymbol* held : {&builtInSchema})
        if (auto* impl = static_cast<QoXMLVal_SchemaImpl*>(held->GetPointer()))
            impl->ReleaseReferences(nullptr);
}

void QoXMLVal_SchemaValidator_1_0::Reset()
{
    ForgetLoadedBuiltIns();
    if (keepLoadedOnce)
    {
        keepLoadedOnce = false;
        circularReference = QoSymbol();
        redefinedComponent = QoSymbol();
        return;
    }
    ReleaseLoadedSchemas(false);
    // The next run resolves through the grammar it sets, not through the last run's.
    grammar = QoSymbol();
    circularReference = QoSymbol();
    // A load that failed inside a redefinition may have left it set.
    redefinedComponent = QoSymbol();
}

const QoSymbol& QoXMLVal_SchemaValidator_1_0::GetVersion() const
{
    static const QoSymbol version(u"1.0");
    return version;
}

namespace
{
// The local names that CreateComponent tells apart; none of them is a facet's.
enum class Vocabulary : uint8_t
{
    Other,
    Import,
    Include,
    Redefine,
    SimpleType,
    Annotation,
    Notation,
    Element,
    Attribute,
    AttributeGroup,
    ComplexType,
    Any,
    All,
    Choice,
    Sequence,
    Group,
    AnyAttribute,
    Unique,
    Key,
    Keyref,
};

// One pass over the names, by length first, instead of a comparison with each in turn.
Vocabulary VocabularyOf(std::u16string_view local)
{
    struct Entry
    {
        std::u16string_view name;
        Vocabulary word;
    };
    static constexpr Entry names[] = {
        {u"element", Vocabulary::Element},
        {u"sequence", Vocabulary::Sequence},
        {u"choice", Vocabulary::Choice},
        {u"annotation", Vocabulary::Annotation},
        {u"attribute", Vocabulary::Attribute},
        {u"complexType", Vocabulary::ComplexType},
        {u"simpleType", Vocabulary::SimpleType},
        {u"group", Vocabulary::Group},
        {u"attributeGroup", Vocabulary::AttributeGroup},
        {u"any", Vocabulary::Any},
        {u"all", Vocabulary::All},
        {u"anyAttribute", Vocabulary::AnyAttribute},
        {u"import", Vocabulary::Import},
        {u"include", Vocabulary::Include},
        {u"redefine", Vocabulary::Redefine},
        {u"notation", Vocabulary::Notation},
        {u"unique", Vocabulary::Unique},
        {u"key", Vocabulary::Key},
        {u"keyref", Vocabulary::Keyref},
    };
    for (const Entry& e : names)
    {
        if (e.name.size() != local.size() || e.name[0] != local[0])
            continue;
        size_t i = 1;
        while (i < local.size() && e.name[i] == local[i])
            ++i;
        if (i == local.size())
            return e.word;
    }
    return Vocabulary::Other;
}
} // namespace

namespace
{
// What a prefix names at an element that declares no namespace of its own, which is what it names at
// the element's parent. Siblings come in turns with their own children: a few parents are kept, each
// in its own slot by its address, while no data tree changes (QoXMLData::GetEditCount); the first
// child of a parent finds what the parent's siblings found at the grandparent, and so on up, as long
// as no element on the way declares a namespace. A prefix (empty: the default namespace) of at most
// the slots' length; miss answers when no slot does.
template <class Slot, size_t count, class Miss>
const char16_t* NamespaceOfPrefixBelow(Slot (&slots)[count], const QoXMLData* parent, std::u16string_view prefix,
                                       Miss miss)
{
    auto slotOf = [&slots](const QoXMLData* node) -> Slot&
    {
        const auto address = reinterpret_cast<uintptr_t>(node);
        return slots[((address >> 4) ^ (address >> 10)) % count];
    };
    // Prefixes are a few units: compared and copied in place rather than through the library.
    auto samePrefix = [prefix](const Slot& kept)
    {
        if (kept.length != prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (kept.prefix[i] != prefix[i])
                return false;
        return true;
    };
    const uint64_t editCount = QoXMLData::GetEditCount();
    const char16_t* uri = nullptr;
    for (const QoXMLData* at = parent; at; at = at->GetParent())
    {
        const Slot& kept = slotOf(at);
        if (kept.parent == at && kept.editCount == editCount && samePrefix(kept))
        {
            if (at == parent)
                return kept.uri;
            uri = kept.uri;
            break;
        }
        if (at->GetNamespaceDeclarations())
            break;
    }
    if (!uri)
        uri = miss();
    Slot& slot = slotOf(parent);
    slot.parent = parent;
    slot.editCount = editCount;
    slot.uri = uri;
    slot.length = static_cast<uint8_t>(prefix.size());
    for (size_t i = 0; i < prefix.size(); ++i)
        slot.prefix[i] = prefix[i];
    return uri;
}
} // namespace

const char16_t* QoXMLVal_SchemaValidator_1_0::SchemaElementNamespace(const QoXMLData* element)
{
    const QoXMLData* parent = element->GetParent();
    if (!parent || element->GetNamespaceDeclarations())
        return element->GetNamespaceURI();
    const char16_t* name = element->GetName();
    size_t length = 0;
    while (name[length] != 0 && name[length] != u':')
        ++length;
    if (name[length] == 0)
        length = 0; // no prefix: the default namespace
    else if (length > std::size(PrefixAtParent{}.prefix))
        return element->GetNamespaceURI();
    return NamespaceOfPrefixBelow(prefixesAtParents, parent, std::u16string_view(name, length),
                                  [element] { return element->GetNamespaceURI(); });
}

QoSymbol QoXMLVal_SchemaValidator_1_0::CreateComponent(QoXMLData* element,
                                                       QoXMLVal_SchemaComponentImpl* owner)
{
    if (!element || !element->IsElement())
        return QoSymbol();
    if (!IsSchemaNamespaceText(SchemaElementNamespace(element)))
        return QoSymbol();
    using namespace std::string_view_literals;
    const std::u16string_view local(element->GetLocalName());
    const Vocabulary n = VocabularyOf(local);
    if ((n == Vocabulary::Import || n == Vocabulary::Include || n == Vocabulary::Redefine) &&
        IsSchemaElement(element->GetParent(), u"schema"))
    {
        // References to other documents wait until the document's own components are read.
        if (owner && owner->GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
        {
            auto* s = static_cast<QoXMLVal_SchemaImpl*>(owner);
            if (n == Vocabulary::Import)
                s->AddImportElement(element);
            else if (n == Vocabulary::Include)
                s->AddIncludeElement(element);
            else
            {
                // A taxonomy must not redefine anything.
                if (GetOwner() && GetOwner()->IsXBRLMode())
                    RaiseValidationError(k_XBRL_prohibit_redefine, sourceUnit, __LINE__, nullptr,
                                         QoXMLValidatorExceptionValue(), this,
                                         QoInfoset_InformationItem::FromElementNode(element), element);
                s->AddRedefineElement(element);
            }
        }
        return QoSymbol();
    }
    QoSymbol component;
    if (n == Vocabulary::SimpleType)
        component = CreateSimpleTypeDefinition(element, owner, this);
    else if (n == Vocabulary::Other && GetFacetKind(local.data()) != FacetNone)
        component._SetImpl(new QoXMLVal_FacetImpl(element, owner, this));
    else if (n == Vocabulary::Annotation)
        component._SetImpl(new QoXMLVal_AnnotationImpl(element, owner, this));
    else if (n == Vocabulary::Notation)
        component._SetImpl(new QoXMLVal_NotationImpl(element, owner, this));
    else if (n == Vocabulary::Element && IsSchemaElement(element->GetParent(), u"schema"))
        component = CreateElementDeclaration(element, owner, this);
    else if (n == Vocabulary::Attribute)
        component = IsSchemaElement(element->GetParent(), u"schema")
                        ? CreateAttributeDeclaration(element, owner, this)
                        : CreateAttributeUse(element, owner, this);
    else if (n == Vocabulary::AttributeGroup)
        component = CreateAttributeGroupDefinition(element, owner, this);
    else if (n == Vocabulary::ComplexType)
        component = CreateComplexTypeDefinition(element, owner, this);
    else if (n == Vocabulary::Any || n == Vocabulary::All || n == Vocabulary::Choice ||
             n == Vocabulary::Sequence || n == Vocabulary::Element ||
             (n == Vocabulary::Group && element->FindAttribute(u"ref") &&
              !IsSchemaElement(element->GetParent(), u"schema") &&
              !IsSchemaElement(element->GetParent(), u"redefine")))
    {
        // A particle that may occur zero times at most stands for nothing. Its occurrence attributes
        // and its "ref" are found in one walk, which the particle then reads instead of its own.
        QoXMLData* stated[3];
        FindAttributes(element, QoXMLVal_ParticleImpl::AttributeNames(), stated);
        const char16_t* minText = stated[0] ? stated[0]->GetText() : nullptr;
        const char16_t* maxText = stated[1] ? stated[1]->GetText() : nullptr;
        if (minText && maxText && std::u16string_view(minText) == u"0" &&
            std::u16string_view(maxText) == u"0")
            return QoSymbol();
        component = QoXMLVal_ParticleImpl::CreateForItem(element, owner, this);
        static_cast<QoXMLVal_ParticleImpl*>(component.GetPointer())->TakeAttributes(stated);
    }
    else if (n == Vocabulary::Group)
    {
        QoXMLData* parent = element->GetParent();
        const bool top = IsSchemaElement(parent, u"schema") || IsSchemaElement(parent, u"redefine");
        if (!top || !element->FindAttribute(u"name"))
            RaiseValidationError(k_Schema_mgd_props_correct, sourceUnit, __LINE__, u"",
                                 QoXMLValidatorExceptionValue::Make(QoSymbol(element->GetName()), QoSymbol()),
                                 this, element);
        component = QoXMLVal_ModelGroupDefinitionImpl::CreateForItem(element, owner, this);
    }
    else if (n == Vocabulary::AnyAttribute)
        component = QoXMLVal_WildcardImpl::CreateForItem(element, owner, this);
    else if ((n == Vocabulary::Unique || n == Vocabulary::Key || n == Vocabulary::Keyref) &&
             IsSchemaElement(element->GetParent(), u"element"))
        component = CreateIdentityConstraintDefinition(element, owner, this);
    else
        return QoSymbol(); // components of kinds not built yet
    currentNode = element;
    // Only simple types are looked for there (ReadNestedSimpleTypes).
    if (n == Vocabulary::SimpleType)
        madeNodes.insert(element);
    static_cast<QoXMLVal_SchemaComponentImpl*>(component.GetPointer())->Load();
    return component;
}

void QoXMLVal_SchemaValidator_1_0::LoadSchemaDocument(QoSymbol& out, QoXMLData* element, uint32_t runFlags)
{
    QoXMLData* root = element;
    if (root && !root->IsElement())
        root = root->GetFirstChildElement();
    if (!root || !IsSchemaElement(root, u"schema"))
    {
        RaiseValidationError(
            k_Schema_cvc_elt, sourceUnit, __LINE__, u"1",
            QoXMLValidatorExceptionValue::Make(QoSymbol(root ? root->GetName() : nullptr), QoSymbol()), this,
            root ? root : element);
    }
    // A load may nest in another (a namespace loaded on demand): each has its own phases and
    // annotation contents; those of a load that fails go with it.
    struct LoadScope
    {
        QoXMLVal_SchemaValidator_1_0& v;
        uint32_t phases;
        std::vector<QoXMLData*> pending;
        LoadScope(QoXMLVal_SchemaValidator_1_0& validator, uint32_t runFlags)
            : v(validator), phases(validator.loadPhases)
        {
            if (v.schemaLoadDepth++ == 0)
                v.ForgetLoadedBuiltIns();
            v.loadPhases = runFlags;
            pending.swap(v.pendingAnnotationContents);
        }
        ~LoadScope()
        {
            if (--v.schemaLoadDepth == 0)
                v.ForgetLoadedBuiltIns();
            v.loadPhases = phases;
            pending.swap(v.pendingAnnotationContents);
        }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;
    } scope(*this, runFlags);
    // The document is a valid instance of the schema for schemas before anything is built from it.
    if (runFlags & 0x400)
        ValidateAgainstSchemaForSchemas(root);
    auto* impl = new QoXMLVal_SchemaImpl(root, this);
    out._SetImpl(impl);
    loadedSchemas.push_back(out);
    redefinedComponent = QoSymbol();
    ReadSchemaDocument(*impl);
    // The documents it references, and theirs in turn, are read with a work list.
    std::vector<QoSymbol> pending{out};
    for (size_t i = 0; i < pending.size(); ++i)
        static_cast<QoXMLVal_SchemaImpl*>(pending[i].GetPointer())->ProcessReferences(pending);
    QoXMLVal_SchemaImpl::SupplyXMLNamespace(pending);
    impl->Compose(false);
    const std::vector<QoXMLVal_SchemaImpl*> documents = impl->GetComposedDocuments();
    // Names are resolved across the composed documents: through the run's grammar when it has one,
    // else through this document.
    const QoSymbol savedGrammar = grammar;
    const bool composed = documents.size() > 1;
    if (composed)
        grammar = out;
    struct RestoreGrammar
    {
        QoSymbol& grammar;
        const QoSymbol& saved;
        bool active;
        ~RestoreGrammar()
        {
            if (active)
                grammar = saved;
        }
    } restore{grammar, savedGrammar, composed};
    // The phases each visit every global; a phase that fails unwinds with the schema made so far.
    // The document's own deferred definitions (the built-ins') stay waiting.
    std::vector<QoSymbol> globals;
    for (QoXMLVal_SchemaImpl* d : documents)
    {
        const std::vector<QoSymbol>& read = d == impl ? d->GetReadComponents() : d->GetGlobals();
        globals.insert(globals.end(), read.begin(), read.end());
    }
    for (const QoSymbol& g : globals)
        static_cast<QoXMLVal_SchemaComponentImpl*>(g.GetPointer())->ResolveReferences();
    if (runFlags & 0x800)
        for (const QoSymbol& g : globals)
            static_cast<QoXMLVal_SchemaComponentImpl*>(g.GetPointer())->PropagateMark(true);
    if (runFlags & 0x2000)
    {
        QoXMLVal_AttributeGroupCheckScope shared;
        for (const QoSymbol& g : globals)
            static_cast<QoXMLVal_SchemaComponentImpl*>(g.GetPointer())->CheckRepresentationConstraints();
    }
    if (runFlags & 0x4000)
    {
        for (const QoSymbol& g : globals)
            static_cast<QoXMLVal_SchemaComponentImpl*>(g.GetPointer())->CompleteDefinition();
        AssessAnnotationContents(out);
    }
}

void QoXMLVal_SchemaValidator_1_0::ReadSchemaDocument(QoXMLVal_SchemaImpl& schema, const QoSymbol* ns)
{
    std::set<const QoXMLData*> savedMade;
    savedMade.swap(madeNodes);
    schema.ReadAttributes();
    if (ns)
        schema.SetTargetNamespace(*ns);
    RegisterIdMetadata(this, schema.node, {&schema, nullptr}, {});
    schema.ReadChildren();
    ReadNestedSimpleTypes(schema);
    madeNodes.swap(savedMade);
}

QoSymbol QoXMLVal_SchemaValidator_1_0::ReadReferencedDocument(QoXMLData* element)
{
    // Each document of a composition is read once, and validated as its first reader's was.
    if (loadPhases & 0x400)
        ValidateAgainstSchemaForSchemas(element);
    QoSymbol out;
    out._SetImpl(new QoXMLVal_SchemaImpl(element, this));
    loadedSchemas.push_back(out);
    ReadSchemaDocument(*static_cast<QoXMLVal_SchemaImpl*>(out.GetPointer()));
    return out;
}

QoSymbol QoXMLVal_SchemaValidator_1_0::CopySchemaDocument(QoXMLVal_SchemaImpl& source,
                                                          const QoSymbol& targetNamespace)
{
    QoXMLVal_SchemaImpl* first = source.GetFirstCopySource();
    QoSymbol out;
    auto* copy = new QoXMLVal_SchemaImpl(first->node, this);
    out._SetImpl(copy);
    loadedSchemas.push_back(out);
    copy->copySource = first;
    // The components are read again from the element, the copy's namespace in place before them.
    ReadSchemaDocument(*copy, &targetNamespace);
    copy->changeStamp = first->changeStamp;
    copy->importedDocuments = first->importedDocuments;
    copy->includedDocuments = first->includedDocuments;
    copy->redefinedDocuments = first->redefinedDocuments;
    copy->importedNamespaces = first->importedNamespaces;
    return out;
}

QoSymbol QoXMLVal_SchemaValidator_1_0::FindLoadedSchema(QoXMLData* document)
{
    if (!document)
        return QoSymbol();
    QoXMLData* root = document;
    while (root->GetParent())
        root = root->GetParent();
    QoXMLValidator* facade = GetOwner();
    for (auto it = loadedSchemas.rbegin(); it != loadedSchemas.rend(); ++it)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(it->GetPointer());
        if (!s || !s->node || (s->copySource && s->copySource != s) ||
            (s->phaseFlags & QoXMLVal_SchemaComponentImpl::PhaseReleased))
            continue;
        QoXMLData* at = s->node;
        while (at->GetParent())
            at = at->GetParent();
        if (at != root)
            continue;
        // A document parsed again since is read again, unless listed documents are kept.
        const uint32_t stamp = qovalidator_detail::ChangeStampOfTree(facade, root);
        if (stamp && stamp != s->changeStamp && !(GetFlags() & FlagKeepListedDocuments))
            continue;
        return *it;
    }
    return QoSymbol();
}

void QoXMLVal_SchemaValidator_1_0::ReadNestedSimpleTypes(QoXMLVal_SchemaImpl& schema,
                                                         const std::vector<QoXMLData*>* elements)
{
    // The anonymous simple types that no component has read (those inside definitions of kinds not
    // built yet) are read, resolved and checked as local components of the schema, so that their
    // facets are judged. The walk keeps its own stack: nesting depth costs no recursion.
    QoXMLData* root = schema.node;
    if (!root)
        return;
    std::vector<QoXMLData*> pending;
    if (elements)
    {
        for (QoXMLData* element : *elements)
            if (!IsSchemaElement(element, u"simpleType"))
                pending.push_back(element);
    }
    else
    {
        // Deferred definitions are walked when they are read.
        const bool deferring = schema.HasDeferredComponents();
        for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
            // The definitions of a redefine element are read when the schema is composed.
            if (pos->node && pos->node->IsElement() && !IsSchemaElement(pos->node, u"simpleType") &&
                !IsSchemaElement(pos->node, u"redefine") && !(deferring && schema.IsDeferred(pos->node)))
                pending.push_back(pos->node);
    }
    while (!pending.empty())
    {
        QoXMLData* element = pending.back();
        pending.pop_back();
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* child = pos->node;
            if (!child || !child->IsElement())
                continue;
            // A simple type that a component has read reads its own nested ones.
            if (IsSchemaElement(child, u"simpleType"))
            {
                if (!madeNodes.count(child))
                    schema.AddLocalComponent(CreateComponent(child, &schema));
            }
            else
                pending.push_back(child);
        }
    }
}

void QoXMLVal_SchemaValidator_1_0::ReadDeferredBuiltIns(QoXMLVal_SchemaImpl& schema,
                                                        const std::vector<QoXMLData*>& elements)
{
    // The run in progress, if any, gets its state back whatever happens.
    struct Saved
    {
        QoXMLVal_SchemaValidator_1_0& v;
        QoSymbol grammar = v.grammar;
        QoSymbol redefined = v.redefinedComponent;
        QoSymbol circular = v.circularReference;
        QoXMLData* node = v.currentNode;
        uint32_t flags = v.GetFlags();
        bool reading = v.readingBuiltIns;
        std::set<const QoXMLData*> made;
        explicit Saved(QoXMLVal_SchemaValidator_1_0& validator) : v(validator) { made.swap(v.madeNodes); }
        ~Saved()
        {
            v.grammar = grammar;
            v.redefinedComponent = redefined;
            v.circularReference = circular;
            v.currentNode = node;
            v.SetFlags(flags);
            v.readingBuiltIns = reading;
            v.madeNodes.swap(made);
        }
        Saved(const Saved&) = delete;
        Saved& operator=(const Saved&) = delete;
    } saved(*this);
    // As the load of the built-ins had it: composed with the XML namespace's document, so resolved
    // through the built-in schema itself.
    grammar = HoldSymbol(&schema);
    redefinedComponent = QoSymbol();
    circularReference = QoSymbol();
    SetFlags(schema.GetDeferredFlags());
    readingBuiltIns = true;
    const size_t first = schema.GetReadComponents().size();
    for (QoXMLData* element : elements)
        schema.AddChild(CreateComponent(element, &schema));
    ReadNestedSimpleTypes(schema, &elements);
    const std::vector<QoSymbol> read(schema.GetReadComponents().begin() + static_cast<std::ptrdiff_t>(first),
                                     schema.GetReadComponents().end());
    schema.RestoreDocumentOrder();
    for (const QoSymbol& g : read)
        static_cast<QoXMLVal_SchemaComponentImpl*>(g.GetPointer())->ResolveReferences();
    for (const QoSymbol& g : read)
        static_cast<QoXMLVal_SchemaComponentImpl*>(g.GetPointer())->PropagateMark(true);
}

void QoXMLVal_SchemaValidator_1_0::NoteBuiltInPattern(const QoSymbol& text)
{
    if (!text.c_str())
        return;
    const std::u16string_view view(text.c_str(), static_cast<size_t>(text.GetCount()));
    if (!HasBuiltInPattern(view))
        builtInPatterns.emplace_back(view);
}

bool QoXMLVal_SchemaValidator_1_0::HasBuiltInPattern(std::u16string_view text) const
{
    return std::find(builtInPatterns.begin(), builtInPatterns.end(), text) != builtInPatterns.end();
}

bool QoXMLVal_SchemaValidator_1_0::IsBuiltInPattern(const QoSymbol& text)
{
    if (!text.c_str())
        return false;
    const std::u16string_view view(text.c_str(), static_cast<size_t>(text.GetCount()));
    if (HasBuiltInPattern(view))
        return true;
    if (waitingPatternsNoted || readingBuiltIns)
        return false;
    NoteWaitingBuiltInPatterns();
    return HasBuiltInPattern(view);
}

void QoXMLVal_SchemaValidator_1_0::NoteWaitingBuiltInPatterns()
{
    const auto* schema = static_cast<const QoXMLVal_SchemaImpl*>(builtInSchema.GetPointer());
    if (!schema)
        return;
    waitingPatternsNoted = true;
    // The pattern facets of the waiting definitions, outside annotations (whose content is no
    // facet). A facet's value is normalised by its type's white space: only a text without white
    // space is sure to be the value its facet compiles.
    std::vector<QoXMLData*> pending(schema->GetDeferredElements().begin(), schema->GetDeferredElements().end());
    while (!pending.empty())
    {
        QoXMLData* element = pending.back();
        pending.pop_back();
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* child = pos->node;
            if (!child || !child->IsElement() || IsSchemaElement(child, u"annotation"))
                continue;
            if (!IsSchemaElement(child, u"pattern"))
            {
                pending.push_back(child);
                continue;
            }
            const QoSymbol value = ReadAttributeValue(child, u"value");
            if (!value.c_str())
                continue;
            const std::u16string_view view(value.c_str(), static_cast<size_t>(value.GetCount()));
            if (view.find_first_of(u" \t\n\r") == std::u16string_view::npos)
                NoteBuiltInPattern(value);
        }
    }
}

bool QoXMLVal_SchemaValidator_1_0::LoadBuiltInSchemas(QoXMLData* schemaForSchemas)
{
    if (builtInSchema.GetPointer())
        return true;
    if (!schemaForSchemas)
        return false;
    QoSymbol loaded;
    const size_t before = loadedSchemas.size();
    {
        // Only the marks: the checks and automata of the known-valid text wait for a type that needs them.
        struct Reading
        {
            bool& flag;
            explicit Reading(bool& f) : flag(f) { flag = true; }
            ~Reading() { flag = false; }
        } reading(readingBuiltIns);
        LoadSchemaDocument(loaded, schemaForSchemas, 0x800);
    }
    // The built-ins, with the XML namespace's document that they import, stay for the validator's
    // life, apart from the documents a reset lets go.
    loadedSchemas.resize(before);
    builtInSchema = loaded;
    ResolveXSITypes(loaded);
    return true;
}

int QoXMLVal_SchemaValidator_1_0::LoadBuiltInSchema(const QoSymbol& ns, uint32_t runFlags)
{
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    QoXMLValidator* facade = GetOwner();
    if (!pool || !facade)
        return 0;
    QoXMLVal_EntityPool::DocumentRecord record = pool->FindByNamespace(ns.c_str());
    if (record.location.IsEmpty() || record.state == QoXMLVal_EntityPool::StateNothingToLoad)
        return 0;
    const bool schemaForSchemas = ns.EqualsText(XMLSchemaNamespace);
    int result = 0;
    if (record.state == QoXMLVal_EntityPool::StateNotLoaded)
    {
        // Read here: the pool need not prepare it again.
        if (record.validatorKind != 0)
        {
            record.validatorKind = 0;
            pool->UpdateRecord(record);
        }
        QoSymbol error;
        QoXMLData* document = facade->LoadDocument(ns.c_str(), record.location.c_str(),
                                                   QoXMLValidator::KindXMLDocument, error, true, nullptr);
        QoXMLData* root = document ? document->GetFirstChildElement() : nullptr;
        if (!root)
            return 0;
        QoSymbol schema;
        if (schemaForSchemas)
        {
            LoadBuiltInSchemas(document);
            schema = builtInSchema;
        }
        else
            LoadSchemaDocument(schema, root, (runFlags | 0x6517D01) & 0x7C00);
        if (!schema.GetPointer())
            return 0;
        QoSymbol made;
        QoXMLVal_entity::Create(made, document, QoSymbol(record.location.c_str()));
        QoXMLVal_entity entity(made);
        entity.SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        entity.SetSchema(schema);
        entity.SetGrammar(schema);
        entity.GetImpl()->SetMark(true);
        static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->MarkKept();
        record.state = QoXMLVal_EntityPool::StateLoaded;
        record.entity = made;
        record.loader = this;
        pool->UpdateRecord(record);
        result = BuiltInLoaded;
    }
    const QoXMLVal_entityImpl* entity = QoXMLVal_entity(record.entity).GetImpl();
    if (record.state != QoXMLVal_EntityPool::StateLoaded || !entity || !entity->schema.GetPointer())
        return result;
    // Another validator's reading of the document is not this one's built-ins: it reads its own
    // from the same tree.
    if (schemaForSchemas && !builtInSchema.GetPointer())
        LoadBuiltInSchemas(entity->rootNode);
    const QoSymbol schema = schemaForSchemas ? builtInSchema : entity->schema;
    QoXMLValidatorSymbolSpaceImpl* space = facade->GetRootSymbolSpace().GetPointer();
    if (!space || !schema.GetPointer())
        return result;
    if (FindRegisteredSchema(ns, space).GetPointer())
        return result | BuiltInAvailable;
    RegisterSchema(schema, space, false);
    return result | BuiltInAvailable | BuiltInRegistered;
}

void QoXMLVal_SchemaValidator_1_0::LoadBuiltInSchemas()
{
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    QoXMLValidator* facade = GetOwner();
    if (!pool || !facade)
        return;
    const auto loadOrRaise = [this](const char16_t* ns)
    {
        if (!(LoadBuiltInSchema(QoSymbol(ns), 0x10000) & (BuiltInAvailable | BuiltInLoaded)))
            RaiseValidationError(k_Schema_schema_reference, sourceUnit, __LINE__, u"s4s_not_found",
                                 QoXMLValidatorExceptionValue(), this, nullptr);
    };
    const QoXMLVal_EntityPool::DocumentRecord& schemaRecord = pool->FindByNamespace(XMLSchemaNamespace);
    if (schemaRecord.state != QoXMLVal_EntityPool::StateNothingToLoad)
        loadOrRaise(XMLSchemaNamespace);
    else if (!builtInSchema.GetPointer())
    {
        // The document is being read as a schema document of its own: the built-in types still come
        // from it.
        QoSymbol error;
        LoadBuiltInSchemas(facade->LoadDocument(nullptr, schemaRecord.location.c_str(),
                                                QoXMLValidator::KindXMLDocument, error, false, nullptr));
    }
    if (pool->FindByNamespace(XMLSchemaNamespace).state == QoXMLVal_EntityPool::StateLoaded &&
        pool->FindByNamespace(XMLSchemaInstanceNamespaceText).state !=
            QoXMLVal_EntityPool::StateNothingToLoad)
        loadOrRaise(XMLSchemaInstanceNamespaceText);
}

QoSymbol QoXMLVal_SchemaValidator_1_0::FindRegisteredSchema(const QoSymbol& targetNamespace,
                                                            QoXMLValidatorSymbolSpaceImpl* space)
{
    if (!space)
        return QoSymbol();
    // An empty grammar is as good as none: the run registers the document into it.
    const QoSymbol found = FindSpaceSchema(targetNamespace, space->GetSet());
    auto* grammar = static_cast<QoXMLVal_SchemaImpl*>(found.GetPointer());
    return grammar && !grammar->GetDocuments().empty() ? found : QoSymbol();
}

void QoXMLVal_SchemaValidator_1_0::RegisterSchema(const QoSymbol& schema,
                                                  QoXMLValidatorSymbolSpaceImpl* space, bool replace)
{
    if (!space || !schema.GetPointer() || !schema.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()))
        return;
    QoSymbol set = space->GetSet();
    AddSchemaDocument(schema, set, replace);
}

void QoXMLVal_SchemaValidator_1_0::MarkSymbolSpaceEntities(QoXMLValidatorSymbolSpaceImpl* space)
{
    if (!space)
        return;
    QoSymbol set = space->GetSet();
    MarkSpace(set, 1, nullptr);
}

QoSymbol QoXMLVal_SchemaValidator_1_0::GetTargetNamespace(const QoSymbol& schema)
{
    if (!schema.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass()) || !schema.GetPointer())
        return QoSymbol();
    return static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->GetTargetNamespace();
}

const QoSymbol* QoXMLVal_SchemaValidator_1_0::FindLoadedBuiltIn(const QoSymbol& builtIn, int kind,
                                                                 std::u16string_view localName) const
{
    if (schemaLoadDepth == 0 || kind < 1 || kind > 6 || builtIn.GetPointer() != builtInNamesOf.GetPointer())
        return nullptr;
    const auto& names = builtInNames[kind - 1];
    const auto at = names.find(localName);
    return at == names.end() ? nullptr : &at->second;
}

void QoXMLVal_SchemaValidator_1_0::KeepLoadedBuiltIn(const QoSymbol& builtIn, int kind,
                                                     std::u16string_view localName, const QoSymbol& found)
{
    if (schemaLoadDepth == 0 || kind < 1 || kind > 6 || !builtIn.GetPointer() || !found.GetPointer())
        return;
    if (builtIn.GetPointer() != builtInNamesOf.GetPointer())
    {
        ForgetLoadedBuiltIns();
        builtInNamesOf = builtIn;
    }
    builtInNames[kind - 1].emplace(localName, found);
}

void QoXMLVal_SchemaValidator_1_0::ForgetLoadedBuiltIns()
{
    builtInNamesOf = QoSymbol();
    for (auto& names : builtInNames)
        names.clear();
}

QoSymbol QoXMLVal_SchemaValidator_1_0::LookUpQName(QoXMLVal_SchemaComponentImpl* schema, QoXMLData* reference,
                                                   const QoSymbol& localName, const QoSymbol& ns, int space,
                                                   bool raise)
{
    auto* referencing = QoXMLVal_SchemaImpl::From(schema);
    // The grammar the run resolves through, else the referencing document itself.
    auto* resolving = grammar.IsKindOf(QoXMLVal_SchemaImpl::GetSchemaClass())
                          ? static_cast<QoXMLVal_SchemaImpl*>(grammar.GetPointer())
                          : nullptr;
    if (!resolving)
        resolving = referencing;
    if (!resolving)
        return QoSymbol();
    return resolving->LookUpQName(referencing, reference, localName, ns, space, raise, false);
}

bool QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(const QoSymbol& text, QoXMLData* node,
                                                     QoSymbol& localName, QoSymbol& ns)
{
    const QoSymbol collapsed = NormalizeWhiteSpace(text, WhiteSpaceCollapse);
    return ResolveCollapsedQName(collapsed.c_str() ? collapsed.c_str() : u"", node, localName, ns);
}

namespace
{
// A namespace's symbol with the text it was last found at, known by its address while no data tree
// has changed (QoXMLData::GetEditCount), so that the text is not compared again.
struct KeptNamespace
{
    QoSymbol symbol;
    const char16_t* from = nullptr;
    uint64_t editCount = 0;
};

struct KeptNamespaces
{
    KeptNamespace last;
    KeptNamespace before;
};

// Makes last the namespace at uri: the one before when it is that one, else last itself when its
// text is the same, else a new symbol; the last one becomes the one before.
[[gnu::noinline]] void KeepNamespace(KeptNamespaces& kept, const char16_t* uri, uint64_t editCount)
{
    KeptNamespace& last = kept.last;
    KeptNamespace& before = kept.before;
    if (uri == before.from && editCount == before.editCount)
    {
        std::swap(last, before);
        return;
    }
    const char16_t* held = last.symbol.c_str();
    if (!held || !qoschema::SameZeroEndedText(held, uri))
    {
        std::swap(last, before);
        held = last.symbol.c_str();
        if (!held || !qoschema::SameZeroEndedText(held, uri))
            last.symbol = QoSymbol(uri);
    }
    last.from = uri;
    last.editCount = editCount;
}
} // namespace

bool QoXMLVal_SchemaValidator_1_0::ResolveCollapsedQName(std::u16string_view whole, QoXMLData* node,
                                                         QoSymbol& localName, QoSymbol& ns)
{
    const size_t colon = whole.find(u':');
    const std::u16string_view prefixText =
        colon == std::u16string_view::npos ? std::u16string_view() : whole.substr(0, colon);
    // A prefix is a few units: made zero-ended in place, a longer one in a string of its own.
    char16_t near[32];
    std::u16string far;
    const char16_t* prefix = near;
    if (prefixText.size() < std::size(near))
    {
        std::copy(prefixText.begin(), prefixText.end(), near);
        near[prefixText.size()] = 0;
    }
    else
    {
        far.assign(prefixText);
        prefix = far.c_str();
    }
    const std::u16string_view local = colon == std::u16string_view::npos ? whole : whole.substr(colon + 1);
    localName = QoSymbol(local.data(), local.size());
    QoXMLData* element = node && !node->IsElement() ? node->GetParent() : node;
    // What a prefix named at a parent is kept as for schema elements (the QNames of a schema stand on
    // siblings and their children), in slots of their own.
    thread_local PrefixAtParent kept[8];
    const char16_t* uri = nullptr;
    if (element)
    {
        const QoXMLData* parent = element->GetParent();
        uri = !parent || element->GetNamespaceDeclarations() || prefixText.size() > std::size(PrefixAtParent{}.prefix)
                  ? element->LookupNamespaceURI(prefix)
                  : NamespaceOfPrefixBelow(kept, parent, prefixText,
                                           [parent, prefix] { return parent->LookupNamespaceURI(prefix); });
    }
    if (!prefixText.empty() && (!uri || !*uri))
        return false;
    if (!uri || !*uri)
    {
        ns = QoSymbol();
        return true;
    }
    // The names of a document resolve to a few namespaces, mostly the one of the name before or the
    // one before that (a declaration's type and head, in turns): their symbols are shared instead of
    // copying the same text again.
    thread_local KeptNamespaces namespaces;
    const uint64_t editCount = QoXMLData::GetEditCount();
    if (uri != namespaces.last.from || editCount != namespaces.last.editCount)
        KeepNamespace(namespaces, uri, editCount);
    ns = namespaces.last.symbol;
    return true;
}

bool QoXMLVal_SchemaValidator_1_0::IsNotationDeclared(const char16_t* ns, const char16_t* localName) const
{
    if (FindGlobalComponent(SymbolSpaceNotations, ns, localName).GetPointer())
        return true;
    const std::u16string_view wanted(ns ? ns : u"");
    for (const QoSymbol& loaded : loadedSchemas)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(loaded.GetPointer());
        if (!s || (s->phaseFlags & QoXMLVal_SchemaComponentImpl::PhaseReleased))
            continue;
        const QoSymbol& target = s->GetTargetNamespace();
        if (std::u16string_view(target.c_str() ? target.c_str() : u"") == wanted &&
            s->Find(SymbolSpaceNotations, localName).GetPointer())
            return true;
    }
    return false;
}

const char16_t* QoXMLVal_SchemaValidator_1_0::LookUpInstancePrefix(const char16_t* prefix) const
{
    if (!instanceContext)
        return nullptr;
    const char16_t* uri = instanceContext->LookupNamespaceURI(prefix);
    return uri && *uri ? uri : nullptr;
}
