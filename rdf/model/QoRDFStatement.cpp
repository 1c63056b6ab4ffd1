#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"

// Undo of a subject change: moves the statement back and restores its change bits.
class QoRDFStatementSetSubject : public QoRDFUndoAction
{
public:
    QoRDFStatementSetSubject(const QoRDFStatement& statement_, const QoRDFResource& subject_)
        : statement(statement_), subject(subject_), changeBits(statement_.GetChangeBits()),
          generation(QoRDFWriteGeneration::Current())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        statement.MoveToSubject(subject, nullptr, step, true);
        if (generation == QoRDFWriteGeneration::Current())
            statement.SetChangeBits(changeBits);
    }

private:
    QoRDFStatement statement;
    QoRDFResource subject;
    uint8_t changeBits;
    uint64_t generation;
};

class QoRDFStatementSetPredicate : public QoRDFUndoAction
{
public:
    QoRDFStatementSetPredicate(const QoRDFStatement& statement_, const QoRDFResource& predicate_)
        : statement(statement_), predicate(predicate_), changeBits(statement_.GetChangeBits()),
          generation(QoRDFWriteGeneration::Current())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        statement.SetPredicate(predicate, step);
        if (generation == QoRDFWriteGeneration::Current())
            statement.SetChangeBits(changeBits);
    }

private:
    QoRDFStatement statement;
    QoRDFResource predicate;
    uint8_t changeBits;
    uint64_t generation;
};

class QoRDFStatementSetObject : public QoRDFUndoAction
{
public:
    QoRDFStatementSetObject(const QoRDFStatement& statement_, const QoSymbol& object_, int32_t kind_)
        : statement(statement_), object(object_), kind(kind_), changeBits(statement_.GetChangeBits()),
          generation(QoRDFWriteGeneration::Current())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        if (kind == QoRDFStatement::OBJECT_LITERAL)
            statement.SetObjectLiteral(object, step);
        else if (kind == QoRDFStatement::OBJECT_RESOURCE)
            statement.SetObjectResource(QoRDFResource::Of(object), step);
        else
            statement.ClearObject(step);
        if (generation == QoRDFWriteGeneration::Current())
            statement.SetChangeBits(changeBits);
    }

private:
    QoRDFStatement statement;
    QoSymbol object;
    int32_t kind;
    uint8_t changeBits;
    uint64_t generation;
};

namespace qordf_detail
{
// Erases the element that holds exactly this statement: looked for in its predicate's run, and in
// the whole set when a predicate was renamed under the set's order, so it is never left twice.
void EraseExactly(QoRDFStatementSet& set, const QoRDFStatement& statement)
{
    auto [first, last] = set.equal_range(statement);
    for (auto it = first; it != last; ++it)
    {
        if (it->IsSame(statement))
        {
            set.erase(it);
            return;
        }
    }
    for (auto it = set.begin(); it != set.end(); ++it)
    {
        if (it->IsSame(statement))
        {
            set.erase(it);
            return;
        }
    }
}
} // namespace qordf_detail

const QoSymbolImplClass* QoRDFStatement::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoRDFStatementImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                              u"RDF statement");
    return &record;
}

QoRDFStatementImpl* QoRDFStatement::Writable()
{
    // A statement object is changed in place; only a null handle or another value takes the long way.
    if (QoRDFStatementImpl* impl = GetImpl())
        return impl;
    return static_cast<QoRDFStatementImpl*>(GetWritableImpl(*GetClassRecord(), false));
}

QoRDFResource QoRDFStatement::GetSubject() const
{
    const QoRDFStatementImpl* impl = GetImpl();
    return impl ? impl->subject : QoRDFResource();
}

QoRDFResource QoRDFStatement::GetPredicate() const
{
    if (const QoRDFStatementImpl* impl = GetImpl())
        return impl->predicate;
    return QoRDFResource::Of(*this);
}

const QoSymbol& QoRDFStatement::GetObject() const
{
    const QoRDFStatementImpl* impl = GetImpl();
    return impl ? impl->object : QoSymbol::GetEmpty();
}

QoRDFResource QoRDFStatement::GetObjectResource() const
{
    return QoRDFResource::Of(GetObject());
}

QoRDFResource QoRDFStatement::GetObjectIfResource() const
{
    return GetObjectKind() == OBJECT_RESOURCE ? GetObjectResource() : QoRDFResource();
}

int32_t QoRDFStatement::GetObjectKind() const
{
    const QoRDFStatementImpl* impl = GetImpl();
    return impl ? impl->objectKind : 0;
}

int32_t QoRDFStatement::GetObjectCategory() const
{
    const int32_t kind = GetObjectKind();
    if (kind == OBJECT_LITERAL &&
        QoRDFLiteral::Of(GetObject()).GetDatatype().EqualsText(QoRDFVocabularyRDF::psz_XMLLiteral))
        return 2;
    return kind;
}

QoSymbol QoRDFStatement::GetObjectText() const
{
    if (GetObjectKind() != OBJECT_LITERAL)
        return QoSymbol();
    return QoRDFLiteral::Of(GetObject()).GetText();
}

const QoSymbol& QoRDFStatement::GetSourceInfo() const
{
    const QoRDFStatementImpl* impl = GetImpl();
    return impl ? impl->sourceInfo : QoSymbol::GetEmpty();
}

const QoSymbol& QoRDFStatement::GetDocument() const
{
    const QoRDFStatementImpl* impl = GetImpl();
    return impl ? impl->document : QoSymbol::GetEmpty();
}

uint8_t QoRDFStatement::GetFlags() const
{
    const QoRDFStatementImpl* impl = GetImpl();
    return impl ? impl->flags : 0;
}

uint8_t QoRDFStatement::GetChangeBits() const
{
    const uint8_t f = GetFlags();
    return static_cast<uint8_t>(((f & F_MOVED_BY_MERGE) ? 1 : 0) | ((f & F_SUBJECT_CHANGED) ? 2 : 0) |
                                ((f & F_PREDICATE_CHANGED) ? 4 : 0) | ((f & F_OBJECT_CHANGED) ? 8 : 0));
}

void QoRDFStatement::SetChangeBits(uint8_t bits)
{
    SetFlag(F_MOVED_BY_MERGE, (bits & 1) != 0);
    SetFlag(F_SUBJECT_CHANGED, (bits & 2) != 0);
    SetFlag(F_PREDICATE_CHANGED, (bits & 4) != 0);
    SetFlag(F_OBJECT_CHANGED, (bits & 8) != 0);
}

bool QoRDFStatement::IsSubjectSideChanged() const
{
    return (GetFlags() & (F_SUBJECT_CHANGED | F_MOVED_BY_MERGE)) != 0 || GetSubject().IsURIChanged();
}

bool QoRDFStatement::IsPredicateSideChanged() const
{
    return IsPredicateChangedFlag() || GetPredicate().IsURIChanged();
}

bool QoRDFStatement::IsObjectSideChanged() const
{
    if (IsObjectChangedFlag())
        return true;
    switch (GetObjectKind())
    {
    case OBJECT_RESOURCE:
        return GetObjectResource().IsURIChanged();
    case OBJECT_LITERAL:
        return QoRDFLiteral::Of(GetObject()).IsChanged();
    default:
        return false;
    }
}

bool QoRDFStatement::IsFromOtherDocument() const
{
    const QoRDFRepository* repository = GetSubject().GetRepository();
    return repository && !GetDocument().IsSame(repository->GetMainDocument());
}

void QoRDFStatement::SetSourceInfo(const QoSymbol& info)
{
    if (QoRDFStatementImpl* impl = Writable())
        impl->sourceInfo = info;
}

void QoRDFStatement::SetDocument(const QoSymbol& document)
{
    if (QoRDFStatementImpl* impl = Writable())
        impl->document = document;
}

void QoRDFStatement::SetFlag(uint8_t bit, bool on)
{
    if (QoRDFStatementImpl* impl = Writable())
        impl->flags = static_cast<uint8_t>(on ? (impl->flags | bit) : (impl->flags & ~bit));
}

bool QoRDFStatement::SetSubject(const QoRDFResource& subject, QoRDFUndoStep* step, bool mark)
{
    QoRDFStatementImpl* impl = Writable();
    if (!impl || (impl->flags & F_INSERTED))
        return false;
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFStatementSetSubject(*this, impl->subject), step);
    impl->subject = subject;
    if (mark)
        impl->flags |= F_SUBJECT_CHANGED;
    return true;
}

void QoRDFStatement::MoveToSubject(const QoRDFResource& subject, QoRDFStatementIterator* position,
                                   QoRDFUndoStep* step, bool mark)
{
    QoRDFStatementImpl* impl = Writable();
    if (!impl)
        return;
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFStatementSetSubject(*this, impl->subject), step);
    if (impl->flags & F_INSERTED)
    {
        // Only this statement leaves the old set; others with the same predicate stay.
        QoRDFResource old = impl->subject;
        // The predicate index holds the statements of its registered subjects: one that moves to
        // a subject of another repository, or to none, moves between the indexes too.
        QoRDFRepository* fromRepository = old.GetRepository();
        QoRDFRepository* toRepository = subject.GetRepository();
        if (fromRepository && fromRepository != toRepository)
            fromRepository->RemoveFromPredicateIndex(*this);
        if (QoRDFResourceImpl* from = old.GetImpl())
            qordf_detail::EraseExactly(*from, *this);
        QoRDFResource target = subject;
        QoRDFResourceImpl* to = target.Writable();
        impl->subject = target;
        auto at = to->insert(*this);
        if (toRepository && toRepository != fromRepository)
            toRepository->AddToPredicateIndex(*this);
        if (position)
            *position = QoRDFStatementIterator(target, at);
    }
    else
        impl->subject = subject;
    if (mark)
        impl->flags |= F_SUBJECT_CHANGED;
}

void QoRDFStatement::SetPredicate(const QoRDFResource& predicate, QoRDFUndoStep* step,
                                  QoRDFStatementIterator* position)
{
    QoRDFStatementImpl* impl = Writable();
    if (!impl)
        return;
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFStatementSetPredicate(*this, impl->predicate), step);
    if (predicate.GetURI() == impl->predicate.GetURI() || !(impl->flags & F_INSERTED))
        impl->predicate = predicate;
    else
    {
        // The set is ordered by predicate URI: take the statement out and put it in again.
        QoRDFResource subject = impl->subject;
        QoRDFResourceImpl* set = subject.GetImpl();
        QoRDFRepository* repository = subject.GetRepository();
        if (set)
            qordf_detail::EraseExactly(*set, *this);
        if (repository)
            repository->RemoveFromPredicateIndex(*this);
        impl->predicate = predicate;
        if (repository)
            repository->AddToPredicateIndex(*this);
        if (set)
        {
            auto at = set->insert(*this);
            if (position)
                *position = QoRDFStatementIterator(subject, at);
        }
    }
    impl->flags |= F_PREDICATE_CHANGED;
}

namespace
{
// Enters the statement among the uses of the resource its object may be, or takes it out: the
// count (a count that reached the most stays there) and the list of the statements.
void CountObjectUse(QoRDFStatementImpl* statement, const QoSymbol& object, int delta)
{
    QoRDFResourceImpl* resource = qordf_detail::ExactImpl<QoRDFResourceImpl>(object.GetPointer());
    if (!resource)
        return;
    if (delta > 0)
    {
        statement->previousUse = nullptr;
        statement->nextUse = resource->firstUse;
        if (resource->firstUse)
            resource->firstUse->previousUse = statement;
        resource->firstUse = statement;
    }
    else
    {
        if (statement->previousUse)
            statement->previousUse->nextUse = statement->nextUse;
        else if (resource->firstUse == statement)
            resource->firstUse = statement->nextUse;
        if (statement->nextUse)
            statement->nextUse->previousUse = statement->previousUse;
        statement->previousUse = statement->nextUse = nullptr;
    }
    if (resource->objectUses == QO_RDF_MANY_OBJECT_USES)
        return;
    resource->objectUses = static_cast<uint8_t>(resource->objectUses + delta);
}
} // namespace

void QoRDFStatement::SetObject(int32_t kind, const QoSymbol& object, QoRDFUndoStep* step)
{
    QoRDFStatementImpl* impl = Writable();
    if (!impl)
        return;
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFStatementSetObject(*this, impl->object, impl->objectKind), step);
    if (impl->object.GetPointer() != object.GetPointer())
    {
        CountObjectUse(impl, impl->object, -1);
        CountObjectUse(impl, object, +1);
    }
    impl->objectKind = kind;
    impl->object = object;
    impl->flags |= F_OBJECT_CHANGED;
}

QoRDFStatementImpl::~QoRDFStatementImpl()
{
    CountObjectUse(this, object, -1);
}

void QoRDFStatement::SetObjectLiteral(const QoSymbol& literal, QoRDFUndoStep* step)
{
    SetObject(OBJECT_LITERAL, literal, step);
}

void QoRDFStatement::SetObjectResource(const QoRDFResource& resource, QoRDFUndoStep* step)
{
    SetObject(resource.IsNull() ? OBJECT_NONE : OBJECT_RESOURCE, resource, step);
}

void QoRDFStatement::SetObjectXMLLiteral(const QoSymbol& text, QoRDFUndoStep* step)
{
    SetObject(OBJECT_LITERAL,
              QoRDFLiteral::Create(text, QoSymbol(QoRDFVocabularyRDF::psz_XMLLiteral), QoSymbol()), step);
}

void QoRDFStatement::ClearObject(QoRDFUndoStep* step)
{
    if (IsNull())
        return;
    SetObject(OBJECT_NONE, QoSymbol(), step);
}

namespace qordf_detail
{
// The predicate a statement stands for (a resource handle stands for itself), read in place: the
// sets call this for every step of every look-up.
const QoRDFResourceImpl* PredicateOf(const QoRDFStatement& statement)
{
    QoSymbolImpl* impl = statement.GetPointer();
    if (const QoRDFStatementImpl* held = ExactImpl<QoRDFStatementImpl>(impl))
        return held->predicate.GetImpl();
    return ExactImpl<QoRDFResourceImpl>(impl);
}

// The order of two predicate URIs (two different texts' symbols), remembered: the statements of
// every subject are ordered by the same few predicates, met again and again. An entry holds both
// URIs, so that while it names them neither symbol can go and its address come back as another
// text's. Each thread keeps its own, let go with the thread.
bool PredicateURILess(const QoSymbol& first, const QoSymbol& second)
{
    struct Entry
    {
        QoSymbol first;
        QoSymbol second;
        bool less = false;
    };
    thread_local std::array<Entry, 256> known;
    const auto a = reinterpret_cast<uintptr_t>(first.GetPointer());
    const auto b = reinterpret_cast<uintptr_t>(second.GetPointer());
    // Two places a pair: the pairs of a few predicates that met on one place would otherwise push
    // each other out at every step.
    const uint64_t mixed = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
    const size_t at = static_cast<size_t>(mixed >> 56);
    for (const size_t place : {at, at ^ 1})
    {
        const Entry& entry = known[place];
        if (reinterpret_cast<uintptr_t>(entry.first.GetPointer()) == a &&
            reinterpret_cast<uintptr_t>(entry.second.GetPointer()) == b)
            return entry.less;
    }
    const bool less = QoRDFCompareURIText(first, second) < 0;
    // The pair met last takes the first place, the one there moves to the second.
    known[at ^ 1] = std::move(known[at]);
    known[at] = {first, second, less};
    return less;
}
} // namespace qordf_detail

namespace
{
// PredicateOf in place for the common case of a statement whose predicate is a resource, both
// objects of the classes their type records name at their own addresses; anything else (a resource
// key, a null, a record met under another address) goes the whole way.
[[gnu::always_inline]] inline const QoRDFResourceImpl* PredicateInPlace(const QoRDFStatement& statement)
{
    QoSymbolImpl* impl = statement.GetPointer();
    if (impl != nullptr && &typeid(*impl) == &typeid(QoRDFStatementImpl))
    {
        QoSymbolImpl* predicate = static_cast<const QoRDFStatementImpl*>(impl)->predicate.GetPointer();
        if (predicate != nullptr && &typeid(*predicate) == &typeid(QoRDFResourceImpl))
            return static_cast<const QoRDFResourceImpl*>(predicate);
    }
    return qordf_detail::PredicateOf(statement);
}
} // namespace

bool std::less<QoRDFStatement>::operator()(const QoRDFStatement& a, const QoRDFStatement& b) const
{
    const QoRDFResourceImpl* first = PredicateInPlace(a);
    const QoRDFResourceImpl* second = PredicateInPlace(b);
    // One registered resource per URI: the same predicate object is the same URI.
    if (first == second)
        return false;
    const QoSymbol& firstURI = first ? first->uri : QoSymbol::GetEmpty();
    const QoSymbol& secondURI = second ? second->uri : QoSymbol::GetEmpty();
    if (firstURI.GetPointer() == secondURI.GetPointer())
        return false;
    return qordf_detail::PredicateURILess(firstURI, secondURI);
}

namespace qordf_detail
{
// The units of a null or copy-string URI, read in place (a copy string is a final class, so no
// class walk); false for any other value.
inline bool CopyURIText(const QoSymbolImpl* impl, const char16_t*& text, size_t& length)
{
    if (!impl)
    {
        text = u"";
        length = 0;
        return true;
    }
    if (const std::type_info& type = typeid(*impl);
        &type != &typeid(QoSymbolStringImpl_Copy) && type != typeid(QoSymbolStringImpl_Copy))
        return false;
    const auto* copy = static_cast<const QoSymbolStringImpl_Copy*>(impl);
    text = copy->Chars();
    length = static_cast<size_t>(copy->GetCount());
    return true;
}
} // namespace qordf_detail

void QoRDFURITextOf(const QoSymbol& uri, const char16_t*& text, size_t& length)
{
    if (qordf_detail::CopyURIText(uri.GetPointer(), text, length))
        return;
    text = u"";
    length = 0;
    if (!uri.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        return;
    const auto* string = static_cast<const QoSymbolStringImpl*>(uri.GetPointer());
    if (const char16_t* chars = string->c_str())
    {
        text = chars;
        length = static_cast<size_t>(string->GetCount());
    }
}

int QoRDFCompareURIText(const QoSymbol& a, const QoSymbol& b)
{
    if (a.GetPointer() == b.GetPointer())
        return 0;
    const char16_t* first = nullptr;
    const char16_t* second = nullptr;
    size_t firstLength = 0;
    size_t secondLength = 0;
    if (!qordf_detail::CopyURIText(a.GetPointer(), first, firstLength))
        QoRDFURITextOf(a, first, firstLength);
    if (!qordf_detail::CopyURIText(b.GetPointer(), second, secondLength))
        QoRDFURITextOf(b, second, secondLength);
    const size_t common = std::min(firstLength, secondLength);
    size_t i = 0;
#if defined(__SSE2__)
    // Eight units a step: the mask of equal bytes gives the first unit that differs.
    for (; i + 8 <= common; i += 8)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i));
        const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(x, y)));
        if (equal != 0xFFFFu)
        {
            const size_t at = i + static_cast<size_t>(std::countr_zero(~equal & 0xFFFFu)) / 2;
            return first[at] < second[at] ? -1 : 1;
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little)
    {
        // Four units a word: the lowest differing bit of the two words lies in the first unit that
        // differs.
        for (; i + 4 <= common; i += 4)
        {
            uint64_t x = 0;
            uint64_t y = 0;
            std::memcpy(&x, first + i, sizeof x);
            std::memcpy(&y, second + i, sizeof y);
            if (x != y)
            {
                const size_t at = i + static_cast<size_t>(std::countr_zero(x ^ y)) / 16;
                return first[at] < second[at] ? -1 : 1;
            }
        }
    }
    for (; i < common; ++i)
    {
        if (first[i] != second[i])
            return first[i] < second[i] ? -1 : 1;
    }
    return firstLength == secondLength ? 0 : (firstLength < secondLength ? -1 : 1);
}

QoSymbol& QoRDFStatementImpl::GetName(QoSymbol& out) const
{
    out = predicate.GetURI();
    return out;
}

uint64_t QoRDFStatementImpl::GetHash() const
{
    return subject.GetHash();
}

bool QoRDFStatementImpl::Equals(const QoSymbol& other) const
{
    return other.GetPointer() == this;
}

QoSymbol& QoRDFStatementImpl::GetValueText(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

// --- statement parts ---

const QoSymbolImplClass* QoRDFStatementPart::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoRDFStatementPartImpl, QoSymbolImpl> record(
        QoSymbol::GetNullClass(), u"RDF statement with arrow");
    return &record;
}

QoSymbol QoRDFStatementPart::Create(const QoRDFStatement& statement, int32_t side)
{
    auto* impl = new QoRDFStatementPartImpl();
    impl->statement = statement;
    impl->side = side;
    QoSymbol part;
    part._SetImpl(impl);
    return part;
}

QoRDFStatement QoRDFStatementPart::GetStatement(const QoSymbol& part)
{
    if (!part.IsClass(GetClassRecord()))
        return QoRDFStatement();
    return static_cast<const QoRDFStatementPartImpl*>(part.GetPointer())->statement;
}

int32_t QoRDFStatementPart::GetSide(const QoSymbol& part)
{
    if (!part.IsClass(GetClassRecord()))
        return 0;
    return static_cast<const QoRDFStatementPartImpl*>(part.GetPointer())->side;
}

QoSymbol QoRDFStatementPart::GetSideValue(const QoSymbol& part)
{
    const QoRDFStatement statement = GetStatement(part);
    switch (GetSide(part))
    {
    case 0:
        return statement.GetSubject();
    case 1:
        return statement.GetPredicate();
    case 2:
        return statement.GetObject();
    default:
        return QoSymbol();
    }
}

QoSymbol& QoRDFStatementPartImpl::GetName(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

QoSymbol& QoRDFStatementPartImpl::GetValueText(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}
