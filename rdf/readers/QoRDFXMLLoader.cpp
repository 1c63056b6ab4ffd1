#include "rdf/readers/QoRDFXMLLoader.h"

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/model/QoRDFURI.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "rdf/readers/QoRDFReaderCommon.h"
#include "resources/resource.h"

namespace QoRDFXMLDetail
{
constexpr size_t RDFNamespaceLength = sizeof(QO_RDF_NAMESPACE) / sizeof(char16_t) - 1;

// Texts compared in one pass that stops at the first difference: names and namespaces are asked
// about at every node, and most differ from the RDF namespace within a few characters.
bool SameText(const char16_t* a, const char16_t* b)
{
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

bool IsRDFNamespace(const char16_t* ns)
{
    return ns && (ns == QoRDFVocabularyRDF::psz_Namespace || SameText(ns, QoRDFVocabularyRDF::psz_Namespace));
}

bool Equals(const char16_t* a, const char16_t* b)
{
    return SameText(a ? a : u"", b ? b : u"");
}

// The local name after the RDF namespace, or null for any other URI.
const char16_t* RDFLocalName(const char16_t* uri)
{
    if (!uri)
        return nullptr;
    const char16_t* p = uri;
    for (const char16_t* n = QoRDFVocabularyRDF::psz_Namespace; *n != 0; ++n, ++p)
    {
        if (*p != *n)
            return nullptr;
    }
    return p;
}

bool InSet(const char16_t* name, std::initializer_list<const char16_t*> set)
{
    if (!name)
        return false;
    for (const char16_t* member : set)
    {
        if (SameText(name, member))
            return true;
    }
    return false;
}

bool IsWhiteSpaceText(const char16_t* text)
{
    if (!text)
        return true;
    return QoXMLCharsAndTokens_1_0::GetInstance()->AllWhitespace(
        text, static_cast<long long>(std::u16string_view(text).size()), nullptr);
}

// "#" and a fragment of letters, digits and "-._~" only: characters that a URI text keeps as they are.
bool IsPlainFragmentReference(std::u16string_view reference)
{
    if (reference.size() < 2 || reference[0] != u'#')
        return false;
    for (const char16_t c : reference.substr(1))
    {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'.' || c == u'_' || c == u'~';
        if (!plain)
            return false;
    }
    return true;
}

bool IsElement(const QoInfoset_InformationItem& item)
{
    return item.IsOfType(QoInfoset_InformationItem::GetElementItemType());
}

// One piece of an element's content: a node element, character data (a text or CDATA node, or the
// element's own text when its content is a single text), or anything else (comments, PIs).
struct ContentItem
{
    QoInfoset_InformationItem item;
    const char16_t* text = nullptr; // set for character data
    bool IsText() const { return text != nullptr; }
    bool IsElementItem() const { return !IsText() && IsElement(item); }
};

QoInfoset_InformationItem ItemOfNode(QoXMLData* node)
{
    QoInfoset_InformationItem item;
    QoInfoset_InformationItem::AssignNodeOfKind(item, node, node->GetKind(), nullptr);
    return item;
}

// The children and attributes are walked with the tree's own information-set walk, held on the
// stack: the view's walk handles cost two pooled records and a virtual call per step, at every
// element. It shows what the view shows, by the information set's own rules.
// With attributes, the attributes too (as FillAttributes gives them), in the same walk.
void FillChildren(const QoInfoset_InformationItem& item, std::vector<ContentItem>& out,
                  std::vector<QoInfoset_InformationItem>* attributes = nullptr)
{
    out.clear();
    if (attributes)
        attributes->clear();
    QoXMLData* node = item.GetNode();
    if (!node)
        return;
    bool sawText = false;
    bool sawElement = false;
    bool leadingAttributes = true;
    QoXMLDataInfosetIteratorImpl walk(node);
    for (walk.First(); walk.IsValid(); walk.Next())
    {
        QoXMLData* child = walk.Current();
        const int32_t kind = child->GetKind();
        if (kind == QoXMLDataKind::Attribute)
        {
            if (attributes && leadingAttributes && QoInfoset_InformationItem::IsShownAsAttribute(child))
                attributes->push_back(ItemOfNode(child));
            continue;
        }
        leadingAttributes = false;
        if (!QoInfoset_InformationItem::IsShownAsChild(kind))
            continue;
        ContentItem c;
        c.item = ItemOfNode(child);
        if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
        {
            // The value of the information set: references expanded.
            const char16_t* text = c.item.GetRawText();
            c.text = text ? text : u"";
            sawText = true;
        }
        sawElement = sawElement || kind == QoXMLDataKind::Element;
        out.push_back(c);
    }
    if (!sawText && !sawElement && node->IsElement())
    {
        if (const char16_t* own = item.GetRawText(); own && *own)
        {
            ContentItem c;
            c.item = item;
            c.text = own;
            out.insert(out.begin(), c);
        }
    }
}

std::vector<ContentItem> Children(const QoInfoset_InformationItem& item)
{
    std::vector<ContentItem> out;
    FillChildren(item, out);
    return out;
}

void FillAttributes(const QoInfoset_InformationItem& item, std::vector<QoInfoset_InformationItem>& out)
{
    out.clear();
    QoXMLData* node = item.GetNode();
    if (!node)
        return;
    // The attributes lead the walk; namespace declarations are no attributes of the information set.
    QoXMLDataInfosetIteratorImpl walk(node);
    for (walk.First(); walk.IsValid() && walk.Current()->IsAttribute(); walk.Next())
    {
        QoXMLData* attribute = walk.Current();
        if (QoInfoset_InformationItem::IsShownAsAttribute(attribute))
            out.push_back(ItemOfNode(attribute));
    }
}

std::vector<QoInfoset_InformationItem> Attributes(const QoInfoset_InformationItem& item)
{
    std::vector<QoInfoset_InformationItem> out;
    FillAttributes(item, out);
    return out;
}

// A vector lent to one level of the walk and given back when the level ends: the walk allocates
// its lists once per depth, not once per node.
template <typename T> class LentVector
{
public:
    explicit LentVector(std::vector<std::vector<T>>& spare_) : spare(spare_)
    {
        if (!spare.empty())
        {
            items = std::move(spare.back());
            spare.pop_back();
        }
    }
    ~LentVector()
    {
        items.clear();
        try
        {
            spare.push_back(std::move(items));
        }
        catch (...)
        {
            // Kept by nobody: the next level allocates its own.
        }
    }
    LentVector(const LentVector&) = delete;
    LentVector& operator=(const LentVector&) = delete;

    std::vector<T> items;

private:
    std::vector<std::vector<T>>& spare;
};

void AppendEscaped(std::u16string& out, const char16_t* text, bool inAttribute)
{
    for (const char16_t* p = text ? text : u""; *p; ++p)
    {
        switch (*p)
        {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += inAttribute ? u"&quot;" : u"\"";
            break;
        default:
            out += *p;
        }
    }
}
} // namespace QoRDFXMLDetail

using namespace QoRDFXMLDetail;

bool IsForbiddenNodeElementURI(const char16_t* uri)
{
    return InSet(RDFLocalName(uri), {u"RDF", u"ID", u"about", u"parseType", u"resource", u"nodeID",
                                     u"datatype", u"li", u"aboutEach", u"aboutEachPrefix", u"bagID"});
}

bool IsForbiddenPropertyElementURI(const char16_t* uri)
{
    return InSet(RDFLocalName(uri),
                 {u"RDF", u"ID", u"about", u"parseType", u"resource", u"nodeID", u"datatype", u"Description",
                  u"aboutEach", u"aboutEachPrefix", u"bagID"});
}

bool IsStandardRDFPropertyName(const char16_t* name)
{
    if (InSet(name, {u"subject", u"predicate", u"object", u"type", u"value", u"first", u"rest", u"li"}))
        return true;
    if (!name || name[0] != u'_' || name[1] < u'1' || name[1] > u'9')
        return false;
    for (const char16_t* p = name + 2; *p; ++p)
    {
        if (*p < u'0' || *p > u'9')
            return false;
    }
    return true;
}

bool IsDeprecatedUnqualifiedAttribute(const char16_t* name)
{
    return InSet(name, {u"ID", u"about", u"resource", u"parseType", u"type"});
}

// The state of one read.
class QoRDFXMLLoaderImpl
{
public:
    struct Error
    {
    };

    QoRDFXMLLoaderImpl(QoRDFXMLLoader& front_, QoDependencies* dependencies_, bool isImport_)
        : front(front_), repository(front_.repository), dependencies(dependencies_),
          validator(dependencies_, 52), importScope(front_.repository), isImport(isImport_)
    {
        validator.SetResolveXIncludes(front_.resolveXIncludes);
    }

    bool LoadLocation(const char16_t* location);
    bool MapDocument(QoXMLData* document);
    // The line (from 1) of a character offset in the record's text; 0 when the text is gone.
    static uint32_t LineInText(QoXMLFileStorageRecord* record, uint64_t offset);

    QoString message;
    QoXMLData* errorNode = nullptr;
    // The error's node, or for a node of an entity's text the element of the document around it.
    QoXMLData* errorSourceNode = nullptr;
    uint32_t errorLine = 0;

private:
    // An attribute as the walk sees it: the deprecated unqualified five are taken as in the RDF
    // namespace, and remember that they were unqualified.
    struct Attribute
    {
        QoInfoset_InformationItem item;
        const char16_t* ns = nullptr;
        const char16_t* local = nullptr;
        bool unqualified = false;
    };
    using AttributeList = std::vector<Attribute>;

    enum PropertyState
    {
        StateNone,
        StateDatatype,
        StateResource,
        StatePropertyAttributes,
        StateParseResource,
        StateParseCollection,
        StateParseLiteral,
    };

    void TakePrefixesFromRoot(const QoInfoset_InformationItem& root);
    void ReadTopLevelItem(const ContentItem& content);
    QoRDFResource ReadNodeElement(const QoInfoset_InformationItem& item, QoSymbol& statementTemplate,
                                  bool topLevel, AttributeList& propertyAttributes);
    void ReadNodeContent(const QoRDFResource& subject, const QoInfoset_InformationItem& element,
                         const AttributeList& propertyAttributes, QoSymbol& statementTemplate,
                         bool typedNode);
    void ReadPropertyAttributes(const AttributeList& list, const QoRDFResource& subject,
                                const QoInfoset_InformationItem& element, QoSymbol& statementTemplate);
    void ReadPropertyElement(const QoInfoset_InformationItem& element, const QoRDFResource& subject,
                             const QoRDFResource& predicate, QoSymbol& statementTemplate);
    QoRDFResource MakeNameResource(const QoInfoset_InformationItem& item, const char16_t* ns,
                                   const char16_t* local, unsigned* counter);
    // The registered class of a typed node's name.
    QoRDFResource TypedNodeClass(const QoInfoset_InformationItem& element, const char16_t* ns,
                                 const char16_t* local);
    const QoRDFResource& RegisteredType();
    QoSymbol ConcatenateName(const char16_t* ns, const char16_t* local,
                             const QoInfoset_InformationItem& item);
    // The registered predicate of a property element's name read before, or null; the key of the
    // name is left in nameKey for RememberPropertyName.
    const QoRDFResource* FindPropertyName(const char16_t* ns, const char16_t* local);
    void RememberPropertyName(const QoRDFResource& predicate);
    // kept, when given, receives the resource slot of the reference's table entry (null when the
    // result is not kept), valid until the next call.
    QoSymbol ResolveURI(const QoInfoset_InformationItem& element, std::u16string_view reference,
                        const QoInfoset_InformationItem& messageItem, bool mayRepeat = true,
                        QoRDFResource** kept = nullptr);
    QoRDFResource ResolveResource(const QoInfoset_InformationItem& element,
                                  const QoInfoset_InformationItem& attribute);
    QoRDFResource ReadID(const QoInfoset_InformationItem& element,
                         const QoInfoset_InformationItem& attribute);
    QoRDFResource NamedBlankNode(const QoInfoset_InformationItem& attribute);
    QoRDFResource AnonymousBlankNode();
    void CheckNoSubjectYet(const QoRDFResource& subject, const QoInfoset_InformationItem& attribute);
    void CheckAttributeAllowed(int state, const Attribute& attribute, bool alsoAfterResource);
    void WarnNonStandardRDFProperty(const char16_t* localName, const QoInfoset_InformationItem& item);
    void Warn(const QoInfoset_InformationItem& item, unsigned id, const char16_t* argument = nullptr);
    void AddStatement(QoRDFStatement& statement, const QoSymbol& statementTemplate);
    Attribute Classify(const QoInfoset_InformationItem& attribute);
    std::u16string MakeXMLLiteral(const QoInfoset_InformationItem& element);
    void WriteLiteralItem(std::u16string& out, const ContentItem& content,
                          std::vector<std::pair<std::u16string, std::u16string>>& inScope);
    bool IsOfDocument(const QoInfoset_InformationItem& item) const;
    // The RDF namespace test, the last text that passed it and the last that failed it remembered
    // by where they lie: the names of one declaration share its text.
    bool IsRDF(const char16_t* ns)
    {
        if (ns && ns == knownRDFNamespace)
            return true;
        if (ns && ns == knownOtherNamespace)
            return false;
        if (!IsRDFNamespace(ns))
        {
            knownOtherNamespace = ns;
            return false;
        }
        knownRDFNamespace = ns;
        return true;
    }
    const char16_t* knownRDFNamespace = nullptr;
    const char16_t* knownOtherNamespace = nullptr;
    // The namespace name of an element or attribute, as the item gives it.
    const char16_t* NamespaceOf(const QoInfoset_InformationItem& item);
    QoSymbol LanguageOf(const QoInfoset_InformationItem& element);
    [[noreturn]] void Fail(const QoInfoset_InformationItem& item, unsigned id,
                           const char16_t* argument = nullptr);

    QoRDFXMLLoader& front;
    QoRDFRepository* repository;
    QoDependencies* dependencies;
    QoXMLValidator validator;
    int32_t characterRules = 0;
    QoRDFImportScope importScope;
    QoSymbol documentURI;
    bool isImport;
    QoXMLData* documentNode = nullptr;
    // Namespace names found rooted: element and attribute names repeat a handful of them.
    std::set<std::u16string, std::less<>> rootedNamespaces;
    // By base: the resolved text of the reference "#" (ending in '#'), or the empty text when fragment
    // references to that base take the full resolution.
    std::unordered_map<std::u16string, std::u16string> fragmentPrefixes;
    // The entry last asked for: a document's references mostly share one base. Entries of the
    // map stay where they are while others are added.
    const std::pair<const std::u16string, std::u16string>* lastFragmentPrefix = nullptr;
    const std::u16string& FragmentPrefix(const QoString& base);
    // The last namespaces that passed both tests of a name's namespace, by where their text lies
    // (every name of one declaration points at its value); the text is kept to confirm a match.
    struct CheckedNamespace
    {
        const char16_t* at = nullptr;
        std::u16string text;
    };
    CheckedNamespace checkedNamespaces[8];
    size_t nextCheckedNamespace = 0;
    std::u16string nameScratch;
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const noexcept
        {
            return std::hash<std::u16string_view>()(text);
        }
    };
    // Compared as bytes: the units' own compare goes one by one.
    struct TextEqual
    {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const noexcept
        {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
        }
    };
    static constexpr size_t ResolvedTableLimit = 1 << 14;
    // Resolved references by their text (rooted ones) or by base and text (relative ones): one
    // text gives one result, and documents repeat their references, mostly close together. A
    // slot keeps the last reference that fell into it, in a string that keeps its room, so that
    // a document of distinct references allocates nothing for them once the slots are warm.
    // The resource of a reference is made once and handed out again: once a statement has
    // registered it, the repository takes it back without looking its URI up.
    struct Resolved
    {
        std::u16string key;
        QoSymbol uri;
        QoRDFResource resource;
    };
    static constexpr size_t ResolvedSlotCount = 1 << 12;
    std::vector<Resolved> rootedReferences;
    std::vector<Resolved> relativeReferences;
    // The key of the relative reference being resolved and a same-document reference joined to its
    // base, kept with their room: most references of a large document pass through them.
    std::u16string relativeKey;
    std::u16string joinedReference;
    // The base of the elements read last: it is the same for every element below the element
    // that holds the nearest xml:base (or, with none, below the store's root), and the tree does
    // not change while it is read. Each distinct base text has a number, which stands for it in
    // the keys of relative references.
    struct CurrentBase
    {
        bool set = false;
        const QoXMLData* holder = nullptr;
        const QoXMLDataAttr* attribute = nullptr;
        const QoXMLDataStore* store = nullptr;
        const char16_t* storeBase = nullptr;
        QoString text;
        uint32_t number = 0;
        const std::u16string* fragmentPrefix = nullptr;
    };
    CurrentBase currentBase;
    std::unordered_map<std::u16string, uint32_t> baseNumbers;
    const CurrentBase& BaseOf(const QoInfoset_InformationItem& element);
    // The slot of a key, the slots made on first use; it holds the key when its uri is set.
    static Resolved& ResolvedSlot(std::vector<Resolved>& slots, std::u16string_view key)
    {
        if (slots.empty())
            slots.resize(ResolvedSlotCount);
        return slots[TextHash()(key) & (ResolvedSlotCount - 1)];
    }
    static bool Holds(const Resolved& slot, std::u16string_view key)
    {
        return !slot.uri.IsNull() && TextEqual()(slot.key, key);
    }
    static void Keep(Resolved& slot, std::u16string_view key, const QoSymbol& uri)
    {
        slot.key.assign(key);
        slot.uri = uri;
        slot.resource = QoRDFResource();
    }
    // Property element names: namespace and local name apart (their checks differ even where
    // the texts join to one URI), each with its registered predicate.
    std::unordered_map<std::u16string, QoRDFResource, TextHash, TextEqual> propertyNames;
    std::u16string nameKey;
    // Names met before, by where their texts lie: the store keeps one copy of each name, and the
    // names of one declaration share the text of its value, so that most names are found by two
    // pointers. A slot is taken over by the next name that falls into it; a name whose texts lie
    // elsewhere goes the way of the texts.
    struct NameSlot
    {
        const char16_t* ns = nullptr;
        const char16_t* local = nullptr;
        QoRDFResource resource;
        bool Holds(const char16_t* ns_, const char16_t* local_) const
        {
            return ns == ns_ && local == local_ && !resource.IsNull();
        }
    };
    static constexpr size_t NameSlotCount = 64;
    static size_t NameSlotOf(const char16_t* ns, const char16_t* local)
    {
        const uint64_t h = reinterpret_cast<uintptr_t>(ns) * 0x9E3779B97F4A7C15ull ^
                           reinterpret_cast<uintptr_t>(local) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(h >> 58) & (NameSlotCount - 1);
    }
    NameSlot propertySlots[NameSlotCount];
    // Namespace names found before, by where the name lies, whether it names an attribute, and
    // the nearest element that declares namespaces around it: the declarations in scope at a node
    // are those of that element and the elements above it.
    struct NamespaceSlot
    {
        const char16_t* name = nullptr;
        const QoXMLData* scope = nullptr;
        bool attribute = false;
        const char16_t* ns = nullptr;
    };
    NamespaceSlot namespaceSlots[NameSlotCount];
    NameSlot typedNodeSlots[NameSlotCount];
    QoRDFResource rdfType;
    // The language of the last literal, by where its text lies: the literals of one scope share it.
    const char16_t* lastLanguageText = nullptr;
    QoSymbol lastLanguage;
    std::vector<std::vector<ContentItem>> spareChildren;
    std::vector<std::vector<QoInfoset_InformationItem>> spareAttributes;
};

// --- loading ---

bool QoRDFXMLLoaderImpl::LoadLocation(const char16_t* location)
{
    // Every location goes to the store: its catalogs may map a remote name to a local copy, and a
    // remote one opens where the remote layer is installed; otherwise the open fails there.
    const std::u16string_view text(location ? location : u"");
    QoString path(location ? location : u"");
    if (text.substr(0, 5) == u"file:")
        path = QoString::FileURLToPath(location);
    QoSymbol errorText;
    QoXMLData* document = validator.LoadDocument(nullptr, path.c_str(), QoXMLValidator::KindXMLDocument,
                                                 errorText, false, nullptr);
    auto* storage = dynamic_cast<QoXMLFileStorage*>(dependencies);
    if (!document)
    {
        message = errorText.c_str() ? errorText.c_str() : u"";
        errorNode = nullptr;
        errorLine = GetStoredScannerErrorLine(dependencies, path.c_str());
        return false;
    }
    const bool result = MapDocument(document);
    if (errorSourceNode && errorSourceNode->GetSourceStart() >= 0 && storage)
    {
        if (QoXMLFileStorageRecord* record = storage->FindRecordByTree(document))
            errorLine = LineInText(record, static_cast<uint64_t>(errorSourceNode->GetSourceStart()));
    }
    return result;
}

uint32_t GetStoredScannerErrorLine(QoDependencies* dependencies, const char16_t* location)
{
    // The scanner's failure stays with the file's record.
    auto* storage = dynamic_cast<QoXMLFileStorage*>(dependencies);
    QoXMLFileStorageRecord* record = storage ? storage->FindRecordByURL(location, false, nullptr) : nullptr;
    if (!record)
        return 0;
    const QoXMLScannerError& failure = record->GetScannerError();
    if (failure.kind == QoXMLScannerError::KindNone || failure.position == QoXMLScannerError::NoPosition)
        return 0;
    return QoRDFXMLLoaderImpl::LineInText(record, failure.position);
}

uint32_t QoRDFXMLLoaderImpl::LineInText(QoXMLFileStorageRecord* record, uint64_t offset)
{
    // The text is read again, and let go as the load does.
    QoTextFrameBuffer text;
    record->GetTextBuffer(text);
    if (!text)
        return 0;
    uint32_t line = 1;
    for (uint64_t at = 0; at < offset; ++at)
    {
        const char16_t c = text->CharAt(at);
        if (c == 0)
            break;
        line += c == u'\n';
    }
    if (record->GetTextBufferKind() & QoFrameBufferImpl<char16_t>::SourceLocation)
        record->SetTextBuffer(QoTextFrameBuffer());
    return line;
}

bool QoRDFXMLLoaderImpl::MapDocument(QoXMLData* document)
{
    documentNode = document;
    if (QoXMLDataStore* store = document->GetStore())
        store->SetInfosetBuilt(false);
    validator.Validate(document, false, false, false);
    if (validator.HasError())
    {
        QoXMLValidatorErrorReport report;
        validator.GetErrorReport(report, nullptr);
        message = report.message;
        errorNode = report.node;
        if (report.node && report.node->GetStore() == document->GetStore())
            errorSourceNode = report.node;
        return false;
    }
    const QoInfoset_InformationItem documentItem = QoInfoset_InformationItem::FromDocumentNode(document);
    const char16_t* uri = documentItem.GetDocumentSourceURL();
    documentURI = QoSymbol(uri ? uri : u"");
    if (!repository->BeginDocument(documentURI))
        return true;
    try
    {
        for (const QoRDFResource& resource : repository->GetResources())
            QoRDFResource(resource).SetDefinedByID(false);
        if (QoXMLDataStore* store = document->GetStore())
            characterRules = store->GetXMLVersion();
        const QoInfoset_InformationItem root = documentItem.GetDocumentElement();
        if (root.IsNull())
            Fail(documentItem, IDS_RDF_XML_ELEMENT_EXPECTED);
        if (!isImport)
        {
            const bool prefixesChanged = repository->ArePrefixesChanged();
            const bool rdfTouched = repository->IsRDFPrefixTouched();
            TakePrefixesFromRoot(root);
            repository->SetPrefixesChanged(prefixesChanged);
            repository->SetRDFPrefixTouched(rdfTouched);
            QoString base;
            root.GetBaseURI(base, true);
            repository->SetMainDocumentBaseURI(QoSymbol(base.c_str()));
        }
        const bool hadRDF = IsRDF(root.GetNamespaceName()) && Equals(root.GetLocalName(), u"RDF");
        if (hadRDF)
        {
            for (const QoInfoset_InformationItem& attribute : Attributes(root))
            {
                if (!attribute.IsReservedXmlName())
                    Fail(attribute, IDS_RDF_XML_RDF_ATTRIBUTES);
            }
            for (const ContentItem& child : Children(root))
                ReadTopLevelItem(child);
        }
        else
            ReadTopLevelItem(ContentItem{root, nullptr});
        if (!isImport)
        {
            repository->SetMainDocument(documentURI);
            QoString encoding;
            if (const QoXMLDataChildList* children = document->GetChildListConst())
            {
                for (QoXMLDataChildPos at = children->Begin(); at != children->End(); at = at->next)
                {
                    if (at->node && at->node->GetKind() == QoXMLDataKind::XMLDecl)
                    {
                        if (const char16_t* value = at->node->GetAttributeValue(u"encoding", nullptr))
                            encoding = value;
                        break;
                    }
                }
            }
            repository->SetEncoding(QoSymbol(encoding.c_str()));
            QoSymbol info;
            SetRepositoryDocument(info, front.failedTree ? document : nullptr);
            if (info.IsNull())
                info._SetImpl(new QoRDFXMLRepositoryInfoImpl());
            SetHadRDFElement(info, hadRDF ? 1 : 0);
            repository->SetRepositoryInfo(info);
            // The repository's information owns the tree now.
            front.failedTree.reset();
        }
        repository->EndDocument(documentURI);
        return true;
    }
    catch (const Error&)
    {
        repository->EndDocument(QoSymbol());
        return false;
    }
}

void QoRDFXMLLoaderImpl::TakePrefixesFromRoot(const QoInfoset_InformationItem& root)
{
    repository->ClearPrefixes();
    QoInfoset_InformationItem defaultDeclaration;
    QoInfoset_InformationItemIterator it = root.GetInScopeNamespaces();
    if (it.IsNull())
        return;
    for (it.First(); it.IsValid(); it.Next())
    {
        const QoInfoset_InformationItem declaration = it.Current();
        const char16_t* prefix = declaration.GetDeclaredPrefix();
        if (Equals(prefix, u"xml"))
            continue;
        if (!prefix || !*prefix)
        {
            defaultDeclaration = declaration;
            continue;
        }
        repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(prefix), QoSymbol(declaration.GetRawText())));
    }
    if (!defaultDeclaration.IsNull())
        repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(), QoSymbol(defaultDeclaration.GetRawText())));
}

// --- node elements ---

void QoRDFXMLLoaderImpl::ReadTopLevelItem(const ContentItem& content)
{
    if (content.IsText() && IsWhiteSpaceText(content.text))
        return;
    if (content.IsText())
        Fail(content.item, IDS_RDF_XML_ELEMENT_EXPECTED);
    const QoInfoset_InformationItem& item = content.item;
    if (!IsElement(item))
        return;
    QoSymbol statementTemplate;
    AttributeList propertyAttributes;
    const QoRDFResource subject = ReadNodeElement(item, statementTemplate, true, propertyAttributes);
    ReadNodeContent(subject, item, propertyAttributes, statementTemplate, true);
}

QoRDFXMLLoaderImpl::Attribute QoRDFXMLLoaderImpl::Classify(const QoInfoset_InformationItem& attribute)
{
    Attribute a;
    a.item = attribute;
    a.ns = NamespaceOf(attribute);
    a.local = attribute.GetLocalName();
    if (!a.ns || !*a.ns)
    {
        a.ns = nullptr;
        a.unqualified = true;
        if (IsDeprecatedUnqualifiedAttribute(a.local))
        {
            Warn(attribute, IDS_RDF_XML_UNQUALIFIED_DEPRECATED, a.local);
            a.ns = QoRDFVocabularyRDF::psz_Namespace;
        }
    }
    return a;
}

QoRDFResource QoRDFXMLLoaderImpl::ReadNodeElement(const QoInfoset_InformationItem& item,
                                                  QoSymbol& statementTemplate, bool topLevel,
                                                  AttributeList& propertyAttributes)
{
    if (!IsElement(item))
        Fail(item, IDS_RDF_XML_ELEMENT_EXPECTED);
    // A syntax name such as rdf:RDF or rdf:about cannot name a node element either; rdf:li is
    // refused with a message of its own when the node's type is read.
    const char16_t* elementLocal = item.GetLocalName();
    if (elementLocal && IsRDF(NamespaceOf(item)) && !Equals(elementLocal, u"li"))
    {
        const std::u16string uri = std::u16string(QoRDFVocabularyRDF::psz_Namespace) + elementLocal;
        if (IsForbiddenNodeElementURI(uri.c_str()))
            Fail(item, IDS_RDF_XML_FORBIDDEN_NODE_ELEMENT, uri.c_str());
    }
    QoRDFResource subject;
    QoInfoset_InformationItem formItem = item;
    unsigned form = 4;
    LentVector<QoInfoset_InformationItem> attributes(spareAttributes);
    FillAttributes(item, attributes.items);
    for (const QoInfoset_InformationItem& attributeItem : attributes.items)
    {
        if (attributeItem.IsReservedXmlName())
            continue;
        const Attribute a = Classify(attributeItem);
        if (!IsRDF(a.ns))
        {
            propertyAttributes.push_back(a);
            continue;
        }
        if (Equals(a.local, u"ID"))
        {
            CheckNoSubjectYet(subject, attributeItem);
            subject = ReadID(item, attributeItem);
            form = 1;
        }
        else if (Equals(a.local, u"about"))
        {
            CheckNoSubjectYet(subject, attributeItem);
            subject = ResolveResource(item, attributeItem);
            form = 3;
        }
        else if (Equals(a.local, u"nodeID"))
        {
            CheckNoSubjectYet(subject, attributeItem);
            subject = NamedBlankNode(attributeItem);
            form = 2;
        }
        else
        {
            propertyAttributes.push_back(a);
            continue;
        }
        formItem = attributeItem;
    }
    if (subject.IsNull())
    {
        subject = AnonymousBlankNode();
        form = 4;
        formItem = item;
    }
    else if (IsForbiddenNodeElementURI(subject.GetURI().c_str()))
        Fail(formItem, IDS_RDF_XML_FORBIDDEN_NODE_ELEMENT, subject.GetURI().c_str());
    RecordStatementSubject(statementTemplate, formItem, form, true);
    subject = repository->RegisterResource(subject);
    if (!isImport && IsOfDocument(formItem))
    {
        QoSymbol info = subject.GetSourceInfo();
        RecordResourceNode(info, formItem.GetNode(), form, false);
        subject.SetSourceInfo(info);
        if (topLevel)
            subject.SetTopLevel(true);
    }
    return subject;
}

void QoRDFXMLLoaderImpl::ReadNodeContent(const QoRDFResource& subject,
                                         const QoInfoset_InformationItem& element,
                                         const AttributeList& propertyAttributes, QoSymbol& statementTemplate,
                                         bool typedNode)
{
    const char16_t* ns = NamespaceOf(element);
    const char16_t* local = element.GetLocalName();
    if (typedNode && !(IsRDF(ns) && Equals(local, u"Description")))
    {
        if (IsRDF(ns) && Equals(local, u"li"))
            Fail(element, IDS_RDF_XML_ELEMENT_NOT_ALLOWED, element.GetNodeName());
        QoRDFStatement statement;
        statement.SetSubject(subject);
        const QoRDFResource typedNodeClass = TypedNodeClass(element, ns, local);
        statement.SetPredicate(RegisteredType());
        statement.SetObjectResource(typedNodeClass);
        SetStatementPredicateForm(statementTemplate, 2, true);
        SetStatementPredicateNode(statementTemplate, nullptr, true);
        SetStatementObjectForm(statementTemplate, 10, true);
        SetStatementObjectNode(statementTemplate, nullptr, true);
        AddStatement(statement, statementTemplate);
    }
    ReadPropertyAttributes(propertyAttributes, subject, element, statementTemplate);
    unsigned counter = 0;
    LentVector<ContentItem> children(spareChildren);
    FillChildren(element, children.items);
    for (const ContentItem& content : children.items)
    {
        if (content.IsText())
        {
            if (!IsWhiteSpaceText(content.text))
                Fail(content.item, IDS_RDF_XML_ONLY_WHITESPACE);
            continue;
        }
        if (!content.IsElementItem())
            continue;
        const QoInfoset_InformationItem& child = content.item;
        const char16_t* childNs = NamespaceOf(child);
        const char16_t* childLocal = child.GetLocalName();
        // A name met before gives the resource it was registered as; rdf:li counts instead.
        const bool listItem = IsRDF(childNs) && Equals(childLocal, u"li");
        NameSlot* slot = listItem ? nullptr : &propertySlots[NameSlotOf(childNs, childLocal)];
        const QoRDFResource* known = nullptr;
        if (slot && slot->Holds(childNs, childLocal))
            known = &slot->resource;
        else if (!listItem)
            known = FindPropertyName(childNs, childLocal);
        QoRDFResource predicate = known ? *known : MakeNameResource(child, childNs, childLocal, &counter);
        // A known name passed the test when it was met first; its warning is given every time.
        if (!known && IsForbiddenPropertyElementURI(predicate.GetURI().c_str()))
            Fail(child, IDS_RDF_XML_FORBIDDEN_PROPERTY_ELEMENT, predicate.GetURI().c_str());
        if (IsRDF(childNs))
            WarnNonStandardRDFProperty(childLocal, child);
        if (!known)
        {
            predicate = repository->RegisterResource(predicate);
            if (!listItem)
                RememberPropertyName(predicate);
        }
        if (slot && !slot->Holds(childNs, childLocal))
        {
            slot->ns = childNs;
            slot->local = childLocal;
            slot->resource = predicate;
        }
        RecordStatementPredicate(statementTemplate, child, 4, true);
        ReadPropertyElement(child, subject, predicate, statementTemplate);
    }
}

void QoRDFXMLLoaderImpl::ReadPropertyAttributes(const AttributeList& list, const QoRDFResource& subject,
                                                const QoInfoset_InformationItem& element,
                                                QoSymbol& statementTemplate)
{
    for (const Attribute& a : list)
    {
        QoRDFStatement statement;
        statement.SetSubject(subject);
        bool typeAttribute = false;
        if (a.unqualified && Equals(a.local, u"type"))
        {
            Warn(a.item, IDS_RDF_XML_UNQUALIFIED_TYPE);
            statement.SetPredicate(QoRDFResource(QoRDFVocabularyRDF::psz_type));
            typeAttribute = true;
        }
        else
        {
            const QoRDFResource predicate =
                MakeNameResource(a.item, a.unqualified ? nullptr : a.ns, a.local, nullptr);
            statement.SetPredicate(predicate);
            if (IsRDF(a.ns) && !a.unqualified)
            {
                if (Equals(a.local, u"type"))
                    typeAttribute = true;
                else
                {
                    if (IsForbiddenPropertyAttributeURI(predicate.GetURI().c_str()))
                        Fail(a.item, IDS_RDF_XML_FORBIDDEN_PROPERTY_ATTRIBUTE, predicate.GetURI().c_str());
                    WarnNonStandardRDFProperty(a.local, a.item);
                }
            }
        }
        if (typeAttribute)
        {
            statement.SetObjectResource(ResolveResource(element, a.item));
            RecordStatementPredicate(statementTemplate, a.item, 5, true);
        }
        else
        {
            QoRDFLiteral literal =
                QoRDFLiteral::Create(QoSymbol(a.item.GetRawText()), QoSymbol(), LanguageOf(element));
            if (literal.IsNull())
                literal._SetImpl(new QoRDFLiteralImpl());
            literal.SetRepository(repository);
            statement.SetObjectLiteral(literal);
            RecordStatementPredicate(statementTemplate, a.item, 3, true);
        }
        RecordStatementObject(statementTemplate, a.item, 13, true);
        AddStatement(statement, statementTemplate);
    }
}

// --- property elements ---

void QoRDFXMLLoaderImpl::CheckAttributeAllowed(int state, const Attribute& attribute, bool alsoAfterResource)
{
    if (state == StateNone ||
        (alsoAfterResource && (state == StateResource || state == StatePropertyAttributes)))
        return;
    Fail(attribute.item, IDS_RDF_XML_ATTRIBUTE_CONFLICT, attribute.item.GetNodeName());
}

void QoRDFXMLLoaderImpl::ReadPropertyElement(const QoInfoset_InformationItem& element,
                                             const QoRDFResource& subject, const QoRDFResource& predicate,
                                             QoSymbol& statementTemplate)
{
    int state = StateNone;
    QoInfoset_InformationItem languageAttribute;
    QoInfoset_InformationItem parseTypeAttribute;
    QoRDFResource object;
    QoSymbol datatype;
    QoRDFResource reification;
    QoSymbol reificationTemplate;
    AttributeList propertyAttributes;
    LentVector<QoInfoset_InformationItem> attributes(spareAttributes);
    LentVector<ContentItem> lentChildren(spareChildren);
    FillChildren(element, lentChildren.items, &attributes.items);
    for (const QoInfoset_InformationItem& attributeItem : attributes.items)
    {
        if (attributeItem.IsXmlLang())
        {
            if (languageAttribute.IsNull())
                languageAttribute = attributeItem;
            continue;
        }
        if (attributeItem.IsReservedXmlName())
            continue;
        const Attribute a = Classify(attributeItem);
        const bool rdf = IsRDF(a.ns);
        if (rdf && (Equals(a.local, u"resource") || Equals(a.local, u"nodeID")))
        {
            if (state == StateNone)
                state = StateResource;
            else if (state != StatePropertyAttributes)
                Fail(attributeItem, IDS_RDF_XML_ATTRIBUTE_CONFLICT, attributeItem.GetNodeName());
            if (Equals(a.local, u"resource"))
            {
                object = ResolveResource(element, attributeItem);
                RecordStatementObject(statementTemplate, attributeItem, 11, true);
            }
            else
            {
                object = NamedBlankNode(attributeItem);
                RecordStatementObject(statementTemplate, attributeItem, 12, true);
            }
        }
        else if (rdf && Equals(a.local, u"parseType"))
        {
            if (state != StateNone)
                Fail(attributeItem, IDS_RDF_XML_ATTRIBUTE_CONFLICT, attributeItem.GetNodeName());
            parseTypeAttribute = attributeItem;
            const char16_t* value = attributeItem.GetRawText();
            if (Equals(value, u"Resource"))
                state = StateParseResource;
            else if (Equals(value, u"Collection"))
                state = StateParseCollection;
            else
            {
                if (!Equals(value, u"Literal"))
                    Warn(attributeItem, IDS_RDF_XML_UNKNOWN_PARSE_TYPE, value ? value : u"");
                state = StateParseLiteral;
            }
        }
        else if (rdf && Equals(a.local, u"datatype"))
        {
            CheckAttributeAllowed(state, a, false);
            datatype = ResolveURI(element, attributeItem.GetRawText() ? attributeItem.GetRawText() : u"",
                                  attributeItem);
            languageAttribute = attributeItem;
            state = StateDatatype;
        }
        else if (rdf && Equals(a.local, u"ID"))
        {
            reification = ReadID(element, attributeItem);
            RecordStatementSubject(reificationTemplate, attributeItem, 10, true);
        }
        else
        {
            CheckAttributeAllowed(state, a, true);
            propertyAttributes.push_back(a);
            state = StatePropertyAttributes;
        }
    }

    QoRDFStatement main;
    main.SetSubject(subject);
    main.SetPredicate(predicate);
    QoRDFStatement objectStatement;
    if (!reification.IsNull())
    {
        reification = repository->RegisterResource(reification);
        SetStatementObjectForm(reificationTemplate, 10, true);
        SetStatementObjectNode(reificationTemplate, nullptr, true);
        auto reify = [&](const char16_t* property, unsigned form, const QoRDFResource& value)
        {
            QoRDFStatement statement;
            statement.SetSubject(reification);
            statement.SetPredicate(QoRDFResource(property));
            statement.SetObjectResource(value);
            SetStatementPredicateForm(reificationTemplate, form, true);
            AddStatement(statement, reificationTemplate);
        };
        reify(QoRDFVocabularyRDF::psz_type, 1, QoRDFResource(QoRDFVocabularyRDF::psz_Statement));
        reify(QoRDFVocabularyRDF::psz_subject, 11, subject);
        reify(QoRDFVocabularyRDF::psz_predicate, 12, predicate);
        objectStatement.SetSubject(reification);
        objectStatement.SetPredicate(QoRDFResource(QoRDFVocabularyRDF::psz_object));
        SetStatementPredicateForm(reificationTemplate, 13, true);
    }
    // The rdf:object statement goes just before the statement it reifies.
    auto addMain = [&](const QoSymbol& value, bool literal, bool xmlLiteral)
    {
        for (QoRDFStatement* statement : {&objectStatement, &main})
        {
            if (statement->IsNull())
                continue;
            if (xmlLiteral)
                statement->SetObjectXMLLiteral(value);
            else if (literal)
                statement->SetObjectLiteral(value);
            else
                statement->SetObjectResource(QoRDFResource::Of(value));
            AddStatement(*statement, statement == &main ? statementTemplate : reificationTemplate);
        }
    };
    const std::vector<ContentItem>& children = lentChildren.items;

    switch (state)
    {
    case StateResource:
        for (const ContentItem& child : children)
        {
            if (child.IsElementItem() || (child.IsText() && !IsWhiteSpaceText(child.text)))
                Fail(child.item, IDS_RDF_XML_ONLY_WHITESPACE);
        }
        addMain(object, false, false);
        return;

    case StatePropertyAttributes:
    {
        for (const ContentItem& child : children)
        {
            if (child.IsElementItem() || child.IsText())
                Fail(child.item, IDS_RDF_XML_PROPERTY_ATTRIBUTES_EMPTY);
        }
        RecordStatementPredicate(statementTemplate, element, 6, true);
        unsigned objectForm = 9;
        if (object.IsNull())
        {
            object = AnonymousBlankNode();
            objectForm = 8;
            SetStatementObjectForm(statementTemplate, 8, true);
            SetStatementObjectNode(statementTemplate, nullptr, true);
        }
        else if (GetStatementObjectForm(statementTemplate) != 15)
            SetStatementObjectForm(statementTemplate, 9, true);
        addMain(object, false, false);
        QoSymbol attributeTemplate;
        SetStatementSubjectForm(attributeTemplate, SubjectFormOfObjectForm(objectForm), true);
        SetStatementSubjectNode(attributeTemplate, element.GetNode(), true);
        ReadPropertyAttributes(propertyAttributes, object, element, attributeTemplate);
        return;
    }

    case StateParseResource:
    {
        object = AnonymousBlankNode();
        RecordStatementPredicate(statementTemplate, element, 7, true);
        SetStatementObjectForm(statementTemplate, 6, true);
        SetStatementObjectNode(statementTemplate, nullptr, true);
        addMain(object, false, false);
        QoSymbol nestedTemplate;
        RecordStatementSubject(nestedTemplate, element, 5, true);
        ReadNodeContent(object, element, AttributeList(), nestedTemplate, false);
        return;
    }

    case StateParseCollection:
    {
        std::vector<QoInfoset_InformationItem> members;
        for (const ContentItem& child : children)
        {
            if (child.IsElementItem())
                members.push_back(child.item);
            else if (child.IsText() && !IsWhiteSpaceText(child.text))
                Fail(child.item, IDS_RDF_XML_ONLY_WHITESPACE);
        }
        QoRDFResource first;
        QoRDFResource cell;
        for (size_t i = 0; i < members.size(); ++i)
        {
            if (cell.IsNull())
                cell = AnonymousBlankNode();
            if (first.IsNull())
                first = cell;
            QoSymbol memberTemplate;
            AttributeList memberAttributes;
            const QoRDFResource member = ReadNodeElement(members[i], memberTemplate, false, memberAttributes);
            QoSymbol cellTemplate;
            SetStatementObjectForm(cellTemplate,
                                   ObjectFormOfSubjectForm(GetStatementSubjectForm(memberTemplate)), true);
            SetStatementObjectNode(cellTemplate, GetStatementSubjectNode(memberTemplate), true);
            SetStatementPredicateForm(cellTemplate, 9, true);
            SetStatementSubjectForm(cellTemplate, i == 0 ? 6 : 9, true);
            SetStatementSubjectNode(cellTemplate, element.GetNode(), true);
            QoRDFStatement firstStatement;
            firstStatement.SetSubject(cell);
            firstStatement.SetPredicate(QoRDFResource(QoRDFVocabularyRDF::psz_first));
            firstStatement.SetObjectResource(member);
            AddStatement(firstStatement, cellTemplate);
            const QoRDFResource next =
                i + 1 < members.size() ? AnonymousBlankNode() : QoRDFResource(QoRDFVocabularyRDF::psz_nil);
            // The list cell's element holds the rdf:rest statement too: without a node the writer
            // would take its XML for gone and write the statement again.
            QoSymbol restTemplate;
            SetStatementSubjectForm(restTemplate, i == 0 ? 6 : 9, true);
            SetStatementSubjectNode(restTemplate, element.GetNode(), true);
            SetStatementPredicateForm(restTemplate, 10, true);
            SetStatementObjectForm(restTemplate, 10, true);
            QoRDFStatement restStatement;
            restStatement.SetSubject(cell);
            restStatement.SetPredicate(QoRDFResource(QoRDFVocabularyRDF::psz_rest));
            restStatement.SetObjectResource(next);
            AddStatement(restStatement, restTemplate);
            ReadNodeContent(member, members[i], memberAttributes, memberTemplate, true);
            cell = i + 1 < members.size() ? next : QoRDFResource();
        }
        RecordStatementPredicate(statementTemplate, element, 8, true);
        RecordStatementObject(statementTemplate, parseTypeAttribute, 7, true);
        addMain(first.IsNull() ? QoRDFResource(QoRDFVocabularyRDF::psz_nil) : first, false, false);
        return;
    }

    case StateParseLiteral:
    {
        const std::u16string text = MakeXMLLiteral(element);
        RecordStatementObject(statementTemplate, parseTypeAttribute, 14, true);
        addMain(QoSymbol(text), false, true);
        return;
    }

    default:
        break;
    }

    // A literal or one nested node element. The literal is all the character data, in order;
    // beside a node element only white space may stand, and is passed over.
    QoInfoset_InformationItem objectElement;
    QoInfoset_InformationItem firstText;
    QoSymbol nestedTemplate;
    AttributeList nestedAttributes;
    // Most literals are one piece of character data: it is copied once, into the literal.
    const char16_t* onePiece = nullptr;
    std::u16string text;
    bool nonWhiteText = false;
    for (const ContentItem& content : children)
    {
        const QoInfoset_InformationItem& child = content.item;
        if (content.IsElementItem())
        {
            if (state == StateDatatype || nonWhiteText)
                Fail(child, IDS_RDF_XML_LITERAL_OR_RESOURCE);
            if (!objectElement.IsNull())
                Fail(child, IDS_RDF_XML_MULTIPLE_OBJECTS);
            objectElement = child;
            object = ReadNodeElement(child, nestedTemplate, false, nestedAttributes);
            SetStatementObjectForm(statementTemplate,
                                   ObjectFormOfSubjectForm(GetStatementSubjectForm(nestedTemplate)), true);
            SetStatementObjectNode(statementTemplate, GetStatementSubjectNode(nestedTemplate), true);
            continue;
        }
        if (!content.IsText())
            continue;
        if (!IsWhiteSpaceText(content.text))
        {
            if (!objectElement.IsNull())
                Fail(child, IDS_RDF_XML_LITERAL_OR_RESOURCE);
            nonWhiteText = true;
        }
        if (firstText.IsNull())
        {
            firstText = child;
            onePiece = content.text;
            continue;
        }
        if (onePiece)
        {
            text = onePiece;
            onePiece = nullptr;
        }
        text += content.text;
    }
    if (!objectElement.IsNull())
    {
        addMain(object, false, false);
        ReadNodeContent(object, objectElement, nestedAttributes, nestedTemplate, true);
        return;
    }
    const QoInfoset_InformationItem& formItem =
        !languageAttribute.IsNull() ? languageAttribute : (!firstText.IsNull() ? firstText : element);
    RecordStatementObject(statementTemplate, formItem, 13, true);
    QoRDFLiteral literal = QoRDFLiteral::Create(onePiece ? QoSymbol(onePiece) : QoSymbol(text), datatype,
                                                datatype.IsNull() ? LanguageOf(element) : QoSymbol());
    if (literal.IsNull())
        literal._SetImpl(new QoRDFLiteralImpl());
    literal.SetRepository(repository);
    addMain(literal, true, false);
}

// --- XML literals ---

std::u16string QoRDFXMLLoaderImpl::MakeXMLLiteral(const QoInfoset_InformationItem& element)
{
    std::u16string out;
    for (const ContentItem& child : Children(element))
    {
        // Each top-level element of the literal declares the namespaces its own subtree uses.
        std::vector<std::pair<std::u16string, std::u16string>> inScope;
        WriteLiteralItem(out, child, inScope);
    }
    return out;
}

void QoRDFXMLLoaderImpl::WriteLiteralItem(std::u16string& out, const ContentItem& content,
                                          std::vector<std::pair<std::u16string, std::u16string>>& inScope)
{
    const QoInfoset_InformationItem& item = content.item;
    if (content.IsText())
    {
        AppendEscaped(out, content.text, false);
        return;
    }
    if (item.IsOfType(QoInfoset_InformationItem::GetCommentItemType()))
    {
        out += u"<!--";
        out += item.GetRawText() ? item.GetRawText() : u"";
        out += u"-->";
        return;
    }
    if (item.IsOfType(QoInfoset_InformationItem::GetPIItemType()))
    {
        out += u"<?";
        out += item.GetNodeName() ? item.GetNodeName() : u"";
        if (const char16_t* data = item.GetRawText(); data && *data)
        {
            out += u" ";
            out += data;
        }
        out += u"?>";
        return;
    }
    if (!IsElement(item))
        return;
    const size_t scopeSize = inScope.size();
    std::u16string declarations;
    auto declare = [&](const QoInfoset_InformationItem& named)
    {
        QoString prefixText;
        named.GetPrefix(prefixText);
        const std::u16string prefix(prefixText.c_str() ? prefixText.c_str() : u"");
        const std::u16string ns(named.GetNamespaceName() ? named.GetNamespaceName() : u"");
        if (prefix.empty() && ns.empty() && !IsElement(named))
            return;
        if (prefix == u"xml")
            return;
        for (auto it = inScope.rbegin(); it != inScope.rend(); ++it)
        {
            if (it->first == prefix)
            {
                if (it->second == ns)
                    return;
                break;
            }
        }
        if (prefix.empty() && ns.empty())
        {
            bool defaultDeclared = false;
            for (const auto& entry : inScope)
                defaultDeclared = defaultDeclared || entry.first.empty();
            if (!defaultDeclared)
                return;
        }
        inScope.emplace_back(prefix, ns);
        declarations += prefix.empty() ? u" xmlns=\"" : u" xmlns:" + prefix + u"=\"";
        AppendEscaped(declarations, ns.c_str(), true);
        declarations += u"\"";
    };
    declare(item);
    const std::vector<QoInfoset_InformationItem> attributes = Attributes(item);
    for (const QoInfoset_InformationItem& attribute : attributes)
        declare(attribute);
    const char16_t* name = item.GetNodeName();
    out += u"<";
    out += name ? name : u"";
    out += declarations;
    for (const QoInfoset_InformationItem& attribute : attributes)
    {
        out += u" ";
        out += attribute.GetNodeName() ? attribute.GetNodeName() : u"";
        out += u"=\"";
        AppendEscaped(out, attribute.GetRawText(), true);
        out += u"\"";
    }
    out += u">";
    for (const ContentItem& child : Children(item))
        WriteLiteralItem(out, child, inScope);
    out += u"</";
    out += name ? name : u"";
    out += u">";
    inScope.resize(scopeSize);
}

// --- names, URIs, IDs and blank nodes ---

QoRDFResource QoRDFXMLLoaderImpl::MakeNameResource(const QoInfoset_InformationItem& item, const char16_t* ns,
                                                   const char16_t* local, unsigned* counter)
{
    if (IsRDF(ns) && Equals(local, u"li"))
    {
        if (!IsElement(item))
            Fail(item, IDS_RDF_XML_ATTRIBUTE_NOT_ALLOWED, item.GetNodeName());
        if (!counter)
            Fail(item, IDS_RDF_XML_ELEMENT_NOT_ALLOWED, item.GetNodeName());
        ++*counter;
        std::u16string uri = QoRDFVocabularyRDF::psz_Namespace;
        uri += u"_";
        for (char c : std::to_string(*counter))
            uri += static_cast<char16_t>(c);
        return QoRDFResource(uri.c_str());
    }
    return QoRDFResource::FromURI(ConcatenateName(ns, local, item));
}

QoRDFResource QoRDFXMLLoaderImpl::TypedNodeClass(const QoInfoset_InformationItem& element, const char16_t* ns,
                                                 const char16_t* local)
{
    NameSlot& slot = typedNodeSlots[NameSlotOf(ns, local)];
    if (slot.Holds(ns, local))
        return slot.resource;
    const QoRDFResource name = MakeNameResource(element, ns, local, nullptr);
    // Registered in the order the statement would register them: its predicate, then its object.
    RegisteredType();
    slot.ns = ns;
    slot.local = local;
    slot.resource = repository->RegisterResource(name);
    return slot.resource;
}

const QoRDFResource& QoRDFXMLLoaderImpl::RegisteredType()
{
    if (rdfType.IsNull())
        rdfType = repository->RegisterResource(QoRDFResource(QoRDFVocabularyRDF::psz_type));
    return rdfType;
}

QoSymbol QoRDFXMLLoaderImpl::ConcatenateName(const char16_t* ns, const char16_t* local,
                                             const QoInfoset_InformationItem& item)
{
    const char16_t* nsText = ns ? ns : u"";
    const std::u16string* checked = nullptr;
    for (const CheckedNamespace& entry : checkedNamespaces)
    {
        if (entry.at == nsText && SameText(nsText, entry.text.c_str()))
        {
            checked = &entry.text;
            break;
        }
    }
    if (!checked)
    {
        const std::u16string_view text(nsText);
        if (rootedNamespaces.find(text) == rootedNamespaces.end())
        {
            QoResourceIdentifier identifier;
            if (!IsPlainRootedURIText(text.data(), text.size()) &&
                !QoRDFParseRootedURI(QoSymbol(nsText), identifier))
                Fail(item, IDS_RDF_XML_BASE_NOT_ABSOLUTE, nsText);
            rootedNamespaces.emplace(text);
        }
        if (text.size() > RDFNamespaceLength &&
            text.substr(0, RDFNamespaceLength) == QoRDFVocabularyRDF::psz_Namespace)
            Fail(item, IDS_RDF_XML_BASE_IN_RDF_NAMESPACE, nsText);
        CheckedNamespace& entry = checkedNamespaces[nextCheckedNamespace];
        nextCheckedNamespace = (nextCheckedNamespace + 1) % std::size(checkedNamespaces);
        entry.at = nsText;
        entry.text.assign(text);
        checked = &entry.text;
    }
    nameScratch.assign(*checked);
    nameScratch += local ? local : u"";
    return QoSymbol(nameScratch);
}

const QoRDFResource* QoRDFXMLLoaderImpl::FindPropertyName(const char16_t* ns, const char16_t* local)
{
    nameKey.assign(ns ? ns : u"");
    nameKey += u'\0';
    nameKey += local ? local : u"";
    auto known = propertyNames.find(nameKey);
    return known == propertyNames.end() ? nullptr : &known->second;
}

void QoRDFXMLLoaderImpl::RememberPropertyName(const QoRDFResource& predicate)
{
    if (propertyNames.size() >= ResolvedTableLimit)
        propertyNames.clear();
    propertyNames.emplace(nameKey, predicate);
}

QoSymbol QoRDFXMLLoaderImpl::ResolveURI(const QoInfoset_InformationItem& element,
                                        std::u16string_view reference,
                                        const QoInfoset_InformationItem& messageItem, bool mayRepeat,
                                        QoRDFResource** kept)
{
    if (kept)
        *kept = nullptr;
    Resolved& rootedSlot = ResolvedSlot(rootedReferences, reference);
    if (Holds(rootedSlot, reference))
    {
        if (kept)
            *kept = &rootedSlot.resource;
        return rootedSlot.uri;
    }
    QoResourceIdentifier parsed;
    // A same-document reference ("#name", as most names of a document are written) is never rooted;
    // its own text becomes a symbol only where it is parsed, not each time it is found again.
    const bool fragmentOnly = IsPlainFragmentReference(reference);
    if (!fragmentOnly)
    {
        const QoSymbol referenceSymbol(reference.data(), reference.size());
        // Most references are plainly rooted URIs: they pass without a parse.
        if (IsPlainRootedURIText(reference.data(), reference.size()) ||
            (!reference.empty() && QoRDFParseRootedURI(referenceSymbol, parsed)))
        {
            Keep(rootedSlot, reference, referenceSymbol);
            if (kept)
                *kept = &rootedSlot.resource;
            return referenceSymbol;
        }
    }
    const CurrentBase& current = BaseOf(element);
    const QoString& base = current.text;
    // The key of a relative reference: the base's number, a character no URI text holds, the
    // reference; built in a string that keeps its room from one reference to the next.
    std::u16string& key = relativeKey;
    key.clear();
    Resolved* relativeSlot = nullptr;
    if (mayRepeat)
    {
        key += static_cast<char16_t>(current.number & 0xFFFFu);
        key += static_cast<char16_t>(current.number >> 16);
        key += u'\0';
        key += reference;
        relativeSlot = &ResolvedSlot(relativeReferences, key);
        if (Holds(*relativeSlot, key))
        {
            if (kept)
                *kept = &relativeSlot->resource;
            return relativeSlot->uri;
        }
    }
    if (fragmentOnly)
    {
        if (currentBase.fragmentPrefix == nullptr)
            currentBase.fragmentPrefix = &FragmentPrefix(base);
        if (const std::u16string& prefix = *currentBase.fragmentPrefix; !prefix.empty())
        {
            std::u16string& joined = joinedReference;
            joined.assign(prefix);
            joined.append(reference.substr(1));
            QoSymbol text(joined.data(), joined.size());
            if (relativeSlot)
            {
                Keep(*relativeSlot, key, text);
                if (kept)
                    *kept = &relativeSlot->resource;
            }
            return text;
        }
        QoRDFParseRootedURI(QoSymbol(reference.data(), reference.size()), parsed);
    }
    QoResourceIdentifier resolved = MakeURIFromSymbol(QoSymbol(base.c_str()));
    // Resolved directly: a reference such as "/x" keeps its mark of a path reference, which a
    // round trip through its text would turn into a local file.
    const int result = resolved.Resolve(parsed);
    if (result == 6 || (result == 0 && resolved.IsNull()))
        Fail(messageItem, IDS_RDF_XML_BASE_NOT_ABSOLUTE, base.c_str() ? base.c_str() : u"");
    if (result == 7)
        Fail(messageItem, IDS_RDF_XML_OPAQUE_BASE, std::u16string(reference).c_str());
    if (result != 0)
        Fail(messageItem, IDS_RDF_XML_UNRESOLVABLE, std::u16string(reference).c_str());
    QoSymbol text = URIToText(resolved);
    if (relativeSlot && !text.IsNull())
    {
        Keep(*relativeSlot, key, text);
        if (kept)
            *kept = &relativeSlot->resource;
    }
    return text;
}

const QoRDFXMLLoaderImpl::CurrentBase& QoRDFXMLLoaderImpl::BaseOf(const QoInfoset_InformationItem& element)
{
    const QoXMLData* node = element.GetNode();
    const QoXMLData* holder = nullptr;
    const QoXMLDataAttr* attribute = nullptr;
    for (const QoXMLData* n = node; n != nullptr; n = n->GetParent())
    {
        const QoXMLDataScopeRecord* scope = n->GetScopeRecord();
        if (scope != nullptr && scope->baseAttribute != nullptr)
        {
            holder = n;
            attribute = scope->baseAttribute;
            break;
        }
    }
    const QoXMLDataStore* store = node ? node->GetStore() : nullptr;
    const char16_t* storeBase = store ? store->GetBaseURI() : nullptr;
    CurrentBase& current = currentBase;
    if (node != nullptr && current.set && current.holder == holder && current.attribute == attribute &&
        current.store == store && current.storeBase == storeBase)
        return current;
    element.GetBaseURI(current.text, true);
    // A node of no tree has no base of its own to keep.
    current.set = node != nullptr;
    current.holder = holder;
    current.attribute = attribute;
    current.store = store;
    current.storeBase = storeBase;
    current.fragmentPrefix = nullptr;
    const std::u16string_view text(current.text.c_str() ? current.text.c_str() : u"");
    current.number =
        baseNumbers.try_emplace(std::u16string(text), static_cast<uint32_t>(baseNumbers.size())).first->second;
    return current;
}

// The base's text with an empty fragment, taken as the prefix of every plain fragment reference to
// it when the full resolution of a probe agrees; the empty text where it does not, or where the base
// is refused (the full resolution then reports it at the reference).
const std::u16string& QoRDFXMLLoaderImpl::FragmentPrefix(const QoString& base)
{
    const std::u16string_view baseView(base.c_str() ? base.c_str() : u"");
    if (lastFragmentPrefix != nullptr && std::u16string_view(lastFragmentPrefix->first) == baseView)
        return lastFragmentPrefix->second;
    const std::u16string baseText(baseView);
    auto found = fragmentPrefixes.find(baseText);
    if (found != fragmentPrefixes.end())
    {
        lastFragmentPrefix = &*found;
        return found->second;
    }
    auto resolve = [&](const char16_t* reference) -> std::u16string
    {
        QoResourceIdentifier parsed;
        QoRDFParseRootedURI(QoSymbol(reference), parsed);
        QoResourceIdentifier resolved = MakeURIFromSymbol(QoSymbol(baseText.c_str()));
        if (resolved.IsNull() || resolved.Resolve(parsed) != 0 || resolved.IsNull())
            return std::u16string();
        const QoSymbol text = URIToText(resolved);
        return text.IsNull() ? std::u16string() : std::u16string(text.c_str());
    };
    std::u16string prefix = resolve(u"#");
    if (prefix.empty() || prefix.back() != u'#' || resolve(u"#a-1._~Z") != prefix + u"a-1._~Z")
        prefix.clear();
    lastFragmentPrefix = &*fragmentPrefixes.emplace(baseText, std::move(prefix)).first;
    return lastFragmentPrefix->second;
}

QoRDFResource QoRDFXMLLoaderImpl::ResolveResource(const QoInfoset_InformationItem& element,
                                                  const QoInfoset_InformationItem& attribute)
{
    const char16_t* value = attribute.GetRawText();
    QoRDFResource* kept = nullptr;
    const QoSymbol uri = ResolveURI(element, value ? value : u"", attribute, true, &kept);
    if (!kept)
        return QoRDFResource::FromURI(uri);
    if (kept->IsNull())
        *kept = QoRDFResource::FromURI(uri);
    return *kept;
}

QoRDFResource QoRDFXMLLoaderImpl::ReadID(const QoInfoset_InformationItem& element,
                                         const QoInfoset_InformationItem& attribute)
{
    const char16_t* value = attribute.GetRawText();
    const QoSymbol valueSymbol(value ? value : u"");
    QoXSDatatype_NCName name(valueSymbol, characterRules);
    if (valueSymbol.IsNull() || !name.IsValid())
        Fail(attribute, IDS_RDF_XML_ID_NOT_NCNAME, value ? value : u"");
    std::u16string reference(u"#");
    reference += value ? value : u"";
    // An ID names one resource of the document: its reference is not looked for again.
    const QoSymbol uri = ResolveURI(element, reference, attribute, false);
    QoRDFResource resource = repository->FindResourceByURI(uri);
    if (!resource.IsNull())
    {
        if (resource.IsDefinedByID())
            Fail(element, IDS_RDF_XML_DUPLICATE_ID, value);
    }
    else
        resource = QoRDFResource::FromURI(uri);
    resource.SetDefinedByID(true);
    return resource;
}

QoRDFResource QoRDFXMLLoaderImpl::NamedBlankNode(const QoInfoset_InformationItem& attribute)
{
    const char16_t* value = attribute.GetRawText();
    const QoSymbol valueSymbol(value ? value : u"");
    QoXSDatatype_NCName name(valueSymbol, characterRules);
    if (valueSymbol.IsNull() || !name.IsValid())
        Fail(attribute, IDS_RDF_XML_NODE_ID_NOT_NCNAME, value ? value : u"");
    return QoRDFMakeNamedBlankNode(valueSymbol, isImport, importScope);
}

QoRDFResource QoRDFXMLLoaderImpl::AnonymousBlankNode()
{
    QoRDFResource node;
    node.MakeAnonymous(repository);
    return repository->RegisterResource(node);
}

void QoRDFXMLLoaderImpl::CheckNoSubjectYet(const QoRDFResource& subject,
                                           const QoInfoset_InformationItem& attribute)
{
    if (!subject.IsNull())
        Fail(attribute, IDS_RDF_XML_DUPLICATE_SUBJECT, attribute.GetNodeName());
}

QoSymbol QoRDFXMLLoaderImpl::LanguageOf(const QoInfoset_InformationItem& element)
{
    const char16_t* language = element.GetLanguage();
    if (!language || language != lastLanguageText)
    {
        lastLanguageText = language;
        lastLanguage = QoSymbol(language ? language : u"");
    }
    return lastLanguage;
}

const char16_t* QoRDFXMLLoaderImpl::NamespaceOf(const QoInfoset_InformationItem& item)
{
    const QoXMLData* node = item.GetNode();
    if (!node)
        return item.GetNamespaceName();
    const QoXMLData* scope = nullptr;
    for (const QoXMLData* n = node; n && !scope; n = n->GetParent())
    {
        if (n->IsElement() && n->GetNamespaceDeclarations())
            scope = n;
    }
    const char16_t* name = node->GetName();
    const bool attribute = node->IsAttribute();
    NamespaceSlot& slot = namespaceSlots[NameSlotOf(name, reinterpret_cast<const char16_t*>(scope))];
    if (slot.ns && slot.name == name && slot.scope == scope && slot.attribute == attribute)
        return slot.ns;
    slot.name = name;
    slot.scope = scope;
    slot.attribute = attribute;
    slot.ns = item.GetNamespaceName();
    return slot.ns;
}

bool QoRDFXMLLoaderImpl::IsOfDocument(const QoInfoset_InformationItem& item) const
{
    QoXMLData* owner = item.GetOwnerNode();
    return owner == item.GetNode() ||
           (owner && owner == QoInfoset_InformationItem::GetOwnTextElement(item.GetNode()));
}

void QoRDFXMLLoaderImpl::AddStatement(QoRDFStatement& statement, const QoSymbol& statementTemplate)
{
    statement.SetDocument(documentURI);
    if (!isImport)
        statement.SetSourceInfo(statementTemplate);
    repository->AddStatement(statement);
}

// --- problems ---

void QoRDFXMLLoaderImpl::WarnNonStandardRDFProperty(const char16_t* localName,
                                                    const QoInfoset_InformationItem& item)
{
    if (!IsStandardRDFPropertyName(localName))
        Warn(item, IDS_RDF_XML_NON_STANDARD_PROPERTY, localName);
}

void QoRDFXMLLoaderImpl::Warn(const QoInfoset_InformationItem& item, unsigned id, const char16_t* argument)
{
    QoString text;
    if (argument)
        text.FormatResource(id, argument);
    else
        text.FormatResource(id);
    front.warningFlag = 1;
    if (!front.problems)
        return;
    QoRDFProblemEntry entry(MakeLoaderProblemPosition(item.GetNode()), QoRDFProblemEntry::KIND_WARNING);
    FillMessageTemplate(entry, text.c_str(), {});
    front.problems->push_back(entry);
}

void QoRDFXMLLoaderImpl::Fail(const QoInfoset_InformationItem& item, unsigned id, const char16_t* argument)
{
    if (argument)
        message.FormatResource(id, argument);
    else
        message.FormatResource(id);
    errorNode = item.GetNode();
    // The content of an entity is grafted into the tree with a context of its own, its offsets
    // being those of the replacement text: the element around it stands in the document's text.
    errorSourceNode = errorNode;
    for (QoXMLData* node = errorNode; node; node = node->GetParent())
    {
        if (node->HasContextOrRecord())
            errorSourceNode = node->GetParent();
    }
    throw Error();
}

// --- the front ---

bool QoRDFXMLLoader::LoadFromTree(QoDependencies* dependencies, QoXMLData* document, bool isImport)
{
    failedTree.reset();
    // The main document's tree is taken over before the walk, so that positions can be recorded.
    if (!isImport && document)
        failedTree = QoRDFSourceTree::Adopt(document);
    return Run(dependencies, document, nullptr, isImport);
}

bool QoRDFXMLLoader::LoadFromLocation(QoDependencies* dependencies, const char16_t* location, bool isImport)
{
    failedTree.reset();
    return Run(dependencies, nullptr, location, isImport);
}

bool QoRDFXMLLoader::Run(QoDependencies* dependencies, QoXMLData* document, const char16_t* location,
                         bool isImport)
{
    message.Clear();
    errorNode = nullptr;
    errorLine = 0;
    QoRDFXMLLoaderImpl impl(*this, dependencies, isImport);
    const bool result = document ? impl.MapDocument(document) : impl.LoadLocation(location);
    message = impl.message;
    errorNode = impl.errorNode;
    errorLine = impl.errorLine;
    if (!result)
    {
        if (location && message.IsEmpty())
            message.FormatResource(IDS_RDF_XML_UNABLE_TO_LOAD, location);
        AddFailure();
    }
    else
        failedTree.reset();
    return result;
}

void QoRDFXMLLoader::AddFailure()
{
    if (!problems)
        return;
    // The node while its tree is kept (the main document's), else the line in the file's text.
    QoSymbol position;
    if (errorNode && failedTree)
        position = MakeLoaderProblemPosition(errorNode);
    else if (errorLine)
        position = MakeLoaderProblemPosition(errorLine);
    else if (errorNode)
        position = MakeLoaderProblemPosition(errorNode);
    else
        position = QoSymbol(message.c_str());
    QoRDFProblemEntry entry(position, QoRDFProblemEntry::KIND_ERROR);
    FillMessageTemplate(entry, message.c_str(), {});
    problems->push_back(entry);
}
