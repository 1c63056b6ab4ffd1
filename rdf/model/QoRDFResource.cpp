/*
 * Implements the RDF resource: a handle over an implementation object that is itself the set of
 * the resource's statements, and the undo actions for its changes. Inserting, removing and
 * renaming change the object in place and keep its repository's registry and predicate index in
 * step with it. Given an undo step, they also record an action holding the former state;
 * performing that action calls the opposite operation with the new step, which records the redo.
 * The save bits, which tell whether the URI or the statements changed, are read before a change so
 * that undo can put them back.
 */
#include <vector>

#include "Libs/qocore/QoFormat.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFURI.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"

// Every byte of these is paid once per resource, statement or literal of a model.
static_assert(sizeof(QoRDFResourceImpl) <= 104, "a resource fits a 104-byte block");
static_assert(sizeof(QoRDFStatementImpl) <= 88, "a statement fits an 88-byte block");
static_assert(sizeof(QoRDFLiteralImpl) <= 56, "a literal fits a 56-byte block");

// Undo of an insertion: takes exactly that statement out again.
class QoRDFResourceRemoveStatement : public QoRDFUndoAction
{
public:
    // The save bits passed in are those from before the insertion. The write generation is noted
    // beside them, so that Perform can tell whether they still apply.
    QoRDFResourceRemoveStatement(const QoRDFStatement& statement_, const QoRDFResource& resource_,
                                 uint8_t saveBits_)
        : statement(statement_), resource(resource_), saveBits(saveBits_),
          generation(QoRDFWriteGeneration::Current())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        // Searched for afresh, since the set may have changed since the insertion. A statement
        // that is no longer there is passed over.
        QoRDFStatementIterator at = resource.FindStatement(statement);
        if (!at.IsEmpty() && !at.IsEnd())
            resource.RemoveStatement(at, step);
        // Comes after the removal, because RemoveStatement itself marks the statements as changed.
        // Once the write generation has moved on, the old bits no longer apply and that mark
        // stays.
        if (generation == QoRDFWriteGeneration::Current())
            resource.SetSaveBits(saveBits);
    }

private:
    QoRDFStatement statement;
    QoRDFResource resource;
    uint8_t saveBits;
    uint64_t generation;
};

// Undo of a removal: puts the statement back into the resource, registering what it names. A
// removal from a registered resource parked the statement in the repository's removed list.
class QoRDFResourceInsertStatement : public QoRDFUndoAction
{
public:
    // Without a repository the statement was not parked: listed is then a default iterator that
    // must not be used, and parked guards it.
    QoRDFResourceInsertStatement(const QoRDFStatement& statement_, const QoRDFResource& resource_,
                                 uint8_t saveBits_, QoRDFRepository* repository,
                                 QoRDFRepository::RemovedStatements::iterator listed_)
        : statement(statement_), resource(resource_), saveBits(saveBits_),
          generation(QoRDFWriteGeneration::Current()),
          alive(repository ? repository->GetLiveness() : QoRDFRepository::Liveness()), listed(listed_),
          parked(repository != nullptr)
    {
    }
    // Runs when the undo history drops the entry. A statement that was not put back is released
    // from its hold; without source information it also leaves the removed list, while one that
    // has such information stays listed for the writer.
    ~QoRDFResourceInsertStatement() override
    {
        if (performed || !parked)
            return;
        statement.SetHeldForUndo(false);
        // The list belongs to the repository, which may be gone before the undo history, so the
        // iterator is used only after the repository is found alive.
        auto owner = alive.lock();
        if (owner && *owner && statement.GetSourceInfo().IsNull())
            (*owner)->EraseRemovedStatement(listed);
    }
    void Perform(QoRDFUndoStep* step) override
    {
        if (performed)
            return;
        // The hold ends before the statement goes back into its set. InsertStatement then records
        // the opposite action in step, which makes the redo.
        statement.SetHeldForUndo(false);
        resource.InsertStatement(statement, nullptr, step);
        auto owner = alive.lock();
        if (parked && owner && *owner)
        {
            QoRDFRepository* repository = *owner;
            repository->EraseRemovedStatement(listed);
            // Registering what the statement names changes none of it: its change flags stay.
            const uint8_t changeBits = statement.GetChangeBits();
            repository->RegisterResource(statement.GetSubject());
            // RegisterResource may answer another object than the one the statement held, if the
            // URI was registered anew in the meantime, so the statement is pointed at the
            // registered one.
            statement.SetPredicate(repository->RegisterResource(statement.GetPredicate()));
            if (statement.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE)
                statement.SetObjectResource(repository->RegisterResource(statement.GetObjectResource()));
            statement.SetChangeBits(changeBits);
        }
        if (generation == QoRDFWriteGeneration::Current())
            resource.SetSaveBits(saveBits);
        // A parked statement's list entry has been erased, so neither a second Perform nor the
        // destructor may use the iterator again. An unparked entry has no such iterator and stays
        // usable.
        performed = parked;
    }

private:
    QoRDFStatement statement;
    QoRDFResource resource;
    uint8_t saveBits;
    uint64_t generation;
    // Weak, so that an undo entry does not prolong the life of the liveness record.
    std::weak_ptr<QoRDFRepository*> alive;
    QoRDFRepository::RemovedStatements::iterator listed;
    bool parked;
    bool performed = false;
};

// Undo of a change of URI or kind. It has to be made before the change, because its constructor
// copies the present URI, kind and save bits from the resource.
class QoRDFResourceSetURI : public QoRDFUndoAction
{
public:
    QoRDFResourceSetURI(const QoRDFResource& resource_)
        : resource(resource_), uri(resource_.GetURI()), kind(resource_.GetKind()),
          saveBits(resource_.GetSaveBits()), generation(QoRDFWriteGeneration::Current())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        // The URI is a symbol here, so this takes the SetURI overload that also re-sorts the
        // statements using the resource as their predicate.
        resource.SetURI(kind, uri, step);
        if (generation == QoRDFWriteGeneration::Current())
            resource.SetSaveBits(saveBits);
    }

private:
    QoRDFResource resource;
    QoSymbol uri;
    int32_t kind;
    uint8_t saveBits;
    uint64_t generation;
};

namespace qordf_detail
{
// Accepts the RDF namespace followed by an underscore and a decimal number without leading zero:
// _1 and _10 pass, while _0, _01, _1a and a bare underscore do not.
bool IsContainerMembershipURI(const QoSymbol& uri)
{
    const char16_t* text = uri.c_str();
    // The size of the array counts its terminator, hence the minus one.
    const size_t prefix = sizeof(QO_RDF_NAMESPACE) / sizeof(char16_t) - 1;
    if (!text)
        return false;
    // A text shorter than the namespace fails at its own terminator, so nothing behind its end is
    // read.
    for (size_t i = 0; i < prefix; ++i)
    {
        if (text[i] != QO_RDF_NAMESPACE[i])
            return false;
    }
    const char16_t* digits = text + prefix;
    if (digits[0] != u'_' || digits[1] < u'1' || digits[1] > u'9')
        return false;
    for (const char16_t* p = digits + 2; *p; ++p)
    {
        if (*p < u'0' || *p > u'9')
            return false;
    }
    return true;
}

// One shared set that lets GetStatements return a reference for a null resource too.
const QoRDFStatementSet& EmptyStatementSet()
{
    static const QoRDFStatementSet empty;
    return empty;
}
} // namespace qordf_detail

// Built on the first call and kept from then on. Its address is what Of tests a symbol's class
// against and what Writable makes new resources with.
const QoSymbolImplClass* QoRDFResource::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoRDFResourceImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                             u"RDF resource");
    return &record;
}

QoRDFResource::QoRDFResource(const char16_t* uri) : QoRDFResource(FromURI(QoSymbol(uri))) {}

// A new resource is named, not renamed: no change bit.
QoRDFResource QoRDFResource::FromURI(const QoSymbol& uri)
{
    QoRDFResource resource;
    // A null URI leaves the handle null; calling SetURI would create a resource object for it.
    if (!uri.IsNull())
    {
        resource.SetURI(KIND_URI, uri);
        resource.SetURIChanged(false);
    }
    return resource;
}

// A checked conversion: a symbol of another class gives a null resource, not a handle to an object
// of the wrong type.
QoRDFResource QoRDFResource::Of(const QoSymbol& symbol)
{
    QoRDFResource resource;
    if (symbol.IsClass(GetClassRecord()))
        static_cast<QoSymbol&>(resource) = symbol;
    return resource;
}

// The setters go through here, so a change is seen by every handle to the same object. On a null
// handle a new object is made, which is how FromURI gets one.
QoRDFResourceImpl* QoRDFResource::Writable()
{
    // A resource object is changed in place; only a null handle or another value takes the long way.
    if (QoRDFResourceImpl* impl = GetImpl())
        return impl;
    return static_cast<QoRDFResourceImpl*>(GetWritableImpl(*GetClassRecord(), false));
}

// Like the getters below, this answers for a null handle with an empty value. The reference points
// into the resource object, so a caller that renames the resource and still needs the old URI must
// copy it first.
const QoSymbol& QoRDFResource::GetURI() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->uri : QoSymbol::GetEmpty();
}

int32_t QoRDFResource::GetKind() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->kind : 0;
}

QoRDFRepository* QoRDFResource::GetRepository() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->repository : nullptr;
}

const QoSymbol& QoRDFResource::GetSourceInfo() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->sourceInfo : QoSymbol::GetEmpty();
}

uint32_t QoRDFResource::GetTypeFlags() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->typeFlags : 0;
}

uint8_t QoRDFResource::GetStatusA() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->statusA : 0;
}

uint32_t QoRDFResource::GetObjectUses() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->objectUses : 0;
}

const QoRDFStatementImpl* QoRDFResource::GetFirstObjectUse() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->firstUse : nullptr;
}

uint8_t QoRDFResource::GetStatusB() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->statusB : 0;
}

// Packs two flags of statusA into the form SetSaveBits takes: 2 for a changed URI, 1 for changed
// statements, so 3 when both changed.
uint8_t QoRDFResource::GetSaveBits() const
{
    const uint8_t a = GetStatusA();
    return static_cast<uint8_t>(((a & S_URI_CHANGED) ? 2 : 0) | ((a & S_STATEMENTS_CHANGED) ? 1 : 0));
}

bool QoRDFResource::HasStatements() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl && !impl->empty();
}

const QoRDFStatementSet& QoRDFResource::GetStatements() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? *impl : qordf_detail::EmptyStatementSet();
}

// For a null resource this is an empty iterator, for which IsEnd also holds, so a loop needs no
// test of its own for null.
QoRDFStatementIterator QoRDFResource::StatementsBegin() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? QoRDFStatementIterator(*this, impl->begin()) : QoRDFStatementIterator();
}

QoRDFStatementIterator QoRDFResource::StatementsEnd() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? QoRDFStatementIterator(*this, impl->end()) : QoRDFStatementIterator();
}

// Walks the set and compares identity, because statements with the same predicate are equal in the
// set's order and a search by key could answer the wrong one. A miss gives an empty iterator, not
// the end position.
QoRDFStatementIterator QoRDFResource::FindStatement(const QoRDFStatement& statement) const
{
    const QoRDFResourceImpl* impl = GetImpl();
    if (!impl)
        return QoRDFStatementIterator();
    for (auto it = impl->begin(); it != impl->end(); ++it)
    {
        if (it->IsSame(statement))
            return QoRDFStatementIterator(*this, it);
    }
    return QoRDFStatementIterator();
}

bool QoRDFStatementIterator::IsEnd() const
{
    const QoRDFResourceImpl* impl = resource.GetImpl();
    return !impl || at == impl->end();
}

// Gives the part behind the colon, so the document number that SetNodeIDInDocument puts before it
// is dropped: both qordfnode:a and qordfnode3:a give a.
QoSymbol QoRDFResource::GetNodeID() const
{
    if (GetKind() != KIND_NODE_ID)
        return QoSymbol();
    const QoSymbol& uri = GetURI();
    const long long colon = uri.FindChar(u':');
    if (colon < 0)
        return QoSymbol();
    return QoSymbol(uri.c_str() + colon + 1);
}

// Reads the hexadecimal number that the anonymous names carry behind the colon: qordftemp:0000001f
// gives 1 * 16 + 15 = 31. Reading stops at the first other character. Zero is also the answer for
// a resource of another kind, so it does not prove a blank node.
uint64_t QoRDFResource::GetBlankNodeNumber() const
{
    if (GetKind() != KIND_ANONYMOUS)
        return 0;
    const QoSymbol& uri = GetURI();
    const long long colon = uri.FindChar(u':');
    if (colon < 0)
        return 0;
    uint64_t number = 0;
    for (const char16_t* p = uri.c_str() + colon + 1; *p; ++p)
    {
        const char16_t c = *p;
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        number = number * 16 + digit;
    }
    return number;
}

// Flag 1 rules a resource out whatever else is set. Otherwise one bit of 0x4E000 is enough for a
// resource named by URI, while other kinds need 0x8000000: flags 0x2000 pass for a URI resource,
// but 0x2001 do not, nor does 0x2000 on an anonymous one.
bool QoRDFResource::IsClassDescription() const
{
    if (!GetImpl())
        return false;
    const uint32_t flags = GetTypeFlags();
    if (flags & 1)
        return false;
    return (GetKind() == KIND_URI && (flags & 0x4E000) != 0) || (flags & 0x8000000) != 0;
}

void QoRDFResource::SetSourceInfo(const QoSymbol& info)
{
    if (QoRDFResourceImpl* impl = Writable())
        impl->sourceInfo = info;
}

void QoRDFResource::SetTypeFlags(uint32_t flags)
{
    if (QoRDFResourceImpl* impl = Writable())
        impl->typeFlags = flags;
}

// Takes a mask, unlike SetWorkBit, which takes a bit number.
void QoRDFResource::SetStatusA(uint8_t bit, bool on)
{
    if (QoRDFResourceImpl* impl = Writable())
        impl->statusA = static_cast<uint8_t>(on ? (impl->statusA | bit) : (impl->statusA & ~bit));
}

// Takes a bit number from 0 to 4 and ignores others; number 3 becomes mask 8. These five bits are
// the ones ClearMarks resets, and the upper three of statusB stay out of reach.
void QoRDFResource::SetWorkBit(int bit, bool on)
{
    if (bit < 0 || bit >= 5)
        return;
    if (QoRDFResourceImpl* impl = Writable())
    {
        const auto mask = static_cast<uint8_t>(1u << bit);
        impl->statusB = static_cast<uint8_t>(on ? (impl->statusB | mask) : (impl->statusB & ~mask));
    }
}

void QoRDFResource::ClearMarks()
{
    if (QoRDFResourceImpl* impl = Writable())
    {
        impl->statusA &= static_cast<uint8_t>(~S_MARK);
        impl->statusB &= static_cast<uint8_t>(~0x1Fu);
    }
}

// Flags are only added, never cleared. The change flags in statusA come along, so the merged
// resource counts as changed if either one was.
void QoRDFResource::MergeStatus(const QoRDFResource& other)
{
    const QoRDFResourceImpl* from = other.GetImpl();
    if (!from)
        return;
    const uint8_t a = from->statusA;
    const uint8_t b = from->statusB;
    if (QoRDFResourceImpl* impl = Writable())
    {
        impl->statusA |= a;
        impl->statusB |= b;
    }
}

// Writes both flags, so a bit that is missing clears its flag: 1 marks the statements as changed
// and the URI as unchanged.
void QoRDFResource::SetSaveBits(uint8_t bits)
{
    SetStatusA(S_URI_CHANGED, (bits & 2) != 0);
    SetStatusA(S_STATEMENTS_CHANGED, (bits & 1) != 0);
}

// Moves the statements from the old repository's index to the new one's; null just takes them out.
// Setting the same repository again does nothing, or the statements would be indexed twice.
void QoRDFResource::SetRepository(QoRDFRepository* repository)
{
    QoRDFResourceImpl* impl = Writable();
    if (!impl || impl->repository == repository)
        return;
    // The predicate index holds the statements of registered resources only.
    if (impl->repository && !impl->repository->IsClearing())
    {
        for (const QoRDFStatement& statement : *impl)
            impl->repository->RemoveFromPredicateIndex(statement);
    }
    impl->repository = repository;
    if (repository)
    {
        for (const QoRDFStatement& statement : *impl)
            repository->AddToPredicateIndex(statement);
    }
}

// Refuses a null statement and one already marked inserted, since a statement belongs to one
// subject's set at a time. On success the statement's subject becomes this resource.
bool QoRDFResource::InsertStatement(const QoRDFStatement& statement, QoRDFStatementIterator* position,
                                    QoRDFUndoStep* step)
{
    if (statement.IsInserted() || !statement.GetImpl())
        return false;
    QoRDFResourceImpl* impl = Writable();
    if (!impl)
        return false;
    // Read before the changed flag is set below, so that undo can restore the earlier state.
    const uint8_t saveBits = GetSaveBits();
    // Behind the statements of the same predicate, as a search from the root puts it; a reader
    // that meets a subject's predicates in order finds the place with one comparison.
    auto at = impl->insert(impl->end(), statement);
    QoRDFStatement inserted = statement;
    inserted.SetSubject(*this);
    inserted.SetInserted(true);
    if (impl->repository)
        impl->repository->AddToPredicateIndex(inserted);
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFResourceRemoveStatement(inserted, *this, saveBits), step);
    if (position)
        *position = QoRDFStatementIterator(*this, at);
    impl->statusA |= S_STATEMENTS_CHANGED;
    return true;
}

// On success position moves on to the statement behind the removed one, so a removing loop must
// not advance it itself. An empty or end position, or one of another resource, changes nothing and
// gives false.
bool QoRDFResource::RemoveStatement(QoRDFStatementIterator& position, QoRDFUndoStep* step,
                                    QoRDFStatement* removed)
{
    QoRDFResourceImpl* impl = GetImpl();
    if (!impl || position.IsEmpty() || position.IsEnd() || !position.GetResource().IsSame(*this))
        return false;
    // This handle keeps the statement alive after its place in the set is gone.
    QoRDFStatement statement = *position;
    QoRDFRepository* repository = impl->repository;
    if (repository)
        repository->RemoveFromPredicateIndex(statement);
    statement.SetInserted(false);
    if (removed)
        *removed = statement;
    const uint8_t saveBits = GetSaveBits();
    // Taken while the removed position is still part of the set; afterwards it could not be
    // advanced.
    auto next = std::next(position.Get());
    // With a step, or for a statement of the document itself, the statement is parked in the
    // repository's removed list. An imported one removed without a step is simply erased.
    if (repository && (step || !statement.IsFromOtherDocument()))
    {
        auto listed = repository->MoveToRemovedStatements(*impl, position.Get());
        if (step)
        {
            // The undo entry lifts this hold again, either when it is performed or when it is
            // destroyed.
            statement.SetHeldForUndo(true);
            QoRDFUndoStep::AddAction(
                new QoRDFResourceInsertStatement(statement, *this, saveBits, repository, listed), step);
        }
    }
    else
    {
        // A removal outside a repository is recorded too, so that undo brings the statement back.
        if (step)
            QoRDFUndoStep::AddAction(
                new QoRDFResourceInsertStatement(statement, *this, saveBits, nullptr, {}), step);
        impl->erase(position.Get());
    }
    position = QoRDFStatementIterator(*this, next);
    impl->statusA |= S_STATEMENTS_CHANGED;
    return true;
}

// Leaves the statements that have this resource as predicate where they are. A resource in use as
// a predicate needs the symbol overload, which takes them out and sorts them in again under the
// new URI.
bool QoRDFResource::SetURI(int32_t kind, const char16_t* uri, QoRDFUndoStep* step)
{
    return SetURIFull(kind, QoSymbol(uri), step, false);
}

bool QoRDFResource::SetURI(int32_t kind, const QoSymbol& uri, QoRDFUndoStep* step)
{
    return SetURIFull(kind, uri, step, true);
}

// Within a repository the order matters: detach the statements sorted by this URI, unregister,
// change, register, put the statements back. The result is false, with the URI unchanged, when
// another registered resource has the URI.
bool QoRDFResource::SetURIFull(int32_t kind, const QoSymbol& uri, QoRDFUndoStep* step, bool asPredicate)
{
    QoRDFResourceImpl* impl = Writable();
    if (!impl)
        return false;
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFResourceSetURI(*this), step);
    QoRDFRepository* repository = impl->repository;
    std::vector<QoRDFStatement> detached;
    if (repository)
    {
        // With the same URI nothing has to be sorted again: only the kind is taken over, and the
        // URI does not count as changed.
        if (impl->uri == uri)
        {
            impl->kind = static_cast<int8_t>(kind);
            return true;
        }
        if (!repository->FindResourceByURI(uri).IsNull())
            return false;
        // A predicate's statements are sorted by its URI in every subject's set and in the index.
        if (asPredicate)
            repository->DetachStatementsWithPredicate(*this, detached);
        // The registry is ordered and hashed by URI, so the resource has to leave it under the old
        // one; changed in place, it could no longer be found.
        repository->UnregisterResourceByURI(*this);
    }
    impl->kind = static_cast<int8_t>(kind);
    impl->uri = uri;
    // Worked out again for each new URI, so the flag also goes away when a membership property is
    // renamed to something else.
    const bool membership = kind == KIND_URI && qordf_detail::IsContainerMembershipURI(uri);
    impl->statusA = static_cast<uint8_t>(membership ? (impl->statusA | S_CONTAINER_MEMBERSHIP)
                                                    : (impl->statusA & ~S_CONTAINER_MEMBERSHIP));
    if (repository)
    {
        repository->RegisterResource(*this);
        // Putting them back only re-sorts them: their subjects' sets are not changed by it.
        for (QoRDFStatement& statement : detached)
        {
            QoRDFResource subject = statement.GetSubject();
            const uint8_t saveBits = subject.GetSaveBits();
            subject.InsertStatement(statement);
            subject.SetSaveBits(saveBits);
        }
    }
    // Set for a first name as well as for a rename, which is why FromURI clears it afterwards.
    impl->statusA |= S_URI_CHANGED;
    return true;
}

// Names the resource by a fresh number, using its own repository when none is given.
void QoRDFResource::MakeAnonymous(QoRDFRepository* repository, QoRDFUndoStep* step)
{
    if (!Writable())
        return;
    if (!repository)
        repository = GetRepository();
    char16_t name[100];
    if (repository)
    {
        // Names can already be taken, for instance through MakeAnonymousNumbered, so numbers are
        // drawn until one is free: if qordftemp:0000001f is registered, qordftemp:00000020 is
        // tried next.
        do
            QoSnwprintf(name, 100, u"qordftemp:%08x", repository->NextTemporaryNameNumber());
        while (!repository->FindResourceByText(name).IsNull());
    }
    else
    {
        // With no registry to ask, one counter shared by these resources keeps them apart, and the
        // different prefix keeps them from matching a repository's temporary names.
        static uint32_t numbered = 0;
        QoSnwprintf(name, 100, u"qordfnumbered:%08x", numbered++);
    }
    SetURI(KIND_ANONYMOUS, name, step);
}

// A null resource given no text stays null. A resource that exists does accept an empty text.
bool QoRDFResource::SetURIText(const char16_t* uri, QoRDFUndoStep* step)
{
    if (IsNull() && (!uri || !uri[0]))
        return false;
    return SetURI(KIND_URI, uri, step);
}

bool QoRDFResource::SetURISymbol(const QoSymbol& uri, QoRDFUndoStep* step)
{
    if (IsNull() && uri.IsNull())
        return false;
    return SetURI(KIND_URI, uri, step);
}

// Uses the name form that GetBlankNodeNumber reads back: 31 becomes qordftemp:0000001f. Unlike
// MakeAnonymous it does not look for a free number, so it fails when another resource of the
// repository has the name.
bool QoRDFResource::MakeAnonymousNumbered(uint64_t number, QoRDFUndoStep* step)
{
    char16_t name[100];
    QoSnwprintf(name, 100, u"qordftemp:%08Ix", static_cast<size_t>(number));
    return SetURI(KIND_ANONYMOUS, name, step);
}

bool QoRDFResource::SetNodeID(const QoSymbol& nodeID, QoRDFUndoStep* step)
{
    std::u16string uri = u"qordfnode:";
    if (nodeID.c_str())
        uri += nodeID.c_str();
    return SetURI(KIND_NODE_ID, uri.c_str(), step);
}

// The document number keeps equal node IDs of different documents apart: a becomes qordfnode1:a in
// document 1 and qordfnode2:a in document 2. The longest prefix, with ten digits, fits the buffer.
bool QoRDFResource::SetNodeIDInDocument(const QoSymbol& nodeID, uint32_t documentNumber)
{
    char16_t prefix[32];
    QoSnwprintf(prefix, 32, u"qordfnode%u:", documentNumber);
    std::u16string uri = prefix;
    if (nodeID.c_str())
        uri += nodeID.c_str();
    return SetURI(KIND_NODE_ID, uri.c_str(), nullptr);
}

// Removes what options allow and reports what remains as a sum: 1 for own statements left alone, 2
// for uses as predicate, 4 for uses as object, 8 when the resource stays registered against the
// request. A resource that is still the object of one statement, deleted without DELETE_AS_OBJECT,
// reports 4 + 8 = 12.
uint32_t QoRDFResource::Delete(uint32_t options, QoRDFUndoStep* step)
{
    if (IsNull())
        return 0;
    uint32_t report = 0;
    bool mayUnregister = (options & DELETE_KEEP_REGISTERED) == 0;
    if (HasStatements())
    {
        if (options & DELETE_OWN_STATEMENTS)
        {
            // The loop has no step of its own: RemoveStatement moves the iterator on, and only the
            // imported statements that are kept need the increment.
            for (QoRDFStatementIterator at = StatementsBegin(); !at.IsEnd();)
            {
                if (at->IsFromOtherDocument())
                {
                    mayUnregister = false;
                    ++at;
                }
                else
                    RemoveStatement(at, step);
            }
        }
        else
            report |= 1;
    }
    QoRDFRepository* repository = GetRepository();
    if (!repository)
        return report;
    // The statements of the registered resources that name this one, in the order of the predicate
    // index (which holds them all), read before any is removed.
    const QoRDFResourceImpl* self = GetImpl();
    // Collected first, because the removals below change the index and would invalidate a walk
    // over it.
    std::vector<QoRDFStatement> naming;
    auto names = [self](const QoRDFStatement& statement)
    {
        const QoRDFStatementImpl* impl = statement.GetImpl();
        return impl &&
               (impl->predicate.GetPointer() == self ||
                (impl->objectKind == QoRDFStatement::OBJECT_RESOURCE && impl->object.GetPointer() == self) ||
                (impl->subject.GetPointer() == self && statement.IsFromOtherDocument()));
    };
    // Reading the index merges the waiting statements, so the latest additions are found too.
    const QoRDFStatementSet& index = repository->GetPredicateIndex();
    if (GetObjectUses() == 0)
    {
        // No statement holds it as object: those naming it are the run of its URI in the index and
        // its own imported ones, which stay where they are.
        auto [first, last] = index.equal_range(QoRDFStatement(*this));
        for (auto at = first; at != last; ++at)
        {
            if (names(*at))
                naming.push_back(*at);
        }
        for (const QoRDFStatement& statement : GetStatements())
        {
            // The test of the predicate leaves out those the first loop has already collected.
            if (statement.IsFromOtherDocument() && !statement.GetPredicate().IsSame(*this))
                naming.push_back(statement);
        }
    }
    else
    {
        // The index is sorted by predicate, so uses as object can be anywhere in it and the whole
        // of it is read.
        for (const QoRDFStatement& statement : index)
        {
            if (names(statement))
                naming.push_back(statement);
        }
    }
    for (const QoRDFStatement& statement : naming)
    {
        const bool asPredicate = statement.GetPredicate().IsSame(*this);
        const bool asObject = statement.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE &&
                              statement.GetObjectResource().IsSame(*this);
        // An imported statement is never removed here; while it names the resource in any place,
        // the resource stays registered, so that no statement is left with an unregistered part.
        if (statement.IsFromOtherDocument())
        {
            if (statement.GetSubject().IsSame(*this) || asPredicate || asObject)
                mayUnregister = false;
            continue;
        }
        // A statement naming the resource as both predicate and object needs both permissions:
        // with DELETE_AS_PREDICATE alone it passes this test, then is kept and reported as 4 by
        // the next.
        if (asPredicate && !(options & DELETE_AS_PREDICATE))
        {
            report |= 2;
            mayUnregister = false;
        }
        else if (asObject && !(options & DELETE_AS_OBJECT))
        {
            report |= 4;
            mayUnregister = false;
        }
        else if (statement.IsInserted())
        {
            // Statements live in their subject's set, so the removal goes through the subject,
            // which also handles the index, the removed list and the undo step.
            QoRDFResource subject = statement.GetSubject();
            QoRDFStatementIterator at = subject.FindStatement(statement);
            subject.RemoveStatement(at, step);
        }
    }
    // Unregistering comes last, when no collected statement that names the resource had to be
    // kept.
    if (mayUnregister)
        repository->UnregisterResourceByURI(*this, step);
    else if (!(options & DELETE_KEEP_REGISTERED))
        report |= 8;
    return report;
}

QoRDFResourceImpl::~QoRDFResourceImpl()
{
    // Has to happen before the set is emptied, while the statements to take out of the index can
    // still be walked.
    if (repository && !repository->IsClearing())
    {
        for (const QoRDFStatement& statement : *this)
            repository->RemoveFromPredicateIndex(statement);
    }
    // Statements hold their subject, so a resource only dies once its set is empty or its last
    // statements die with it; their subject handles are released by their own destructors.
    clear();
}

QoSymbol& QoRDFResourceImpl::GetName(QoSymbol& out) const
{
    out = uri;
    return out;
}

// Hash and Equals both go by the URI alone, so equal resources have equal hashes whatever their
// kind or statements.
uint64_t QoRDFResourceImpl::GetHash() const
{
    return uri.GetHash();
}

bool QoRDFResourceImpl::Equals(const QoSymbol& other) const
{
    // Of gives a null resource for a symbol of another class, which is therefore never equal.
    const QoRDFResourceImpl* that = QoRDFResource::Of(other).GetImpl();
    return that && that->uri == uri;
}

QoSymbol& QoRDFResourceImpl::GetValueText(QoSymbol& out) const
{
    out = uri;
    return out;
}
