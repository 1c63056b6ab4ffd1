/*
 * Builds the record of one validation failure, fills in the node and document location that the
 * caller left open, and throws it. RaiseValidationError throws a copy whose nested list holds the
 * validator's pending records followed by the failure itself. The two Rethrow functions copy a
 * caught record, add what is known further up the stack, resolve again and throw the copy. The
 * node is resolved before the location throughout, because the location may be read from the
 * node's store.
 */
#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"

#include "Libs/QoXMLValidator/src/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorImpl.h"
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

QoXMLValidatorExceptionPosition QoXMLValidatorExceptionPosition::Make(const QoSymbol& symbol, uint64_t number)
{
    return QoXMLValidatorExceptionPosition{symbol.GetPointer(), number};
}

QoXMLValidatorException::QoXMLValidatorException(int32_t errorKind) noexcept
    : kind(errorKind), clause(u""), sourceFile(u"")
{
}

// A null file or clause becomes an empty string. The record may end up with another node than
// errorNode, since ResolveNode prefers the validator's current node in many cases.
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
    ResolveNode();
    ResolveDocumentLocation();
}

// The marker asks ResolveNode to search for a node, while null tells it to leave the record
// without one. It is recognised by its address, is created on the first call and is never deleted.
QoXMLData* GetUnknownNodeMarker()
{
    static QoXMLDataAttr* marker = new QoXMLDataAttr();
    return marker;
}

void QoXMLValidatorException::ResolveNode()
{
    if (node == nullptr)
        return;
    // A real node outside the fragment is final. Any other node is a fallback that the item, the
    // validator or a declaration may replace.
    if (node != GetUnknownNodeMarker() && IsOutsideFragment(node))
        return;
    // The constructors take no item, so this step matters once RethrowForItem has stored one.
    if (item.GetNode() != nullptr)
    {
        if (QoXMLData* owner = item.GetOwnerNode())
        {
            node = owner;
            return;
        }
    }
    if (validator != nullptr)
    {
        if (QoXMLData* current = validator->GetCurrentNode())
        {
            node = current;
            return;
        }
    }
    // The first of the four symbols that is an XML component decides the node, and the later ones
    // are not asked.
    for (const QoSymbol* part : {&firstComponent, &secondComponent, &value, &detail})
    {
        if (QoXMLVal_XMLValidationComponentImpl* declaration =
                QoXMLVal_XMLValidationComponent(*part).GetComponent())
        {
            node = declaration->GetXMLData();
            break;
        }
    }
    // The marker must not stay in the record, where it would pass for a real attribute.
    if (node == GetUnknownNodeMarker())
        node = nullptr;
}

// A location already present is kept, so a caller that wants a new one must release the old one
// first. Otherwise the component's entity, the node's store and the validator's entity are tried
// in that order, and the first location that is not null wins.
void QoXMLValidatorException::ResolveDocumentLocation()
{
    if (!documentLocation.IsNull())
        return;
    if (QoXMLVal_ValidationComponentImpl* entity = QoXMLVal_ValidationComponent(component).GetEntity())
    {
        documentLocation = static_cast<QoXMLVal_entityImpl*>(entity)->documentURI;
        if (!documentLocation.IsNull())
            return;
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
        if (QoXMLVal_entityImpl* entity = validator->GetEntityPointer())
            documentLocation = entity->documentURI;
    }
}

void RaiseValidationError(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                          const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                          QoXMLValidatorImpl* validator, QoXMLData* node, const QoSymbol& firstComponent,
                          const QoSymbol& secondComponent, const QoSymbol& documentLocation)
{
    QoXMLValidatorException record(kind, sourceFile, sourceLine, clause, value, validator, node,
                                   firstComponent, secondComponent, documentLocation);
    // The copy is taken before the flag is set, so the nested entry is marked as collected and the
    // thrown record is not. With two pending records, the thrown one carries three nested entries,
    // its own twin last.
    QoXMLValidatorException thrown = record;
    if (validator != nullptr)
    {
        if (std::vector<QoXMLValidatorException>* pending = validator->GetExceptionList())
        {
            thrown.nested = std::move(*pending);
            // A moved-from vector has unspecified contents, so it is cleared before the validator
            // uses it again.
            pending->clear();
        }
    }
    record.flags = QoXMLValidatorException::FlagCollected;
    thrown.nested.push_back(std::move(record));
    throw thrown;
}

void RethrowForNode(const QoXMLValidatorException& caught, QoXMLValidatorImpl* validator, QoXMLData* node)
{
    QoXMLValidatorException copy = caught;
    // Has to be read before the validator is filled in below, because the choice of node depends
    // on it.
    const bool hadNoValidator = copy.validator == nullptr;
    if (validator != nullptr)
    {
        copy.validator = validator;
        for (QoXMLValidatorException& nested : copy.nested)
        {
            // Nested records with a validator of their own keep what they resolved. The others
            // were resolved without one and get a second try.
            if (nested.validator != nullptr)
                continue;
            nested.validator = validator;
            nested.ResolveNode();
            nested.ResolveDocumentLocation();
        }
    }
    // The marker leaves the node of a record that already had a validator alone. Without an
    // earlier validator it is stored, which makes ResolveNode search again.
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
    // An item without a node is not stored, and the record is resolved again from what it already
    // holds.
    if (errorItem.GetNode() == nullptr)
    {
        copy.ResolveNode();
        copy.ResolveDocumentLocation();
        throw copy;
    }
    copy.item = errorItem;
    if (errorItem.GetOwnerNode() != nullptr)
    {
        // The marker passes both early returns of ResolveNode, so the item's owner replaces the
        // old node. The location is released for the same reason, as a set one would be kept.
        copy.node = GetUnknownNodeMarker();
        copy.ResolveNode();
        copy.documentLocation.Release();
        copy.ResolveDocumentLocation();
    }
    throw copy;
}

const QoXMLValidatorException& QoXMLValidatorException::GetEmpty()
{
    static const QoXMLValidatorException empty;
    return empty;
}

// The selector in subject picks one of four fields. The out parameter is overwritten in every
// case, with the empty symbol when no field is selected.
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
    default:
        out = QoSymbol::GetEmpty();
        break;
    }
    return out;
}

// Writes the field that GetSubject reads for the same selector. Without a selected field the
// record stays unchanged.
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
    default:
        break;
    }
}

// Carries a kind and no validator, so a pending list is not moved into this record.
void RaiseAbort()
{
    throw QoXMLValidatorException(k_Internal_Abort);
}
