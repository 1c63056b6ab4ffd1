#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageArguments.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "platform/win32/ResourceText.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "resources/resource.h"

namespace qomsgargs_detail
{
// At most this many members of a collection show in the short form.
constexpr size_t ShortListMembers = 5;

std::u16string_view TextOf(const char16_t* text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

QoString SymbolText(const QoSymbol& symbol)
{
    QoString text;
    text = symbol.c_str();
    return text;
}

QoString NameText(const QoSymbol& symbol)
{
    QoSymbol name;
    symbol.GetNameText(name);
    return SymbolText(name);
}

const QoInfoset_WrapperSymbolImpl* AsItem(const QoSymbol& symbol)
{
    return symbol.IsNull() ? nullptr : QoInfoset_WrapperSymbolImpl::From(symbol.GetPointer());
}

bool IsPair(const QoSymbol& symbol)
{
    return !symbol.IsNull() && symbol.GetClass() == QoSymbolSetPairImpl::GetClassRecord();
}

bool IsString(const QoSymbol& symbol)
{
    return !symbol.IsNull() && symbol.IsKindOf(QoSymbolStringImpl::GetStringClass());
}

bool IsXMLDataSymbol(const QoSymbol& symbol)
{
    return !symbol.IsNull() &&
           symbol.IsClass(QoXMLValidatorExceptionXMLDataSymbolImpl::GetXMLDataSymbolClass());
}

bool IsDTDComponent(const QoSymbol& symbol)
{
    return !symbol.IsNull() &&
           symbol.IsKindOf(QoXMLVal_ValidationComponentImpl::GetXMLValidationComponentClass());
}

bool IsContentParticle(const QoSymbol& symbol)
{
    return !symbol.IsNull() && symbol.IsClass(QoXMLVal_contentparticleImpl::GetContentParticleClass());
}

bool IsEntity(const QoSymbol& symbol)
{
    return !symbol.IsNull() && symbol.IsClass(QoXMLVal_entityImpl::GetEntityClass());
}

bool IsElementItem(const QoInfoset_WrapperSymbolImpl* item)
{
    return item != nullptr && item->item.IsOfType(QoInfoset_InformationItem::GetElementItemType());
}

bool IsAttributeItem(const QoInfoset_WrapperSymbolImpl* item)
{
    return item != nullptr && item->item.IsOfType(QoInfoset_InformationItem::GetAttributeItemType());
}

// The text between two characters ("<name>"), made at its size at once.
QoString Enclosed(char16_t open, const char16_t* text, char16_t close)
{
    const std::u16string_view inner = TextOf(text);
    QoString enclosed;
    const long long length = static_cast<long long>(inner.size() + 2);
    enclosed._AllocateStorage(length);
    char16_t* out = enclosed.GetBuffer();
    *out++ = open;
    out = std::copy(inner.begin(), inner.end(), out);
    *out = close;
    enclosed._SetStringEnd(length);
    return enclosed;
}

QoString QualifiedName(const QoInfoset_InformationItem& item)
{
    QoString name;
    name = item.GetNodeName();
    return name;
}

// The alternative a particle symbol shows and is located by when its particle gives nothing.
const QoSymbol& ParticleAlternative(const QoXMLValidatorExceptionParticleSymbolImpl* particle)
{
    return particle->display.IsNull() ? particle->particle : particle->display;
}

QoString CollectionText(const QoSymbol& collection, QoArgumentTextForm form,
                        const QoInfoset_InformationItem& context)
{
    QoString text;
    size_t written = 0;
    for (QoSymbol::Iterator it(collection.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        if (form == QoArgumentTextForm::Short && written == ShortListMembers)
        {
            text += u",...";
            break;
        }
        if (written != 0)
            text += u", ";
        const QoSymbol member = it.GetCurrent();
        const bool quoted = IsQuotedArgument(member);
        if (quoted)
            text += u'\'';
        text += GetArgumentText(member, form, context);
        if (quoted)
            text += u'\'';
        ++written;
    }
    return text;
}

QoXMLData* RootOf(const QoXMLData* node)
{
    auto* n = const_cast<QoXMLData*>(node);
    while (n != nullptr && n->GetParent() != nullptr)
        n = n->GetParent();
    return n;
}

QoXMLDataLocationPos None()
{
    return QoXMLDataLocationPos();
}

// The step kind of a declaration by its class; 0 for the DOCTYPE, the XML declaration and the rest.
int32_t DeclarationStepKind(const QoSymbol& component)
{
    const QoSymbolImplClass* cls = component.GetClass();
    if (cls == QoXMLVal_AttlistDeclImpl::GetAttlistDeclClass())
        return QoXMLDataLocationStep::KindDefAttlist;
    if (cls == QoXMLVal_elementdeclImpl::GetElementDeclClass())
        return QoXMLDataLocationStep::KindDefElement;
    if (cls == QoXMLVal_NotationDeclImpl::GetNotationDeclClass())
        return QoXMLDataLocationStep::KindDefNotation;
    if (component.IsKindOf(QoXMLVal_EntityDeclImpl::GetEntityDeclClass()))
        return QoXMLDataLocationStep::KindDefEntity;
    return 0;
}

bool IsDeclarationKind(int32_t kind)
{
    return kind == QoXMLDataKind::DefElement || kind == QoXMLDataKind::DefAttlist ||
           kind == QoXMLDataKind::DefEntity || kind == QoXMLDataKind::DefNotation;
}

// Counts, in document order, the declarations of the node's kind (and name, unless nameless) before
// node; the pieces inside a declaration are no declarations of their own. True once node is reached.
bool CountNamesakesBefore(const QoXMLData* parent, const QoXMLData* node, bool byName, int32_t& count)
{
    for (QoXMLDataChildPos pos = parent->BeginChildren(); pos != nullptr && !parent->IsEnd(pos);
         pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (child == node)
            return true;
        if (IsDeclarationKind(child->GetKind()))
        {
            if (child->GetKind() == node->GetKind() &&
                (!byName || TextOf(child->GetName()) == TextOf(node->GetName())))
                ++count;
            continue;
        }
        if (CountNamesakesBefore(child, node, byName, count))
            return true;
    }
    return false;
}

// What a go-to-definition symbol shows: its target, or, when the definition was not found, what
// its link leads to, so that the argument still names something.
const QoSymbol& ShownOf(const QoXMLValidatorExceptionGotoDefSymbolImpl& gotoDef)
{
    return gotoDef.target.IsNull() ? gotoDef.linkValue : gotoDef.target;
}

// What a pair or a go-to-definition symbol stands for: its first member, what it shows, down to a
// symbol that is neither. The answer is held by the argument (or is the argument itself).
const QoSymbol& Unwrap(const QoSymbol& argument)
{
    const QoSymbol* current = &argument;
    for (;;)
    {
        if (IsPair(*current))
            current = &current->GetPairFirst();
        else if (const auto* gotoDef = AsGotoDefSymbol(*current))
            current = &ShownOf(*gotoDef);
        else
            return *current;
    }
}

bool SameText(const QoSymbol& a, const QoSymbol& b)
{
    return TextOf(a.c_str()) == TextOf(b.c_str());
}

// Whether the node lies in a document's own tree rather than in a fragment made from its text: only
// such a node can be found again by a path or an index.
bool InDocumentTree(const QoXMLData* node)
{
    if (node == nullptr)
        return false;
    for (const QoXMLData* n = node; n != nullptr; n = n->GetParent())
        if (n->GetKind() == QoXMLDataKind::DTDFragment || n->GetKind() == QoXMLDataKind::XMLFragment)
            return false;
    return true;
}

// The namespaces a wildcard names, in the order of its set, separated by one blank; the absent
// namespace reads "##local" as in a schema.
QoString NamespaceListText(const QoSymbol& namespaces)
{
    QoString text;
    if (namespaces.IsNull())
        return text;
    bool first = true;
    for (QoSymbol::Iterator it(namespaces.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        if (!first)
            text += u" ";
        const char16_t* ns = it.GetCurrent().c_str();
        text += TextOf(ns).empty() ? u"##local" : ns;
        first = false;
    }
    return text;
}

// A wildcard has no name: it shows the namespaces it admits; its full form tells how it processes
// what it admits. An unknown constraint answers nothing, and the component shows its name.
bool WildcardText(const QoXMLVal_WildcardImpl& wildcard, bool full, QoString& text)
{
    if (full)
    {
        text = u"processContents='";
        text += QoXMLValidatorCommonMessageInfo::ProcessContentsText(wildcard.processContents).c_str();
        text += u"'";
        return true;
    }
    switch (wildcard.namespaceKind)
    {
    case 0:
        text.LoadString(IDS_MSG_ARG_WildcardInexpressible);
        return true;
    case WILDCARD_ANY:
        text.LoadString(IDS_MSG_ARG_WildcardAny);
        return true;
    case WILDCARD_NOT:
    {
        QoString excluded = NamespaceListText(wildcard.namespaces);
        if (excluded.IsEmpty())
            excluded = u"##local";
        text.FormatResource(IDS_MSG_ARG_WildcardNot, excluded.c_str());
        return true;
    }
    case WILDCARD_SET:
        text = u"{";
        text += NamespaceListText(wildcard.namespaces);
        text += u"}";
        return true;
    default:
        return false;
    }
}

const char16_t* CompositorText(uint32_t compositor)
{
    switch (compositor)
    {
    case CompositorAll:
        return u"all";
    case CompositorChoice:
        return u"choice";
    case CompositorSequence:
        return u"sequence";
    default:
        return nullptr;
    }
}

QoString OccursText(uint32_t occurs)
{
    return occurs == OCCURS_UNBOUNDED ? QoString(u"unbounded") : QoString::FromUTF8(std::to_string(occurs));
}

void AppendAttribute(QoString& text, const char16_t* name, const QoString& value)
{
    text += u" ";
    text += name;
    text += u"=\"";
    text += value;
    text += u"\"";
}

// A particle written as the start tag of its schema markup, with the prefix its schema document
// gives the schema elements; empty when the term is none of the three kinds.
QoString ParticleMarkup(const QoXMLVal_ParticleImpl& particle)
{
    QoString text;
    QoString term;
    if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(particle.term))
    {
        term = u"element";
        QoSymbol name;
        particle.term.GetNameText(name);
        AppendAttribute(term, e->IsGlobal() ? u"ref" : u"name", SymbolText(name));
    }
    else if (const QoXMLVal_WildcardImpl* w = AsWildcard(particle.term))
    {
        term = u"any";
        if (w->namespaceKind == WILDCARD_NOT)
            AppendAttribute(term, u"namespace", QoString(u"##other"));
        else if (w->namespaceKind == WILDCARD_SET)
            AppendAttribute(term, u"namespace", NamespaceListText(w->namespaces));
    }
    else if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(particle.term))
    {
        if (const char16_t* compositor = CompositorText(g->GetCompositor()))
            term = compositor;
    }
    if (term.IsEmpty())
        return text;
    text = u"<";
    // The source element's own prefix is the one its document gives the schema namespace.
    if (particle.node != nullptr && particle.node->GetName() != nullptr)
    {
        const std::u16string_view qualified(particle.node->GetName());
        if (const size_t colon = qualified.find(u':'); colon != std::u16string_view::npos)
            text += std::u16string(qualified.substr(0, colon + 1)).c_str();
    }
    text += term;
    if (particle.minOccurs != 1)
        AppendAttribute(text, u"minOccurs", OccursText(particle.minOccurs));
    if (particle.maxOccurs != 1)
        AppendAttribute(text, u"maxOccurs", OccursText(particle.maxOccurs));
    text += u">";
    return text;
}

const QoXMLVal_SchemaComponentImpl* AsSchemaComponent(const QoSymbol& symbol)
{
    if (symbol.IsNull() || !symbol.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        return nullptr;
    return static_cast<const QoXMLVal_SchemaComponentImpl*>(symbol.GetPointer());
}

// The built-in schema documents are no files a user can open.
bool IsBuiltInDocument(const QoSymbol& url)
{
    // Compared a character at a time: the URL's length is never needed, and a shorter URL ends the
    // comparison at its terminator.
    static constexpr char16_t prefix[] = u"morvane:/";
    const char16_t* text = url.c_str();
    if (text == nullptr)
        return false;
    for (size_t i = 0; prefix[i] != 0; ++i)
        if (text[i] != prefix[i])
            return false;
    return true;
}

// The URL of the document the node lies in: the one the facade knows it by, else its store's.
QoSymbol DocumentURL(const QoXMLValidator* validator, const QoXMLData* node)
{
    QoSymbol url;
    if (validator != nullptr)
        url = validator->GetDocumentLocation(RootOf(node));
    if (url.IsNull() || TextOf(url.c_str()).empty())
        if (const QoXMLDataStore* store = node->GetStore())
            url = QoSymbol(store->GetSourceURL());
    return url;
}

// The URL of the schema document a component was read from: the one its schema document keeps (its
// defining schema for a copy made for an including schema), when that document holds the element;
// else the one the facade knows the element's tree by.
QoSymbol SchemaDocumentURL(const QoXMLValidator* validator, const QoXMLVal_SchemaComponentImpl& component)
{
    const QoXMLData* root = RootOf(component.node);
    for (const QoXMLVal_SchemaComponentImpl* schema : {component.definingSchema, component.schema})
        if (schema != nullptr && schema->node != nullptr && RootOf(schema->node) == root)
        {
            const QoSymbol& uri = schema->GetDocumentURI();
            if (!TextOf(uri.c_str()).empty())
                return uri;
        }
    return DocumentURL(validator, component.node);
}

// The attribute of a value constraint on the element that writes it: "default" or "fixed".
const char16_t* ValueConstraintAttribute(const QoXMLData* node)
{
    if (node == nullptr)
        return nullptr;
    if (node->FindAttribute(u"fixed") != nullptr)
        return u"fixed";
    if (node->FindAttribute(u"default") != nullptr)
        return u"default";
    return nullptr;
}

// Whether a particle's term or a use's declaration is a top-level one that the element names by ref.
bool RefersToGlobal(const QoSymbol& component)
{
    if (const QoXMLVal_ParticleImpl* particle = AsParticle(component))
    {
        const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(particle->term);
        return e != nullptr && e->IsGlobal();
    }
    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component))
    {
        const QoXMLVal_AttributeDeclarationImpl* a = use->GetDeclaration();
        return a != nullptr && a->IsGlobal() && a->node != use->node;
    }
    return false;
}

// The prefix, with its colon, of a declaration with a non-empty prefix for the namespace in scope at
// the element; empty when only the default namespace (or nothing) binds it. Of several such prefixes,
// the first in prefix order (that of CollectInScopeNamespaces' map), found without building that map:
// a prefix counts at its innermost declaration, and xml always has its predefined binding.
QoString DeclaredPrefix(const QoXMLData* element, std::u16string_view namespaceName)
{
    QoString prefix;
    if (element == nullptr)
        return prefix;
    const QoXMLDataScopeRecord::PrefixLess less;
    const auto same = [&](const char16_t* a, const char16_t* b) { return !less(a, b) && !less(b, a); };
    const QoXMLDataAttr* xml = QoXMLDataStore::GetPredefinedXmlAttribute();
    const char16_t* xmlPrefix = QoXMLDataScopeRecord::DeclaredPrefix(xml->GetName());
    const char16_t* best = nullptr;
    if (xmlPrefix != nullptr && !TextOf(xmlPrefix).empty() && TextOf(xml->GetText()) == namespaceName)
        best = xmlPrefix;
    // The prefixes met so far, further in: a declaration of one of them further out is hidden.
    constexpr size_t KeptPrefixes = 32;
    const char16_t* kept[KeptPrefixes];
    qovector<const char16_t*> more;
    size_t seen = 0;
    const auto hidden = [&](const char16_t* name) {
        for (size_t i = 0; i < seen; ++i)
            if (same(i < KeptPrefixes ? kept[i] : more[i - KeptPrefixes], name))
                return true;
        return false;
    };
    for (const QoXMLData* n = element; n != nullptr; n = n->GetParent())
    {
        const QoXMLDataScopeRecord* scope = n->GetScopeRecord();
        if (scope == nullptr)
            continue;
        for (const auto& [name, declaration] : scope->prefixes)
        {
            if (hidden(name))
                continue;
            if (seen < KeptPrefixes)
                kept[seen] = name;
            else
                more.push_back(name);
            ++seen;
            if (TextOf(name).empty() || declaration == nullptr ||
                (xmlPrefix != nullptr && same(name, xmlPrefix)) ||
                TextOf(declaration->GetText()) != namespaceName)
                continue;
            if (best == nullptr || less(name, best))
                best = name;
        }
    }
    if (best != nullptr)
    {
        // Made at its size at once.
        const std::u16string_view name = TextOf(best);
        prefix._AllocateStorage(static_cast<long long>(name.size() + 1));
        char16_t* out = std::copy(name.begin(), name.end(), prefix.GetBuffer());
        *out = u':';
        prefix._SetStringEnd(static_cast<long long>(name.size() + 1));
    }
    return prefix;
}

// The document element of the schema document a component was read from (else of its schema's).
const QoXMLData* SchemaDocumentElement(const QoXMLVal_SchemaComponentImpl& component)
{
    const QoXMLData* node = component.node;
    if (node == nullptr)
        if (const QoXMLVal_SchemaComponentImpl* schema = component.GetSchema())
            node = schema->node;
    while (node != nullptr && node->GetParent() != nullptr && node->GetParent()->IsElement())
        node = node->GetParent();
    return node != nullptr && node->IsElement() ? node : nullptr;
}
} // namespace qomsgargs_detail

namespace qma = qomsgargs_detail;

// ---- the report's locations ----

// A table of the memo: open addressing in one array, so that a report's few entries cost no allocation
// each, and dropping the memo frees one block per table.
template <class Key, class Value, class Hasher> class QoLocationMemoTable
{
public:
    Value* Find(const Key& key)
    {
        if (slots.empty())
            return nullptr;
        for (size_t i = Start(key);; i = (i + 1) & (slots.size() - 1))
        {
            Slot& slot = slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }
    // The key's value, made empty when the key was not there (then the flag is true).
    std::pair<Value*, bool> TryEmplace(const Key& key)
    {
        if (2 * (count + 1) > slots.size())
            Grow();
        for (size_t i = Start(key);; i = (i + 1) & (slots.size() - 1))
        {
            Slot& slot = slots[i];
            if (!slot.used)
            {
                slot.used = true;
                slot.key = key;
                ++count;
                return {&slot.value, true};
            }
            if (slot.key == key)
                return {&slot.value, false};
        }
    }
    // Empties the table. Its array stays for the next report unless it grew past MaxKeptSlots; the
    // values go, so that no symbol stays held.
    void Clear()
    {
        if (slots.size() > MaxKeptSlots)
            std::vector<Slot>().swap(slots);
        else if (count != 0)
            // The used slots only, until all of them are found.
            for (size_t i = 0, left = count; left != 0; ++i)
                if (slots[i].used)
                {
                    slots[i] = Slot();
                    --left;
                }
        count = 0;
    }

private:
    static constexpr size_t MaxKeptSlots = 1024;

    struct Slot
    {
        Key key{};
        Value value{};
        bool used = false;
    };
    size_t Start(const Key& key) const
    {
        return static_cast<size_t>((static_cast<uint64_t>(Hasher()(key)) * 0x9E3779B97F4A7C15ull) >> 32) &
               (slots.size() - 1);
    }
    void Grow()
    {
        std::vector<Slot> old(slots.empty() ? 16 : slots.size() * 2);
        old.swap(slots);
        count = 0;
        for (Slot& slot : old)
            if (slot.used)
                *TryEmplace(slot.key).first = std::move(slot.value);
    }

    std::vector<Slot> slots;
    size_t count = 0;
};

class QoXMLValidatorLocationMemo
{
public:
    // Entries of another list than the last one are no answers: the memo starts again.
    void Use(const QoXMLDataLocationList& list)
    {
        if (list.GetSerial() == serial)
            return;
        Clear();
        serial = list.GetSerial();
    }
    // Forgets every answer and the list they were for, keeping the tables' room.
    void Clear()
    {
        symbols.Clear();
        nodes.Clear();
        prefixes.Clear();
        steps.Clear();
        for (PooledName& name : names)
            name = PooledName();
        nextName = 0;
        documentURLs.Clear();
        serial = 0;
    }

    struct SymbolKey
    {
        const void* symbol;
        bool valueFlag;
        bool operator==(const SymbolKey&) const = default;
    };
    struct NodeKey
    {
        const QoXMLData* node;
        bool valueFlag;
        bool operator==(const NodeKey&) const = default;
    };
    struct PrefixKey
    {
        const QoXMLDataLocation* entry;
        size_t count;
        bool operator==(const PrefixKey&) const = default;
    };
    struct Hash
    {
        static size_t Mix(size_t seed, size_t value)
        {
            return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
        }
        size_t operator()(const SymbolKey& k) const
        {
            return Mix(std::hash<const void*>()(k.symbol), k.valueFlag);
        }
        size_t operator()(const NodeKey& k) const
        {
            return Mix(std::hash<const void*>()(k.node), k.valueFlag);
        }
        size_t operator()(const PrefixKey& k) const
        {
            return Mix(std::hash<const void*>()(k.entry), k.count);
        }
    };
    struct SymbolAnswer
    {
        QoSymbol symbol; // kept, so that its address names no other symbol while the memo lives
        QoXMLDataLocationEntry* entry;
    };

    QoLocationMemoTable<SymbolKey, SymbolAnswer, Hash> symbols;
    QoLocationMemoTable<NodeKey, QoXMLDataLocationEntry*, Hash> nodes;
    QoLocationMemoTable<PrefixKey, QoXMLDataLocationEntry*, Hash> prefixes;
    // The steps of the nodes located so far, their names pooled in the list: the ancestors that the
    // locations of a report share are walked once.
    QoXMLDataLocationStepCache steps;
    // The locations of a report name one or two documents: the pooled copies of the last names are
    // kept rather than looked up in the pool again for every location.
    struct PooledName
    {
        const char16_t* pooled = nullptr; // the list's copy of the name, compared as the name's text
        // The symbol the name came from last, held so that its address names no other text while
        // the memo lives: the same symbol is the same name without a comparison of the texts.
        QoSymbol symbol;
    };
    PooledName names[4];
    size_t nextName = 0; // the one replaced next
    // The URL the facade knows a tree by, by the tree's root and the facade.
    struct DocumentKey
    {
        const QoXMLValidator* validator;
        const QoXMLData* root;
        bool operator==(const DocumentKey&) const = default;
    };
    struct DocumentHash
    {
        size_t operator()(const DocumentKey& k) const
        {
            return Hash::Mix(std::hash<const void*>()(k.validator), std::hash<const void*>()(k.root));
        }
    };
    QoLocationMemoTable<DocumentKey, QoSymbol, DocumentHash> documentURLs;

private:
    uint64_t serial = 0;
};

namespace
{
thread_local QoXMLValidatorLocationMemo* activeMemo = nullptr;

// The memo in use for the list, or null.
QoXMLValidatorLocationMemo* MemoFor(const QoXMLDataLocationList* list)
{
    if (activeMemo == nullptr || list == nullptr)
        return nullptr;
    activeMemo->Use(*list);
    return activeMemo;
}

// Whether two texts hold the same characters, compared in one pass.
bool SameText(const char16_t* a, const char16_t* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == 0)
            return true;
    return false;
}

// QoXMLDataLocationList::AddNodeLocation, once per node, name and flag under the memo. nameSymbol,
// when there is one, holds the name's text.
QoXMLDataLocationPos AddNodeLocationOnce(QoXMLDataLocationList* list, const QoXMLData* node,
                                         const char16_t* name, bool valueFlag,
                                         const QoSymbol* nameSymbol = nullptr)
{
    QoXMLDataLocationPos pos;
    QoXMLValidatorLocationMemo* memo = MemoFor(list);
    if (memo == nullptr)
    {
        QoXMLDataLocationList::AddNodeLocation(list, pos, node, name, valueFlag);
        return pos;
    }
    // The name pooled in the list: the locations of a report name one or two documents, so the copy
    // of one of the last names serves again after a comparison of the texts.
    const char16_t* pooled = nullptr;
    if (name != nullptr)
    {
        const QoSymbolImpl* symbolImpl =
            nameSymbol != nullptr && nameSymbol->c_str() == name ? nameSymbol->GetPointer() : nullptr;
        if (symbolImpl != nullptr)
            for (const QoXMLValidatorLocationMemo::PooledName& known : memo->names)
                if (known.pooled != nullptr && known.symbol.GetPointer() == symbolImpl)
                {
                    pooled = known.pooled;
                    break;
                }
        if (pooled == nullptr)
            for (QoXMLValidatorLocationMemo::PooledName& known : memo->names)
                if (known.pooled != nullptr && SameText(known.pooled, name))
                {
                    pooled = known.pooled;
                    if (symbolImpl != nullptr)
                        known.symbol = *nameSymbol;
                    break;
                }
        if (pooled == nullptr)
        {
            QoXMLValidatorLocationMemo::PooledName& made = memo->names[memo->nextName];
            memo->nextName = (memo->nextName + 1) % std::size(memo->names);
            made.pooled = pooled = QoXMLDataLocationList::InternString(list, name);
            made.symbol = symbolImpl != nullptr ? *nameSymbol : QoSymbol();
        }
    }
    // A node is nearly always named by one document name: the name is compared rather than made part
    // of the key, and a node named otherwise takes the newer entry. Equal texts are pooled once, so
    // the same address is the same name.
    QoXMLDataLocationEntry*& entry = *memo->nodes.TryEmplace({node, valueFlag}).first;
    if (entry != nullptr &&
        (entry->location.GetName() == pooled || qma::TextOf(entry->location.GetName()) == qma::TextOf(name)))
        return QoXMLDataLocationPos(entry);
    // AddNodeLocation, with the name pooled through the memo.
    QoXMLDataLocation location;
    QoXMLDataLocationList::MakeLocation(list, location, node, nullptr, valueFlag, nullptr, &memo->steps);
    if (name != nullptr)
        location.SetName(pooled);
    QoXMLDataLocationList::Add(list, pos, std::move(location));
    entry = pos.GetListEntry();
    return pos;
}

// QoXMLValidator::GetDocumentLocation, once per tree under the memo.
QoSymbol DocumentLocationOf(const QoXMLValidator* validator, QoXMLDataLocationList* list, QoXMLData* root)
{
    QoXMLValidatorLocationMemo* memo = MemoFor(list);
    if (memo == nullptr)
        return validator->GetDocumentLocation(root);
    const auto [url, added] = memo->documentURLs.TryEmplace({validator, root});
    if (added)
        *url = validator->GetDocumentLocation(root);
    return *url;
}

QoXMLDataLocationPos LocateSymbolAnew(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                      const QoSymbol& symbol, bool valueFlag);
} // namespace

namespace
{
// Reports follow one another: the memo of the last report, emptied, serves the next one with the room
// its tables grew to, rather than each report growing new tables from nothing and freeing them again.
// One memo is kept per thread. The flag is trivially destructible, so it still reads true while the
// thread's other objects (and lines holding memos) go at its end.
thread_local bool spareMemoGone = false;
struct SpareMemo
{
    QoXMLValidatorLocationMemo* memo = nullptr;
    ~SpareMemo()
    {
        delete memo;
        memo = nullptr;
        spareMemoGone = true;
    }
};
thread_local SpareMemo spareMemo;

void RecycleMemo(QoXMLValidatorLocationMemo* memo) noexcept
{
    if (memo == nullptr)
        return;
    memo->Clear();
    if (!spareMemoGone && spareMemo.memo == nullptr)
        spareMemo.memo = memo;
    else
        delete memo;
}
} // namespace

std::shared_ptr<QoXMLValidatorLocationMemo> NewLocationMemo()
{
    QoXMLValidatorLocationMemo* memo = nullptr;
    if (!spareMemoGone)
        std::swap(memo, spareMemo.memo);
    if (memo == nullptr)
        memo = new QoXMLValidatorLocationMemo();
    // Should the control block fail, the deleter takes the memo back.
    return std::shared_ptr<QoXMLValidatorLocationMemo>(memo, RecycleMemo);
}

QoXMLValidatorLocationMemoScope::QoXMLValidatorLocationMemoScope(QoXMLValidatorLocationMemo* memo)
    : previous(activeMemo)
{
    activeMemo = memo;
}

QoXMLValidatorLocationMemoScope::~QoXMLValidatorLocationMemoScope()
{
    activeMemo = previous;
}

QoXMLDataLocationPos AddLocationPrefix(QoXMLDataLocationList* list, const QoXMLDataLocation& entry,
                                       size_t count)
{
    QoXMLValidatorLocationMemo* memo = MemoFor(list);
    const QoXMLValidatorLocationMemo::PrefixKey key{&entry, count};
    if (memo != nullptr)
        if (QoXMLDataLocationEntry* const* found = memo->prefixes.Find(key))
            return QoXMLDataLocationPos(*found);
    QoXMLDataLocationPos pos;
    QoXMLDataLocationList::Add(list, pos, entry.Prefix(count));
    if (memo != nullptr)
        if (const auto [slot, added] = memo->prefixes.TryEmplace(key); added)
            *slot = pos.GetListEntry();
    return pos;
}

// ---- texts ----

QoString FormatExpandedName(const char16_t* namespaceName, const char16_t* localName)
{
    const std::u16string_view ns = qma::TextOf(namespaceName);
    const std::u16string_view local = qma::TextOf(localName);
    // Made at its full size at once.
    QoString text;
    const size_t length = (ns.empty() ? 0 : ns.size() + 3) + local.size();
    if (length == 0)
        return text;
    text._AllocateStorage(static_cast<long long>(length));
    char16_t* out = text.GetBuffer();
    if (!ns.empty())
    {
        *out++ = u'{';
        out = std::copy(ns.begin(), ns.end(), out);
        *out++ = u'}';
        *out++ = u':';
    }
    std::copy(local.begin(), local.end(), out);
    text._SetStringEnd(static_cast<long long>(length));
    return text;
}

QoString FindNamespacePrefix(const QoSymbol& component, const char16_t* namespaceName,
                             const QoInfoset_InformationItem& context)
{
    const std::u16string_view ns = qma::TextOf(namespaceName);
    if (ns.empty())
        return QoString();
    // The node the message is about decides first, then the schema document's own declarations.
    if (const QoXMLData* node = context.GetNode())
    {
        const QoXMLData* element = node->IsAttribute() ? node->GetParent() : node;
        QoString prefix = qma::DeclaredPrefix(element, ns);
        if (!prefix.IsEmpty())
            return prefix;
    }
    if (const QoXMLVal_SchemaComponentImpl* c = qma::AsSchemaComponent(component))
        if (const QoXMLData* root = qma::SchemaDocumentElement(*c))
        {
            // Only the document element's own declarations count, as a reader of the schema sees them.
            QoString prefix = qma::DeclaredPrefix(root, ns);
            if (!prefix.IsEmpty())
                return prefix;
        }
    return QoString();
}

namespace qomsgargs_detail
{
// What an argument is, as far as its texts tell kinds apart.
enum class ArgumentKind : uint8_t
{
    Null,
    String,
    Pair,
    GotoDef,
    ParticleSymbol,
    Value,
    FileURI,
    UsageLink,
    XMLData,
    Item,
    Entity,
    Collection,
    Wildcard,
    ModelGroup,
    Particle,
    Component,
    Other,
};

// The class records the kinds are told by, asked for once.
struct ArgumentClasses
{
    const QoSymbolImplClass* string = QoSymbolStringImpl::GetStringClass();
    const QoSymbolImplClass* pair = QoSymbolSetPairImpl::GetClassRecord();
    const QoSymbolImplClass* gotoDef = QoXMLValidatorExceptionGotoDefSymbolImpl::GetGotoDefSymbolClass();
    const QoSymbolImplClass* particleSymbol =
        QoXMLValidatorExceptionParticleSymbolImpl::GetParticleSymbolClass();
    const QoSymbolImplClass* value = QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass();
    const QoSymbolImplClass* fileURI = QoXMLValidatorExceptionFileURISymbolImpl::GetFileURISymbolClass();
    const QoSymbolImplClass* usage =
        QoXMLValidatorExceptionUsageLinkRefSymbolImpl::GetUsageLinkRefSymbolClass();
    const QoSymbolImplClass* xmlData = QoXMLValidatorExceptionXMLDataSymbolImpl::GetXMLDataSymbolClass();
    const QoSymbolImplClass* entity = QoXMLVal_entityImpl::GetEntityClass();
    const QoSymbolImplClass* wildcard = QoXMLVal_WildcardImpl::GetWildcardClass();
    const QoSymbolImplClass* group = QoXMLVal_ModelGroupImpl::GetGroupClass();
    const QoSymbolImplClass* particle = QoXMLVal_ParticleImpl::GetParticleClass();
    const QoSymbolImplClass* component = QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass();
};

const ArgumentClasses& Classes()
{
    static const ArgumentClasses classes;
    return classes;
}

// What a class is a kind of, from one walk up its chain.
struct ChainFlags
{
    const QoSymbolImplClass* cls = nullptr;
    bool string = false;
    bool wildcard = false;
    bool group = false;
    bool particle = false;
    bool component = false;
};

// Wildcards, groups and particles are kinds of schema components: the walk ends at the component
// class, above which only the root is left.
ChainFlags WalkClass(const QoSymbolImplClass* cls)
{
    const ArgumentClasses& c = Classes();
    ChainFlags flags;
    flags.cls = cls;
    for (const QoMetaClass* k = cls; k != nullptr; k = k->parent)
    {
        if (k == c.string)
        {
            flags.string = true;
            break;
        }
        if (k == c.component)
        {
            flags.component = true;
            break;
        }
        flags.wildcard = flags.wildcard || k == c.wildcard;
        flags.group = flags.group || k == c.group;
        flags.particle = flags.particle || k == c.particle;
    }
    return flags;
}

// The kind of a symbol from one class request and one walk up its class chain; the tests keep the
// order in which the texts are chosen (a string before everything, the exact wrapper classes before
// the component classes).
ArgumentKind KindOf(const QoSymbol& symbol)
{
    if (symbol.IsNull())
        return ArgumentKind::Null;
    const ArgumentClasses& c = Classes();
    const QoSymbolImplClass* cls = symbol.GetPointer()->GetClass();
    // Class records live as long as the program: the chain flags of the classes met last are kept
    // per thread, so that a class is walked up once rather than at every argument.
    thread_local ChainFlags known[32];
    ChainFlags& slot = known[(reinterpret_cast<uintptr_t>(cls) >> 4) % 32];
    if (slot.cls != cls)
        slot = WalkClass(cls);
    if (slot.string)
        return ArgumentKind::String;
    const bool wildcard = slot.wildcard, group = slot.group, particle = slot.particle,
               component = slot.component;
    if (cls == c.pair)
        return ArgumentKind::Pair;
    if (cls == c.gotoDef)
        return ArgumentKind::GotoDef;
    if (cls == c.particleSymbol)
        return ArgumentKind::ParticleSymbol;
    if (cls == c.value)
        return ArgumentKind::Value;
    if (cls == c.fileURI)
        return ArgumentKind::FileURI;
    if (cls == c.usage)
        return ArgumentKind::UsageLink;
    if (cls == c.xmlData)
        return ArgumentKind::XMLData;
    // An item wrapper's class is that of its item, never a component's: the type test is left to
    // the others.
    if (!wildcard && !group && !particle && !component && AsItem(symbol) != nullptr)
        return ArgumentKind::Item;
    if (cls == c.entity)
        return ArgumentKind::Entity;
    if (QoXMLValidatorException::IsCollection(symbol))
        return ArgumentKind::Collection;
    if (wildcard)
        return ArgumentKind::Wildcard;
    if (group)
        return ArgumentKind::ModelGroup;
    if (particle)
        return ArgumentKind::Particle;
    if (component)
        return ArgumentKind::Component;
    return ArgumentKind::Other;
}

// Where the texts of an argument go: the short form, the full form, or both; a form not asked for
// is not built.
struct TextTargets
{
    QoString* shortText;
    QoString* fullText;

    // The same text for both forms.
    void SetBoth(QoString text) const
    {
        if (shortText != nullptr && fullText != nullptr)
            *fullText = text;
        if (shortText != nullptr)
            *shortText = std::move(text);
        else if (fullText != nullptr)
            *fullText = std::move(text);
    }
};

void ArgumentTexts(const QoSymbol& argument, const QoInfoset_InformationItem& context, TextTargets out);

// A named component shows its name with the prefix bound to its namespace, the expanded name in full;
// an anonymous type a word for it; anything else (component is null then) its name.
void ComponentTexts(const QoSymbol& argument, const QoXMLVal_SchemaComponentImpl* component,
                    const QoInfoset_InformationItem& context, TextTargets out)
{
    if (component != nullptr)
    {
        const QoSymbol& localName = component->GetComponentName();
        const QoSymbol& ns = component->GetTargetNamespace();
        if (!TextOf(localName.c_str()).empty())
        {
            if (TextOf(ns.c_str()).empty())
            {
                out.SetBoth(SymbolText(localName));
                return;
            }
            if (out.fullText != nullptr)
                *out.fullText = FormatExpandedName(ns.c_str(), localName.c_str());
            if (out.shortText != nullptr)
            {
                // The prefix and the name, written at their joint size at once.
                const QoString prefix = FindNamespacePrefix(argument, ns.c_str(), context);
                const std::u16string_view first = prefix.View();
                const std::u16string_view second = TextOf(localName.c_str());
                const long long length = static_cast<long long>(first.size() + second.size());
                QoString text;
                text._AllocateStorage(length);
                std::copy(second.begin(), second.end(),
                          std::copy(first.begin(), first.end(), text.GetBuffer()));
                text._SetStringEnd(length);
                *out.shortText = std::move(text);
            }
            return;
        }
        // A type defined in place has no name of its own to show.
        if (dynamic_cast<const QoXMLVal_TypeDefinitionImpl*>(component) != nullptr)
        {
            const std::u16string_view anonymous = QoStringResourceText(IDS_MSG_ARG_Anonymous);
            out.SetBoth(QoString(anonymous.data(), static_cast<long long>(anonymous.size())));
            return;
        }
    }
    out.SetBoth(NameText(argument));
}

// The texts of an argument, its kind found once for both forms. The full form takes no namespace
// prefixes, so the context serves the short form alone.
void ArgumentTexts(const QoSymbol& argument, const QoInfoset_InformationItem& context, TextTargets out)
{
    // Pairs, go-to-definition and usage-link symbols show what they stand for, in either form.
    const QoSymbol* current = &argument;
    ArgumentKind kind = KindOf(*current);
    for (;;)
    {
        if (kind == ArgumentKind::Pair)
            current = &current->GetPairFirst();
        else if (kind == ArgumentKind::GotoDef)
            current = &ShownOf(
                *static_cast<const QoXMLValidatorExceptionGotoDefSymbolImpl*>(current->GetPointer()));
        else if (kind == ArgumentKind::UsageLink)
            current =
                &static_cast<const QoXMLValidatorExceptionUsageLinkRefSymbolImpl*>(current->GetPointer())
                     ->shown;
        else
            break;
        kind = KindOf(*current);
    }
    const QoSymbol& symbol = *current;
    const QoSymbolImpl* impl = symbol.GetPointer();
    switch (kind)
    {
    case ArgumentKind::Null:
    case ArgumentKind::Pair:
    case ArgumentKind::GotoDef:
    case ArgumentKind::UsageLink:
        return;
    case ArgumentKind::String:
        out.SetBoth(SymbolText(symbol));
        return;
    case ArgumentKind::ParticleSymbol:
    {
        // Particle markup is written for schema particles only; everything else shows its alternative.
        QoString text;
        ArgumentTexts(
            ParticleAlternative(static_cast<const QoXMLValidatorExceptionParticleSymbolImpl*>(impl)),
            QoInfoset_InformationItem(), {nullptr, &text});
        out.SetBoth(std::move(text));
        return;
    }
    case ArgumentKind::Value:
    {
        const auto* value = static_cast<const QoXMLValidatorExceptionValueSymbolImpl*>(impl);
        if (out.shortText != nullptr)
            *out.shortText = value->GetShownValueText();
        if (out.fullText != nullptr && !value->name.IsNull())
            *out.fullText = FormatExpandedName(value->namespaceName.c_str(), value->name.c_str());
        return;
    }
    case ArgumentKind::FileURI:
    {
        // A reference without a display text shows the reference itself rather than nothing.
        const auto* file = static_cast<const QoXMLValidatorExceptionFileURISymbolImpl*>(impl);
        if (out.shortText != nullptr)
            *out.shortText = SymbolText(file->uriDetail.IsNull() ? file->uri : file->uriDetail);
        if (out.fullText != nullptr && !file->uriDetail.IsNull())
            *out.fullText = SymbolText(file->uri);
        return;
    }
    case ArgumentKind::XMLData:
    {
        const QoXMLData* node = symbol.GetXMLData();
        if (out.shortText == nullptr || node == nullptr)
            return;
        if (node->IsElement())
            *out.shortText = Enclosed(u'<', node->GetName(), u'>');
        else
            *out.shortText = node->GetName();
        return;
    }
    case ArgumentKind::Item:
    {
        const QoInfoset_WrapperSymbolImpl* wrapper = AsItem(symbol);
        const bool element = IsElementItem(wrapper);
        if (!element && !IsAttributeItem(wrapper))
            return;
        if (out.fullText != nullptr)
            *out.fullText =
                FormatExpandedName(wrapper->item.GetNamespaceName(), wrapper->item.GetLocalName());
        if (out.shortText != nullptr)
            *out.shortText =
                element ? Enclosed(u'<', wrapper->item.GetNodeName(), u'>') : QualifiedName(wrapper->item);
        return;
    }
    case ArgumentKind::Entity:
        out.SetBoth(SymbolText(static_cast<const QoXMLVal_entityImpl*>(impl)->baseURI));
        return;
    case ArgumentKind::Collection:
        if (out.shortText != nullptr)
            *out.shortText = CollectionText(symbol, QoArgumentTextForm::Short, context);
        if (out.fullText != nullptr)
            *out.fullText = CollectionText(symbol, QoArgumentTextForm::Full, context);
        return;
    // Wildcards, model groups and particles have no name: they show what they stand for.
    case ArgumentKind::Wildcard:
    {
        // A wildcard of an unknown constraint has no short text of its own: it shows the component's.
        const auto* wildcard = static_cast<const QoXMLVal_WildcardImpl*>(impl);
        if (out.fullText != nullptr && WildcardText(*wildcard, true, *out.fullText))
            out.fullText = nullptr;
        if (out.shortText != nullptr && WildcardText(*wildcard, false, *out.shortText))
            out.shortText = nullptr;
        if (out.shortText != nullptr || out.fullText != nullptr)
            ComponentTexts(symbol, AsSchemaComponent(symbol), context, out);
        return;
    }
    case ArgumentKind::ModelGroup:
        if (const char16_t* compositor =
                CompositorText(static_cast<const QoXMLVal_ModelGroupImpl*>(impl)->GetCompositor()))
            out.SetBoth(Enclosed(u'<', compositor, u'>'));
        else
            ComponentTexts(symbol, AsSchemaComponent(symbol), context, out);
        return;
    case ArgumentKind::Particle:
    {
        const auto* particle = static_cast<const QoXMLVal_ParticleImpl*>(impl);
        const QoSymbol& term = particle->term;
        if (out.fullText != nullptr && (AsElementDeclaration(term) || AsWildcard(term)))
            ArgumentTexts(term, context, {nullptr, out.fullText});
        if (out.shortText != nullptr)
        {
            QoString& text = *out.shortText;
            text = ParticleMarkup(*particle);
            if (text.IsEmpty())
                text.FormatResource(
                    IDS_MSG_ARG_Particle, static_cast<unsigned>(particle->minOccurs),
                    OccursText(particle->maxOccurs).c_str(),
                    GetArgumentText(term, QoArgumentTextForm::Short, QoInfoset_InformationItem()).c_str());
        }
        return;
    }
    case ArgumentKind::Component:
        ComponentTexts(symbol, static_cast<const QoXMLVal_SchemaComponentImpl*>(impl), context, out);
        return;
    case ArgumentKind::Other:
        out.SetBoth(NameText(symbol));
        return;
    }
}
} // namespace qomsgargs_detail

QoString GetArgumentText(const QoSymbol& argument, QoArgumentTextForm form,
                         const QoInfoset_InformationItem& context)
{
    QoString text;
    if (form == QoArgumentTextForm::Full)
        qma::ArgumentTexts(argument, context, {nullptr, &text});
    else
        qma::ArgumentTexts(argument, context, {&text, nullptr});
    return text;
}

void GetArgumentTexts(const QoSymbol& argument, const QoInfoset_InformationItem& context, QoString& shortText,
                      QoString& fullText)
{
    qma::ArgumentTexts(argument, context, {&shortText, &fullText});
}

bool IsQuotedArgument(const QoSymbol& argument)
{
    const QoSymbol& current = qma::Unwrap(argument);
    // A list's text quotes each member itself; quoting the whole again would show ''a', 'b''.
    if (QoXMLValidatorException::IsCollection(current))
        return false;
    if (qma::IsElementItem(qma::AsItem(current)))
        return false;
    if (qma::IsXMLDataSymbol(current))
    {
        const QoXMLData* node = current.GetXMLData();
        return node == nullptr || !node->IsElement();
    }
    return true;
}

bool HasFullText(const QoSymbol& argument)
{
    return !qma::IsString(argument);
}

int64_t GetValueErrorPosition(const QoSymbol& argument, const QoString& text)
{
    // Only a pattern knows where it stops being valid: the place where its compile stopped is the place
    // to mark. Other values carry no position.
    const auto* value = AsValueSymbol(qma::Unwrap(argument));
    if (value == nullptr || text.IsEmpty())
        return -1;
    const QoXMLVal_FacetImpl* facet = AsFacet(value->value);
    if (facet == nullptr || facet->kind != FacetPattern)
        return -1;
    // The validation compiled the pattern moments ago, and a line and the lines below it name the same
    // pattern: the outcome of the last patterns compiled is read rather than compiled anew each time.
    int64_t stoppedAt = -1;
    if (!QoXMLRegexDFA::FindRecentCompile(text.View(), stoppedAt))
    {
        QoXMLRegexDFA pattern;
        const char16_t* stopped = nullptr;
        if (!pattern.Compile(QoSymbol(text.c_str()), &stopped) && stopped != nullptr &&
            pattern.PatternText().c_str() != nullptr && stopped >= pattern.PatternText().c_str())
            stoppedAt = stopped - pattern.PatternText().c_str();
    }
    return stoppedAt >= 0 && stoppedAt < static_cast<int64_t>(text.GetLength()) ? stoppedAt : -1;
}

// ---- locations ----

bool PointsAtValue(const QoSymbol& symbol)
{
    if (IsValueSymbol(symbol))
        return true;
    if (const auto* gotoDef = AsGotoDefSymbol(symbol))
        return !gotoDef->target.IsNull() && PointsAtValue(gotoDef->target);
    if (qma::IsPair(symbol))
        return PointsAtValue(symbol.GetPairFirst());
    return false;
}

bool DefinitionPointsAtValue(const QoSymbol& symbol)
{
    if (IsValueSymbol(symbol))
        return true;
    if (const auto* gotoDef = AsGotoDefSymbol(symbol))
        return DefinitionPointsAtValue(gotoDef->target);
    return false;
}

QoXMLDataLocationPos LocateNode(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                const QoXMLData* node, bool valueFlag)
{
    QoXMLDataLocationPos pos;
    if (node == nullptr || list == nullptr)
        return pos;
    QoSymbol url;
    if (validator != nullptr)
        url = DocumentLocationOf(validator, list, qma::RootOf(node));
    if (url.IsNull())
        if (const QoXMLDataStore* store = node->GetStore())
            url = store->GetSourceURL();
    return AddNodeLocationOnce(list, node, url.c_str(), valueFlag, &url);
}

QoXMLDataLocationPos LocateValue(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                 const QoSymbol& valueSymbol)
{
    const auto* value = AsValueSymbol(valueSymbol);
    if (value == nullptr)
        return qma::None();
    const QoSymbol& owner = value->value;
    if (qma::AsItem(owner) != nullptr || qma::IsXMLDataSymbol(owner) || GetAttlistDecl(owner) != nullptr)
        return LocateSymbolCore(validator, list, owner, true);
    // A facet's value is its value attribute; a declaration's or a use's, its default or fixed one.
    if (AsFacet(owner) != nullptr)
        return LocateSchemaComponent(validator, list, owner, u"value");
    if (AsElementDeclaration(owner) != nullptr || AsAttributeDeclaration(owner) != nullptr ||
        AsAttributeUse(owner) != nullptr)
    {
        const QoXMLVal_SchemaComponentImpl* component = qma::AsSchemaComponent(owner);
        const char16_t* attribute = qma::ValueConstraintAttribute(component->node);
        if (attribute == nullptr)
            return qma::None();
        return LocateSchemaComponent(validator, list, owner, attribute);
    }
    // Strings have no place.
    return qma::None();
}

QoXMLDataLocationPos LocateSymbolCore(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                      const QoSymbol& symbol, bool valueFlag)
{
    if (symbol.IsNull() || list == nullptr)
        return qma::None();
    QoXMLValidatorLocationMemo* memo = MemoFor(list);
    if (memo == nullptr)
        return LocateSymbolAnew(validator, list, symbol, valueFlag);
    const QoXMLValidatorLocationMemo::SymbolKey key{symbol.GetPointer(), valueFlag};
    if (const QoXMLValidatorLocationMemo::SymbolAnswer* found = memo->symbols.Find(key))
        return QoXMLDataLocationPos(found->entry);
    QoXMLDataLocationPos pos = LocateSymbolAnew(validator, list, symbol, valueFlag);
    if (const auto [slot, added] = memo->symbols.TryEmplace(key); added)
        *slot = QoXMLValidatorLocationMemo::SymbolAnswer{symbol, pos.GetListEntry()};
    return pos;
}

namespace
{
QoXMLDataLocationPos LocateSymbolAnew(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                      const QoSymbol& symbol, bool valueFlag)
{
    if (IsValueSymbol(symbol))
        return LocateValue(validator, list, symbol);
    if (const auto* gotoDef = AsGotoDefSymbol(symbol))
        return LocateSymbolCore(validator, list, gotoDef->target, valueFlag);
    if (qma::IsPair(symbol))
        return LocateSymbolCore(validator, list, symbol.GetPairFirst(), valueFlag);
    if (qma::AsSchemaComponent(symbol) != nullptr)
        return LocateSchemaComponent(validator, list, symbol, qma::RefersToGlobal(symbol) ? u"ref" : nullptr);
    if (qma::IsDTDComponent(symbol))
        return LocateDTDComponent(list, symbol);
    if (const QoInfoset_WrapperSymbolImpl* wrapper = qma::AsItem(symbol))
    {
        const QoXMLData* node = wrapper->item.GetNode();
        if (node == nullptr)
            return qma::None();
        const char16_t* url = wrapper->item.GetDocumentURI();
        if (qma::TextOf(url).empty())
            return LocateNode(validator, list, node, valueFlag);
        return AddNodeLocationOnce(list, node, url, valueFlag);
    }
    if (qma::IsXMLDataSymbol(symbol) || qma::IsContentParticle(symbol))
        return LocateNode(validator, list, symbol.GetXMLData(), valueFlag);
    return qma::None();
}
} // namespace

QoXMLDataLocationPos LocateSchemaComponent(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                           const QoSymbol& component, const char16_t* valueAttribute)
{
    const QoXMLVal_SchemaComponentImpl* c = qma::AsSchemaComponent(component);
    if (list == nullptr || c == nullptr || c->node == nullptr)
        return qma::None();
    // The element the component was read from leads to it: copies made for an including schema
    // and redefinitions keep the element of the document that wrote them.
    const QoXMLData* node = c->node;
    const QoSymbol url = qma::SchemaDocumentURL(validator, *c);
    if (qma::IsBuiltInDocument(url))
        return qma::None();
    if (valueAttribute != nullptr)
        if (const QoXMLData* attribute = node->FindAttribute(valueAttribute))
            return AddNodeLocationOnce(list, attribute, url.c_str(), true, &url);
    return AddNodeLocationOnce(list, node, url.c_str(), false, &url);
}

int32_t GetPositionInParent(const QoSymbol& component)
{
    const QoXMLVal_SchemaComponentImpl* c = qma::AsSchemaComponent(component);
    if (c == nullptr || c->node == nullptr)
        return -1;
    const QoXMLData* node = c->node;
    const QoXMLData* parent = node->GetParent();
    if (parent == nullptr)
        return 0;
    int32_t index = 0;
    for (QoXMLDataChildPos pos = parent->BeginChildren(); pos != nullptr && !parent->IsEnd(pos);
         pos = pos->next)
    {
        if (pos->node == node)
            return index;
        if (pos->node != nullptr && pos->node->IsElement() &&
            qma::TextOf(pos->node->GetName()) == qma::TextOf(node->GetName()))
            ++index;
    }
    return -1;
}

QoXMLDataLocationPos LocateDTDComponent(QoXMLDataLocationList* list, const QoSymbol& component)
{
    if (list == nullptr || !qma::IsDTDComponent(component))
        return qma::None();
    const auto* declaration = dynamic_cast<const QoXMLVal_DTDComponentImpl*>(component.GetPointer());
    if (declaration == nullptr)
        return qma::None();
    const QoSymbol& baseURI = declaration->GetBaseURI();
    const QoXMLData* declaringNode = declaration->GetXMLData();
    const QoXMLData* locationNode = declaration->GetLocationNode();

    // Read from its entity's own document by a facade in the ordinary mode: the node itself.
    bool fromOwnDocument = false;
    if (const QoXMLVal_ValidationComponentImpl* entity = declaration->GetEntity())
    {
        const auto* own = static_cast<const QoXMLVal_entityImpl*>(entity);
        const QoXMLValidatorImpl* validator = declaration->validator;
        const QoXMLValidator* facade = validator != nullptr ? validator->GetOwner() : nullptr;
        fromOwnDocument = !baseURI.IsNull() && qma::SameText(baseURI, own->baseURI) && facade != nullptr &&
                          facade->GetMode() == 1;
    }
    QoXMLDataLocationPos pos;
    if (fromOwnDocument && locationNode != nullptr && qma::InDocumentTree(locationNode))
    {
        QoXMLDataLocation location;
        QoXMLDataLocationList::MakeLocation(list, location, locationNode, baseURI.c_str(), false);
        // A declaration in a fragment built during validation is shown by the range of the markup
        // that the fragment was made from.
        if (declaringNode != locationNode && locationNode->GetSourceStart() != -1)
        {
            QoXMLDataLocation ranged(location.GetName(), locationNode->GetSourceStart(),
                                     locationNode->GetSourceEnd() - locationNode->GetSourceStart());
            for (const QoXMLDataLocationStep& step : location.GetSteps())
                ranged.AddStep(step);
            location = std::move(ranged);
        }
        QoXMLDataLocationList::Add(list, pos, location);
        return pos;
    }

    int64_t start = -1;
    int64_t length = 0;
    if (const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(component))
        if (definition->GetSourceStart() != -1)
        {
            start = definition->GetSourceStart();
            length = definition->GetSourceLength();
        }
    QoXMLDataLocation location(QoXMLDataLocationList::InternString(list, baseURI.c_str()), start, length);
    // Declared by a node of the document itself: its index among the namesakes a reader of the
    // document finds before it, named as the node is (a parameter entity's name reads "% name").
    const int32_t kind = qma::DeclarationStepKind(component);
    if (kind != 0 && declaringNode != nullptr && declaringNode == locationNode &&
        qma::InDocumentTree(declaringNode))
    {
        const bool byName = kind != QoXMLDataLocationStep::KindDefAttlist;
        int32_t count = 0;
        if (qma::CountNamesakesBefore(qma::RootOf(declaringNode), declaringNode, byName, count))
        {
            const char16_t* name =
                byName ? QoXMLDataLocationList::InternString(list, declaringNode->GetName()) : nullptr;
            location.AddStep({name, name, kind, count});
        }
    }
    QoXMLDataLocationList::Add(list, pos, location);
    return pos;
}

bool LocationsDiffer(const QoXMLDataLocationPos& first, const QoXMLDataLocationPos& second)
{
    if (first.IsNull() || second.IsNull())
        return first.IsNull() != second.IsNull();
    return !QoXMLDataLocationList::GetEntry(first).Equals(QoXMLDataLocationList::GetEntry(second));
}
