/*
 * Builds validation error records, works out which XML node and document each one concerns, and
 * throws them. Each constructor stores its parts and, except for the kind-only one, then fills
 * gaps from the item, components and validator. The raise functions for nodes, items and
 * components pass a finished record through one shared throw step, which moves the validator's
 * pending records into it as causes. The rethrow functions complete a copy of a caught record with
 * context known only further up. Subject collection and the analysis iterator then spread a record
 * whose subject is a collection into one copy per part, ahead of its nested records.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/qocore/QoSymbolListImpl.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolVectorImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

QoXMLValidatorExceptionValue QoXMLValidatorExceptionValue::Make(const QoSymbol& value, const QoSymbol& detail)
{
    return QoXMLValidatorExceptionValue{value, detail, 0};
}

QoXMLValidatorExceptionValue
QoXMLValidatorExceptionValue::MakeWithNumber(uint64_t number, const QoSymbol& value, const QoSymbol& detail)
{
    return QoXMLValidatorExceptionValue{value, detail, number};
}

// Takes the bare pointer, so some other holder has to keep the symbol alive for as long as the
// position is used.
QoXMLValidatorExceptionPosition QoXMLValidatorExceptionPosition::Make(const QoSymbol& symbol, uint64_t number)
{
    return QoXMLValidatorExceptionPosition{symbol.GetPointer(), number};
}

// Clause and file become empty strings rather than null, so readers can use them without a test.
// Nothing is resolved here, as there is neither a node nor a validator to start from.
QoXMLValidatorException::QoXMLValidatorException(int32_t errorKind) noexcept
    : kind(errorKind), clause(u""), sourceFile(u"")
{
}

// Null clause or file pointers become empty strings. The text is not copied, only pointed to, so
// it has to outlive the record and all its copies; string literals meet this.
QoXMLValidatorException::QoXMLValidatorException(int32_t errorKind, const char16_t* file, int32_t line,
                                                 const char16_t* errorClause,
                                                 const QoXMLValidatorExceptionValue& errorValue,
                                                 QoXMLValidatorImpl* raiser, QoXMLData* errorNode,
                                                 const QoSymbol& first, const QoSymbol& second,
                                                 const QoSymbol& location)
    : kind(errorKind), clause(errorClause ? errorClause : u""), sourceFile(file ? file : u""),
      sourceLine(line), number(errorValue.number), value(errorValue.value), detail(errorValue.detail),
      validator(raiser), firstComponent(first), secondComponent(second), node(errorNode),
      documentLocation(location)
{
    // The node comes first because the document location may be read from the item and node that
    // this call settles.
    ResolveNode();
    ResolveDocumentLocation();
}

QoXMLValidatorException::QoXMLValidatorException(int32_t errorKind, const char16_t* file, int32_t line,
                                                 const char16_t* errorClause,
                                                 const QoXMLValidatorExceptionValue& errorValue,
                                                 QoXMLValidatorImpl* raiser,
                                                 const QoInfoset_InformationItem& errorItem,
                                                 QoXMLData* errorNode, const QoSymbol& first,
                                                 const QoSymbol& second, const QoSymbol& location)
    : kind(errorKind), clause(errorClause ? errorClause : u""), sourceFile(file ? file : u""),
      sourceLine(line), number(errorValue.number), value(errorValue.value), detail(errorValue.detail),
      validator(raiser), firstComponent(first), secondComponent(second), node(errorNode), item(errorItem),
      documentLocation(location)
{
    ResolveNode();
    ResolveDocumentLocation();
}

// The node stays null here, and ResolveNode leaves a null node alone, so only the location is
// worked out.
QoXMLValidatorException::QoXMLValidatorException(const QoSymbol& errorComponent, int32_t errorKind,
                                                 const char16_t* file, int32_t line,
                                                 const char16_t* errorClause,
                                                 const QoXMLValidatorExceptionValue& errorValue,
                                                 QoXMLValidatorImpl* raiser, const QoSymbol& first,
                                                 const QoSymbol& second, const QoSymbol& location)
    : kind(errorKind), clause(errorClause ? errorClause : u""), sourceFile(file ? file : u""),
      sourceLine(line), number(errorValue.number), value(errorValue.value), detail(errorValue.detail),
      validator(raiser), firstComponent(first), secondComponent(second), component(errorComponent),
      documentLocation(location)
{
    ResolveDocumentLocation();
}

// Recognised by its address alone, so every call has to return the same object. It is never
// deleted, which keeps the address valid until the process ends.
QoXMLData* GetUnknownNodeMarker()
{
    static QoXMLDataAttr* marker = new QoXMLDataAttr();
    return marker;
}

// Tries its sources in order: the item's owner, the first schema component among the symbols, the
// validator's current node, then a declaration's node. A null node means the record has none and
// is left so; only the marker or a fragment node starts the search.
void QoXMLValidatorException::ResolveNode()
{
    if (node == nullptr)
        return;
    // The marker is compared first, so the fragment test runs on real nodes only.
    if (node != GetUnknownNodeMarker() && IsOutsideFragment(node))
        return;
    // An item that has a node but no owner settles nothing, and the search goes on below.
    if (item.GetNode() != nullptr)
    {
        if (QoXMLData* owner = item.GetOwnerNode())
        {
            node = owner;
            return;
        }
    }
    // A record about a schema component lies at the schema element that defined it.
    for (const QoSymbol* part : {&firstComponent, &secondComponent, &value, &detail})
    {
        if (!part->GetPointer() || !part->IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass()))
            continue;
        // The cast relies on the class test just above.
        const QoInfoset_InformationItem candidate = QoInfoset_InformationItem::FromElementNode(
            static_cast<QoXMLVal_SchemaComponentImpl*>(part->GetPointer())->GetXMLData());
        if (QoXMLData* owner = candidate.GetOwnerNode())
        {
            // The item is replaced along with the node, so that ResolveDocumentLocation, which
            // looks at the item before the node, finds the schema document.
            item = candidate;
            node = owner;
            return;
        }
        // Only the first schema component counts. If firstComponent is one without an owner node,
        // secondComponent is not tried even if it has one.
        break;
    }
    if (validator != nullptr)
    {
        if (QoXMLData* current = validator->GetCurrentNode())
        {
            node = current;
            return;
        }
    }
    for (const QoSymbol* part : {&firstComponent, &secondComponent, &value, &detail})
    {
        if (QoXMLVal_XMLValidationComponentImpl* declaration =
                QoXMLVal_XMLValidationComponent(*part).GetComponent())
        {
            // The first declaration found ends the search, even if its node is null.
            node = declaration->GetXMLData();
            break;
        }
    }
    // The marker must not remain in a finished record. A fragment node for which nothing better
    // was found stays as it is.
    if (node == GetUnknownNodeMarker())
        node = nullptr;
}

// The first source that gives a location wins, from the most specific to the validator's document.
// A location already present is kept, so a caller that changes the item or node and wants a new
// one has to release the old one first.
void QoXMLValidatorException::ResolveDocumentLocation()
{
    if (!documentLocation.IsNull())
        return;
    // A record about an entity lies in the entity's own document.
    QoXMLVal_ValidationComponentImpl* entity = QoXMLVal_entity(component).GetImpl();
    // A component that is not itself an entity is asked for the entity it belongs to.
    if (entity == nullptr)
        entity = QoXMLVal_ValidationComponent(component).GetEntity();
    if (entity != nullptr)
    {
        // An entity with a null URI does not end the search; the item and node are still tried.
        documentLocation = static_cast<QoXMLVal_entityImpl*>(entity)->documentURI;
        if (!documentLocation.IsNull())
            return;
    }
    if (QoXMLData* itemNode = item.GetNode())
    {
        // An attribute lies in the document of its element.
        QoXMLData* documentNode = itemNode;
        if (itemNode->IsAttribute())
            documentNode = itemNode->GetParent();
        // Items of other node types, and attributes without a parent, fall through to the record's
        // node.
        if (documentNode != nullptr && (itemNode->IsElement() || itemNode->IsAttribute()))
        {
            if (QoXMLDataStore* store = documentNode->GetStore())
                documentLocation = QoSymbol(store->GetSourceURL());
            if (!documentLocation.IsNull())
                return;
        }
    }
    if (node != nullptr)
    {
        if (QoXMLDataStore* store = node->GetStore())
            documentLocation = QoSymbol(store->GetSourceURL());
        if (!documentLocation.IsNull())
            return;
    }
    if (validator != nullptr)
    {
        // The last source; if it has no URI either, the location stays null.
        if (QoXMLVal_entityImpl* entity = validator->GetEntityPointer())
            documentLocation = entity->documentURI;
    }
}

namespace qovalidator_detail
{
// The common tail of every raise: the validator's pending records become the thrown record's causes,
// followed by the record itself.
[[noreturn]] void ThrowWithPendingRecords(QoXMLValidatorException record)
{
    // The copy is taken before the flag is set, so the thrown record itself is not marked as
    // collected. With two pending records, the thrown one ends up with three nested records: the
    // two in their order, then this one.
    QoXMLValidatorException thrown = record;
    if (QoXMLValidatorImpl* validator = record.validator)
    {
        if (std::vector<QoXMLValidatorException>* pending = validator->GetExceptionList())
        {
            thrown.nested = std::move(*pending);
            // A moved-from vector has no guaranteed content, so it is emptied explicitly;
            // otherwise old causes could turn up again in the next raise.
            pending->clear();
        }
        validator->WithdrawUnmarkedEntitiesOfOwner(nullptr);
    }
    // Marks the self entry, which has no nested records of its own because it was copied out
    // before the pending ones were attached.
    record.flags = QoXMLValidatorException::FlagCollected;
    thrown.nested.push_back(std::move(record));
    throw thrown;
}
} // namespace qovalidator_detail

void RaiseValidationError(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                          const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                          QoXMLValidatorImpl* validator, QoXMLData* node, const QoSymbol& firstComponent,
                          const QoSymbol& secondComponent, const QoSymbol& documentLocation)
{
    qovalidator_detail::ThrowWithPendingRecords(
        QoXMLValidatorException(kind, sourceFile, sourceLine, clause, value, validator, node, firstComponent,
                                secondComponent, documentLocation));
}

void RaiseValidationError(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                          const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                          QoXMLValidatorImpl* validator, const QoInfoset_InformationItem& item,
                          QoXMLData* node, const QoSymbol& firstComponent, const QoSymbol& secondComponent,
                          const QoSymbol& documentLocation)
{
    qovalidator_detail::ThrowWithPendingRecords(
        QoXMLValidatorException(kind, sourceFile, sourceLine, clause, value, validator, item, node,
                                firstComponent, secondComponent, documentLocation));
}

void RaiseComponentError(int32_t kind, const char16_t* sourceFile, int32_t sourceLine, const char16_t* clause,
                         const QoXMLValidatorExceptionValue& value, QoXMLValidatorImpl* validator,
                         const QoSymbol& component, const QoSymbol& firstComponent,
                         const QoSymbol& secondComponent, const QoSymbol& documentLocation)
{
    qovalidator_detail::ThrowWithPendingRecords(
        QoXMLValidatorException(component, kind, sourceFile, sourceLine, clause, value, validator,
                                firstComponent, secondComponent, documentLocation));
}

void CollectAndRaiseComponentError(const QoXMLValidatorException& caught, int32_t kind,
                                   const char16_t* sourceFile, int32_t sourceLine, const char16_t* clause,
                                   const QoXMLValidatorExceptionValue& value, QoXMLValidatorImpl* validator,
                                   const QoSymbol& component, const QoSymbol& firstComponent,
                                   const QoSymbol& secondComponent, const QoSymbol& documentLocation)
{
    // This has to precede the raise, which empties the pending list into the new record. Without a
    // validator there is no list, and the caught record is not carried along.
    if (validator != nullptr)
        validator->KeepException(caught, true);
    RaiseComponentError(kind, sourceFile, sourceLine, clause, value, validator, component, firstComponent,
                        secondComponent, documentLocation);
}

// Works on a copy because the caught record is const. Only the direct nested records are
// completed, not those nested deeper.
void RethrowForNode(const QoXMLValidatorException& caught, QoXMLValidatorImpl* validator, QoXMLData* node)
{
    QoXMLValidatorException copy = caught;
    // Read before the validator is overwritten below, since it decides whether the node may be
    // replaced.
    const bool hadNoValidator = copy.validator == nullptr;
    if (validator != nullptr)
    {
        copy.validator = validator;
        for (QoXMLValidatorException& nested : copy.nested)
        {
            if (nested.validator != nullptr)
                continue;
            nested.validator = validator;
            // With a validator set, its current node and its entity's document can now serve as
            // sources that were missing when the nested record was built.
            nested.ResolveNode();
            nested.ResolveDocumentLocation();
        }
    }
    // A node other than the marker, null included, replaces the record's node. The marker does so
    // only if the record had no validator, so that ResolveNode can search again with the new one;
    // otherwise the node found earlier is kept.
    if (hadNoValidator || node != GetUnknownNodeMarker())
        copy.node = node;
    copy.ResolveNode();
    copy.ResolveDocumentLocation();
    throw copy;
}

void RethrowForItem(const QoXMLValidatorException& caught, const QoInfoset_InformationItem& errorItem,
                    QoXMLValidatorImpl* validator)
{
    QoXMLValidatorException copy = caught;
    if (validator != nullptr)
        copy.validator = validator;
    // Nothing is known about the item, so the record keeps its own item and only its gaps are
    // filled.
    if (errorItem.GetNode() == nullptr)
    {
        copy.ResolveNode();
        copy.ResolveDocumentLocation();
        throw copy;
    }
    copy.item = errorItem;
    // For an item without an owner node, the new item is stored but the node and location stay as
    // they were.
    if (errorItem.GetOwnerNode() != nullptr)
    {
        // Putting the marker back makes ResolveNode search again; it then takes the owner of the
        // item just stored, whatever node the record had before.
        copy.node = GetUnknownNodeMarker();
        copy.ResolveNode();
        // ResolveDocumentLocation fills only a null location, so the old one has to go or it would
        // still name the previous document.
        copy.documentLocation.Release();
        copy.ResolveDocumentLocation();
    }
    throw copy;
}

// One static object, so callers can hand out a reference even when they have no record to show.
const QoXMLValidatorException& QoXMLValidatorException::GetEmpty()
{
    static const QoXMLValidatorException empty;
    return empty;
}

// Returns its argument so that the call can be nested in another, as CollectSubjects does with
// IsCollection.
QoSymbol& QoXMLValidatorException::GetSubject(QoSymbol& out) const
{
    switch (subject)
    {
    case SubjectValue:
        out = value;
        break;
    case SubjectDetail:
        out = detail;
        break;
    case SubjectFirstComponent:
        out = firstComponent;
        break;
    case SubjectSecondComponent:
        out = secondComponent;
        break;
    case SubjectItem:
        QoInfoset_WrapperSymbolImpl::Create(out, item);
        break;
    default:
        out = QoSymbol::GetEmpty();
        break;
    }
    return out;
}

// The counterpart of GetSubject: the selector stays unchanged and only the part it names is
// overwritten. An item is unpacked again from its wrapper symbol.
void QoXMLValidatorException::SetSubject(const QoSymbol& part)
{
    switch (subject)
    {
    case SubjectValue:
        value = part;
        break;
    case SubjectDetail:
        detail = part;
        break;
    case SubjectFirstComponent:
        firstComponent = part;
        break;
    case SubjectSecondComponent:
        secondComponent = part;
        break;
    case SubjectItem:
        QoInfoset_WrapperSymbolImpl::GetItem(part, item);
        break;
    default:
        break;
    }
}

void RaiseAbort()
{
    // Thrown directly, not through ThrowWithPendingRecords, so the validator's pending records
    // stay where they are.
    throw QoXMLValidatorException(k_Internal_Abort);
}

// ---- subjects ----

bool QoXMLValidatorException::IsCollection(const QoSymbol& part)
{
    if (part.IsNull())
        return false;
    // Compares exact classes, so a symbol of a class derived from one of these counts as a single
    // part.
    const QoSymbolImplClass* cls = part.GetClass();
    return cls == QoSymbolListImpl::GetClassRecord() || cls == QoSymbolSetImpl::GetClassRecord() ||
           cls == QoSymbolVectorImpl::GetClassRecord();
}

// A record that is not a group and has a single subject gives 1 without force and adds nothing
// with it; a collection of three parts adds three in both cases.
uint64_t QoXMLValidatorException::CollectSubjects(QoSymbol* list, bool force) const
{
    // Message analysis, which chooses the subject of a record, comes with the message catalogue; until
    // then the subject is what the raiser or a caller set.
    if (grouped)
    {
        // Checked before anything is appended, so a refused group leaves the list untouched.
        QoSymbol memberSubject;
        for (const QoXMLValidatorException& member : nested)
        {
            if ((member.flags & FlagMember) != 0 && IsCollection(member.GetSubject(memberSubject)))
                return 0;
        }
    }
    QoSymbol own;
    GetSubject(own);
    if (IsCollection(own))
    {
        if (list == nullptr)
            return 1;
        for (QoSymbol::Iterator it(own.NewIteratorImpl()); it.IsValid(); it.Next())
            list->ListAppend(it.GetCurrent(), true);
    }
    else if (!own.IsNull() && !force && !grouped)
    {
        // A group's own single subject is skipped even without force; its members supply the parts
        // instead.
        if (list == nullptr)
            return 1;
        list->ListAppend(own, true);
    }
    if (grouped)
    {
        for (const QoXMLValidatorException& member : nested)
        {
            // Nested records that are causes, not group members, do not contribute subjects.
            if ((member.flags & FlagMember) == 0)
                continue;
            // With a list, members append to the same one and their return values are not needed;
            // without one, the first member with a subject settles the answer.
            if (member.CollectSubjects(list, force) != 0 && list == nullptr)
                return 1;
        }
    }
    // The count covers the whole list, including entries it held before the call.
    return list ? list->GetCount() : 0;
}

// ---- analysis iteration ----

QoXMLValidatorExceptionAnalysisIteratorImpl::QoXMLValidatorExceptionAnalysisIteratorImpl(
    const QoXMLValidatorException& walked)
    : record(&walked)
{
    // Force keeps a single subject from producing a copy of the record. A record whose collection
    // holds two parts and which has two nested records yields four steps; one with a single
    // subject yields only its nested records.
    if (record->CollectSubjects(&subjects, true) != 0)
    {
        subjectIterator = QoSymbol::Iterator(subjects.NewIteratorImpl());
        FillScratch();
    }
}

void QoXMLValidatorExceptionAnalysisIteratorImpl::FillScratch()
{
    if (!subjectIterator.IsValid())
        return;
    // Starts afresh from the record at each step, which also brings in the subject selector that
    // SetSubject depends on. The nested records are dropped because the walk visits them itself
    // afterwards.
    scratch = *record;
    scratch.nested.clear();
    scratch.SetSubject(subjectIterator.GetCurrent());
    // The copy stands for one part, so it must not be treated as a group again.
    scratch.grouped = false;
    scratch.flags = QoXMLValidatorException::FlagCollected | QoXMLValidatorException::FlagMember;
}

const QoXMLValidatorException* QoXMLValidatorExceptionAnalysisIteratorImpl::GetCurrent() const
{
    // During this phase every step reuses the same object, so a caller has to copy what it wants
    // to keep before calling Next.
    if (subjectIterator.IsValid())
        return &scratch;
    return cursor < record->nested.size() ? &record->nested[cursor] : nullptr;
}

void QoXMLValidatorExceptionAnalysisIteratorImpl::Next()
{
    if (subjectIterator.IsValid())
    {
        subjectIterator.Next();
        FillScratch();
        // Returning here keeps the cursor at 0, so the step past the last part lands on the first
        // nested record instead of skipping it.
        return;
    }
    // The cursor stops at the end, so further calls change nothing.
    if (cursor < record->nested.size())
        ++cursor;
}

bool QoXMLValidatorExceptionAnalysisIterator::IsValid() const
{
    return !IsNull() && (*this)->GetCurrent() != nullptr;
}

const QoXMLValidatorException& QoXMLValidatorExceptionAnalysisIterator::Current() const
{
    // A null handle and a finished walk are treated alike, so reading through the returned
    // reference needs no check beforehand.
    const QoXMLValidatorException* current = IsNull() ? nullptr : (*this)->GetCurrent();
    return current ? *current : QoXMLValidatorException::GetEmpty();
}

void QoXMLValidatorExceptionAnalysisIterator::Next()
{
    if (!IsNull())
        (*this)->Next();
}

// The iterator keeps the address of the record, so passing a temporary would leave it pointing at
// a destroyed object.
QoXMLValidatorExceptionAnalysisIterator NewAnalysisIterator(const QoXMLValidatorException& record)
{
    return QoXMLValidatorExceptionAnalysisIterator(new QoXMLValidatorExceptionAnalysisIteratorImpl(record));
}
