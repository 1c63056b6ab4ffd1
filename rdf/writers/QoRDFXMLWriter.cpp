#include "rdf/writers/QoRDFXMLWriter.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Libs/qocore/QoFormat.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFURI.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "resources/resource.h"

namespace rdfxmlwriter_detail
{

// Scratch marks of one run: the serialisers' working bits, and the traversal mark.
enum : int
{
    MARK_USED = 0,
    MARK_REFERENCED_ONCE = 1,
    MARK_COLLECTION_VISITED = 2,
    MARK_HEADS_COLLECTION = 3,
    MARK_PROPER_FIRST = 4,
};

bool GetMark(const QoRDFResource& resource, int mark)
{
    return !resource.IsNull() && resource.GetWorkBit(mark);
}

void SetMark(const QoRDFResource& resource, int mark, bool on)
{
    if (!resource.IsNull())
        QoRDFResource(resource).SetWorkBit(mark, on);
}

bool IsProperRest(const QoRDFResource& resource)
{
    return !resource.IsNull() && resource.IsMarked();
}

void SetProperRest(const QoRDFResource& resource, bool on)
{
    if (!resource.IsNull())
        QoRDFResource(resource).SetMarked(on);
}

void ClearScratchMarks(const QoRDFResource& resource)
{
    QoRDFResource(resource).ClearMarks();
}

std::u16string_view View(const QoSymbol& symbol)
{
    const char16_t* text = symbol.c_str();
    return text ? std::u16string_view(text) : std::u16string_view();
}

std::u16string_view View(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool IsAnonymous(const QoRDFResource& resource)
{
    return !resource.IsNull() && resource.GetKind() == QoRDFResource::KIND_ANONYMOUS;
}

// Node elements are nested only as deep as XML parsers read documents by default (256 element
// levels; this program's scanner reads 1,500): the object of a property element deeper down is
// referred to by rdf:resource or rdf:nodeID and has an element of its own.
constexpr size_t MaxElementDepth = 256;

// The element levels from the root element down to the node, both counted.
size_t ElementDepth(const QoXMLData* node)
{
    size_t depth = 0;
    for (; node && node->IsElement(); node = node->GetParent())
        ++depth;
    return depth;
}

// A node element nested in the property element leaves room for its own property elements.
bool NestingFits(const QoXMLData* property)
{
    return ElementDepth(property) + 2 <= MaxElementDepth;
}

bool IsListItemElement(const QoXMLData* node)
{
    return node && node->IsElement() && View(node->GetLocalName()) == u"li" &&
           View(node->GetNamespaceURI()) == QoRDFVocabularyRDF::psz_Namespace;
}

bool IsWhiteSpaceText(std::u16string_view text)
{
    for (char16_t c : text)
    {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

// Most names and texts hold no markup character and no control character: one scan tells, and
// only the others go through the escaping.
bool HoldsNothingToEscape(std::u16string_view text)
{
    for (char16_t c : text)
    {
        if (c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            return false;
    }
    return true;
}

QoString EscapedAttributeValue(std::u16string_view value)
{
    if (HoldsNothingToEscape(value))
        return QoString(value.data(), static_cast<long long>(value.size()));
    const QoString text(value.data(), static_cast<long long>(value.size()));
    QoString out;
    if (!QoString::EscapeXMLText(text.c_str(), out, true, u"\t\n\r"))
        return text;
    return out;
}

QoString EscapedAttributeValue(const char16_t* value)
{
    return EscapedAttributeValue(View(value));
}

QoString EscapedContent(const char16_t* value)
{
    if (HoldsNothingToEscape(View(value)))
        return QoString(value ? value : u"");
    QoString out;
    if (!QoString::EscapeXMLText(value ? value : u"", out, false, u"\r"))
        out = value ? value : u"";
    return out;
}

QoXMLData* FirstNonAttributeChild(const QoXMLData* element)
{
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        if (pos->node && !pos->node->IsAttribute())
            return pos->node;
    }
    return nullptr;
}

// The entry of a node in its parent's list, searched from the end: what the writer adds and takes
// out lies mostly at the end of long lists (the root's), so that writing stays linear.
QoXMLDataChildPos PositionOf(const QoXMLData* node)
{
    const QoXMLData* parent = node ? node->GetParent() : nullptr;
    const QoXMLDataChildList* list = parent ? parent->GetChildListConst() : nullptr;
    if (!list)
        return nullptr;
    for (QoXMLDataChildPos pos = list->Last(); pos != list->End(); pos = pos->prev)
    {
        if (pos->node == node)
            return pos;
    }
    return nullptr;
}

bool IsBlankText(const QoXMLData* node)
{
    return node && node->GetKind() == QoXMLDataKind::Text && IsWhiteSpaceText(View(node->GetText()));
}

// The white space in front of an element in its parent, from its last line break on; a view of
// the text node before it.
std::u16string_view IndentationOf(const QoXMLData* element)
{
    const QoXMLData* parent = element ? element->GetParent() : nullptr;
    if (!parent || !parent->IsElement())
        return {};
    const QoXMLDataChildPos at = PositionOf(element);
    const QoXMLData* before = at && at->prev != parent->GetChildListConst()->End() ? at->prev->node : nullptr;
    if (!IsBlankText(before))
        return {};
    const std::u16string_view text = View(before->GetText());
    const size_t lineEnd = text.find_last_of(u'\n');
    if (lineEnd == std::u16string_view::npos)
        return {};
    return text.substr(lineEnd + 1);
}

// A line break, then an indentation and the given number of blanks more.
QoXMLData* NewLineText(QoXMLData* parent, std::u16string_view indentation, size_t more)
{
    // Indentations are short: the text is put together without a heap string.
    char16_t local[128];
    const size_t length = 1 + indentation.size() + more;
    std::unique_ptr<char16_t[]> heap(length < std::size(local) ? nullptr : new char16_t[length + 1]);
    char16_t* text = heap ? heap.get() : local;
    text[0] = u'\n';
    std::copy(indentation.begin(), indentation.end(), text + 1);
    std::fill(text + 1 + indentation.size(), text + length, u' ');
    text[length] = 0;
    return new QoXMLDataText(text, parent->GetStore());
}

// Appends an element child laid out as its siblings are: in an element that indents its children
// the new child gets the same indentation, in one without children a level deeper than its own;
// where text is mixed with elements nothing is added.
void AppendLaidOut(QoXMLData* parent, QoXMLData* child)
{
    const QoXMLDataChildList* list = parent->GetChildListConst();
    const QoXMLDataChildPos lastPos = list ? list->Last() : nullptr;
    QoXMLData* last = lastPos && lastPos != list->End() ? lastPos->node : nullptr;
    if (IsBlankText(last))
    {
        // The indentation of the last element child, else one level below the closing tag's.
        QoXMLDataChildPos previous = lastPos->prev;
        while (previous != list->End() && !(previous->node && previous->node->IsElement()))
            previous = previous->prev;
        QoXMLData* indent = nullptr;
        if (previous != list->End())
        {
            const QoXMLData* before = previous->prev != list->End() ? previous->prev->node : nullptr;
            const std::u16string_view text =
                IsBlankText(before) ? View(before->GetText()) : std::u16string_view();
            const size_t lineEnd = text.find_last_of(u'\n');
            indent = NewLineText(
                parent,
                lineEnd == std::u16string_view::npos ? std::u16string_view() : text.substr(lineEnd + 1), 0);
        }
        else
        {
            const std::u16string text = std::u16string(View(last->GetText())) + u"  ";
            indent = new QoXMLDataText(text.c_str(), parent->GetStore());
        }
        parent->InsertChild(lastPos, indent);
        parent->InsertChild(lastPos, child);
        return;
    }
    if (!FirstNonAttributeChild(parent) && IsWhiteSpaceText(View(parent->GetText())))
    {
        const std::u16string_view outer = IndentationOf(parent);
        QoXMLData* opening = NewLineText(parent, outer, 2);
        QoXMLData* closing = NewLineText(parent, outer, 0);
        parent->SetText(u"");
        parent->AppendChild(opening);
        parent->AppendChild(child);
        parent->AppendChild(closing);
        return;
    }
    parent->AppendChild(child);
}

// The blank text that indents an element goes with it.
void EraseIndentationBefore(QoXMLData* node)
{
    QoXMLData* parent = node ? node->GetParent() : nullptr;
    if (!parent || !node->IsElement())
        return;
    const QoXMLDataChildPos at = PositionOf(node);
    if (at && at->prev != parent->GetChildListConst()->End() && IsBlankText(at->prev->node))
        parent->EraseChild(at->prev);
}

QoXMLData* InsertAttributeFirst(QoXMLData* element, QoXMLData* attribute)
{
    element->InsertChild(element->BeginChildren(), attribute);
    return attribute;
}

QoXMLData* AppendAttribute(QoXMLData* element, QoXMLData* attribute)
{
    QoXMLData* before = FirstNonAttributeChild(element);
    element->InsertChild(before ? PositionOf(before) : nullptr, attribute);
    return attribute;
}

bool IsNamespaceOrBaseAttribute(const QoXMLData* node)
{
    const std::u16string_view name = View(node->GetName());
    return name == u"xmlns" || name.starts_with(u"xmlns:") || name == u"xml:base";
}

// Whether an element still has an attribute that states a property: not a namespace declaration,
// not xml:*, not one of RDF/XML's syntax attributes (rdf:type is a property).
bool HoldsPropertyAttributes(const QoXMLData* element)
{
    static constexpr std::u16string_view syntax[] = {
        u"about", u"ID",        u"nodeID",          u"resource", u"datatype", u"parseType",
        u"bagID", u"aboutEach", u"aboutEachPrefix", u"li",       u"RDF"};
    for (QoXMLDataKindIterator it =
             const_cast<QoXMLData*>(element)->BeginChildrenOfKind(QoXMLDataKind::Attribute);
         !it.IsEnd(); it.Next())
    {
        const QoXMLData* attribute = it.Node();
        const std::u16string_view name = View(attribute->GetName());
        if (name == u"xmlns" || name.starts_with(u"xmlns:") || name.starts_with(u"xml:"))
            continue;
        if (View(attribute->GetNamespaceURI()) == QoRDFVocabularyRDF::psz_Namespace &&
            std::find(std::begin(syntax), std::end(syntax), View(attribute->GetLocalName())) !=
                std::end(syntax))
            continue;
        return true;
    }
    return false;
}

// The text after "xmlns:" of a declaration; empty for the default namespace.
std::u16string_view DeclaredPrefix(const QoXMLData* node)
{
    const std::u16string_view name = View(node->GetName());
    return name.size() > 6 ? name.substr(6) : std::u16string_view();
}

// The first UTF-16 unit of the text that is no XML 1.0 character (controls other than tab, line
// feed and carriage return, U+FFFE, U+FFFF, a surrogate without its partner), or none. By length:
// U+0000 must not end the text.
std::optional<char16_t> FirstNonXMLUnit(const QoSymbol& symbol)
{
    const char16_t* text;
    size_t length;
    QoRDFURITextOf(symbol, text, length);
    for (size_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c < 0x20)
        {
            if (c == u'\t' || c == u'\n' || c == u'\r')
                continue;
            return c;
        }
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            {
                ++i;
                continue;
            }
            return c;
        }
        if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
            return c;
    }
    return std::nullopt;
}

QoSymbol ResolveAgainst(const QoString& base, const char16_t* reference)
{
    QoResourceIdentifier baseURI = MakeURIFromSymbol(QoSymbol(base.c_str()));
    QoResourceIdentifier referenceURI = MakeURIFromSymbol(QoSymbol(reference ? reference : u""));
    if (ResolveURIText(baseURI, referenceURI) != 0)
        return QoSymbol();
    return URIToText(baseURI);
}

void AddProblem(QoRDFXMLWriteContext& context, const QoSymbol& subject, int32_t kind, unsigned id,
                const QoSymbol& argument, const char16_t* formatArgument)
{
    if (kind == QoRDFProblemEntry::KIND_ERROR)
        context.status = QoRDFXMLWriteContext::STATUS_CHECK_FAILED;
    if (!context.problems)
        return;
    QoRDFProblemEntry entry(subject, kind);
    QoString text;
    if (formatArgument)
        text.FormatResource(id, formatArgument);
    else
        text.LoadString(id);
    FillMessageTemplate(entry, text.c_str(), {argument});
    context.problems->push_back(std::move(entry));
}

} // namespace rdfxmlwriter_detail

using namespace rdfxmlwriter_detail;

// --- entry points ---

QoXMLData* WriteRDFXML(QoRDFXMLWriteContext& context, const char16_t* location)
{
    context.status = QoRDFXMLWriteContext::STATUS_WRITTEN;
    if (!context.repository)
        return nullptr;
    const QoSymbol uri(QoString::PathToFileURL(location ? location : u"").c_str());
    {
        QoRDFXMLWriter writer(context, uri);
        writer.Run();
    }
    return GetRepositoryDocument(context.repository->GetRepositoryInfo());
}

// Names an anonymous blank node with the first node ID no resource has.
static void GiveBlankNodeID(const QoRDFResource& resource)
{
    if (!IsAnonymous(resource))
        return;
    SetMark(resource, MARK_REFERENCED_ONCE, false);
    QoRDFRepository* repository = resource.GetRepository();
    for (uint32_t i = 1; i != 0; ++i)
    {
        char16_t id[100];
        QoSnwprintf(id, 100, u"generated-nodeID-%u", i);
        const std::u16string uri = std::u16string(u"qordfnode:") + id;
        if (repository && !repository->FindResourceByText(uri.c_str()).IsNull())
            continue;
        QoRDFResource(resource).SetNodeID(QoSymbol(id));
        return;
    }
}

// Counts one more reference to an anonymous blank node: the second names it.
void AssignBlankNodeID(const QoRDFResource& resource)
{
    if (!IsAnonymous(resource))
        return;
    if (!GetMark(resource, MARK_REFERENCED_ONCE))
    {
        SetMark(resource, MARK_REFERENCED_ONCE, true);
        return;
    }
    GiveBlankNodeID(resource);
}

QoString SerializeRDFXMLDocument(QoXMLData* document)
{
    QoString out;
    if (!document)
        return out;
    QoXMLDataWriteOptions options(0, u"", true, false, u"\n", nullptr, false, false, 0, true);
    options.prettyPrint = false;
    long long position = 0;
    document->WriteXML(out, position, 0, &options);
    return out;
}

// --- the run ---

QoRDFXMLWriter::QoRDFXMLWriter(QoRDFXMLWriteContext& context_, const QoSymbol& location)
    : context(context_), repository(context_.repository), outputLocation(location),
      rdfRDFName(QoRDFVocabularyRDF::psz_RDF), rdfDescriptionName(QoRDFVocabularyRDF::psz_Description),
      rdfAboutName(QoRDFVocabularyRDF::psz_about), rdfNodeIDName(QoRDFVocabularyRDF::psz_nodeID),
      rdfResourceName(QoRDFVocabularyRDF::psz_resource), rdfDatatypeName(QoRDFVocabularyRDF::psz_datatype),
      rdfParseTypeName(QoRDFVocabularyRDF::psz_parseType)
{
}

QoRDFXMLWriter::~QoRDFXMLWriter()
{
    if (scratch)
        scratch->DeleteSelf();
}

void QoRDFXMLWriter::Run()
{
    rdfType = repository->FindResourceByText(QoRDFVocabularyRDF::psz_type);
    rdfFirst = repository->FindResourceByText(QoRDFVocabularyRDF::psz_first);
    rdfRest = repository->FindResourceByText(QoRDFVocabularyRDF::psz_rest);
    rdfNil = repository->FindResourceByText(QoRDFVocabularyRDF::psz_nil);

    repository->DropSourceInfoUnlessOfClass(QoRDFXMLRepositoryInfoImpl::GetClassRecord());
    savedInfo = repository->GetRepositoryInfo();
    statements.assign(repository->GetPredicateIndex().begin(), repository->GetPredicateIndex().end());

    Check();
    if (context.status == QoRDFXMLWriteContext::STATUS_CHECK_FAILED)
    {
        for (const QoRDFResource& resource : repository->GetResources())
            ClearScratchMarks(resource);
        return;
    }
    // The change flags are cleared from here on: undo entries made before restore none of theirs.
    QoRDFWriteGeneration::Advance();
    PrepareDocument();
    SettleInclusions();
    scratch = new QoXMLDataXMLDocStructFragment(document->GetStore());
    TakeOutRemovedStatements();
    innerDeclarations = false;
    FillScopeMap(document);
    ReconcileStatements();
    CountBlankNodeReferences();
    CollectFormsAndMarks();
    dead.clear();
    ClearScratch();
    UpdateInPlace();
    NumberListItems();
    FindCollections();
    RenameResourceElements();
    FollowIdentifications();
    WriteNewStatements();
    // A literal may be the object of several statements (a reified statement and its rdf:object):
    // it counts as changed until every one of them has been written.
    for (const QoRDFStatement& statement : statements)
    {
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
            QoRDFLiteral::Of(statement.GetObject()).SetChanged(false);
    }
    FinishResources();
    repository->PruneUnregisteredResources();
    repository->SetPrefixesChanged(false);
    repository->SetRDFPrefixTouched(false);
    repository->SetRepositoryInfo(savedInfo);
}

void QoRDFXMLWriter::Check()
{
    // Names that XML cannot hold are rare: each resource is tested once, the statements only look up
    // the few found.
    std::unordered_map<const void*, char16_t> nonXMLNames;
    for (const QoRDFResource& resource : repository->GetResources())
    {
        if (IsReservedSyntaxTermURI(resource.GetURI().c_str()))
            AddProblem(context, resource, QoRDFProblemEntry::KIND_ERROR, IDS_RDF_WRITER_RESERVED_URI,
                       QoSymbol(), resource.GetURI().c_str());
        if (const std::optional<char16_t> unit = FirstNonXMLUnit(resource.GetURI()))
            nonXMLNames.emplace(resource.GetPointer(), *unit);
        ClearScratchMarks(resource);
    }
    const auto refuseNonXML = [&](const QoRDFStatement& statement, char16_t unit)
    {
        char16_t code[8];
        QoSnwprintf(code, 8, u"%04X", static_cast<unsigned>(unit));
        AddProblem(context, statement, QoRDFProblemEntry::KIND_ERROR, IDS_RDF_WRITER_CHARACTER_NOT_XML,
                   statement, code);
    };
    SetMark(rdfNil, MARK_COLLECTION_VISITED, true);
    SetMark(rdfNil, MARK_HEADS_COLLECTION, true);
    // A document has few predicates and many statements: each predicate's URI is split and
    // tested once.
    struct PredicateTests
    {
        bool splittable;
        bool reserved;
    };
    std::unordered_map<const char16_t*, PredicateTests> predicates;
    for (const QoRDFStatement& statement : statements)
    {
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE)
        {
            AddProblem(context, statement, QoRDFProblemEntry::KIND_WARNING, IDS_RDF_WRITER_NO_OBJECT,
                       statement, nullptr);
            continue;
        }
        const QoRDFResource predicate = statement.GetPredicate();
        const QoSymbol& predicateURI = predicate.GetURI();
        auto known = predicates.find(predicateURI.c_str());
        if (known == predicates.end())
            known = predicates
                        .emplace(predicateURI.c_str(),
                                 PredicateTests{!repository->SplitNamespace(predicateURI).IsNull(),
                                                IsReservedSyntaxTermURI(predicateURI.c_str())})
                        .first;
        if (!known->second.splittable)
            AddProblem(context, statement, QoRDFProblemEntry::KIND_ERROR, IDS_RDF_WRITER_PREDICATE_NO_QNAME,
                       predicate, nullptr);
        if (known->second.reserved)
            AddProblem(context, statement, QoRDFProblemEntry::KIND_ERROR, IDS_RDF_WRITER_RESERVED_PREDICATE,
                       QoSymbol(), predicate.GetURI().c_str());
        const QoRDFResource subject = statement.GetSubject();
        if (IsReservedSyntaxTermURI(subject.GetURI().c_str()))
            AddProblem(context, statement, QoRDFProblemEntry::KIND_ERROR, IDS_RDF_WRITER_RESERVED_SUBJECT,
                       QoSymbol(), subject.GetURI().c_str());
        const QoRDFResource object = statement.GetObjectIfResource();
        if (!object.IsNull() && IsReservedSyntaxTermURI(object.GetURI().c_str()))
            AddProblem(context, statement, QoRDFProblemEntry::KIND_ERROR, IDS_RDF_WRITER_RESERVED_OBJECT,
                       QoSymbol(), object.GetURI().c_str());
        // Written as such, the text would make a document that no XML reader takes (U+0000 would
        // even end it): N-Triples can hold it, RDF/XML cannot.
        std::optional<char16_t> unit;
        if (const QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject()); !literal.IsNull())
        {
            unit = FirstNonXMLUnit(literal.GetText());
            if (!unit)
                unit = FirstNonXMLUnit(literal.GetLanguageOrDatatype());
        }
        if (!unit && !nonXMLNames.empty())
        {
            for (const void* key : {subject.GetPointer(), predicate.GetPointer(), object.GetPointer()})
            {
                if (auto found = nonXMLNames.find(key); key && found != nonXMLNames.end())
                {
                    unit = found->second;
                    break;
                }
            }
        }
        if (unit)
            refuseNonXML(statement, *unit);
    }
}

void QoRDFXMLWriter::PrepareDocument()
{
    document = GetRepositoryDocument(savedInfo);
    if (document && repository->IsRDFPrefixTouched())
    {
        repository->DropSourceInfo();
        document->DeleteAllChildren();
    }
    else if (document)
        root = document->GetFirstChildElement();
    if (!document)
    {
        document = new QoXMLDataXMLDocStruct();
        if (savedInfo.IsNull())
            savedInfo._SetImpl(new QoRDFXMLRepositoryInfoImpl());
        SetRepositoryDocument(savedInfo, document);
    }
    bool newRoot = false;
    if (root && GetHadRDFElement(savedInfo) == 0)
    {
        // A lone node element goes into an rdf:RDF root, which takes over its declarations.
        QoXMLData* element = root;
        root = new QoXMLDataElement(u"", nullptr, document->GetStore());
        document->AppendChild(root);
        std::vector<QoXMLData*> moved;
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        {
            if (pos->node && pos->node->IsAttribute() && IsNamespaceOrBaseAttribute(pos->node))
                moved.push_back(pos->node);
        }
        for (QoXMLData* attribute : moved)
            root->MoveChildFrom(nullptr, element, PositionOf(attribute), nullptr, false);
        root->MoveChildFrom(nullptr, document, PositionOf(element), nullptr, false);
        newRoot = true;
    }
    else if (!root)
    {
        root = new QoXMLDataElement(u"", nullptr, document->GetStore());
        document->AppendChild(root);
        newRoot = true;
    }
    PrepareRootDeclarations();
    if (newRoot)
    {
        root->SetName(QName(rdfRDFName, root, false).c_str());
        SetHadRDFElement(savedInfo, 1);
    }

    QoXMLData* declaration = nullptr;
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
    {
        if (!pos->node)
            continue;
        if (pos->node->GetKind() == QoXMLDataKind::Doctype)
            pos->node->SetName(root->GetName());
        else if (pos->node->GetKind() == QoXMLDataKind::XMLDecl)
            declaration = pos->node;
    }
    if (!declaration)
    {
        declaration = new QoXMLDataXML(document->GetStore());
        document->InsertChild(document->BeginChildren(), declaration);
        declaration->AppendChild(new QoXMLDataAttr(u"version", u"1.0", document->GetStore()));
    }
    QoXMLDataAttr* encoding = declaration->FindAttribute(u"encoding");
    if (View(repository->GetEncoding()).empty())
    {
        if (encoding)
            declaration->EraseChild(PositionOf(encoding));
    }
    else if (!encoding)
        declaration->AppendChild(
            new QoXMLDataAttr(u"encoding", repository->GetEncoding().c_str(), document->GetStore()));
    else if (!repository->GetEncoding().EqualsText(encoding->GetValue()))
        encoding->SetText(repository->GetEncoding().c_str());
}

// Declarations that the model still holds keep their attributes, place and layout; only added,
// dropped or changed ones change the root's start tag.
void QoRDFXMLWriter::PrepareRootDeclarations()
{
    std::unordered_map<std::u16string, QoXMLData*> present;
    QoXMLData* base = nullptr;
    std::vector<QoXMLData*> unused;
    for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* node = pos->node;
        if (!node || !node->IsAttribute() || !IsNamespaceOrBaseAttribute(node))
            continue;
        if (View(node->GetName()) == u"xml:base")
            base = node;
        else
            present[std::u16string(DeclaredPrefix(node))] = node;
        unused.push_back(node);
    }
    std::unordered_set<const QoXMLData*> kept;
    const QoSymbol& baseURI = repository->GetMainDocumentBaseURI();
    if (!View(baseURI).empty() && baseURI.Compare(outputLocation) != 0)
    {
        const bool same =
            base &&
            (baseURI.EqualsText(base->GetValue()) ||
             ResolveAgainst(QoString(outputLocation.c_str()), base->GetValue()).Compare(baseURI) == 0);
        if (base && same)
            kept.insert(base);
        else if (base)
        {
            base->SetText(EscapedAttributeValue(baseURI.c_str()).c_str());
            kept.insert(base);
        }
        else
            kept.insert(AppendAttribute(
                root, new QoXMLDataAttr(u"xml:base", EscapedAttributeValue(baseURI.c_str()).c_str(),
                                        root->GetStore())));
    }
    for (const QoRDFPrefixEntry& entry : repository->GetPrefixes())
    {
        const std::u16string prefix(View(entry.prefix));
        auto found = present.find(prefix);
        if (found != present.end())
        {
            if (!entry.namespaceURI.EqualsText(found->second->GetValue()))
                found->second->SetText(EscapedAttributeValue(entry.namespaceURI.c_str()).c_str());
            kept.insert(found->second);
            continue;
        }
        const std::u16string name = prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + prefix;
        kept.insert(AppendAttribute(
            root, new QoXMLDataAttr(name.c_str(), EscapedAttributeValue(entry.namespaceURI.c_str()).c_str(),
                                    root->GetStore())));
    }
    for (QoXMLData* node : unused)
    {
        if (!kept.count(node))
            root->EraseChild(PositionOf(node));
    }
}

// --- tree bookkeeping ---

bool QoRDFXMLWriter::IsDead(const QoXMLData* node) const
{
    if (!node)
        return true;
    if (dead.empty())
        return false;
    if (dead.count(node))
        return true;
    for (const QoXMLData* up = node->GetParent(); up; up = up->GetParent())
    {
        if (up->IsElement() && dead.count(up))
            return true;
    }
    return false;
}

void QoRDFXMLWriter::Detach(QoXMLData* node)
{
    QoXMLData* parent = node ? node->GetParent() : nullptr;
    if (!parent || parent == scratch)
        return;
    EraseIndentationBefore(node);
    scratch->MoveChildFrom(nullptr, parent, PositionOf(node), nullptr, false);
}

void QoRDFXMLWriter::ClearScratch()
{
    // The scope map must not name destroyed elements: a new element may take the same place.
    if (!scopes.empty())
    {
        std::vector<const QoXMLData*> pending{scratch};
        while (!pending.empty())
        {
            const QoXMLData* node = pending.back();
            pending.pop_back();
            for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            {
                if (pos->node && pos->node->IsElement())
                {
                    scopes.erase(pos->node);
                    pending.push_back(pos->node);
                }
            }
        }
    }
    scratch->DeleteAllChildren();
}

void QoRDFXMLWriter::DeleteNode(QoXMLData* node)
{
    QoXMLData* parent = node ? node->GetParent() : nullptr;
    if (!parent)
        return;
    // An xml:lang that goes no longer scopes what is written into its element.
    if (node->IsAttribute() && View(node->GetName()) == u"xml:lang")
    {
        if (auto found = scopes.find(parent); found != scopes.end())
            found->second.language.reset();
    }
    EraseIndentationBefore(node);
    parent->EraseChild(PositionOf(node));
}

void QoRDFXMLWriter::DetachStatement(QoRDFStatement statement)
{
    QoSymbol info = statement.GetSourceInfo();
    const unsigned S = GetStatementSubjectForm(info);
    const unsigned P = GetStatementPredicateForm(info);
    QoXMLData* subjectNode = GetStatementSubjectNode(info);
    QoXMLData* predicateNode = GetStatementPredicateNode(info);
    QoXMLData* innermost = GetStatementInnermostNode(info);
    const bool innermostLive = innermost && !IsDead(innermost);
    QoXMLData* subjectElement = IsDead(subjectNode) ? nullptr : GetStatementSubjectElement(info);

    QoRDFResource subject = statement.GetSubject();
    if (QoSymbol subjectInfo = subject.GetSourceInfo();
        !subjectInfo.IsNull() && subjectNode && GetResourceNode(subjectInfo) == subjectNode)
    {
        ResetResourceInfo(subjectInfo);
        subject.SetSourceInfo(subjectInfo);
    }
    if (QoRDFResource object = statement.GetObjectIfResource(); !object.IsNull())
    {
        QoSymbol objectInfo = object.GetSourceInfo();
        if (!objectInfo.IsNull() && GetStatementObjectNode(info) &&
            GetResourceNode(objectInfo) == GetStatementObjectNode(info))
        {
            ResetResourceInfo(objectInfo);
            object.SetSourceInfo(objectInfo);
        }
    }
    statement.SetSourceInfo(QoSymbol());
    if (!innermostLive)
        return;
    switch (P)
    {
    case 1:
    case 11:
    case 12:
    case 13:
        if (subjectNode && !IsDead(subjectNode))
        {
            DeleteNode(subjectNode);
            MarkDead(subjectNode);
        }
        break;
    case 2:
        if (subjectElement)
            subjectElement->SetName(QName(rdfDescriptionName, subjectElement, false).c_str());
        break;
    case 3:
    case 5:
    {
        bool onlyStatement = true;
        for (const QoRDFStatement& other : subject.GetStatements())
        {
            if (!other.IsSame(statement))
                onlyStatement = false;
        }
        if (S == 7 && IsAnonymous(subject) && (!subject.HasStatements() || onlyStatement) && subjectElement)
        {
            Detach(subjectElement);
            MarkDead(subjectElement);
        }
        else if (predicateNode && !IsDead(predicateNode))
        {
            DeleteNode(predicateNode);
            MarkDead(predicateNode);
            // The last property attribute of a blank node moved to another subject: the element
            // left would read as an empty literal, so it goes and its link is written anew.
            if (S == 7 && subjectElement && !IsDead(subjectElement) &&
                !HoldsPropertyAttributes(subjectElement))
            {
                Detach(subjectElement);
                MarkDead(subjectElement);
            }
        }
        break;
    }
    case 9:
    case 10:
        if (subjectElement)
        {
            Detach(subjectElement);
            MarkDead(subjectElement);
        }
        break;
    default:
        if (predicateNode && !IsDead(predicateNode))
        {
            Detach(predicateNode);
            MarkDead(predicateNode);
        }
        break;
    }
}

void QoRDFXMLWriter::EmptyObject(QoRDFStatement statement, QoSymbol& info)
{
    QoXMLData* property = GetStatementPredicateNode(info);
    QoXMLData* objectNode = GetStatementObjectNode(info);
    const unsigned O = GetStatementObjectForm(info);
    bool attributeDetached = false;
    if (property && !IsDead(property))
    {
        std::vector<QoXMLData*> children;
        for (QoXMLDataChildPos pos = property->BeginChildren(); !property->IsEnd(pos); pos = pos->next)
        {
            if (pos->node && !pos->node->IsAttribute())
                children.push_back(pos->node);
        }
        for (QoXMLData* child : children)
        {
            Detach(child);
            if (O != 13 && O != 14)
                MarkDead(child);
        }
        if (O == 14 && objectNode && objectNode->IsAttribute() && objectNode->GetParent() == property)
        {
            Detach(objectNode);
            attributeDetached = true;
        }
        if (!property->HasChildren())
            property->SetText(u"");
    }
    // The recorded object node stays only when it is an attribute of the property element itself
    // (xml:lang, rdf:datatype), which the literal written next may reuse; the identifying attribute
    // of a nested node element went with that element.
    if (attributeDetached || !objectNode || !objectNode->IsAttribute() || objectNode->GetParent() != property)
        SetStatementObjectNode(info, nullptr, true);
    SetStatementObjectForm(info, 1, true);
    statement.SetSourceInfo(info);
}

// --- names ---

const QoString& QoRDFXMLWriter::QName(const QoSymbol& uri, QoXMLData* at, bool forAttribute)
{
    // Where only the root declares namespaces, a name is the same everywhere in the document.
    const bool cacheable = !innerDeclarations && uri.GetPointer();
    auto& cache = forAttribute ? attributeNames : elementNames;
    if (cacheable)
    {
        if (auto found = cache.find(uri.GetPointer()); found != cache.end())
            return found->second;
    }
    QoString name = MakeQName(uri, at, forAttribute);
    if (cacheable)
        return cache.emplace(uri.GetPointer(), std::move(name)).first->second;
    uncachedName = std::move(name);
    return uncachedName;
}

QoString QoRDFXMLWriter::MakeQName(const QoSymbol& uri, QoXMLData* at, bool forAttribute)
{
    const QoSymbol ns = repository->SplitNamespace(uri);
    if (ns.IsNull())
        return QoString(uri.c_str());
    const std::u16string_view local = View(uri).substr(View(ns).size());
    std::u16string prefix;
    bool found = false;
    if (const char16_t* declared = at ? FindPrefixOfNamespace(at, ns.c_str()) : nullptr;
        declared && *declared)
    {
        prefix = declared;
        found = true;
    }
    if (!found)
    {
        const QoRDFPrefixEntry* entry = repository->FindNamespaceEntry(ns);
        if (entry && !(forAttribute && View(entry->prefix).empty()))
        {
            prefix = View(entry->prefix);
            found = true;
        }
    }
    if (!found)
    {
        context.status = QoRDFXMLWriteContext::STATUS_PREFIX_GENERATED;
        const QoRDFPrefixEntry* entry = nullptr;
        if (ns.EqualsText(QoRDFVocabularyRDF::psz_Namespace) &&
            !repository->FindPrefixEntry(QoSymbol(u"rdf")))
            entry = repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), ns));
        if (!entry)
            entry = repository->AddAutomaticPrefix(ns);
        if (entry && !View(entry->prefix).empty())
        {
            prefix = View(entry->prefix);
            const std::u16string name = u"xmlns:" + prefix;
            AppendAttribute(root, new QoXMLDataAttr(name.c_str(), EscapedAttributeValue(ns.c_str()).c_str(),
                                                    root->GetStore()));
        }
    }
    std::u16string name = prefix.empty() ? std::u16string(local) : prefix + u":" + std::u16string(local);
    return QoString(name.c_str());
}

QoString QoRDFXMLWriter::InScopeBase(const QoXMLData* node) const
{
    const QoXMLData* element = node && !node->IsElement() ? node->GetParent() : node;
    for (const QoXMLData* up = element; up && up->IsElement(); up = up->GetParent())
    {
        auto found = scopes.find(up);
        if (found != scopes.end() && found->second.base)
        {
            // A relative xml:base resolves against the base around it.
            const QoString& value = *found->second.base;
            QoSymbol resolved = ResolveAgainst(InScopeBase(up->GetParent()), value.c_str());
            return resolved.IsNull() ? value : QoString(resolved.c_str());
        }
    }
    return QoString(repository->GetMainDocument().c_str());
}

std::optional<QoString> QoRDFXMLWriter::InScopeLanguage(const QoXMLData* node) const
{
    if (scopes.empty())
        return std::nullopt;
    const QoXMLData* element = node && !node->IsElement() ? node->GetParent() : node;
    for (const QoXMLData* up = element; up && up->IsElement(); up = up->GetParent())
    {
        auto found = scopes.find(up);
        if (found != scopes.end() && found->second.language)
            return found->second.language;
    }
    return std::nullopt;
}

QoString QoRDFXMLWriter::RelativeReference(const QoRDFResource& resource, const QoXMLData* at) const
{
    const std::u16string_view uri = View(resource.GetURI());
    const QoString baseText = scopes.empty() ? QoString() : InScopeBase(at);
    const std::u16string_view base = scopes.empty() ? View(repository->GetMainDocument()) : baseText.View();
    if (uri == base)
        return QoString();
    const size_t b = !base.empty() && base.back() == u'#' ? base.size() - 1 : base.size();
    if (uri.size() <= b || uri.substr(0, b) != base.substr(0, b))
        return EscapedAttributeValue(uri); // outside the base: no need to split the URI
    const QoSymbol ns = repository->SplitNamespace(resource.GetURI());
    const std::u16string_view nsText = View(ns);
    const bool hash = !nsText.empty() && nsText.back() == u'#';
    if (!ns.IsNull() && nsText.size() == (hash ? b + 1 : b) && nsText.size() < uri.size())
    {
        const std::u16string reference =
            (hash ? std::u16string(u"#") : std::u16string()) + std::u16string(uri.substr(nsText.size()));
        return EscapedAttributeValue(std::u16string_view(reference));
    }
    return EscapedAttributeValue(uri);
}

QoSymbol QoRDFXMLWriter::ReificationID(const QoRDFResource& resource, const QoXMLData* at) const
{
    if (!at || resource.GetKind() != QoRDFResource::KIND_URI)
        return QoSymbol();
    // rdf:ID="x" names the in-scope base without its fragment, followed by "#x".
    // Without an xml:base the document is read back from where it is written.
    QoString baseText = InScopeBase(at);
    if (baseText.View() == std::u16string_view(View(repository->GetMainDocument())))
        baseText = QoString(outputLocation.c_str());
    std::u16string_view base = baseText.View();
    base = base.substr(0, std::min(base.size(), base.find(u'#')));
    const std::u16string_view uri = View(resource.GetURI());
    if (uri.size() <= base.size() + 1 || uri.substr(0, base.size()) != base || uri[base.size()] != u'#')
        return QoSymbol();
    const std::u16string id(uri.substr(base.size() + 1));
    if (!QoXMLCharsAndTokens_1_0::GetInstance()->IsNCName(id.c_str(), static_cast<long long>(id.size()),
                                                          nullptr))
        return QoSymbol();
    return QoSymbol(id.c_str());
}

bool QoRDFXMLWriter::DiffersByName(const QoXMLData* node, const QoSymbol& uri) const
{
    // Its number comes from its place, which NumberListItems judges.
    if (!node || IsListItemElement(node))
        return false;
    const char16_t* ns = node->GetNamespaceURI();
    const char16_t* local = node->GetLocalName();
    if (!ns || !local)
        return false;
    const std::u16string name = std::u16string(View(ns)) + std::u16string(View(local));
    return name != View(uri);
}

bool QoRDFXMLWriter::DiffersByValue(const QoXMLData* node, const QoSymbol& uri) const
{
    if (!node || !node->IsAttribute())
        return false;
    const char16_t* value = const_cast<QoXMLData*>(node)->GetValue();
    std::u16string reference(View(value));
    if (View(node->GetLocalName()) == u"ID")
        reference = u"#" + reference;
    const QoSymbol resolved = ResolveAgainst(InScopeBase(node), reference.c_str());
    if (resolved.IsNull())
        return false;
    return resolved.Compare(uri) != 0;
}

// --- removed statements, scopes, reconciling ---

void QoRDFXMLWriter::TakeOutRemovedStatements()
{
    const QoSymbol mainDocument = repository->GetMainDocument();
    const std::vector<QoRDFStatement> removed(repository->GetRemovedStatements().begin(),
                                              repository->GetRemovedStatements().end());
    for (const QoRDFStatement& statement : removed)
    {
        if (statement.GetDocument().Compare(mainDocument) == 0 && !statement.GetSourceInfo().IsNull())
            DetachStatement(statement);
    }
    repository->PruneRemovedStatements();
    for (const QoRDFStatement& statement : repository->GetRemovedStatements())
    {
        if (statement.GetDocument().Compare(mainDocument) == 0)
            QoRDFStatement(statement).SetDocument(outputLocation);
    }
}

void QoRDFXMLWriter::FillScopeMap(QoXMLData* node)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement())
            continue;
        if (child != root && child->GetNamespaceDeclarations())
            innerDeclarations = true;
        // One walk over the attributes finds both (the first of each name, as a look-up would).
        QoXMLDataAttr* base = nullptr;
        QoXMLDataAttr* language = nullptr;
        for (QoXMLDataKindIterator it = child->BeginChildrenOfKind(QoXMLDataKind::Attribute); !it.IsEnd();
             it.Next())
        {
            const std::u16string_view name = View(it.Node()->GetName());
            if (!base && name == u"xml:base")
                base = static_cast<QoXMLDataAttr*>(it.Node());
            else if (!language && name == u"xml:lang")
                language = static_cast<QoXMLDataAttr*>(it.Node());
        }
        if (base || language)
        {
            Scope& scope = scopes[child];
            if (base)
                scope.base = QoString(base->GetValue());
            if (language)
                scope.language = QoString(language->GetValue());
        }
        FillScopeMap(child);
    }
}

void QoRDFXMLWriter::ReconcileStatements()
{
    const QoSymbol mainDocument = repository->GetMainDocument();
    // The statements whose property element may carry the rdf:ID of a reification.
    std::unordered_map<const QoXMLData*, QoRDFStatement> reified;
    // A statement moved to a subject leaves that subject's change flag as it was, yet its set of
    // statements has changed as much as by an added one.
    std::unordered_set<const void*> movedInto;
    for (const QoRDFStatement& statement : statements)
        if (statement.IsSubjectChangedFlag())
            movedInto.insert(statement.GetSubject().GetPointer());
    for (const QoRDFStatement& statement : statements)
    {
        const QoSymbol& info = statement.GetSourceInfo();
        if (GetStatementSubjectForm(info) == 10)
        {
            for (const QoRDFStatement& other : statements)
            {
                const unsigned P = GetStatementPredicateForm(other.GetSourceInfo());
                if (P >= 3 && P <= 8 && GetStatementPredicateNode(other.GetSourceInfo()))
                    reified.emplace(GetStatementPredicateNode(other.GetSourceInfo()), other);
            }
            break;
        }
    }
    for (const QoRDFStatement& entry : statements)
    {
        QoRDFStatement statement = entry;
        if (statement.GetDocument().Compare(mainDocument) == 0)
            statement.SetDocument(outputLocation);
        QoSymbol info = statement.GetSourceInfo();
        if (info.IsNull() || !info.IsClass(QoRDFXMLStatementInfoImpl::GetClassRecord()))
            continue;
        const unsigned S = GetStatementSubjectForm(info);
        const unsigned P = GetStatementPredicateForm(info);
        const unsigned O = GetStatementObjectForm(info);
        const QoRDFResource subject = statement.GetSubject();
        const int32_t K = statement.GetObjectCategory();
        const QoRDFResource object = statement.GetObjectIfResource();
        const bool subjectChanged =
            statement.IsSubjectChangedFlag() || statement.IsMovedByMerge() || subject.IsURIChanged();
        // A blank node written as the property attributes of its property element cannot take a
        // statement written anew: it goes with its element, whose link and other statements are
        // then written again together with it. A statement moved to another subject only leaves.
        const auto detach = [&]
        {
            QoXMLData* element =
                S == 7 && !statement.IsSubjectChangedFlag() ? GetStatementSubjectNode(info) : nullptr;
            DetachStatement(statement);
            if (element && !IsDead(element))
            {
                Detach(element);
                MarkDead(element);
            }
        };
        if ((subject.IsStatementsChanged() || movedInto.count(subject.GetPointer())) &&
            (S == 6 || S == 7 || S == 9 || S == 11))
        {
            detach();
            continue;
        }
        // A statement moved to another subject leaves the element of its old subject, whose
        // identification still names the statements that stayed.
        if (statement.IsSubjectChangedFlag())
        {
            DetachStatement(statement);
            continue;
        }
        // A reification written as rdf:ID describes the statement of its property element: once that
        // statement has another subject, predicate or object, the four are written on their own (a
        // renamed resource is still the same one).
        if (S == 10 && !IsDead(GetStatementSubjectNode(info)))
        {
            auto found = reified.find(GetStatementSubjectNode(info)->GetParent());
            // Its rdf:object may hold a literal of its own (an XML literal does): an edit of either
            // literal parts them.
            const QoSymbol& object =
                found != reified.end() ? found->second.GetObject() : QoSymbol::GetEmpty();
            const bool literalsApart =
                P == 13 && !object.IsSame(statement.GetObject()) &&
                (QoRDFLiteral::Of(object).IsChanged() || QoRDFLiteral::Of(statement.GetObject()).IsChanged());
            if (found != reified.end() &&
                (found->second.IsSubjectChangedFlag() || found->second.IsPredicateChangedFlag() ||
                 found->second.IsObjectChangedFlag() || literalsApart))
            {
                DetachStatement(statement);
                continue;
            }
        }
        // The rdf:ID of a reification stands for the four statements at once: a renamed resource
        // is written there when rdf:ID can still name it, else they are all written anew.
        if (subjectChanged && S == 10 &&
            (statement.IsSubjectChangedFlag() || statement.IsMovedByMerge() ||
             IsDead(GetStatementSubjectNode(info)) ||
             ReificationID(subject, GetStatementSubjectNode(info)).IsNull()))
        {
            detach();
            continue;
        }
        if (subjectChanged && (S == 5 || S == 6 || S == 7 || S == 9 || S == 11 ||
                               (S == 8 && (statement.IsSubjectChangedFlag() || IsAnonymous(subject)))))
        {
            detach();
            continue;
        }
        // An rdf:type attribute holds its class as a reference: another object is written anew.
        if (P == 5 && statement.IsObjectSideChanged())
        {
            DetachStatement(statement);
            continue;
        }
        // A property attribute named rdf:type would say that its value is a class.
        if (statement.IsPredicateSideChanged() &&
            (P == 1 || P == 2 || P == 5 || P >= 9 ||
             (P == 3 && !rdfType.IsNull() && statement.GetPredicate().IsSame(rdfType))))
        {
            detach();
            continue;
        }
        if (!statement.IsObjectSideChanged())
            continue;
        const bool objectFlag = statement.IsObjectChangedFlag();
        enum
        {
            Keep,
            Detach,
            Empty
        } rule = Keep;
        if (K == QoRDFStatement::OBJECT_NONE)
            rule = Detach;
        else if (O == 9)
            rule = !objectFlag && K == 4 && !IsAnonymous(object) ? Keep : Detach;
        else if (O == 10 && P >= 11 && P <= 13 && !objectFlag)
            // The rdf:ID of a reification names the parts of its statement: a renamed resource or
            // a literal edited there is still the part.
            rule = Keep;
        else if (O == 10)
            // A typed node element takes the new class as its name, which needs a QName.
            rule = P == 2 && K == 4 && object.GetKind() == QoRDFResource::KIND_URI &&
                           !repository->SplitNamespace(object.GetURI()).IsNull()
                       ? Keep
                       : Detach;
        else if (O == 11 || O == 12)
            rule = K != 4 || IsAnonymous(object) ? Detach : Keep;
        else if (O == 13)
            rule = P == 3 ? Detach : (K == 3 ? Keep : Empty);
        else if (O == 14)
            rule = Empty;
        else if (O == 6 || O == 7 || O == 8 || O == 15)
            rule = Detach;
        else if (O < 6)
            rule = K != 4 ? Empty : (objectFlag ? Detach : Keep);
        // Emptying needs a property element: a list's rdf:first has none of its own.
        if (rule == Empty && !GetStatementPredicateNode(info))
            rule = Detach;
        if (rule == Detach)
            detach();
        else if (rule == Empty)
            EmptyObject(statement, info);
    }
    repository->ReplaceMainDocument(outputLocation);
}

// Every reference to an anonymous blank node that needs its element counts, the recorded ones as
// well as those written anew, and so does an element of its own that no reference holds (a node
// element at the top level): a node referred to more than once gets a node ID, so that no reference
// gets an element of its own for it. Recorded forms that cannot carry the ID are written again.
void QoRDFXMLWriter::CountBlankNodeReferences()
{
    const QoSymbol& mainDocument = repository->GetMainDocument();
    std::vector<QoRDFResource> referenced;
    // Reification statements held by an rdf:ID, whose object is written anew should the ID go.
    std::vector<std::pair<QoRDFStatement, unsigned>> reifications; // with the predicate form
    std::unordered_set<const void*> heldByRecordedXML;
    std::unordered_set<const void*> withElement;
    for (const QoRDFStatement& statement : statements)
    {
        const QoSymbol& info = statement.GetSourceInfo();
        const bool live = !info.IsNull() && !IsDead(GetStatementInnermostNode(info));
        if (const QoRDFResource subject = statement.GetSubject(); live && IsAnonymous(subject))
        {
            const unsigned S = GetStatementSubjectForm(info);
            if (S >= 1 && S <= 4 && !IsDead(GetStatementSubjectNode(info)))
                withElement.insert(subject.GetPointer());
        }
        const QoRDFResource object = statement.GetObjectIfResource();
        if (!IsAnonymous(object) || statement.GetDocument().Compare(mainDocument) != 0)
            continue;
        if (live)
        {
            // The rdf:ID of a property element stands for its reification's statements.
            const unsigned P = GetStatementPredicateForm(info);
            if (P >= 11 && P <= 13)
            {
                reifications.emplace_back(statement, P);
                continue;
            }
            // An object in the literal form (an edit since undone) is written into its property
            // element anew: no recorded element holds the node there.
            if (GetStatementObjectForm(info) != 1)
                heldByRecordedXML.insert(object.GetPointer());
        }
        referenced.push_back(object);
    }
    // A node whose own element stays (its new statements are written into it) is an element too,
    // even when none of its recorded statements is left there.
    for (const QoRDFResource& object : referenced)
        if (!heldByRecordedXML.count(object.GetPointer()) && LiveResourceElement(object))
            withElement.insert(object.GetPointer());
    for (const QoRDFResource& object : referenced)
    {
        if (withElement.erase(object.GetPointer()) && !heldByRecordedXML.count(object.GetPointer()))
            AssignBlankNodeID(object);
    }
    bool named = false;
    for (const QoRDFResource& object : referenced)
    {
        AssignBlankNodeID(object);
        named = named || !IsAnonymous(object);
    }
    // A form that cannot carry a new node ID is written again. That may take an rdf:ID with it, whose
    // reification then refers to its objects anew: one more reference each, which may name another
    // node, and so on until nothing more is named.
    // A node named in an earlier write may still stand in such a form: the first pass looks at all.
    for (bool first = true; first || named; first = false)
    {
        named = false;
        for (const QoRDFStatement& statement : statements)
        {
            const QoSymbol& info = statement.GetSourceInfo();
            if (info.IsNull() || IsDead(GetStatementInnermostNode(info)))
                continue;
            const QoRDFResource object = statement.GetObjectIfResource();
            const unsigned O = GetStatementObjectForm(info);
            if (object.IsNull() || object.GetKind() != QoRDFResource::KIND_NODE_ID)
                continue;
            // parseType "Resource", a list cell, property attributes: forms without a node ID. The
            // statements of an rdf:ID reification share that form, yet their object is named where
            // the property element names it: only a node named now takes them apart.
            if (O == 6 || O == 7 || O == 8 || O == 15 || (O == 10 && object.IsURIChanged()))
                DetachStatement(statement);
        }
        for (auto it = reifications.begin(); it != reifications.end();)
        {
            const QoSymbol& info = it->first.GetSourceInfo();
            if (!info.IsNull() && !IsDead(GetStatementInnermostNode(info)))
            {
                ++it;
                continue;
            }
            // The subject of the reified statement has the element that held the rdf:ID: named at
            // once; its object has one more reference.
            const QoRDFResource object = it->first.GetObjectIfResource();
            if (it->second == 11)
                GiveBlankNodeID(object);
            else
                AssignBlankNodeID(object);
            named = named || !IsAnonymous(object);
            it = reifications.erase(it);
        }
    }
}

void QoRDFXMLWriter::CollectFormsAndMarks()
{
    const QoSymbol& mainDocument = repository->GetMainDocument();
    for (const QoRDFResource& resource : repository->GetResources())
    {
        QoSymbol info = resource.GetSourceInfo();
        if (QoXMLData* node = GetResourceNode(info); node && IsDead(node))
        {
            ResetResourceInfo(info);
            QoRDFResource(resource).SetSourceInfo(info);
        }
    }
    for (const QoRDFStatement& entry : statements)
    {
        QoRDFStatement statement = entry;
        const bool ofMain = statement.GetDocument().Compare(mainDocument) == 0;
        const QoRDFResource object = statement.GetObjectIfResource();
        if (ofMain)
        {
            SetMark(statement.GetSubject(), MARK_USED, true);
            SetMark(statement.GetPredicate(), MARK_USED, true);
            SetMark(object, MARK_USED, true);
        }
        QoSymbol info = statement.GetSourceInfo();
        if (info.IsNull())
            continue;
        QoXMLData* innermost = GetStatementInnermostNode(info);
        if (IsDead(innermost))
        {
            QoRDFResource subject = statement.GetSubject();
            QoSymbol subjectInfo = subject.GetSourceInfo();
            if (IsDead(GetResourceNode(subjectInfo)) && !subjectInfo.IsNull())
            {
                ResetResourceInfo(subjectInfo);
                subject.SetSourceInfo(subjectInfo);
            }
            if (!object.IsNull())
            {
                QoSymbol objectInfo = object.GetSourceInfo();
                if (GetResourceNode(objectInfo))
                {
                    ResetResourceInfo(objectInfo);
                    QoRDFResource(object).SetSourceInfo(objectInfo);
                }
            }
            statement.SetSourceInfo(QoSymbol());
            continue;
        }
        const unsigned S = GetStatementSubjectForm(info);
        const unsigned P = GetStatementPredicateForm(info);
        const unsigned O = GetStatementObjectForm(info);
        if (S >= 1 && S <= 4)
        {
            QoRDFResource subject = statement.GetSubject();
            QoSymbol subjectInfo = subject.GetSourceInfo();
            RecordResourceNode(subjectInfo, GetStatementSubjectNode(info), S, false);
            subject.SetSourceInfo(subjectInfo);
        }
        if (!object.IsNull() && O >= 2 && O <= 5)
        {
            QoSymbol objectInfo = object.GetSourceInfo();
            RecordResourceNode(objectInfo, GetStatementObjectNode(info), O - 1, false);
            QoRDFResource(object).SetSourceInfo(objectInfo);
        }
        else if (!object.IsNull() && O == 6)
        {
            QoSymbol objectInfo = object.GetSourceInfo();
            RecordResourceNode(objectInfo, GetStatementPredicateNode(info), 5, false);
            QoRDFResource(object).SetSourceInfo(objectInfo);
        }
        if (repository->ArePrefixesChanged())
        {
            if (!statement.IsSubjectSideChanged() && (S == 1 || S == 3) &&
                DiffersByValue(GetStatementSubjectNode(info), statement.GetSubject().GetURI()))
                statement.SetMovedByMerge(true);
            if (!statement.IsPredicateSideChanged() && P >= 3 && P <= 8 &&
                DiffersByName(GetStatementPredicateNode(info), statement.GetPredicate().GetURI()))
                statement.SetPredicateChangedFlag(true);
            if (!object.IsNull() && !statement.IsObjectSideChanged())
            {
                bool differs = false;
                if (P == 2)
                    differs = DiffersByName(GetStatementSubjectElement(info), object.GetURI());
                if ((O == 2 || O == 4) && DiffersByValue(GetStatementObjectNode(info), object.GetURI()))
                    differs = true;
                if (differs)
                    statement.SetObjectChangedFlag(true);
            }
        }
    }
}

// --- in-place update ---

void QoRDFXMLWriter::RewriteIdentification(const QoRDFResource& resource, QoXMLData* node, int presentKind)
{
    if (!node || identifications.count(node))
        return;
    QoXMLData* element = presentKind == 0 ? node : node->GetParent();
    if (!element)
        return;
    const int kind = resource.GetKind();
    if (kind == QoRDFResource::KIND_URI || kind == QoRDFResource::KIND_NODE_ID)
    {
        const bool uri = kind == QoRDFResource::KIND_URI;
        const int wanted = uri ? 1 : 3;
        QoXMLData* attribute = presentKind == 0 ? nullptr : node;
        if (presentKind != wanted)
        {
            const QoString name = QName(uri ? rdfAboutName : rdfNodeIDName, element, true);
            if (!attribute)
                attribute =
                    InsertAttributeFirst(element, new QoXMLDataAttr(name.c_str(), u"", element->GetStore()));
            else
                attribute->SetName(name.c_str());
            identifications[node] = Identification{element, attribute, wanted};
        }
        if (uri)
            attribute->SetText(RelativeReference(resource, attribute).c_str());
        else
            attribute->SetText(EscapedAttributeValue(resource.GetNodeID().c_str()).c_str());
        return;
    }
    if (presentKind == 0)
        return;
    identifications[node] = Identification{element, element, 0};
    Detach(node);
}

void QoRDFXMLWriter::RewriteReference(const QoRDFResource& resource, QoXMLData* node)
{
    // A property element with property attributes is recorded as a whole: its rdf:resource or
    // rdf:nodeID attribute is the reference.
    if (node && node->IsElement())
    {
        QoXMLData* reference = nullptr;
        for (QoXMLDataKindIterator it = node->BeginChildrenOfKind(QoXMLDataKind::Attribute); !it.IsEnd();
             it.Next())
        {
            const std::u16string_view local = View(it.Node()->GetLocalName());
            if (View(it.Node()->GetNamespaceURI()) == QoRDFVocabularyRDF::psz_Namespace &&
                (local == u"resource" || local == u"nodeID"))
                reference = it.Node();
        }
        node = reference;
    }
    if (!node || rewrittenReferences.count(node))
        return;
    rewrittenReferences.insert(node);
    QoXMLData* element = node->GetParent();
    if (resource.GetKind() == QoRDFResource::KIND_NODE_ID)
    {
        node->SetName(QName(rdfNodeIDName, element, true).c_str());
        node->SetText(EscapedAttributeValue(resource.GetNodeID().c_str()).c_str());
    }
    else
    {
        node->SetName(QName(rdfResourceName, element, true).c_str());
        node->SetText(RelativeReference(resource, node).c_str());
    }
}

void QoRDFXMLWriter::UpdateInPlace()
{
    for (const QoRDFStatement& entry : statements)
    {
        QoRDFStatement statement = entry;
        QoSymbol info = statement.GetSourceInfo();
        if (info.IsNull())
        {
            // Collection marks of the statements written as new.
            const QoRDFResource subject = statement.GetSubject();
            if (GetMark(subject, MARK_COLLECTION_VISITED))
                continue;
            const QoRDFResource predicate = statement.GetPredicate();
            const QoRDFResource object = statement.GetObjectIfResource();
            if (predicate.IsSame(rdfFirst) && !rdfFirst.IsNull())
            {
                if (object.IsNull() || GetMark(subject, MARK_PROPER_FIRST) ||
                    subject.GetStatements().size() != 2)
                    SetMark(subject, MARK_COLLECTION_VISITED, true);
                else
                    SetMark(subject, MARK_PROPER_FIRST, true);
            }
            else if (predicate.IsSame(rdfRest) && !rdfRest.IsNull())
            {
                if (IsProperRest(subject) || object.IsNull())
                    SetMark(subject, MARK_COLLECTION_VISITED, true);
                else if (IsAnonymous(object) || object.IsSame(rdfNil))
                    SetProperRest(subject, true);
                else
                    SetMark(subject, MARK_COLLECTION_VISITED, true);
            }
            continue;
        }
        const unsigned S = GetStatementSubjectForm(info);
        const unsigned P = GetStatementPredicateForm(info);
        const unsigned O = GetStatementObjectForm(info);
        const QoRDFResource subject = statement.GetSubject();
        if (statement.IsSubjectSideChanged())
        {
            QoXMLData* node = GetStatementSubjectNode(info);
            if (S == 1)
                RewriteIdentification(subject, node, 2);
            else if (S == 2)
                RewriteIdentification(subject, node, 3);
            else if (S == 3)
                RewriteIdentification(subject, node, 1);
            else if (S == 4)
                RewriteIdentification(subject, node, 0);
            else if (S == 8)
                RewriteReference(subject, node);
            else if (S == 10 && node && !rewrittenReferences.count(node))
            {
                rewrittenReferences.insert(node);
                node->SetText(EscapedAttributeValue(ReificationID(subject, node).c_str()).c_str());
            }
            statement.SetMovedByMerge(false);
        }
        if (statement.IsPredicateSideChanged())
        {
            if (QoXMLData* property = GetStatementPredicateNode(info))
                property->SetName(
                    QName(statement.GetPredicate().GetURI(), property, property->IsAttribute()).c_str());
            statement.SetPredicateChangedFlag(false);
        }
        if (statement.IsObjectSideChanged() || O == 1)
        {
            QoXMLData* property = GetStatementPredicateNode(info);
            const QoRDFResource object = statement.GetObjectIfResource();
            const int32_t K = statement.GetObjectCategory();
            bool nested = false;
            if (O == 1 && property)
            {
                if (!object.IsNull())
                {
                    if (QoXMLData* old = GetStatementObjectNode(info))
                        DeleteNode(old);
                    WriteObject(statement, property, info, nested);
                }
                else if (K == 2)
                {
                    if (QoXMLData* old = GetStatementObjectNode(info))
                        DeleteNode(old);
                    WriteXMLLiteral(statement, property, info);
                }
                else
                    WriteLiteral(statement, property, info);
            }
            else if (!object.IsNull())
            {
                QoXMLData* node = GetStatementObjectNode(info);
                if (P == 2)
                {
                    if (QoXMLData* element = GetStatementSubjectElement(info))
                        element->SetName(QName(object.GetURI(), element, false).c_str());
                }
                else if (O == 2)
                    RewriteIdentification(object, node, 2);
                else if (O == 4)
                    RewriteIdentification(object, node, 1);
                else if (O == 3)
                    RewriteIdentification(object, node, 3);
                else if (O == 5)
                    RewriteIdentification(object, node, 0);
                else if (O == 9)
                    RewriteReference(object, node);
                else if ((O == 11 || O == 12) && node)
                {
                    if (object.GetKind() == QoRDFResource::KIND_NODE_ID)
                    {
                        node->SetName(QName(rdfNodeIDName, node->GetParent(), true).c_str());
                        node->SetText(EscapedAttributeValue(object.GetNodeID().c_str()).c_str());
                        SetStatementObjectForm(info, 12, true);
                    }
                    else
                    {
                        node->SetName(QName(rdfResourceName, node->GetParent(), true).c_str());
                        node->SetText(RelativeReference(object, node).c_str());
                        SetStatementObjectForm(info, 11, true);
                    }
                }
            }
            else if (property && K == 2)
                WriteXMLLiteral(statement, property, info);
            else if (property)
                WriteLiteral(statement, property, info);
            statement.SetObjectChangedFlag(false);
        }
        statement.SetSubjectChangedFlag(false);
        statement.SetSourceInfo(info);
    }
    ClearScratch();
    rewrittenReferences.clear();
}

// An rdf:li element stands for the membership property of its place among the rdf:li elements of
// its node element. Where the XML of removed statements or renamed elements went before it, that
// place gives another number: such an element is named after its own predicate.
void QoRDFXMLWriter::NumberListItems()
{
    std::unordered_map<const QoXMLData*, const QoSymbol*> items;
    std::vector<QoXMLData*> parents;
    for (const QoRDFStatement& statement : statements)
    {
        const QoSymbol& info = statement.GetSourceInfo();
        if (info.IsNull())
            continue;
        // Property elements of every kind; not those recorded in an entity's content.
        const unsigned P = GetStatementPredicateForm(info);
        QoXMLData* property = GetStatementPredicateNode(info);
        if (P < 4 || P > 8 || P == 5 || !IsListItemElement(property) || IsDead(property))
            continue;
        items.emplace(property, &statement.GetPredicate().GetURI());
        parents.push_back(property->GetParent());
    }
    if (items.empty())
        return;
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    const std::u16string_view rdf = QoRDFVocabularyRDF::psz_Namespace;
    for (QoXMLData* parent : parents)
    {
        if (!parent)
            continue;
        unsigned number = 0;
        for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* child = pos->node;
            if (!IsListItemElement(child))
                continue;
            ++number;
            auto found = items.find(child);
            if (found == items.end())
                continue;
            const std::u16string_view predicate = View(*found->second);
            std::u16string expected(rdf);
            expected += u'_';
            for (const char digit : std::to_string(number))
                expected += static_cast<char16_t>(digit);
            if (predicate == expected)
                continue;
            child->SetName(QName(*found->second, child, false).c_str());
            // No longer an rdf:li, it leaves the count.
            --number;
        }
    }
}

void QoRDFXMLWriter::FindCollections()
{
    for (const QoRDFStatement& statement : statements)
    {
        if (!statement.GetSourceInfo().IsNull() || rdfFirst.IsNull() ||
            !statement.GetPredicate().IsSame(rdfFirst))
            continue;
        const QoRDFResource start = statement.GetSubject();
        if (GetMark(start, MARK_COLLECTION_VISITED) || !GetMark(start, MARK_PROPER_FIRST) ||
            !IsProperRest(start))
            continue;
        bool result = false;
        QoRDFResource node = start;
        std::vector<QoRDFResource> path;
        for (;;)
        {
            // A list node's statements are ordered by predicate: rdf:first, then rdf:rest.
            const QoRDFStatementSet& set = node.GetStatements();
            if (set.size() != 2)
            {
                result = false;
                break;
            }
            node = std::next(set.begin())->GetObjectIfResource();
            if (node.IsNull())
            {
                result = false;
                break;
            }
            if (GetMark(node, MARK_COLLECTION_VISITED))
            {
                result = GetMark(node, MARK_HEADS_COLLECTION);
                break;
            }
            SetMark(node, MARK_COLLECTION_VISITED, true);
            if (!GetMark(node, MARK_PROPER_FIRST) || !IsProperRest(node))
            {
                result = false;
                break;
            }
            path.push_back(node);
        }
        // The nodes passed on the way head the rest of the same list.
        for (const QoRDFResource& passed : path)
            SetMark(passed, MARK_HEADS_COLLECTION, result);
        SetMark(start, MARK_COLLECTION_VISITED, true);
        SetMark(start, MARK_HEADS_COLLECTION, result);
    }
}

void QoRDFXMLWriter::RenameResourceElements()
{
    // The statements that kept their XML renamed the elements they lie in; a renamed resource may
    // have an element that none of them lies in (all its statements are new).
    for (const QoRDFResource& resource : repository->GetResources())
    {
        if (!resource.IsURIChanged())
            continue;
        const QoSymbol info = resource.GetSourceInfo();
        QoXMLData* node = GetResourceNode(info);
        const unsigned form = GetResourceForm(info);
        if (!node || IsDead(node) || form < 1 || form > 4)
            continue;
        RewriteIdentification(resource, node, form == 1 ? 2 : form == 2 ? 3 : form == 3 ? 1 : 0);
    }
}

void QoRDFXMLWriter::FollowIdentifications()
{
    if (identifications.empty())
        return;
    for (const QoRDFStatement& entry : statements)
    {
        QoRDFStatement statement = entry;
        QoSymbol info = statement.GetSourceInfo();
        if (info.IsNull())
            continue;
        bool changed = false;
        if (auto found = identifications.find(GetStatementSubjectNode(info)); found != identifications.end())
        {
            SetStatementSubjectNode(info, found->second.node, true);
            SetStatementSubjectForm(info,
                                    found->second.kind == 0   ? 4
                                    : found->second.kind == 1 ? 3
                                                              : 2,
                                    true);
            changed = true;
        }
        if (auto found = identifications.find(GetStatementObjectNode(info)); found != identifications.end())
        {
            SetStatementObjectNode(info, found->second.node, true);
            SetStatementObjectForm(info, found->second.kind == 0 ? 5 : found->second.kind == 1 ? 4 : 3, true);
            changed = true;
        }
        if (changed)
            statement.SetSourceInfo(info);
    }
    for (const QoRDFResource& resource : repository->GetResources())
    {
        QoSymbol info = resource.GetSourceInfo();
        if (auto found = identifications.find(GetResourceNode(info)); found != identifications.end())
        {
            const unsigned form = found->second.kind == 0 ? 4 : found->second.kind == 1 ? 3 : 2;
            ResetResourceInfo(info);
            RecordResourceNode(info, found->second.node, form, false);
            QoRDFResource(resource).SetSourceInfo(info);
        }
    }
    identifications.clear();
}

// --- new XML ---

QoXMLData* QoRDFXMLWriter::NewAttribute(QoXMLData* element, const QoSymbol& nameURI, const QoString& value,
                                        bool first)
{
    auto* attribute =
        new QoXMLDataAttr(QName(nameURI, element, true).c_str(), value.c_str(), element->GetStore());
    return first ? InsertAttributeFirst(element, attribute) : AppendAttribute(element, attribute);
}

QoXMLData* QoRDFXMLWriter::NewNodeElement(const QoRDFResource& resource, QoXMLData* parent, QoSymbol& info,
                                          bool asObject)
{
    const int kind = resource.GetKind();
    if (kind == QoRDFResource::KIND_FRESH || resource.IsNull())
        return nullptr;
    auto* element =
        new QoXMLDataElement(QName(rdfDescriptionName, parent, false).c_str(), nullptr, parent->GetStore());
    AppendLaidOut(parent, element);
    QoXMLData* node = element;
    unsigned form = 4;
    if (kind == QoRDFResource::KIND_URI)
    {
        // The reference of the attribute is the one at its element: both have the same scope.
        node = NewAttribute(element, rdfAboutName, RelativeReference(resource, element), false);
        form = 3;
    }
    else if (kind == QoRDFResource::KIND_NODE_ID)
    {
        node =
            NewAttribute(element, rdfNodeIDName, EscapedAttributeValue(resource.GetNodeID().c_str()), false);
        form = 2;
    }
    if (asObject)
    {
        SetStatementObjectNode(info, node, true);
        SetStatementObjectForm(info, form + 1, true);
    }
    else
    {
        SetStatementSubjectNode(info, node, true);
        SetStatementSubjectForm(info, form, true);
    }
    QoSymbol resourceInfo = resource.GetSourceInfo();
    RecordResourceNode(resourceInfo, node, form, false);
    QoRDFResource(resource).SetSourceInfo(resourceInfo);
    return element;
}

QoXMLData* QoRDFXMLWriter::LiveResourceElement(const QoRDFResource& resource) const
{
    const QoSymbol info = resource.GetSourceInfo();
    QoXMLData* node = GetResourceNode(info);
    if (!node || IsDead(node))
        return nullptr;
    return GetResourceElement(info);
}

bool QoRDFXMLWriter::IsPutOff(const QoRDFStatement& statement) const
{
    const QoRDFResource subject = statement.GetSubject();
    return IsAnonymous(subject) && GetMark(subject, MARK_REFERENCED_ONCE) && !LiveResourceElement(subject);
}

void QoRDFXMLWriter::KeepSubjectElement(const QoSymbol& info)
{
    QoXMLData* element = GetStatementSubjectElement(info);
    // The statements of one subject mostly follow each other: the set is asked once for them.
    if (element && element != lastKept && element->GetParent() == root)
    {
        keep.insert(element);
        lastKept = element;
    }
}

void QoRDFXMLWriter::WriteStatement(QoRDFStatement statement, bool& nestedAnonymous)
{
    const QoRDFResource subject = statement.GetSubject();
    const QoRDFResource object = statement.GetObjectIfResource();
    if (!rdfType.IsNull() && statement.GetPredicate().IsSame(rdfType) && !object.IsNull())
    {
        for (const QoRDFStatement& other : subject.GetStatements())
        {
            if (!other.IsSame(statement) && other.GetPredicate().IsSame(rdfType) &&
                other.GetObjectIfResource().IsSame(object) && !other.GetSourceInfo().IsNull())
            {
                KeepSubjectElement(other.GetSourceInfo());
                return;
            }
        }
    }
    QoSymbol info;
    info._SetImpl(new QoRDFXMLStatementInfoImpl());
    QoXMLData* subjectElement = nullptr;
    const QoSymbol subjectInfo = subject.GetSourceInfo();
    if (QoXMLData* node = GetResourceNode(subjectInfo); node && !IsDead(node))
    {
        SetStatementSubjectNode(info, node, true);
        SetStatementSubjectForm(info, GetResourceForm(subjectInfo), true);
        subjectElement = GetResourceElement(subjectInfo);
    }
    else
        subjectElement = NewNodeElement(subject, root, info, false);
    if (!subjectElement)
        return;
    auto* property =
        new QoXMLDataElement(QName(statement.GetPredicate().GetURI(), subjectElement, false).c_str(), nullptr,
                             subjectElement->GetStore());
    AppendLaidOut(subjectElement, property);
    SetStatementPredicateNode(info, property, true);
    SetStatementPredicateForm(info, 4, true);
    WriteObject(statement, property, info, nestedAnonymous);
    statement.SetSubjectChangedFlag(false);
    statement.SetPredicateChangedFlag(false);
    statement.SetObjectChangedFlag(false);
    statement.SetSourceInfo(info);
    KeepSubjectElement(info);
}

void QoRDFXMLWriter::WriteObject(const QoRDFStatement& statement, QoXMLData* property, QoSymbol& info,
                                 bool& nestedAnonymous)
{
    const int32_t K = statement.GetObjectCategory();
    if (K == 2)
    {
        WriteXMLLiteral(statement, property, info);
        return;
    }
    if (K == QoRDFStatement::OBJECT_LITERAL)
    {
        WriteLiteral(statement, property, info);
        return;
    }
    const QoRDFResource object = statement.GetObjectIfResource();
    if (object.IsNull())
        return;
    if (!NestingFits(property))
    {
        WriteReference(object, property, info, nestedAnonymous);
        return;
    }
    // Only an anonymous head: a list whose head has a name of its own, or is referred to twice,
    // would be written once per reference and lose its identity.
    if (GetMark(object, MARK_HEADS_COLLECTION) && IsAnonymous(object))
    {
        WriteCollection(object, property, info, nestedAnonymous);
        return;
    }
    if (NewNodeElement(object, property, info, true) && IsAnonymous(object))
        nestedAnonymous = true;
}

void QoRDFXMLWriter::WriteReference(const QoRDFResource& object, QoXMLData* property, QoSymbol& info,
                                    bool& nestedAnonymous)
{
    if (object.GetKind() == QoRDFResource::KIND_FRESH)
        return;
    if (IsAnonymous(object))
    {
        // Named, it is written with an element of its own at the top level: its statements, put
        // off until now, get another pass.
        SetMark(object, MARK_REFERENCED_ONCE, true);
        AssignBlankNodeID(object);
        nestedAnonymous = true;
    }
    QoXMLData* attribute = nullptr;
    unsigned form = 11;
    if (object.GetKind() == QoRDFResource::KIND_NODE_ID)
    {
        attribute =
            NewAttribute(property, rdfNodeIDName, EscapedAttributeValue(object.GetNodeID().c_str()), false);
        form = 12;
    }
    else
        attribute = NewAttribute(property, rdfResourceName, RelativeReference(object, property), false);
    SetStatementObjectNode(info, attribute, true);
    SetStatementObjectForm(info, form, true);
}

void QoRDFXMLWriter::WriteLiteral(const QoRDFStatement& statement, QoXMLData* property, QoSymbol& info)
{
    QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
    QoXMLData* recorded = GetStatementObjectNode(info);
    if (recorded && (!recorded->IsAttribute() || recorded->GetParent() != property))
        recorded = nullptr;
    const bool recordedIsLanguage = recorded && View(recorded->GetName()) == u"xml:lang";
    QoXMLData* objectNode = nullptr;
    if (literal.GetKind() == QoRDFLiteral::KIND_TYPED)
    {
        const QoString value = EscapedAttributeValue(literal.GetDatatype().c_str());
        if (recorded && !recordedIsLanguage)
        {
            recorded->SetText(value.c_str());
            objectNode = recorded;
        }
        else
            objectNode = NewAttribute(property, rdfDatatypeName, value, true);
        if (recordedIsLanguage)
            DeleteNode(recorded);
    }
    else
    {
        if (recorded && !recordedIsLanguage)
        {
            DeleteNode(recorded);
            recorded = nullptr;
        }
        const QoSymbol language =
            literal.GetKind() == QoRDFLiteral::KIND_LANGUAGE ? literal.GetLanguage() : QoSymbol();
        const std::optional<QoString> inScope = InScopeLanguage(property->GetParent());
        const std::u16string_view wanted = View(language);
        const std::u16string_view present = inScope ? inScope->View() : std::u16string_view();
        if (wanted != present)
        {
            QoXMLData* attribute = recorded ? recorded : property->FindAttribute(u"xml:lang");
            const QoString value = EscapedAttributeValue(language.c_str());
            if (attribute)
                attribute->SetText(value.c_str());
            else
                attribute = InsertAttributeFirst(
                    property, new QoXMLDataAttr(u"xml:lang", value.c_str(), property->GetStore()));
            objectNode = attribute;
        }
        else if (QoXMLData* own = recorded ? recorded : property->FindAttribute(u"xml:lang"))
            // The language around the element is the literal's: an xml:lang of the element's own
            // (left from an object of another kind) would give it another.
            DeleteNode(own);
    }
    const QoString text = EscapedContent(literal.GetText().c_str());
    if (property->HasChildren())
    {
        // The literal was read from all the character data of the element, joined: the first text
        // takes the new text, the other texts and the CDATA sections go; comments stay.
        QoXMLData* textNode = nullptr;
        std::vector<QoXMLData*> others;
        for (QoXMLDataChildPos pos = property->BeginChildren(); !property->IsEnd(pos); pos = pos->next)
        {
            const int32_t kind = pos->node ? pos->node->GetKind() : 0;
            if (kind == QoXMLDataKind::Text && !textNode)
                textNode = pos->node;
            else if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
                others.push_back(pos->node);
        }
        if (!textNode && !others.empty() && !text.IsEmpty())
        {
            textNode = new QoXMLDataText(text.c_str(), property->GetStore());
            property->InsertChild(PositionOf(others.front()), textNode);
        }
        for (QoXMLData* other : others)
            property->EraseChild(PositionOf(other));
        if (textNode)
            textNode->SetText(text.c_str());
        else if (!text.IsEmpty())
        {
            textNode = new QoXMLDataText(text.c_str(), property->GetStore());
            property->AppendChild(textNode);
        }
        // An attribute added above leaves the text the element held itself, which the text node
        // now holds.
        property->SetText(u"");
        if (!objectNode)
            objectNode = textNode;
    }
    else
        property->SetText(text.c_str());
    SetStatementObjectNode(info, objectNode, true);
    SetStatementObjectForm(info, 13, true);
}

void QoRDFXMLWriter::WriteXMLLiteral(const QoRDFStatement& statement, QoXMLData* property, QoSymbol& info)
{
    QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
    // Parsed apart first: a failed parse must not cost the property element its children.
    QoXMLDataXMLDocStructFragment content(property->GetStore());
    QoXMLScannerDriver driver(true);
    const char16_t* text = literal.GetText().c_str();
    if (!driver.ParseStringIntoXMLDataByKind(&content, text ? text : u"",
                                             QoXMLScannerDriver::ModeExternalEntity, nullptr, false, false))
    {
        // Written as it stands, so that nothing of the literal is cut off.
        AddProblem(context, statement, QoRDFProblemEntry::KIND_WARNING, IDS_RDF_WRITER_MALFORMED_XML_LITERAL,
                   statement, nullptr);
        WriteLiteral(statement, property, info);
        return;
    }
    QoXMLData* attribute = NewAttribute(property, rdfParseTypeName, QoString(u"Literal"), true);
    if (content.HasChildren())
    {
        if (!View(property->GetText()).empty())
        {
            property->AppendChild(new QoXMLDataText(property->GetText(), property->GetStore()));
            property->SetText(u"");
        }
        property->MoveChildrenFrom(nullptr, &content, content.BeginChildren(), nullptr, nullptr, false);
    }
    else if (!View(content.GetText()).empty())
        property->SetText(content.GetText());
    SetStatementObjectNode(info, attribute, true);
    SetStatementObjectForm(info, 14, true);
}

void QoRDFXMLWriter::WriteCollection(const QoRDFResource& head, QoXMLData* property, QoSymbol& info,
                                     bool& nestedAnonymous)
{
    QoRDFResource node = head;
    bool first = true;
    while (!node.IsNull() && !node.IsSame(rdfNil) && node.GetStatements().size() == 2)
    {
        QoRDFStatement firstStatement = *node.GetStatements().begin();
        QoRDFStatement restStatement = *std::next(node.GetStatements().begin());
        QoSymbol listInfo;
        listInfo._SetImpl(new QoRDFXMLStatementInfoImpl());
        SetStatementSubjectNode(listInfo, property, true);
        SetStatementSubjectForm(listInfo, first ? 6 : 9, true);
        SetStatementPredicateForm(listInfo, 9, true);
        const QoRDFResource item = firstStatement.GetObjectIfResource();
        if (NewNodeElement(item, property, listInfo, true) && IsAnonymous(item))
            nestedAnonymous = true;
        firstStatement.SetSourceInfo(listInfo);
        QoSymbol restInfo;
        restInfo._SetImpl(new QoRDFXMLStatementInfoImpl());
        SetStatementSubjectNode(restInfo, property, true);
        SetStatementSubjectForm(restInfo, first ? 6 : 9, true);
        SetStatementPredicateForm(restInfo, 10, true);
        SetStatementObjectForm(restInfo, 10, true);
        restStatement.SetSourceInfo(restInfo);
        node = restStatement.GetObjectIfResource();
        first = false;
    }
    QoXMLData* attribute = NewAttribute(property, rdfParseTypeName, QoString(u"Collection"), true);
    SetStatementObjectNode(info, attribute, true);
    SetStatementObjectForm(info, 7, true);
    SetStatementPredicateForm(info, 8, true);
}

void QoRDFXMLWriter::WriteNewStatements()
{
    const QoSymbol& mainDocument = repository->GetMainDocument();
    std::vector<size_t> candidates;
    for (size_t i = 0; i < statements.size(); ++i)
    {
        const QoRDFStatement& statement = statements[i];
        if (!statement.GetSourceInfo().IsNull())
        {
            KeepSubjectElement(statement.GetSourceInfo());
            continue;
        }
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE ||
            statement.GetDocument().Compare(mainDocument) != 0)
            continue;
        candidates.push_back(i);
    }
    std::vector<size_t> pending = candidates;
    while (!pending.empty())
    {
        bool nestedAnonymous = false;
        std::vector<size_t> putOff;
        for (size_t index : pending)
        {
            const QoRDFStatement& statement = statements[index];
            // The lists of a collection were written with the statement that refers to them.
            if (!statement.GetSourceInfo().IsNull())
                continue;
            if (IsPutOff(statement))
            {
                putOff.push_back(index);
                continue;
            }
            WriteStatement(statement, nestedAnonymous);
        }
        if (putOff.empty())
            break;
        if (nestedAnonymous)
        {
            // Another pass over the range from the first to the last statement put off.
            pending.clear();
            for (size_t index : candidates)
            {
                if (index >= putOff.front() && index <= putOff.back())
                    pending.push_back(index);
            }
            continue;
        }
        // What is still put off waits for a node element that no statement will nest (blank nodes
        // that refer to each other in a cycle): the first such subject gets a node ID and an
        // element of its own, so that nothing is left out.
        QoRDFResource subject = statements[putOff.front()].GetSubject();
        SetMark(subject, MARK_REFERENCED_ONCE, true);
        AssignBlankNodeID(subject);
        pending = putOff;
    }
}

void QoRDFXMLWriter::FinishResources()
{
    QoRDFRepository::Hook* hook = repository->GetHook();
    for (const QoRDFResource& resource : repository->GetResources())
    {
        if (GetMark(resource, MARK_USED))
            continue;
        if (resource.IsTopLevel())
        {
            QoXMLData* element = LiveResourceElement(resource);
            if (!element)
            {
                QoSymbol info;
                info._SetImpl(new QoRDFXMLStatementInfoImpl());
                element = NewNodeElement(resource, root, info, false);
            }
            if (element && element->GetParent() == root)
                keep.insert(element);
        }
        else if (!hook || !hook->IsBuiltInTerm(resource.GetURI()))
            AddProblem(context, resource, QoRDFProblemEntry::KIND_WARNING, IDS_RDF_WRITER_UNUSED_RESOURCE,
                       resource, nullptr);
    }
    for (const QoRDFResource& resource : repository->GetResources())
    {
        ClearScratchMarks(resource);
        QoRDFResource(resource).SetStatementsChanged(false);
        QoRDFResource(resource).SetURIChanged(false);
    }
    KeepUnchangedInclusions();
    std::vector<QoXMLData*> removed;
    for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
    {
        if (pos->node && pos->node->IsElement() && !keep.count(pos->node))
            removed.push_back(pos->node);
    }
    if (removed.empty())
        return;
    // Resources described in a removed element no longer have that description: a later write
    // must not add to it.
    const std::unordered_set<const QoXMLData*> gone(removed.begin(), removed.end());
    for (const QoRDFResource& resource : repository->GetResources())
    {
        QoSymbol info = resource.GetSourceInfo();
        const QoXMLData* top = GetResourceNode(info);
        while (top && top->GetParent() && top->GetParent() != root)
            top = top->GetParent();
        if (top && gone.count(top))
        {
            ResetResourceInfo(info);
            QoRDFResource(resource).SetSourceInfo(info);
        }
    }
    for (QoXMLData* element : removed)
    {
        EraseIndentationBefore(element);
        root->EraseChild(PositionOf(element));
    }
}

// --- inclusions ---

namespace
{
constexpr std::u16string_view XIncludeNamespace = u"http://www.w3.org/2001/XInclude";

// An xi:include element that the read resolved: the nodes it brought in are its members.
bool IsResolvedInclusion(const QoXMLData* node)
{
    if (!node || !node->IsElement())
        return false;
    const QoXMLDataDocumentContext* context = node->GetDocumentContext();
    if (!context || !context->IsExpanded() || !context->HasMembers())
        return false;
    const char16_t* ns = node->GetNamespaceURI();
    const std::u16string_view name = View(node->GetLocalName());
    return ns && XIncludeNamespace == ns && name == u"include";
}

// Every node under the members of an inclusion, nested inclusions' members included.
void CollectIncluded(const QoXMLData* node, std::unordered_set<const QoXMLData*>& nodes)
{
    std::vector<const QoXMLData*> pending{node};
    while (!pending.empty())
    {
        const QoXMLData* at = pending.back();
        pending.pop_back();
        if (!at || !nodes.insert(at).second)
            continue;
        for (QoXMLDataChildPos pos = at->BeginChildren(); !at->IsEnd(pos); pos = pos->next)
            pending.push_back(pos->node);
        if (const QoXMLDataDocumentContext* context = at->GetDocumentContext())
        {
            if (context->IsExpanded())
            {
                const QoXMLDataChildList& members = context->GetMembers();
                for (QoXMLDataChildPos pos = members.Begin(); pos != members.End(); pos = pos->next)
                    pending.push_back(pos->node);
            }
        }
    }
}

QoString MembersText(const QoXMLData* include)
{
    QoString text;
    QoXMLDataWriteOptions options(0, u"", true, false, u"\n", nullptr, false, false, 0, true);
    options.prettyPrint = false;
    long long position = 0;
    const QoXMLDataChildList& members = include->GetDocumentContext()->GetMembers();
    for (QoXMLDataChildPos pos = members.Begin(); pos != members.End(); pos = pos->next)
    {
        if (pos->node)
            pos->node->WriteXML(text, position, 0, &options);
    }
    return text;
}

// The folder part of a location ("file:///a/b/c.rdf" -> "file:///a/b/").
std::u16string_view FolderOf(std::u16string_view location)
{
    const size_t slash = location.find_last_of(u'/');
    return slash == std::u16string_view::npos ? std::u16string_view() : location.substr(0, slash + 1);
}
} // namespace

void QoRDFXMLWriter::SettleInclusions()
{
    inclusions.clear();
    std::vector<QoXMLData*> found;
    std::vector<QoXMLData*> pending{document};
    while (!pending.empty())
    {
        QoXMLData* node = pending.back();
        pending.pop_back();
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            if (IsResolvedInclusion(pos->node))
                found.push_back(pos->node);
            else if (pos->node && pos->node->IsElement())
                pending.push_back(pos->node);
        }
    }
    if (found.empty())
        return;
    // An href is relative to the document: written into another folder, it would name other files.
    const QoXMLDataStore* store = document->GetStore();
    const char16_t* base = store ? store->GetBaseURI() : nullptr;
    const std::u16string_view baseText = base ? View(base) : std::u16string_view();
    const bool moved = baseText.empty() || FolderOf(baseText) != FolderOf(View(outputLocation.c_str()));

    // What the statements and resources that changed since the read were read from.
    std::unordered_set<const QoXMLData*> touched;
    const auto touch = [&](const QoSymbol& info)
    {
        if (info.IsNull())
            return;
        for (QoXMLData* node : {GetStatementSubjectNode(info), GetStatementPredicateNode(info),
                                GetStatementObjectNode(info)})
        {
            if (node)
                touched.insert(node);
        }
    };
    for (const QoRDFStatement& statement : statements)
    {
        const QoRDFResource subject = statement.GetSubject();
        const QoRDFResource object = statement.GetObjectIfResource();
        const bool literalChanged = statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL &&
                                    QoRDFLiteral::Of(statement.GetObject()).IsChanged();
        if (statement.IsSubjectChangedFlag() || statement.IsPredicateSideChanged() ||
            statement.IsObjectSideChanged() || statement.IsMovedByMerge() || subject.IsStatementsChanged() ||
            subject.IsURIChanged() || (!object.IsNull() && object.IsURIChanged()) || literalChanged ||
            statement.GetSourceInfo().IsNull())
            touch(statement.GetSourceInfo());
    }
    for (const QoRDFStatement& statement : repository->GetRemovedStatements())
        touch(statement.GetSourceInfo());
    for (const QoRDFResource& resource : repository->GetResources())
    {
        if (resource.IsStatementsChanged() || resource.IsURIChanged())
        {
            if (QoXMLData* node = GetResourceNode(resource.GetSourceInfo()))
                touched.insert(node);
        }
    }

    // Outer inclusions first: an inner one is looked at only once its outer one is replaced.
    for (size_t i = 0; i < found.size(); ++i)
    {
        QoXMLData* include = found[i];
        std::unordered_set<const QoXMLData*> inside;
        const QoXMLDataChildList& members = include->GetDocumentContext()->GetMembers();
        for (QoXMLDataChildPos pos = members.Begin(); pos != members.End(); pos = pos->next)
            CollectIncluded(pos->node, inside);
        const bool changed =
            moved || std::any_of(inside.begin(), inside.end(), [&](const QoXMLData* node) { return touched.count(node); });
        if (!changed)
        {
            inclusions.emplace_back(include, MembersText(include));
            continue;
        }
        // The nodes it brought in take its place; inclusions among them are looked at in turn.
        std::vector<QoXMLData*> taken;
        for (QoXMLDataChildPos pos = members.Begin(); pos != members.End(); pos = pos->next)
            if (pos->node && !pos->node->IsAttribute())
                taken.push_back(pos->node);
        InlineInclusion(include);
        for (QoXMLData* node : taken)
        {
            if (IsResolvedInclusion(node))
                found.push_back(node);
            std::vector<QoXMLData*> below{node};
            while (!below.empty())
            {
                QoXMLData* at = below.back();
                below.pop_back();
                if (!at)
                    continue;
                for (QoXMLDataChildPos pos = at->BeginChildren(); !at->IsEnd(pos); pos = pos->next)
                {
                    if (IsResolvedInclusion(pos->node))
                        found.push_back(pos->node);
                    else if (pos->node && pos->node->IsElement())
                        below.push_back(pos->node);
                }
            }
        }
    }
}

void QoRDFXMLWriter::InlineInclusion(QoXMLData* include)
{
    QoXMLData* parent = include->GetParent();
    const QoXMLDataChildPos at = PositionOf(include);
    if (!parent || !at)
        return;
    // A text brought in by parse="text" holds the characters of the file; a text node of the tree
    // holds them as they are written in XML. A parse the element does not state may be the DTD's
    // default, an attribute among the members.
    QoXMLDataDocumentContext* context = include->GetDocumentContext();
    QoXMLData* parse = nullptr;
    for (QoXMLDataKindIterator it = include->BeginChildrenOfKind(QoXMLDataKind::Attribute); !parse && !it.IsEnd();
         it.Next())
        if (View(it.Node()->GetName()) == u"parse")
            parse = it.Node();
    for (QoXMLDataChildPos pos = context->GetMembers().Begin(); !parse && pos != context->GetMembers().End();
         pos = pos->next)
        if (pos->node && pos->node->IsAttribute() && View(pos->node->GetName()) == u"parse")
            parse = pos->node;
    const bool asText = parse && View(parse->GetValue()) == u"text";
    std::vector<QoXMLData*> taken;
    for (QoXMLDataChildPos pos = context->GetMembers().Begin(); pos != context->GetMembers().End(); pos = pos->next)
    {
        QoXMLData* node = pos->node;
        // An attribute among the members is one the DTD defaulted on xi:include itself: it goes
        // with the element, it is nothing the inclusion brought in.
        if (!node || node->IsAttribute())
            continue;
        pos->node = nullptr;
        if (asText && node->GetKind() == QoXMLDataKind::Text)
        {
            std::u16string escaped;
            for (const char16_t c : View(node->GetValue()))
            {
                switch (c)
                {
                case u'&': escaped += u"&amp;"; break;
                case u'<': escaped += u"&lt;"; break;
                case u'>': escaped += u"&gt;"; break;
                case u'\r': escaped += u"&#13;"; break;
                default: escaped += c;
                }
            }
            node->SetText(escaped.c_str());
        }
        parent->InsertChild(at, node);
        taken.push_back(node);
    }
    context->SetExpanded(false);
    parent->EraseChild(PositionOf(include));
    // An included element of simple content holds its text twice: as its own text, and as the text
    // child that the copy made of it (the node the statements were read from). Written out, the text
    // would appear twice: the child stays.
    std::vector<QoXMLData*> pending(taken.begin(), taken.end());
    while (!pending.empty())
    {
        QoXMLData* node = pending.back();
        pending.pop_back();
        if (!node || !node->IsElement())
            continue;
        bool textChild = false;
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            const int32_t kind = pos->node ? pos->node->GetKind() : 0;
            textChild = textChild || kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData;
            if (pos->node && pos->node->IsElement())
                pending.push_back(pos->node);
        }
        if (textChild && node->GetText()[0] != 0)
            node->SetTextN(u"", 0);
    }
}

void QoRDFXMLWriter::KeepUnchangedInclusions()
{
    for (auto& [include, text] : inclusions)
    {
        // The run changed what it brought in after all (a case the check before did not see): its
        // nodes are written in its place, so that nothing of the model is lost.
        if (MembersText(include) != text)
        {
            InlineInclusion(include);
            continue;
        }
        if (include->GetParent() == root)
            keep.insert(include);
    }
    inclusions.clear();
}
