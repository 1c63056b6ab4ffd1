/*
 * Resolves XInclude elements in an information set by hanging copies of the included nodes on each
 * include, which itself stays in the tree. ProcessXIncludes opens a pass, ProcessDocument takes
 * the includes registered in the document's store, and ProcessInclude reads one include, lets
 * IncludeText or IncludeXML gather results, then attaches them as members. An included document is
 * prepared, with its own includes resolved, before anything is copied from it. All passes share
 * one run state, which carries the stack of open includes for loop detection and the budget of
 * copied nodes. Failures travel as exceptions up to ProcessXIncludes, while missing resources can
 * be replaced by a fallback.
 */
#include "Libs/QoXMLValidator/src/infoset/QoXMLValXInclude.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetBuilder.h"
#include "Libs/QoXMLValidator/src/infoset/QoXPointer.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataCopyMap.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/resolver/QoIORecoderOptions.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "resources/resource.h"

namespace qoxinclude_detail
{
// A walk over items, standing on its first item.
QoInfoset_InformationItemIterator Started(QoInfoset_InformationItemIterator walk)
{
    walk.First();
    return walk;
}

constexpr const char16_t* SourceUnit = u"libs\\qoxmlvalidator\\src\\infoset\\QoXMLValXInclude";

// One set of limits serves the whole process. It is returned by mutable reference so that
// SetXIncludeLimits can assign to it.
QoXIncludeLimits& Limits()
{
    static QoXIncludeLimits limits;
    return limits;
}

// What one run shares across the documents it includes: the includes under way (innermost last)
// and the budget of copied nodes. The outermost pass starts it afresh.
struct RunState
{
    // Element nodes of the open includes, not owned. ProcessInclude searches it for loops and uses
    // its size as the nesting depth.
    std::vector<QoXMLData*> includeStack;
    // How many PassScope objects are alive; a value above 1 means that a pass runs inside another
    // one.
    uint32_t activePasses = 0;
    // Nodes written in the documents counted so far, which is the base that Budget multiplies.
    uint64_t sourceNodes = 0;
    // Nodes charged since the outermost pass began. Nothing is taken off again when an inclusion
    // fails later.
    uint64_t copiedNodes = 0;
    // Documents already added to sourceNodes, told apart by address.
    std::set<const QoXMLData*> countedDocuments;
};

RunState& Run()
{
    static RunState state;
    return state;
}

// Marks a pass as running for as long as the object lives, also when an exception ends it. Only
// the first scope clears the state: the count goes from 0 to 1 and the old run is forgotten, while
// a nested pass goes from 1 to 2 and keeps the stack, so that a loop from one document through
// another and back is still found.
class PassScope
{
public:
    PassScope()
    {
        RunState& run = Run();
        if (run.activePasses++ == 0)
        {
            run.includeStack.clear();
            run.sourceNodes = 0;
            run.copiedNodes = 0;
            run.countedDocuments.clear();
        }
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;
    ~PassScope() { --Run().activePasses; }
};

// Keeps an include on the stack exactly while ProcessInclude works on it. The destructor pops on a
// thrown failure too, so a failed include is not mistaken for an open one later.
class StackEntry
{
public:
    explicit StackEntry(QoXMLData* include) { Run().includeStack.push_back(include); }
    StackEntry(const StackEntry&) = delete;
    StackEntry& operator=(const StackEntry&) = delete;
    ~StackEntry() { Run().includeStack.pop_back(); }
};

// Turns null into an empty view, so a missing string and an empty one look alike to the caller.
// Where the difference counts, as for the parse attribute, the item is tested with IsNull first.
// The view borrows the text.
std::u16string_view TextOf(const char16_t* text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// Decides by namespace name rather than by prefix, so a document may bind any prefix to the
// XInclude namespace.
bool IsXInclude(const QoInfoset_InformationItem& item)
{
    return item.IsOfType(QoInfoset_InformationItem::GetElementItemType()) &&
           TextOf(item.GetNamespaceName()) == QoXMLValInfosetBuilder::XIncludeNamespace;
}

QoSymbol Wrap(const QoInfoset_InformationItem& item)
{
    QoSymbol out;
    if (!item.IsNull())
        QoInfoset_WrapperSymbolImpl::Create(out, item);
    return out;
}

QoSymbol TextSymbol(std::u16string_view text)
{
    return QoSymbol(std::u16string(text));
}

// The line is passed in by the caller so that the record names the place that found the error.
// Callers depend on this not returning: several go on without a return statement after it.
[[noreturn]] void Raise(QoXMLValInfosetBuilder& builder, int32_t kind, int32_t line,
                        const QoXMLValidatorExceptionValue& value, const QoInfoset_InformationItem& item)
{
    RaiseValidationError(kind, SourceUnit, line, u"", value, builder.GetValidator(), item, nullptr);
}

// Records the problem and returns, so that processing goes on; this is how a failure covered by a
// fallback is reported.
void Warn(QoXMLValInfosetBuilder& builder, int32_t kind, int32_t line,
          const QoXMLValidatorExceptionValue& value, const QoInfoset_InformationItem& item)
{
    builder.GetValidator()->AddWarningRecord(QoXMLValidatorException(
        kind, SourceUnit, line, u"", value, builder.GetValidator(), item, GetUnknownNodeMarker()));
}

// Included copies get the include's parent as their own, so the climb from a copy ends at the
// including document, not at the document it was copied from.
QoXMLData* DocumentRoot(QoXMLData* node)
{
    while (node != nullptr && node->GetParent() != nullptr)
        node = node->GetParent();
    return node;
}

// Null when the validator has no owner or the owner's dependencies are not a file storage. The
// loading functions then report failure, which leads to the fallback or to a resource error.
QoXMLFileStorage* StorageOf(QoXMLValInfosetBuilder& builder)
{
    QoXMLValidator* facade = builder.GetValidator()->GetOwner();
    return facade != nullptr ? dynamic_cast<QoXMLFileStorage*>(facade->GetDependencies()) : nullptr;
}

// Only the text is folded, and only the letters A to Z, so the prefix must be given in lower case:
// "HTTP:" matches the prefix "http:", but a prefix written in capitals would match nothing.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// IsRemote and IsLocal are not opposites. A relative name such as "part.xml" is neither, which is
// why Resolve tests the resolved location for being local.
bool IsRemote(std::u16string_view location)
{
    return StartsWithNoCase(location, u"http:") || StartsWithNoCase(location, u"https:") ||
           StartsWithNoCase(location, u"ftp:");
}

bool IsLocal(std::u16string_view location)
{
    return StartsWithNoCase(location, u"file:") || (!location.empty() && location[0] == u'/');
}

// The location as the include's document sees it: a document that came from a remote location
// reads no local file, as for its external entities.
bool Resolve(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& include,
             std::u16string_view location, const QoString& base, QoString& resolved, QoString& errorText)
{
    QoXMLFileStorage* storage = StorageOf(builder);
    // errorText stays empty here, so the resource error that follows carries no reason.
    if (storage == nullptr)
        return false;
    const std::u16string_view from = TextOf(include.GetDocumentURI());
    // Without href the include names its own document, whatever xml:base says.
    if (location == from)
    {
        resolved = QoString(std::u16string(location).c_str());
        return true;
    }
    // An empty base is passed as null, so that "no base" is not taken for a base that happens to
    // be empty.
    storage->ResolveWithBase(resolved, std::u16string(location).c_str(),
                             base.IsEmpty() ? nullptr : base.c_str());
    // Where the document was read from decides, not its xml:base: an ontology read from a local
    // file often names its namespace's web address as its base, and stays a local document.
    if (IsRemote(from) && IsLocal(resolved.View()))
    {
        // For example, a document read over http: whose href resolves to /data/b.xml is refused.
        // The refusal counts as a resource that did not load, so a fallback may still stand in.
        errorText.FormatResource(IDS_XINCLUDE_REMOTE_INCLUDES_LOCAL, resolved.c_str());
        return false;
    }
    return true;
}

// The base URI of the include element, xml:base taken into account.
QoString BaseOf(const QoInfoset_InformationItem& item)
{
    QoString base;
    item.GetBaseURI(base, true);
    return base;
}

// The location without "file://", so that a path and a file URL of one file compare equal.
std::u16string_view WithoutFileScheme(std::u16string_view location)
{
    if (StartsWithNoCase(location, u"file://"))
        location.remove_prefix(7);
    return location;
}

// A base written relative to the base it is read against, when both are paths or share a scheme and
// authority; otherwise as it is.
QoString RelativeBase(const QoString& target, const QoString& against)
{
    // For the target /docs/parts/a.xml read against /docs/main/x/b.xml the shared folder part
    // "/docs/" is 6 long. The rest of the reading base, "main/x/b.xml", holds two slashes, so the
    // result is "../../parts/a.xml".
    const std::u16string_view to = WithoutFileScheme(target.View());
    const std::u16string_view from = WithoutFileScheme(against.View());
    const size_t toScheme = to.find(u':');
    const size_t fromScheme = from.find(u':');
    const bool toPath = !to.empty() && to[0] == u'/';
    const bool fromPath = !from.empty() && from[0] == u'/';
    // Gives up unless both are paths or both have the same scheme. The positions of the colons are
    // compared first, so the scheme texts compared after that have equal length.
    if (toPath != fromPath || (!toPath && (toScheme == std::u16string_view::npos || toScheme != fromScheme ||
                                           to.substr(0, toScheme) != from.substr(0, fromScheme))))
        return target;
    // The folders of the reading base that the target shares.
    size_t common = 0;
    // The shared length moves on only at a slash, so half a folder name is not taken as common:
    // /ab/cd and /ab/ce share "/ab/", which is 4, and not the "c" behind it.
    for (size_t i = 0; i < to.size() && i < from.size() && to[i] == from[i]; ++i)
        if (to[i] == u'/')
            common = i + 1;
    if (common == 0)
        return target;
    // Only paths below one authority are written relative.
    if (!toPath)
    {
        // Skips the three characters "://" to find the slash that ends the authority. With the
        // colon at 4 the search starts at 7; a one-letter host puts the slash at 8, so the shared
        // part must be at least 9 long. Two different hosts under one scheme stop before that and
        // keep the full target.
        const size_t authorityEnd = to.find(u'/', toScheme + 3);
        if (authorityEnd == std::u16string_view::npos || common <= authorityEnd)
            return target;
    }
    std::u16string out;
    // Each slash left in the reading base after the shared part is one folder to climb out of. Its
    // last segment has no slash behind it and adds nothing.
    for (size_t i = common; i < from.size(); ++i)
        if (from[i] == u'/')
            out += u"../";
    out += to.substr(common);
    return QoString(out.c_str());
}

// The attribute of the element with the name, set to the value (added first when missing).
void SetAttribute(QoXMLValInfosetBuilder& builder, QoXMLData* element, const char16_t* name,
                  const char16_t* value)
{
    if (QoXMLDataAttr* present = element->FindAttribute(name))
    {
        // An existing attribute keeps its place among the children and only its text changes.
        const std::u16string_view text = TextOf(value);
        present->SetTextN(text.data(), static_cast<long long>(text.size()));
        return;
    }
    QoXMLDataAttr* attribute = builder.GetFactory()->CreateNamedAttr(name, value, element->GetStore());
    element->InsertChild(element->BeginChildren(), attribute, nullptr);
}

// The nodes below the source, up to the limit (one more means "beyond").
uint64_t CountNodes(QoXMLData* source, uint64_t limit)
{
    // Starts at 1 for the source itself and uses its own stack of walks instead of recursion, so
    // depth costs heap memory and not call stack. The loop stops as soon as the count passes the
    // limit: for a limit of 10 and a source of 1000 nodes it returns 11, which is enough for
    // ChargeCopy to refuse.
    uint64_t count = 1;
    std::vector<QoXMLDataInfosetIterator> walks;
    walks.push_back(QoXMLDataInfosetIterator::ForNode(source));
    walks.back().First();
    while (!walks.empty() && count <= limit)
    {
        QoXMLDataInfosetIterator& walk = walks.back();
        if (!walk.IsValid())
        {
            walks.pop_back();
            continue;
        }
        // The walk is advanced before a nested walk is pushed. The push may move the vector's
        // elements, after which the reference to this walk must not be used.
        QoXMLData* node = walk.Current();
        walk.Next();
        ++count;
        if (node != nullptr && node->GetKind() == QoXMLDataKind::Element)
        {
            walks.push_back(QoXMLDataInfosetIterator::ForNode(node));
            walks.back().First();
        }
    }
    return count;
}

// The nodes of the data tree as written: what inclusions brought in is not counted.
uint64_t CountWrittenNodes(QoXMLData* root)
{
    // Follows the child lists of the data tree, where attributes are entries as well. The expanded
    // members of an include live in its document context and so stay out. The root must not be
    // null; CountDocument checks that.
    uint64_t count = 0;
    std::vector<QoXMLData*> pending{root};
    while (!pending.empty())
    {
        QoXMLData* node = pending.back();
        pending.pop_back();
        ++count;
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            pending.push_back(pos->node);
    }
    return count;
}

uint64_t Budget()
{
    // With a floor of 1000 and an amplification of 10, for instance, 50 source nodes allow 1000
    // copies and 500 allow 5000. The value grows during a run as further documents are counted, so
    // it is computed anew for each charge.
    const RunState& run = Run();
    return std::max(Limits().floorNodes, Limits().amplification * run.sourceNodes);
}

// Counts a document that takes part once, so that larger documents may bring in more.
void CountDocument(QoXMLData* document)
{
    RunState& run = Run();
    if (document == nullptr || !run.countedDocuments.insert(document).second)
        return;
    run.sourceNodes += CountWrittenNodes(document);
}

void ChargeCopy(QoXMLValInfosetBuilder& builder, QoXMLData* source, const QoInfoset_InformationItem& include)
{
    // Runs before the clone is made, so a copy that is too large is refused instead of built. With
    // a budget of 1000 and 990 already charged, 10 are left: a source of 10 nodes passes and one
    // of 25 is counted up to 11 and raises.
    RunState& run = Run();
    const uint64_t budget = Budget();
    // Clamped to zero, because the unsigned subtraction would otherwise wrap round to a huge
    // allowance.
    const uint64_t left = run.copiedNodes < budget ? budget - run.copiedNodes : 0;
    const uint64_t nodes = CountNodes(source, left);
    if (nodes > left)
        RaiseValidationError(
            k_Other_RecursionLimitReached, SourceUnit, __LINE__, u"xinclude_expansion_size",
            QoXMLValidatorExceptionValue::MakeWithNumber(budget, QoSymbol(u"xi:include"), QoSymbol()),
            builder.GetValidator(), include, nullptr);
    run.copiedNodes += nodes;
}

// The character range of XML 1.0: below 0x20 only tab, line feed and carriage return are allowed,
// and the gap between 0xD7FF and 0xE000 leaves out the surrogates.
bool IsXMLChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Surrogate pairs count as one character.
bool HoldsOnlyXMLChars(std::u16string_view text)
{
    // A proper pair needs no decoding, since pairs cover 0x10000 to 0x10FFFF and that whole range
    // is allowed. A surrogate without its partner fails, and so does a zero unit, which
    // IncludeText needs when it later passes the text as a zero-terminated string.
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            ++i;
            continue;
        }
        if (!IsXMLChar(c) || (c >= 0xD800 && c <= 0xDFFF))
            return false;
    }
    return true;
}

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Where an href stops being a reference to a resource: a fragment identifier, or a "%" that does not
// start an escape.
size_t InvalidIRIAt(std::u16string_view href)
{
    // The index returned goes into the error as the position of the fault. In "a%2" the percent
    // sign at 1 has only one digit behind it, so 1 is returned; "a%20" passes.
    for (size_t i = 0; i < href.size(); ++i)
    {
        if (href[i] == u'#')
            return i;
        if (href[i] == u'%' && (i + 2 >= href.size() || !IsHexDigit(href[i + 1]) || !IsHexDigit(href[i + 2])))
            return i;
    }
    return std::u16string_view::npos;
}

// Inclusion failures, and the bounds of a run, pass through the includes above them unchanged.
bool IsOwnFailure(int32_t kind)
{
    // The begin and end kinds are markers and are themselves outside the range.
    return (kind > k_nXInclude__begin_ && kind < k_nXInclude__end_) || kind == k_Other_RecursionLimitReached;
}

// The attributes of one include as ReadAttributes found them. One that is absent stays a null
// item, which is not the same as one present with an empty value.
struct Attributes
{
    QoInfoset_InformationItem href, parse, xpointer, encoding, accept, acceptLanguage;
};

void ProcessDocument(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& document,
                     QoXIncludeConflicts& conflicts)
{
    // The store keeps a list of the include elements, so the tree is not searched for them. A
    // document without a store has no such list and is left alone.
    QoXMLDataStore* store = document.GetNode() != nullptr ? document.GetNode()->GetStore() : nullptr;
    if (store == nullptr)
        return;
    // Copied: a same-document selection may reach includes of this list again.
    const qovector<QoXMLDataElement*> registered = store->GetIncludeElements();
    // The count sets the budget of copies: the outermost document without includes makes none, and
    // nothing after it asks for the budget.
    if (!registered.empty() || Run().activePasses > 1 || !Run().includeStack.empty())
        CountDocument(document.GetNode());
    // An include on the list may already have been expanded on the way to an earlier one.
    // ProcessXIncludeElements returns at once for those, so the order of the list does not matter.
    for (QoXMLDataElement* element : registered)
        ProcessXIncludeElements(builder, QoInfoset_InformationItem::FromElementNode(element), conflicts);
    // Has to come last, because conflicts is complete only after every registered include has
    // added its identifiers.
    FixUpIdTable(document, conflicts);
}

void IncludeNode(QoXMLValInfosetBuilder& builder, QoXIncludeResults& results,
                 const QoInfoset_InformationItem& include, QoXMLData* source,
                 QoXIncludePredicateMap* collected)
{
    // The charge stands before the clone and raises when the budget is used up, so nothing has
    // been added to results at that point.
    ChargeCopy(builder, source, include);
    QoXMLData* includeNode = include.GetNode();
    QoXMLDataCopyMap map;
    // The copy is made in the store of the including document. The map pairs source nodes with
    // their copies and is read again below to find the copied attributes.
    QoXMLData* copy = source->CloneWithMap(includeNode->GetStore(), false, &map, nullptr, true);
    if (copy == nullptr)
        return;
    QoXMLDataDocumentContext* context = copy->GetOrCreateDocumentContext();
    const QoXMLDataDocumentContext* sourceContext = source->GetDocumentContext();
    // Remembers whether the source was itself brought in by an inclusion. Such an element was
    // given its namespace declarations then, and they came along with this clone.
    const bool sourceWasCopy = sourceContext != nullptr && sourceContext->IsIncluded();
    context->SetIncluded(true);
    QoXIncludeResult result;
    result.node = copy;
    result.isElement = copy->GetKind() == QoXMLDataKind::Element;
    if (result.isElement)
    {
        const QoInfoset_InformationItem sourceItem = QoInfoset_InformationItem::FromElementNode(source);
        // Taken from the source, whose ancestors still supply an inherited language.
        // ProcessInclude compares it with the language at the new place once the results are
        // attached.
        result.language = QoString(source->GetLanguage());
        QoString sourceBase;
        sourceItem.GetBaseURI(sourceBase, true);
        // The base at the place of inclusion is that of the include's parent, or empty without a
        // parent. When the two differ the copy gets an xml:base, so that relative references
        // inside it still resolve against the source's location.
        QoString placeBase;
        QoXMLData* parent = includeNode->GetParent();
        if (parent != nullptr)
            QoXMLData::ComputeBaseURI(parent, placeBase, true);
        if (sourceBase.View() != placeBase.View())
            SetAttribute(builder, copy, u"xml:base", RelativeBase(sourceBase, placeBase).c_str());
        if (!sourceWasCopy)
        {
            // Declarations made on ancestors of the source would be lost with the copy, so those
            // in scope are written onto it. A declaration the copy already has wins. The prefix
            // xml is bound by definition and needs none.
            QoInfoset_InformationItem::NamespaceMap scope;
            sourceItem.GetInScopeNamespaceMap(scope, false);
            bool defaultDeclared = false;
            for (const auto& [prefix, declaration] : scope)
            {
                if (prefix == u"xml")
                    continue;
                QoXMLData* attribute = declaration.GetNode();
                if (attribute == nullptr)
                    continue;
                defaultDeclared = defaultDeclared || prefix.empty();
                if (copy->FindAttribute(attribute->GetName()) == nullptr)
                    SetAttribute(builder, copy, attribute->GetName(), attribute->GetText());
            }
            // Without a default namespace at the source, an unprefixed element would fall into the
            // default namespace of its new place. The empty xmlns keeps it in no namespace.
            if (!defaultDeclared && copy->FindAttribute(u"xmlns") == nullptr)
                SetAttribute(builder, copy, u"xmlns", u"");
        }
    }
    // ProcessFallback passes null here, so attributes in fallback content are not gathered for the
    // identifier table.
    if (collected != nullptr)
    {
        for (const auto& [from, to] : map)
        {
            if (to == nullptr || to->GetKind() != QoXMLDataKind::Attribute)
                continue;
            const int type = QoInfoset_InformationItem::FromAttributeNode(to).GetAttributeType();
            // These are the three types RegisterIncludedIds handles: 1 defines an identifier, 2
            // refers to one, and 3 holds a list of references separated by white space.
            if (type >= 1 && type <= 3)
                collected->push_back(to);
        }
    }
    results.push_back(result);
}

// Whether the input of a text began with a UTF-16 byte-order mark: as the record's decoding found it,
// or, for a local file, as its first two bytes say.
bool BeginsWithUTF16Mark(const QoString& resolved, QoXMLFileStorageRecord* record)
{
    // What the decoder found is asked first. The file is opened only when the record is missing or
    // reports no mark.
    if (record != nullptr && record->GetEncodingSpec().hasBOM != 0)
        return true;
    const std::u16string_view path = WithoutFileScheme(resolved.View());
    if (path.empty() || path[0] != u'/')
        return false;
    // Binary mode keeps the bytes as stored. They go through unsigned char because plain char may
    // be signed, and 0xFF would then compare as -1. The count test rejects a file of fewer than
    // two bytes, and one that did not open.
    std::ifstream in(QoString(std::u16string(path).c_str()).ToUTF8String(), std::ios::binary);
    char bytes[2] = {0, 0};
    in.read(bytes, 2);
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    return in.gcount() == 2 && ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF));
}

bool LoadIncludedText(QoXMLValInfosetBuilder& builder, const QoString& resolved,
                      const QoInfoset_InformationItem& encoding, std::u16string& text, QoString& errorText)
{
    QoXMLFileStorage* storage = StorageOf(builder);
    if (storage == nullptr)
        return false;
    const std::u16string_view name = TextOf(encoding.IsNull() ? nullptr : encoding.GetNode()->GetValue());
    QoIODecoderOptions decode;
    // Zero units that survive decoding are then refused by HoldsOnlyXMLChars instead of silently
    // cutting the text short.
    decode.keepZeroUnits = 1;
    // Without a name a mark or the zero bytes of UTF-16 and UTF-32 tell the encoding.
    decode.detectFlags = name.empty() ? QoIODecoderOptions::DetectByteOrderMarks |
                                            QoIODecoderOptions::DetectZeroBytes |
                                            QoIODecoderOptions::DetectFirstByteShapes
                                      : QoIODecoderOptions::DetectByteOrderMarks;
    QoString canonical(u"UTF-8");
    // The prefix test accepts any spelling that starts with utf-16, while the length of 8 admits
    // just the two names that fix the byte order. Plain "UTF-16" leaves the order open and lets a
    // mark decide it.
    if (StartsWithNoCase(name, u"utf-16"))
    {
        canonical = u"UTF-16";
        decode.spec.family = QoIOEncodingSpec::FamilyUTF16;
        if (name.size() == 8 && StartsWithNoCase(name, u"utf-16le"))
            decode.spec.byteOrder = QoIOEncodingSpec::OrderLittleEndian;
        else if (name.size() == 8 && StartsWithNoCase(name, u"utf-16be"))
            decode.spec.byteOrder = QoIOEncodingSpec::OrderBigEndian;
        // With the order named, a mark at the start is a character of the text.
        if (decode.spec.byteOrder != QoIOEncodingSpec::OrderNone)
            decode.detectFlags = 0;
        decode.spec.name = canonical;
    }
    else if (!name.empty() && !StartsWithNoCase(name, u"utf-8"))
    {
        canonical = QoString(std::u16string(name).c_str());
        decode.spec.name = canonical;
        decode.spec.family = QoIOEncodingSpec::FamilySingleByte;
    }
    else
    {
        // Reached for a name beginning with utf-8 and for no name at all, so UTF-8 is the
        // assumption unless detection finds something else.
        decode.spec.name = canonical;
        decode.spec.family = QoIOEncodingSpec::FamilySingleByte;
    }
    QoTextFrameBuffer buffer;
    QoXMLFileError error;
    QoXMLFileStorageRecord* record = nullptr;
    storage->LoadTextBuffer(buffer, resolved.c_str(), error, &record, nullptr, nullptr, &decode);
    // Picks the most telling reason: a decoding failure without a message is described by the
    // encoding name, any other message is taken as it is, and the resolved location serves when
    // there is none.
    if (!buffer)
    {
        if (error.GetKind() == QoXMLFileError::KindDecode && error.GetMessage().IsEmpty())
            errorText.FormatResource(IDS_XINCLUDE_NOT_VALID_ENCODED, canonical.c_str());
        else if (!error.GetMessage().IsEmpty())
            errorText = error.GetMessage();
        else
            errorText = resolved;
        return false;
    }
    text.clear();
    // With the byte order named, a mark that began the input is the text's first character.
    if (decode.spec.byteOrder != QoIOEncodingSpec::OrderNone && BeginsWithUTF16Mark(resolved, record))
        text += char16_t(0xFEFF);
    // The buffer hands out its text in windows, and each is appended before the next is requested.
    // First has to be called before Next.
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
        text.append(window, static_cast<size_t>(buffer->windowEnd - buffer->windowStart));
    // If the decoder left the mark in the text as well, the one added above makes two, and one of
    // them is dropped again.
    if (text.size() >= 2 && text[0] == 0xFEFF && text[1] == 0xFEFF)
        text.erase(0, 1);
    return true;
}

// The three outcomes are treated differently by IncludeXML: Failed may be replaced by a fallback,
// NotWellFormed is an error even when a fallback exists, and Loaded goes on to selection.
enum class LoadResult
{
    Failed,
    NotWellFormed,
    Loaded,
};

LoadResult LoadIncludedDocument(QoXMLValInfosetBuilder& builder, const QoString& resolved,
                                QoXMLData* including, QoXMLData*& document, QoString& message)
{
    // Cleared first, so that a failure on any path leaves the caller with null.
    document = nullptr;
    QoXMLValidator* facade = builder.GetValidator()->GetOwner();
    QoXMLFileStorage* storage = StorageOf(builder);
    if (facade == nullptr || storage == nullptr || resolved.IsEmpty())
        return LoadResult::Failed;
    // A document the facade already holds is used as it stands. This gives one tree for one
    // location, which IncludeXML needs to recognise an include of its own document by comparing
    // pointers.
    if (QoXMLData* known = facade->FindDocument(QoSymbol(resolved.c_str())))
    {
        document = known;
        return LoadResult::Loaded;
    }
    QoXMLFileError error;
    QoXMLFileStorageRecord* record = nullptr;
    // The record of the including document goes along as the referencing one; it is looked up by
    // the root of that tree.
    QoXMLFileStorageRecord* referencing = storage->FindRecordByTree(DocumentRoot(including));
    document = storage->LoadDocument(resolved.c_str(), QoXMLValidator::KindXMLDocument, error, &record,
                                     referencing, nullptr, nullptr, false);
    if (document != nullptr)
        return LoadResult::Loaded;
    // The resource was there but could not be scanned as XML. That is kept apart from a resource
    // that could not be read, since only the latter may use a fallback.
    if (error.GetKind() == QoXMLFileError::KindScanner)
    {
        message.FormatResource(IDS_VALIDATOR_WELLFORMEDNESS_VIOLATION, error.GetMessage().c_str());
        return LoadResult::NotWellFormed;
    }
    message = error.GetMessage();
    return LoadResult::Failed;
}

// Builds the included document's information set through the nested facade and resolves its own
// includes; a failure that is no XInclude record of its own becomes kind 206 at the include.
void PrepareIncludedDocument(QoXMLValInfosetBuilder& builder, QoXMLData* document,
                             const QoInfoset_InformationItem& include, std::u16string_view location,
                             const QoString& resolved)
{
    QoXMLVal_XMLValidator_1_0* validator = builder.GetValidator();
    QoXMLValidator* facade = validator->GetOwner();
    // The error names the location as written together with the resolved one. The line comes from
    // the caller, because two different places report through this.
    const auto notWellFormed = [&](int32_t line)
    {
        Raise(builder, k_nXInclude_not_wellformed_validator, line,
              QoXMLValidatorExceptionValue::Make(TextSymbol(location), QoSymbol(resolved.c_str())), include);
    };
    QoXMLValidator* nested = builder.GetNestedValidator(facade->GetDependencies());
    // Exceptions left from an earlier document would make HasError answer for the wrong run.
    nested->ClearExceptions();
    {
        // The nested run borrows the pool's validator, which is this run's: it gets back its owner,
        // entity and flags.
        struct Restore
        {
            // The destructor puts the three values back even when Validate throws. Without that,
            // later errors of this run would be recorded with the nested facade and its entity. It
            // is bound to the inner block so that the reset happens before the result is examined.
            QoXMLVal_XMLValidator_1_0* validator;
            QoXMLValidator* owner;
            QoSymbol entity;
            uint32_t flags;
            ~Restore()
            {
                validator->SetOwner(owner);
                validator->SetEntity(entity);
                validator->SetFlags(flags);
            }
        } restore{validator, facade, validator->GetEntity(), validator->GetFlags()};
        nested->Validate(document, false, false, false);
    }
    if (nested->HasError())
    {
        // A failed inclusion of the included document is reported as itself.
        const QoXMLValidatorException failure = *nested->GetCurrentException();
        // The failure was copied above because ClearExceptions may remove the object the pointer
        // refers to. Throwing the copy lets an inclusion error deep down arrive at the top with
        // its own kind and item.
        if (IsOwnFailure(failure.kind))
        {
            nested->ClearExceptions();
            throw failure;
        }
        // The causes are queued before the inclusion error itself is raised. An exception that
        // groups others is replaced by its members, so that no extra level appears in the list.
        if (std::vector<QoXMLValidatorException>* pending = validator->GetExceptionList())
        {
            const QoXMLValidatorException* caught = nested->GetCurrentException();
            if (caught->nested.empty())
                pending->push_back(*caught);
            else
                pending->insert(pending->end(), caught->nested.begin(), caught->nested.end());
        }
        nested->ClearExceptions();
        notWellFormed(__LINE__);
    }
    const QoInfoset_InformationItem item = QoInfoset_InformationItem::FromDocumentNode(document);
    // The included document gets its own set of conflicts: an identifier defined twice in there is
    // removed from its table and does not touch the including document's.
    QoXIncludeConflicts own;
    try
    {
        // Includes that the nested run already expanded are skipped, so this pass deals with those
        // still open.
        ProcessDocument(builder, item, own);
    }
    catch (const QoXMLValidatorException& caught)
    {
        if (IsOwnFailure(caught.kind))
            throw;
        if (std::vector<QoXMLValidatorException>* pending = validator->GetExceptionList())
            pending->push_back(caught);
        notWellFormed(__LINE__);
    }
}

// Whether the document node has a document type declaration among its children.
bool HasDoctype(const QoXMLData* document)
{
    // The position is also tested for null, and the search ends at the first declaration found.
    if (document == nullptr)
        return false;
    for (QoXMLDataChildPos pos = document->BeginChildren(); pos != nullptr && !document->IsEnd(pos);
         pos = pos->next)
        if (pos->node != nullptr && pos->node->GetKind() == QoXMLDataKind::Doctype)
            return true;
    return false;
}

// The DOCTYPE that the facade's run gave the document; the empty symbol without one.
QoSymbol DoctypeOf(QoXMLValidator* facade, QoXMLData* document)
{
    if (facade == nullptr || document == nullptr)
        return QoSymbol();
    // The way goes from the document to its location, from there to the entity in the root symbol
    // space, and then to the entity's DOCTYPE. A missing link gives the empty symbol, which the
    // caller treats as nothing to compare.
    QoXMLValidatorSymbolSpaceImpl* space = facade->GetRootSymbolSpace().GetPointer();
    const QoSymbol location = facade->GetDocumentLocation(document);
    if (space == nullptr || location.IsNull())
        return QoSymbol();
    return QoXMLVal_entity::GetDoctypeOfEntity(space->FindEntity(location));
}

// A missing literal reads as empty text, so two declarations that both lack a public identifier
// agree on it.
std::u16string_view TextOf(const QoSymbol& symbol)
{
    return symbol.IsNull() ? std::u16string_view() : TextOf(symbol.c_str());
}

// Two declarations of one name are duplicates when they come from the same place and name the same
// resource (and, for entities, the same notation).
bool SameUnparsedEntity(const QoXMLVal_EntityDeclImpl& a, const QoXMLVal_EntityDeclImpl& b)
{
    // Both must be general entity declarations for the notation names to be comparable. If either
    // cast fails the two are not duplicates, whatever their literals say.
    const auto* ga = dynamic_cast<const QoXMLVal_GEDeclImpl*>(&a);
    const auto* gb = dynamic_cast<const QoXMLVal_GEDeclImpl*>(&b);
    return TextOf(a.GetBaseURI()) == TextOf(b.GetBaseURI()) &&
           TextOf(a.GetSystemLiteral()) == TextOf(b.GetSystemLiteral()) &&
           TextOf(a.GetPublicLiteral()) == TextOf(b.GetPublicLiteral()) && ga != nullptr && gb != nullptr &&
           TextOf(ga->GetNotationName()) == TextOf(gb->GetNotationName());
}

bool SameNotation(const QoXMLVal_NotationDeclImpl& a, const QoXMLVal_NotationDeclImpl& b)
{
    return TextOf(a.GetBaseURI()) == TextOf(b.GetBaseURI()) && TextOf(a.systemId) == TextOf(b.systemId) &&
           TextOf(a.publicId) == TextOf(b.publicId);
}

// The included document's declaration as its node: the component itself belongs to the nested
// facade's entity, which ends with the pass, while the record outlives it.
QoSymbol DeclarationNode(QoXMLData* node)
{
    QoSymbol out;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(out, node);
    return out;
}

// The unparsed entities and notations of the included document against those of the including one: a
// name declared in both that is no duplicate fails the inclusion. The including DTD is not changed:
// its declarations may be shared with other documents of the run.
void MergeUnparsedDeclarations(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& include,
                               QoXMLData* included)
{
    QoXMLVal_XMLValidator_1_0* validator = builder.GetValidator();
    QoXMLValidator* facade = validator->GetOwner();
    if (facade == nullptr)
        return;
    // Unparsed entities and notations are declared in a DTD only: without a document type declaration
    // on both sides there is nothing to compare, and the look-ups of the documents' DTDs are spared.
    if (!HasDoctype(included) || !HasDoctype(DocumentRoot(include.GetNode())))
        return;
    // The nested facade ran the included document in most paths, so it is asked first. A document
    // that the main facade validated itself is found by the second look-up.
    QoSymbol theirs = DoctypeOf(builder.GetNestedValidator(facade->GetDependencies()), included);
    if (theirs.IsNull())
        theirs = DoctypeOf(facade, included);
    const QoSymbol ours = DoctypeOf(facade, DocumentRoot(include.GetNode()));
    // DOCTYPE components compare by name: the same one is the same object.
    if (theirs.IsNull() || ours.IsNull() || theirs.GetPointer() == ours.GetPointer())
        return;
    // Looked up once for the whole loop. When the including DTD declares no unparsed entities this
    // is null and nothing can clash.
    const QoSymbol ourEntities = GetDTDDeclarations(ours, u"/NDataDecl");
    for (QoSymbol::Iterator it(GetDTDDeclarations(theirs, u"/NDataDecl").NewIteratorImpl()); it.IsValid();
         it.Next())
    {
        const QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(it.GetCurrent());
        if (entity == nullptr || ourEntities.IsNull())
            continue;
        const QoSymbol existing = ourEntities.SetFindText(entity->GetNameSymbol().c_str());
        const QoXMLVal_EntityDeclImpl* earlier = GetEntityDecl(existing);
        // A name that only one side declares is no clash. When it is one, the error carries both
        // declarations, the existing one first.
        if (earlier != nullptr && !SameUnparsedEntity(*earlier, *entity))
            RaiseValidationError(k_nXInclude_unparsed_entities_name_clash, SourceUnit, __LINE__, u"",
                                 QoXMLValidatorExceptionValue(), validator, include, nullptr, existing,
                                 DeclarationNode(entity->GetXMLData()));
    }
    const QoSymbol ourNotations = GetDTDDeclarations(ours, u"/NotationDecl");
    for (QoSymbol::Iterator it(GetDTDDeclarations(theirs, u"/NotationDecl").NewIteratorImpl()); it.IsValid();
         it.Next())
    {
        const QoSymbol notation = it.GetCurrent();
        // The class test has to precede the static_casts below, which check nothing themselves.
        // The declaration found under the same name is tested in the same way.
        if (ourNotations.IsNull() || notation.IsNull() ||
            !notation.IsClass(QoXMLVal_NotationDeclImpl::GetNotationDeclClass()))
            continue;
        const auto* declared = static_cast<const QoXMLVal_NotationDeclImpl*>(notation.GetPointer());
        const QoSymbol existing = ourNotations.SetFindText(declared->GetNameSymbol().c_str());
        if (existing.IsNull() || !existing.IsClass(QoXMLVal_NotationDeclImpl::GetNotationDeclClass()))
            continue;
        if (!SameNotation(*static_cast<const QoXMLVal_NotationDeclImpl*>(existing.GetPointer()), *declared))
            RaiseValidationError(k_nXInclude_notations_name_clash, SourceUnit, __LINE__, u"",
                                 QoXMLValidatorExceptionValue(), validator, include, nullptr, existing,
                                 DeclarationNode(declared->GetXMLData()));
    }
}

void ReadAttributes(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& include,
                    Attributes& out)
{
    for (QoInfoset_InformationItemIterator it = Started(include.GetAttributes()); it.IsValid(); it.Next())
    {
        const QoInfoset_InformationItem attribute = it.Current();
        // Attributes in a namespace, such as xml:base, are passed over here; the base is asked
        // from the item when the location is resolved.
        if (!TextOf(attribute.GetNamespaceName()).empty())
            continue;
        const std::u16string_view name = TextOf(attribute.GetLocalName());
        const std::u16string_view value = TextOf(attribute.GetNode()->GetValue());
        if (name == u"href")
        {
            out.href = attribute;
            // Checked while reading, so a bad href is reported before any resource is touched,
            // even if the include has a fallback.
            if (const size_t bad = InvalidIRIAt(value); bad != std::u16string_view::npos)
                Raise(builder, k_nXInclude_invalid_iri, __LINE__,
                      QoXMLValidatorExceptionValue::MakeWithNumber(bad, Wrap(include), QoSymbol()),
                      attribute);
        }
        else if (name == u"parse")
            out.parse = attribute;
        else if (name == u"xpointer")
            out.xpointer = attribute;
        else if (name == u"encoding")
            out.encoding = attribute;
        else if (name == u"accept" || name == u"accept-language")
        {
            (name == u"accept" ? out.accept : out.acceptLanguage) = attribute;
            // Allows the range from space to tilde, 0x20 to 0x7E. A line break or a letter outside
            // ASCII is reported with its index.
            for (size_t i = 0; i < value.size(); ++i)
                if (value[i] < 0x20 || value[i] > 0x7E)
                    Raise(builder, k_nXInclude_invalid_char_in_accept_attribute, __LINE__,
                          QoXMLValidatorExceptionValue::MakeWithNumber(i, Wrap(include), QoSymbol()),
                          attribute);
        }
    }
}

// A resource that did not load: an error without a fallback, else a warning and the fallback's
// content in its place.
void ResourceNotLoaded(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& include,
                       const QoInfoset_InformationItem& fallback, std::u16string_view location,
                       const QoString& reason, QoXIncludeResults& results, QoXIncludeConflicts& conflicts)
{
    // The error and the warning carry the same two values, the location as written and the reason.
    const QoXMLValidatorExceptionValue value =
        QoXMLValidatorExceptionValue::Make(TextSymbol(location), QoSymbol(reason.c_str()));
    // Raise does not return, so what follows can count on a fallback being present.
    if (fallback.IsNull())
        Raise(builder, k_nXInclude_resource_error, __LINE__, value, include);
    Warn(builder, k_nXInclude_warning_resource_error, __LINE__, value, include);
    ProcessFallback(builder, fallback, include, results, conflicts);
}

void IncludeText(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& include,
                 const QoInfoset_InformationItem& fallback, const Attributes& attributes,
                 std::u16string_view location, QoXIncludeResults& results, QoXIncludeConflicts& conflicts)
{
    // A pointer selects nodes of an XML tree, and a text inclusion has none. This is an error of
    // the include itself, so the fallback does not help.
    if (!attributes.xpointer.IsNull())
        Raise(builder, k_nXInclude_no_xpointer_for_text, __LINE__,
              QoXMLValidatorExceptionValue::Make(Wrap(include), Wrap(attributes.parse)), attributes.xpointer);
    QoString resolved;
    QoString errorText;
    std::u16string text;
    // The second call runs only if the first resolved the location. Whichever fails leaves its
    // reason in errorText.
    const bool loaded = Resolve(builder, include, location, BaseOf(include), resolved, errorText) &&
                        LoadIncludedText(builder, resolved, attributes.encoding, text, errorText);
    if (!loaded)
    {
        ResourceNotLoaded(builder, include, fallback, location, errorText, results, conflicts);
        return;
    }
    // The resource did load, so unsuitable characters are an error rather than a case for the
    // fallback.
    if (!HoldsOnlyXMLChars(text))
        Raise(builder, k_nXInclude_invalid_char_in_text, __LINE__,
              QoXMLValidatorExceptionValue::Make(TextSymbol(location), QoSymbol(resolved.c_str())), include);
    // An empty text adds no node, and the include then simply has no members.
    if (text.empty())
        return;
    // The text is passed without its length. The character check above has ruled out zero units,
    // so it is not cut off.
    QoXMLData* node = builder.GetFactory()->CreateTextWithText(text.c_str(), include.GetNode()->GetStore());
    node->GetOrCreateDocumentContext()->SetIncluded(true);
    results.push_back(QoXIncludeResult{node, QoString(), false});
}

void IncludeXML(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& include,
                const QoInfoset_InformationItem& fallback, const Attributes& attributes,
                std::u16string_view location, QoXIncludeResults& results, QoXIncludeConflicts& conflicts)
{
    QoXMLVal_XMLValidator_1_0* validator = builder.GetValidator();
    QoXMLData* includeNode = include.GetNode();
    QoXMLData* including = DocumentRoot(includeNode);
    QoString resolved;
    QoString message;
    QoXMLData* document = nullptr;
    LoadResult loaded = LoadResult::Failed;
    if (Resolve(builder, include, location, BaseOf(include), resolved, message))
        loaded = LoadIncludedDocument(builder, resolved, includeNode, document, message);
    if (loaded == LoadResult::Failed)
    {
        ResourceNotLoaded(builder, include, fallback, location, message, results, conflicts);
        return;
    }
    if (loaded == LoadResult::NotWellFormed)
        Raise(builder, k_nXInclude_not_wellformed_parser, __LINE__,
              QoXMLValidatorExceptionValue::Make(
                  QoSymbol::MakePair(TextSymbol(location), QoSymbol(resolved.c_str())),
                  QoSymbol(message.c_str())),
              include);
    // Equal roots mean that the include refers to the document it stands in, whichever way the
    // location was spelled.
    const bool self = document == including;
    // Including the whole own document would include this element again without end. With a
    // pointer the selection may well lie elsewhere, so that case is examined further on.
    if (self && attributes.xpointer.IsNull())
        Raise(builder, k_nXInclude_inclusion_loop, __LINE__,
              QoXMLValidatorExceptionValue::Make(Wrap(include), QoSymbol()), include);

    QoXMLDataStore* store = includeNode->GetStore();
    // The first inclusion into this store prepares the document. It is listed only after that has
    // succeeded, so a failed preparation leaves no entry behind. The documents it included in turn
    // are added too, which makes the set transitive.
    if (!self && store != nullptr && store->GetIncludedDocuments().count(document) == 0)
    {
        PrepareIncludedDocument(builder, document, include, location, resolved);
        store->AddIncludedDocument(document);
        if (QoXMLDataStore* own = document->GetStore(); own != nullptr && own != store)
            store->AddIncludedDocuments(own->GetIncludedDocuments());
    }
    else if (!self && document->GetStore() != nullptr && !document->GetStore()->IsInfosetBuilt())
        PrepareIncludedDocument(builder, document, include, location, resolved);

    const QoInfoset_InformationItem documentItem = QoInfoset_InformationItem::FromDocumentNode(document);
    std::vector<QoInfoset_InformationItem> selected;
    if (attributes.xpointer.IsNull())
        selected.push_back(documentItem);
    else
    {
        // Only these two pointer schemes are enabled, so an expression in another scheme cannot
        // select anything through this processor.
        QoXPointerProcessor processor(QoXPointerProcessor::SchemeElement | QoXPointerProcessor::SchemeXmlns);
        QoXPointerContextInfoset context;
        context.Init(documentItem, validator, attributes.xpointer);
        // Zero means that no part of the pointer selected anything. Warnings are handed over in
        // any case, but the processor's errors are queued only if there is no fallback to take
        // over.
        if (processor.Evaluate(context, attributes.xpointer.GetNode()->GetValue()) == 0)
        {
            validator->AddWarningRecords(context.GetWarnings());
            if (fallback.IsNull())
            {
                if (std::vector<QoXMLValidatorException>* pending = validator->GetExceptionList())
                    pending->insert(pending->end(), context.GetErrors().begin(), context.GetErrors().end());
                Raise(builder, k_nXInclude_resource_error_xpointer, __LINE__, QoXMLValidatorExceptionValue(),
                      attributes.xpointer);
            }
            Warn(builder, k_nXInclude_warning_resource_error_xpointer, __LINE__,
                 QoXMLValidatorExceptionValue(), attributes.xpointer);
            ProcessFallback(builder, fallback, include, results, conflicts);
            return;
        }
        context.GetResults(selected);
        // In the own document the selected elements may hold includes that are still open. They
        // are resolved before copying, so that the copies carry results. If the selection contains
        // the include now being processed, ProcessInclude finds it on the stack and reports a
        // loop.
        if (self)
        {
            for (const QoInfoset_InformationItem& item : selected)
            {
                if (!item.IsOfType(QoInfoset_InformationItem::GetElementItemType()))
                    continue;
                try
                {
                    ProcessXIncludeElements(builder, item, conflicts);
                }
                catch (const QoXMLValidatorException& caught)
                {
                    // A loop and an exceeded limit concern the whole run and pass unchanged. Other
                    // failures are queued as the cause and reported as a fault of the selected
                    // content.
                    if (caught.kind == k_nXInclude_inclusion_loop ||
                        caught.kind == k_Other_RecursionLimitReached)
                        throw;
                    if (std::vector<QoXMLValidatorException>* pending = validator->GetExceptionList())
                        pending->push_back(caught);
                    Raise(
                        builder, k_nXInclude_not_wellformed_validator, __LINE__,
                        QoXMLValidatorExceptionValue::Make(TextSymbol(location), QoSymbol(resolved.c_str())),
                        include);
                }
            }
        }
    }

    QoXIncludePredicateMap collected;
    for (const QoInfoset_InformationItem& item : selected)
    {
        QoXMLData* node = item.GetNode();
        // An attribute cannot stand in the place of an include, so it is left out without a
        // message.
        if (node == nullptr || node->GetKind() == QoXMLDataKind::Attribute)
            continue;
        const QoXMLDataDocumentContext* context = node->GetDocumentContext();
        // A document node or an expanded include is not copied itself; the children of its item
        // are, one by one. Including a whole document with a comment and a root element therefore
        // gives two results.
        if (item.IsOfType(QoInfoset_InformationItem::GetDocumentItemType()) ||
            (node->GetKind() == QoXMLDataKind::Element && context != nullptr && context->IsExpanded()))
        {
            for (QoInfoset_InformationItemIterator it = Started(item.GetChildren()); it.IsValid(); it.Next())
                IncludeNode(builder, results, include, it.Current().GetNode(), &collected);
        }
        else
            IncludeNode(builder, results, include, node, &collected);
    }
    // Within one document both sides would have the same DTD, so there is nothing to compare.
    if (!self)
        MergeUnparsedDeclarations(builder, include, document);
    // The identifiers go into the table of the including document, since the copies belong to it
    // from now on.
    RegisterIncludedIds(QoInfoset_InformationItem::FromDocumentNode(including), collected, conflicts);
}
} // namespace qoxinclude_detail

namespace qxi = qoxinclude_detail;

// The limits are read at each check, so a change also affects a run that is already under way.
void SetXIncludeLimits(const QoXIncludeLimits& limits)
{
    qxi::Limits() = limits;
}

// Returns the live object and not a snapshot; a later SetXIncludeLimits shows through the
// reference.
const QoXIncludeLimits& GetXIncludeLimits()
{
    return qxi::Limits();
}

QoInfoset_InformationItem ProcessXIncludes(QoXMLValInfosetBuilder& builder,
                                           const QoInfoset_InformationItem& document)
{
    // Must exist before ProcessDocument runs, which reads the number of passes and adds to the
    // counts that the outermost scope resets.
    qxi::PassScope scope;
    QoXIncludeConflicts conflicts;
    try
    {
        qxi::ProcessDocument(builder, document, conflicts);
    }
    catch (const QoXMLValidatorException& caught)
    {
        // A builder that rethrows leaves the failure to its caller. Otherwise it is recorded with
        // the owning facade and a null item tells the caller that the inclusions did not succeed.
        if (builder.IsRethrowing())
            throw;
        // The store keeps its built mark: a caller that builds again on failure would run every
        // inclusion again, and a failure deep in nested documents would double at every level.
        if (QoXMLValidator* facade = builder.GetValidator()->GetOwner())
            facade->RecordException(caught, false);
        return QoInfoset_InformationItem();
    }
    return document;
}

void ProcessXIncludeElements(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& element,
                             QoXIncludeConflicts& conflicts)
{
    QoXMLData* node = element.GetNode();
    if (node == nullptr)
        return;
    if (qxi::IsXInclude(element))
    {
        // Makes a second visit harmless: an expanded include already has its members and would
        // otherwise receive them twice.
        if (const QoXMLDataDocumentContext* context = node->GetDocumentContext();
            context && context->IsExpanded())
            return;
        const std::u16string_view local = qxi::TextOf(element.GetLocalName());
        if (local == u"include")
        {
            ProcessInclude(builder, element, conflicts);
            return;
        }
        // ProcessInclude looks after the children of an include and the walk does not go into
        // them, so a fallback met here has no include as its parent.
        if (local == u"fallback")
            qxi::Raise(builder, k_nXInclude_illegal_fallback, __LINE__, QoXMLValidatorExceptionValue(),
                       element);
    }
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node->GetKind() == QoXMLDataKind::Element)
            ProcessXIncludeElements(builder, QoInfoset_InformationItem::FromElementNode(pos->node),
                                    conflicts);
}

void ProcessInclude(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& include,
                    QoXIncludeConflicts& conflicts)
{
    QoXMLData* node = include.GetNode();
    qxi::RunState& run = qxi::Run();
    // The same element is already open further up, so going on would not end. The error names the
    // innermost open include along with this one.
    if (std::find(run.includeStack.begin(), run.includeStack.end(), node) != run.includeStack.end())
        qxi::Raise(
            builder, k_nXInclude_inclusion_loop, __LINE__,
            QoXMLValidatorExceptionValue::Make(
                qxi::Wrap(QoInfoset_InformationItem::FromElementNode(run.includeStack.back())), QoSymbol()),
            include);
    // Tested before this include is pushed, so at most maxNesting can be open. With a limit of 2
    // the third one raises.
    if (run.includeStack.size() >= qxi::Limits().maxNesting)
        RaiseValidationError(k_Other_RecursionLimitReached, qxi::SourceUnit, __LINE__, u"xinclude_nesting",
                             QoXMLValidatorExceptionValue::MakeWithNumber(
                                 qxi::Limits().maxNesting, QoSymbol(u"xi:include"), QoSymbol()),
                             builder.GetValidator(), include, nullptr);
    // Has to follow the loop check, or the include would find itself on the stack.
    qxi::StackEntry entry(node);
    QoXMLValidatorImpl::DepthGuard depth(*builder.GetValidator());

    QoInfoset_InformationItem fallback;
    // All children are checked before anything is loaded, so a malformed include fails even when
    // its resource is available. Elements outside the XInclude namespace are ignored.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->GetKind() != QoXMLDataKind::Element)
            continue;
        const QoInfoset_InformationItem child = QoInfoset_InformationItem::FromElementNode(pos->node);
        if (!qxi::IsXInclude(child))
            continue;
        if (qxi::TextOf(child.GetLocalName()) != u"fallback")
            qxi::Raise(builder, k_nXInclude_no_xi_elements_include, __LINE__,
                       QoXMLValidatorExceptionValue::Make(qxi::Wrap(include), QoSymbol()), child);
        // The error is placed on the include and carries both fallbacks.
        if (!fallback.IsNull())
            qxi::Raise(builder, k_nXInclude_more_than_one_fallback, __LINE__,
                       QoXMLValidatorExceptionValue::Make(qxi::Wrap(fallback), qxi::Wrap(child)), include);
        fallback = child;
    }
    qxi::Attributes attributes;
    qxi::ReadAttributes(builder, include, attributes);
    std::u16string location(
        qxi::TextOf(attributes.href.IsNull() ? nullptr : attributes.href.GetNode()->GetValue()));
    // Without an href, or with an empty one, the include means its own document. Resolve
    // recognises this location and returns it without applying the base.
    if (location.empty())
        location = qxi::TextOf(include.GetDocumentURI());

    QoXIncludeResults results;
    const std::u16string_view parse =
        qxi::TextOf(attributes.parse.IsNull() ? nullptr : attributes.parse.GetNode()->GetValue());
    // A missing parse attribute means XML. The item is tested because an attribute that is present
    // but empty is an invalid value, not the default.
    if (!attributes.parse.IsNull() && parse == u"text")
        qxi::IncludeText(builder, include, fallback, attributes, location, results, conflicts);
    else
    {
        if (!attributes.parse.IsNull() && parse != u"xml")
            qxi::Raise(builder, k_nXInclude_invalid_parse_attribute_value, __LINE__,
                       QoXMLValidatorExceptionValue::Make(qxi::Wrap(include), QoSymbol()), attributes.parse);
        qxi::IncludeXML(builder, include, fallback, attributes, location, results, conflicts);
    }

    // The include stays in the tree; the results stand in its place in the information set.
    QoXMLData* parent = node->GetParent();
    const std::u16string_view placeLanguage = parent != nullptr ? qxi::TextOf(parent->GetLanguage()) : u"";
    QoXMLDataDocumentContext* context = node->GetOrCreateDocumentContext();
    // Set only after the results have been gathered, so an include whose loading threw an
    // exception is not taken for a finished one.
    context->SetExpanded(true);
    size_t elements = 0;
    size_t others = 0;
    for (QoXIncludeResult& result : results)
    {
        // Comments and processing instructions count neither as elements nor as others, because
        // they may stand beside a root element.
        const int32_t kind = result.node->GetKind();
        if (result.isElement)
            ++elements;
        else if (kind != QoXMLDataKind::Comment && kind != QoXMLDataKind::PI)
            ++others;
        context->AddMember(result.node);
        // The copy points to the include's parent although it is not in that parent's child list.
        // The attributes set below and the climb in DocumentRoot depend on this place.
        result.node->SetParent(parent);
        // Keeps the language the element had at its source. A source without a language differs
        // from a parent that has one, and the copy then gets an empty xml:lang that stops the
        // inheritance.
        if (result.isElement && result.language.View() != placeLanguage)
            qxi::SetAttribute(builder, result.node, u"xml:lang", result.language.c_str());
        // Comes after the copy has its parent and the declarations that IncludeNode added, so that
        // these are the ones registered.
        if (result.isElement)
            QoInfoset_InformationItem::FromElementNode(result.node).RegisterNamespaceDeclarations();
    }
    // An include standing in for the root element must yield exactly one element and no text. Two
    // comments and one element pass, while one element and a text do not.
    if (parent != nullptr && parent->GetKind() == QoXMLDataKind::XMLDocument &&
        (elements != 1 || others != 0))
        qxi::Raise(builder, k_nXInclude_invalid_root_element_include, __LINE__,
                   QoXMLValidatorExceptionValue(), include);
}

void ProcessFallback(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& fallback,
                     const QoInfoset_InformationItem& include, QoXIncludeResults& results,
                     QoXIncludeConflicts& conflicts)
{
    // Works in two rounds: the first checks and resolves the includes inside the fallback, the
    // second copies the content. Copying first would carry over includes that have no results yet.
    QoXMLData* node = fallback.GetNode();
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->GetKind() != QoXMLDataKind::Element)
            continue;
        const QoInfoset_InformationItem child = QoInfoset_InformationItem::FromElementNode(pos->node);
        // Only the direct children are tested here. XInclude elements further down are judged by
        // ProcessXIncludeElements.
        if (qxi::IsXInclude(child) && qxi::TextOf(child.GetLocalName()) != u"include")
            qxi::Raise(builder, k_nXInclude_no_xi_elements_fallback, __LINE__,
                       QoXMLValidatorExceptionValue::Make(qxi::Wrap(fallback), QoSymbol()), child);
        ProcessXIncludeElements(builder, child, conflicts);
    }
    // The children are those of the information set rather than of the tree, so an include
    // resolved above is represented by its results.
    for (QoInfoset_InformationItemIterator it = qxi::Started(fallback.GetChildren()); it.IsValid(); it.Next())
        qxi::IncludeNode(builder, results, include, it.Current().GetNode(), nullptr);
}

void RegisterIncludedIds(const QoInfoset_InformationItem& document, const QoXIncludePredicateMap& collected,
                         QoXIncludeConflicts& conflicts)
{
    QoXMLData* node = document.GetNode();
    if (node == nullptr || collected.empty())
        return;
    QoXMLDataDocumentContext* context = node->GetOrCreateDocumentContext();
    // Changes are made on a local table and handed back by AssignIDTable at the end.
    QoXMLDataIDTable table = context->GetIDTable();
    const auto reference = [&](std::u16string_view token)
    {
        // An entry with a null symbol stands for an identifier that is referred to but not
        // defined. Since emplace leaves an existing entry alone, a reference does not wipe out a
        // definition.
        if (!token.empty())
            table.emplace(QoString(std::u16string(token).c_str()), QoSymbol());
    };
    for (QoXMLData* attribute : collected)
    {
        const QoInfoset_InformationItem item = QoInfoset_InformationItem::FromAttributeNode(attribute);
        const std::u16string_view value = qxi::TextOf(attribute->GetValue());
        switch (item.GetAttributeType())
        {
        case 1:
        {
            // Creates a null entry if there is none. A null entry, whether new or left by an
            // earlier reference, is filled with the element that owns the attribute. An entry that
            // already has an element means a second definition, which is noted as a conflict while
            // the first stays until FixUpIdTable.
            QoSymbol& entry = table[QoString(std::u16string(value).c_str())];
            if (!entry.IsNull())
                conflicts.insert(QoString(std::u16string(value).c_str()));
            else
                QoInfoset_WrapperSymbolImpl::Create(
                    entry, QoInfoset_InformationItem::FromElementNode(attribute->GetParent()));
            break;
        }
        case 2:
            reference(value);
            break;
        case 3:
        {
            // Splits at single white-space characters. "a  b" with two blanks gives "a", then an
            // empty token between the blanks that reference drops, then "b".
            size_t start = 0;
            while (start < value.size())
            {
                size_t end = value.find_first_of(u" \t\r\n", start);
                if (end == std::u16string_view::npos)
                    end = value.size();
                reference(value.substr(start, end - start));
                start = end + 1;
            }
            break;
        }
        default:
            break;
        }
    }
    context->AssignIDTable(table);
}

void FixUpIdTable(const QoInfoset_InformationItem& document, const QoXIncludeConflicts& conflicts)
{
    QoXMLData* node = document.GetNode();
    QoXMLDataDocumentContext* context = node != nullptr ? node->GetDocumentContext() : nullptr;
    if (context == nullptr || conflicts.empty())
        return;
    // An ID defined twice is no ID of the document. The entries of references stay: the table keeps
    // no referring items, and the validity checks read them.
    QoXMLDataIDTable table = context->GetIDTable();
    // The whole entry goes, including the definition that came first, so neither element can be
    // found under that identifier.
    for (const QoString& id : conflicts)
        table.erase(id);
    context->AssignIDTable(table);
}

QoInfoset_InformationItem QoXIncludeResolveDocument(QoXMLValidator& facade, QoXMLData* document)
{
    if (document == nullptr)
        return QoInfoset_InformationItem();
    QoXMLDataStore* store = document->GetStore();
    if (store == nullptr)
        return QoInfoset_InformationItem();
    // Building the set normally resolves the inclusions too, so for a document already built this
    // step is skipped and the expanded includes are left as they are.
    if (!store->IsInfosetBuilt())
        facade.Validate(document, false, false, false);
    // The facade's run resolves the inclusions itself; what it left failed is not tried again.
    if (!store->IsInfosetBuilt() || facade.HasError())
        return QoInfoset_InformationItem();
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    auto* validator = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(
        pool != nullptr ? pool->CreateValidator(1, QoSymbol(u"1.0"), &facade, QoSymbol(), nullptr) : nullptr);
    // Covers both a missing pool and a validator of another class, since the cast gives null in
    // either case.
    if (validator == nullptr)
        return QoInfoset_InformationItem();
    QoXMLValInfosetBuilder builder(validator, false, &QoXMLDataInitializer::Instance());
    // Includes that the facade's run expanded are passed over, and a null item comes back if one
    // that was still open fails.
    return ProcessXIncludes(builder, QoInfoset_InformationItem::FromDocumentNode(document));
}
