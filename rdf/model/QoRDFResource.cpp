#include <cwctype>

#include "Libs/qocore/QoFormat.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"

// Undo of an insertion: takes exactly that statement out again.
class QoRDFResourceRemoveStatement : public QoRDFUndoAction
{
public:
    QoRDFResourceRemoveStatement(const QoRDFStatement& statement_, const QoRDFResource& resource_,
                                 uint8_t saveBits_)
        : statement(statement_), resource(resource_), saveBits(saveBits_)
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        QoRDFStatementIterator at = resource.FindStatement(statement);
        if (!at.IsEmpty() && !at.IsEnd())
            resource.RemoveStatement(at, step);
        resource.SetSaveBits(saveBits);
    }

private:
    QoRDFStatement statement;
    QoRDFResource resource;
    uint8_t saveBits;
};

// Undo of a removal from a resource outside any repository: puts the statement back.
class QoRDFResourceInsertStatement : public QoRDFUndoAction
{
public:
    QoRDFResourceInsertStatement(const QoRDFStatement& statement_, const QoRDFResource& resource_,
                                 uint8_t saveBits_)
        : statement(statement_), resource(resource_), saveBits(saveBits_)
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        statement.SetHeldForUndo(false);
        resource.InsertStatement(statement, nullptr, step);
        resource.SetSaveBits(saveBits);
    }

private:
    QoRDFStatement statement;
    QoRDFResource resource;
    uint8_t saveBits;
};

class QoRDFResourceSetURI : public QoRDFUndoAction
{
public:
    QoRDFResourceSetURI(const QoRDFResource& resource_)
        : resource(resource_), uri(resource_.GetURI()), kind(resource_.GetKind()),
          saveBits(resource_.GetSaveBits())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        resource.SetURI(kind, uri, step);
        resource.SetSaveBits(saveBits);
    }

private:
    QoRDFResource resource;
    QoSymbol uri;
    int32_t kind;
    uint8_t saveBits;
};

namespace qordf_detail
{
// rdf:_n with n a decimal number without leading zero.
bool IsContainerMembershipURI(const QoSymbol& uri)
{
    const char16_t* text = uri.c_str();
    const size_t prefix = sizeof(QO_RDF_NAMESPACE) / sizeof(char16_t) - 1;
    if (!text)
        return false;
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

const QoRDFStatementSet& EmptyStatementSet()
{
    static const QoRDFStatementSet empty;
    return empty;
}
} // namespace qordf_detail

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
    if (!uri.IsNull())
    {
        resource.SetURI(KIND_URI, uri);
        resource.SetURIChanged(false);
    }
    return resource;
}

QoRDFResource QoRDFResource::Of(const QoSymbol& symbol)
{
    QoRDFResource resource;
    if (symbol.IsClass(GetClassRecord()))
        static_cast<QoSymbol&>(resource) = symbol;
    return resource;
}

QoRDFResourceImpl* QoRDFResource::GetImpl() const
{
    return IsClass(GetClassRecord()) ? static_cast<QoRDFResourceImpl*>(ptr) : nullptr;
}

QoRDFResourceImpl* QoRDFResource::Writable()
{
    return static_cast<QoRDFResourceImpl*>(GetWritableImpl(*GetClassRecord(), false));
}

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

uint8_t QoRDFResource::GetStatusB() const
{
    const QoRDFResourceImpl* impl = GetImpl();
    return impl ? impl->statusB : 0;
}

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

void QoRDFResource::SetStatusA(uint8_t bit, bool on)
{
    if (QoRDFResourceImpl* impl = Writable())
        impl->statusA = static_cast<uint8_t>(on ? (impl->statusA | bit) : (impl->statusA & ~bit));
}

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

void QoRDFResource::SetSaveBits(uint8_t bits)
{
    SetStatusA(S_URI_CHANGED, (bits & 2) != 0);
    SetStatusA(S_STATEMENTS_CHANGED, (bits & 1) != 0);
}

void QoRDFResource::SetRepository(QoRDFRepository* repository)
{
    if (QoRDFResourceImpl* impl = Writable())
        impl->repository = repository;
}

bool QoRDFResource::InsertStatement(const QoRDFStatement& statement, QoRDFStatementIterator* position,
                                    QoRDFUndoStep* step)
{
    if (statement.IsInserted() || !statement.GetImpl())
        return false;
    QoRDFResourceImpl* impl = Writable();
    if (!impl)
        return false;
    const uint8_t saveBits = GetSaveBits();
    auto at = impl->insert(statement);
    QoRDFStatement inserted = statement;
    inserted.SetSubject(*this);
    inserted.SetInserted(true);
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFResourceRemoveStatement(inserted, *this, saveBits), step);
    if (position)
        *position = QoRDFStatementIterator(*this, at);
    impl->statusA |= S_STATEMENTS_CHANGED;
    return true;
}

bool QoRDFResource::RemoveStatement(QoRDFStatementIterator& position, QoRDFUndoStep* step,
                                    QoRDFStatement* removed)
{
    QoRDFResourceImpl* impl = GetImpl();
    if (!impl || position.IsEmpty() || position.IsEnd() || !position.GetResource().IsSame(*this))
        return false;
    QoRDFStatement statement = *position;
    statement.SetInserted(false);
    if (removed)
        *removed = statement;
    const uint8_t saveBits = GetSaveBits();
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFResourceInsertStatement(statement, *this, saveBits), step);
    position = QoRDFStatementIterator(*this, impl->erase(position.Get()));
    impl->statusA |= S_STATEMENTS_CHANGED;
    return true;
}

bool QoRDFResource::SetURI(int32_t kind, const char16_t* uri, QoRDFUndoStep* step)
{
    return SetURI(kind, QoSymbol(uri), step);
}

bool QoRDFResource::SetURI(int32_t kind, const QoSymbol& uri, QoRDFUndoStep* step)
{
    QoRDFResourceImpl* impl = Writable();
    if (!impl)
        return false;
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFResourceSetURI(*this), step);
    impl->kind = kind;
    impl->uri = uri;
    const bool membership = kind == KIND_URI && qordf_detail::IsContainerMembershipURI(uri);
    impl->statusA = static_cast<uint8_t>(membership ? (impl->statusA | S_CONTAINER_MEMBERSHIP)
                                                    : (impl->statusA & ~S_CONTAINER_MEMBERSHIP));
    impl->statusA |= S_URI_CHANGED;
    return true;
}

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

bool QoRDFResource::MakeAnonymousNumbered(uint64_t number, QoRDFUndoStep* step)
{
    char16_t name[100];
    QoSnwprintf(name, 100, u"qordftemp:%08I64x", static_cast<unsigned long long>(number));
    return SetURI(KIND_ANONYMOUS, name, step);
}

bool QoRDFResource::SetNodeID(const QoSymbol& nodeID, QoRDFUndoStep* step)
{
    std::u16string uri = u"qordfnode:";
    if (nodeID.c_str())
        uri += nodeID.c_str();
    return SetURI(KIND_NODE_ID, QoSymbol(uri), step);
}

bool QoRDFResource::SetNodeIDInDocument(const QoSymbol& nodeID, uint32_t documentNumber)
{
    char16_t prefix[32];
    QoSnwprintf(prefix, 32, u"qordfnode%u:", documentNumber);
    std::u16string uri = prefix;
    if (nodeID.c_str())
        uri += nodeID.c_str();
    return SetURI(KIND_NODE_ID, QoSymbol(uri), nullptr);
}

QoRDFResourceImpl::~QoRDFResourceImpl()
{
    // Statements hold their subject, so a resource only dies once its set is empty or its last
    // statements die with it; their subject handles are released by their own destructors.
    clear();
}

QoSymbol& QoRDFResourceImpl::GetName(QoSymbol& out) const
{
    out = uri;
    return out;
}

uint64_t QoRDFResourceImpl::GetHash() const
{
    return uri.GetHash();
}

bool QoRDFResourceImpl::Equals(const QoSymbol& other) const
{
    const QoRDFResourceImpl* that = QoRDFResource::Of(other).GetImpl();
    return that && that->uri == uri;
}

QoSymbol& QoRDFResourceImpl::GetValueText(QoSymbol& out) const
{
    out = uri;
    return out;
}
