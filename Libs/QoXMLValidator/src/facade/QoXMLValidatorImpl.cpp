/*
 * Links a validator to the facade that uses it and routes problems into that facade's lists
 * instead of throwing them. SetOwner changes the link and tells both facades; the lists, the
 * symbol space and the base location are looked up through the owner at each call, so without an
 * owner reports are dropped. The recursion guard differs in that it raises. The free functions at
 * the end need no validator: one takes unmarked entities out of a symbol space, the others tell
 * whether a node sits in a temporary fragment.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"

#include <cstring>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"

namespace qovalidator_detail
{
bool SameClause(const char16_t* a, const char16_t* b)
{
    // Settles a shared literal, or two nulls, without reading text. Below, a null is replaced
    // first because a string view cannot be built from a null pointer.
    if (a == b)
        return true;
    const std::u16string_view left = a ? a : u"";
    const std::u16string_view right = b ? b : u"";
    return left == right;
}
} // namespace qovalidator_detail

// ---- the information-set callbacks ----

QoXMLData* QoXMLValInfoset_validator::GetCurrentNode() const
{
    return target ? target->GetCurrentNode() : nullptr;
}

const QoSymbol& QoXMLValInfoset_validator::GetBaseLocation() const
{
    // The owner is asked for at each call and not cached, so a validator lent to another facade
    // answers for the new one at once.
    QoXMLValidator* facade = target ? target->GetOwner() : nullptr;
    return facade ? facade->GetCurrentBaseLocation() : QoSymbol::GetEmpty();
}

QoXMLValidatorSymbolSpaceImpl* QoXMLValInfoset_validator::GetRootSymbolSpace() const
{
    QoXMLValidator* facade = target ? target->GetOwner() : nullptr;
    return facade ? facade->GetRootSymbolSpace().GetPointer() : nullptr;
}

// ---- the validator base ----

QoXMLValidatorImpl::QoXMLValidatorImpl(QoXMLValidator* facade, const QoSymbol& documentEntity)
    : owner(nullptr), infoset(nullptr), entity(nullptr)
{
    // The owner starts as null so that SetOwner has a defined value to compare with and registers
    // this validator with the facade.
    SetOwner(facade);
    SetEntity(documentEntity);
}

QoXMLValidatorImpl::~QoXMLValidatorImpl()
{
    // Makes the facade forget this validator, so that it keeps no pointer to a destroyed object.
    SetOwner(nullptr);
}

void QoXMLValidatorImpl::SetOwner(QoXMLValidator* facade)
{
    // Setting the same owner again must not register the validator twice.
    if (facade == owner)
        return;
    if (owner != nullptr)
        owner->ForgetValidator(this);
    owner = facade;
    if (owner != nullptr)
        owner->NoteValidator(this);
}

QoSymbol QoXMLValidatorImpl::GetEntity() const
{
    QoSymbol handle;
    handle = static_cast<QoSymbolImpl*>(entity);
    return handle;
}

void QoXMLValidatorImpl::SetEntity(const QoSymbol& documentEntity)
{
    // Only the bare pointer is kept, without a reference: something else must hold the entity for
    // as long as this validator uses it.
    entity = QoXMLVal_entity(documentEntity).GetImpl();
}

std::vector<QoXMLValidatorException>* QoXMLValidatorImpl::GetExceptionList() const
{
    return owner ? &owner->GetPendingRecords() : nullptr;
}

void QoXMLValidatorImpl::ClearExceptionList()
{
    if (auto* list = GetExceptionList())
        list->clear();
}

void QoXMLValidatorImpl::TruncateExceptionList(size_t count)
{
    if (auto* list = GetExceptionList())
        list->resize(count, QoXMLValidatorException());
}

// Only the last record is looked at for merging, so equal failures group only when they arrive in
// a row. Three alike in sequence leave one list entry: the second call puts a copy of the first
// and then itself into nested, the third just appends, giving three members. With another kind in
// between, the third starts an entry of its own.
void QoXMLValidatorImpl::KeepException(const QoXMLValidatorException& record, bool mergeSimilar)
{
    auto* list = GetExceptionList();
    if (list == nullptr)
        return;
    // Copied before the list changes, since record may refer to an element of that same list and
    // growth would move it.
    QoXMLValidatorException copy = record;
    const uint32_t member = QoXMLValidatorException::FlagCollected | QoXMLValidatorException::FlagMember;
    if (!list->empty() && mergeSimilar && list->back().kind == record.kind &&
        qovalidator_detail::SameClause(list->back().clause, record.clause))
    {
        QoXMLValidatorException& last = list->back();
        if (last.nested.empty())
        {
            // The group's head becomes its own first member, so nested holds the complete group.
            // The copy is taken while nested is still empty, so the member carries no members
            // itself.
            QoXMLValidatorException self = last;
            self.flags = member;
            last.nested.push_back(std::move(self));
        }
        copy.flags = member;
        last.nested.push_back(std::move(copy));
        last.grouped = true;
        return;
    }
    copy.flags = QoXMLValidatorException::FlagCollected;
    list->push_back(std::move(copy));
}

void QoXMLValidatorImpl::KeepExceptions(const std::vector<QoXMLValidatorException>& records,
                                        bool mergeSimilar)
{
    // Given A then B, B is kept first. The records must not be the owner's pending list itself,
    // because appending to it would invalidate the iterators.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        KeepException(*it, mergeSimilar);
}

void QoXMLValidatorImpl::KeepError(int32_t kind, const char16_t* clause, const char16_t* sourceFile,
                                   int32_t sourceLine, const QoXMLValidatorExceptionValue& value,
                                   QoXMLData* node)
{
    KeepException(QoXMLValidatorException(kind, sourceFile, sourceLine, clause, value, this, node), true);
}

void QoXMLValidatorImpl::KeepComponentError(int32_t kind, const char16_t* clause, const char16_t* sourceFile,
                                            int32_t sourceLine, const QoXMLValidatorExceptionValue& value,
                                            const QoSymbol& component)
{
    // The base URI of the component's own entity comes first; the schema's document URI is used
    // only when that is missing or empty. In the inner block, owner names the schema and hides the
    // facade member.
    QoSymbol location;
    if (QoXMLVal_ValidationComponentImpl* componentEntity =
            QoXMLVal_ValidationComponent(component).GetEntity())
        location = static_cast<QoXMLVal_entityImpl*>(componentEntity)->baseURI;
    // A schema component read without an entity still lies in its schema's document.
    if (location.IsNull() || !*location.c_str())
        if (component.GetPointer() &&
            component.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass()))
            if (const QoXMLVal_SchemaComponentImpl* owner =
                    static_cast<QoXMLVal_SchemaComponentImpl*>(component.GetPointer())->GetSchema())
                location = owner->GetDocumentURI();
    KeepException(QoXMLValidatorException(component, kind, sourceFile, sourceLine, clause, value, this,
                                          QoSymbol(), QoSymbol(), location),
                  true);
}

void QoXMLValidatorImpl::WithdrawUnmarkedEntitiesOfOwner(QoXMLValidator* into)
{
    // The argument only picks the list that receives the entities; they leave this owner's symbol
    // space in either case.
    if (owner == nullptr || (flags & FlagKeepEntities) == 0)
        return;
    WithdrawUnmarkedEntities(owner->GetRootSymbolSpace()->GetSet(),
                             (into ? into : owner)->GetWithdrawnEntities());
}

void QoXMLValidatorImpl::AddWarningRecord(const QoXMLValidatorException& record)
{
    if (owner == nullptr)
        return;
    QoXMLValidatorException copy = record;
    // The warning is stored with itself as a nested record. The nested copy is marked as collected
    // but not as a member, unlike the records of a grouped error, while the outer one keeps the
    // flags it came with.
    QoXMLValidatorException self = record;
    self.flags = QoXMLValidatorException::FlagCollected;
    copy.nested.push_back(std::move(self));
    owner->GetWarningRecords().push_back(std::move(copy));
}

void QoXMLValidatorImpl::AddWarningRecords(const std::vector<QoXMLValidatorException>& records)
{
    for (const QoXMLValidatorException& record : records)
        AddWarningRecord(record);
}

void QoXMLValidatorImpl::RaiseWarning(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                                      const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                                      QoXMLData* node)
{
    AddWarningRecord(QoXMLValidatorException(kind, sourceFile, sourceLine, clause, value, this, node));
}

void QoXMLValidatorImpl::AddWarning(const QoSymbol& warning)
{
    if (owner != nullptr)
        owner->GetWarningList().VectorAppend(warning, true, true);
}

QoXMLValidatorImpl::DepthGuard::DepthGuard(QoXMLValidatorImpl& guarded) : validator(guarded)
{
    // The level equal to the limit still enters: with the default of 1500, the 1501st nested guard
    // raises, after putting the depth back to 1500.
    if (++validator.depth > validator.depthLimit)
    {
        // The destructor of a guard that failed to enter never runs: step back here.
        --validator.depth;
        RaiseValidationError(k_Other_RecursionLimitReached, u"libs\\qoxmlvalidator\\src\\QoXMLValidatorImpl",
                             __LINE__, u"", QoXMLValidatorExceptionValue(), &validator,
                             GetUnknownNodeMarker());
    }
}

namespace qovalidator_detail
{
// The entity an entry of a symbol space stands for: the entity itself or the second of a pair.
QoXMLVal_entityImpl* EntityOfEntry(const QoSymbol& entry)
{
    if (QoXMLVal_entityImpl* entity = QoXMLVal_entity(entry).GetImpl())
        return entity;
    if (entry.GetClass() == QoSymbolSetPairImpl::GetClassRecord())
        return QoXMLVal_entity(entry.GetPairSecond()).GetImpl();
    // An entry that is neither an entity nor a pair gives null, and the withdrawal then leaves it
    // in place.
    return nullptr;
}
} // namespace qovalidator_detail

void WithdrawUnmarkedEntities(const QoSymbol& symbolSpace, QoSymbol& withdrawn)
{
    if (symbolSpace.GetClass() != QoSymbolSetImpl::GetClassRecord())
        return;
    // Entries are gathered first and removed after the walk, so the iterator never runs over a set
    // that is changing.
    std::vector<QoSymbol> doomed;
    for (QoSymbol::Iterator it(symbolSpace.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        const QoSymbol& entry = it.GetCurrent();
        if (entry.GetClass() == QoSymbolSetImpl::GetClassRecord())
        {
            QoSymbol name;
            if (!entry.GetName(name).EqualsText(u"/unresolved"))
                WithdrawUnmarkedEntities(entry, withdrawn);
            continue;
        }
        const QoXMLVal_entityImpl* entity = qovalidator_detail::EntityOfEntry(entry);
        if (entity != nullptr && !entity->mark)
            doomed.push_back(entry);
    }
    // The set is changed in place: every holder of the symbol space sees the entities go.
    QoSymbol space = symbolSpace;
    for (const QoSymbol& entry : doomed)
    {
        QoSymbol entity = entry;
        // A pair is removed from the set as the whole entry, but only its second part, the entity,
        // goes to the withdrawn list. The local handle is taken before the removal.
        if (QoXMLVal_entity(entry).GetImpl() == nullptr)
            entity = entry.GetPairSecond();
        QoSymbol removed;
        space.SetRemove(removed, entry, false);
        withdrawn.VectorAppend(entity, true, true);
    }
}

namespace
{
bool IsFragmentKind(int32_t kind)
{
    return kind == QoXMLDataKind::DTDFragment || kind == QoXMLDataKind::XMLFragment;
}

// The climb from a node of the kind given up to the root.
bool ClimbsClear(const QoXMLData* node, int32_t kind)
{
    // The caller passes the kind of the starting node, so only the ancestors are asked for theirs.
    // An element directly under an XML fragment fails at the second step; a chain that reaches a
    // null parent without meeting a fragment is clear. The node must not be null.
    for (const QoXMLData* n = node;;)
    {
        if (IsFragmentKind(kind))
            return false;
        n = n->GetParent();
        if (n == nullptr)
            return true;
        kind = n->GetKind();
    }
}

// What the node tells before any climb: 1 outside, 0 inside, -1 as the climb finds. The kind goes to
// kind when the climb is left.
int OwnFragmentAnswer(const QoXMLData* node, int32_t& kind)
{
    // A document context decides at once, whatever lies above the node, and kind is then left
    // unset. Callers may read kind only after an answer of -1.
    if (const QoXMLDataDocumentContext* context = node->GetDocumentContext())
        return context->GetOwnerNode() == nullptr ? 1 : 0;
    if (node->HasContextOrRecord())
        return 1;
    // Every node of every walk comes here: each kind is asked once.
    kind = node->GetKind();
    // An element's own text has the element as its owner, as a recorded owner would.
    if (kind == QoXMLDataKind::Text && QoInfoset_InformationItem::GetOwnTextElement(node) != nullptr)
        return 0;
    return -1;
}
} // namespace

bool IsOutsideFragment(const QoXMLData* node)
{
    if (node == nullptr)
        return true;
    int32_t kind = 0;
    const int own = OwnFragmentAnswer(node, kind);
    return own >= 0 ? own == 1 : ClimbsClear(node, kind);
}

bool IsClearOfFragments(const QoXMLData* node)
{
    // Looks at kinds alone and ignores document contexts, so it can differ from IsOutsideFragment:
    // a node whose context has no owner node counts as outside even with a fragment above it.
    return node == nullptr || ClimbsClear(node, node->GetKind());
}

bool IsOutsideFragmentBelow(const QoXMLData* node, bool parentClear)
{
    if (node == nullptr)
        return true;
    int32_t kind = 0;
    const int own = OwnFragmentAnswer(node, kind);
    // Gives the result of the full climb in one step, because the parent's answer already covers
    // all ancestors. parentClear must come from IsClearOfFragments: IsOutsideFragment may say true
    // for a parent through its context although a fragment lies higher up.
    return own >= 0 ? own == 1 : !IsFragmentKind(kind) && parentClear;
}
