/*
 * Holds a text by trying member datatypes in type-name order and keeping a private clone of the
 * first that accepts it. Parse makes that clone and GetValueText reads from it, so the value text
 * is empty until a Parse finds a member. Compare leaves the clone aside and reads both lexical
 * texts afresh through pairs of members. The members belong to the caller; the clone alone is
 * deleted here.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeUnion.h"

#include <algorithm>
#include <memory>

QoXSDatatypeUnion::QoXSDatatypeUnion(const QoXSDatatypeUnion& other)
    : QoXSDatatype(other), members(other.members), active(other.active ? other.active->Clone() : nullptr)
{
}

QoXSDatatypeUnion::~QoXSDatatypeUnion()
{
    delete active;
}

bool QoXSDatatypeUnion::IsValidText(const char16_t* text) const
{
    for (const QoXSDatatype* member : members)
        if (member->IsValidText(text))
            return true;
    return false;
}

int QoXSDatatypeUnion::Compare(const QoXSDatatype* other) const
{
    const auto* o = dynamic_cast<const QoXSDatatypeUnion*>(other);
    if (o == nullptr)
        return QoXSGreater;
    if (members.empty())
        return QoXSIncomparable;
    // Members pair up by position, and the surplus of the longer set is not tried. A pair counts
    // only if each side's member takes its own union's text.
    for (size_t k = 0; k < members.size() && k < o->members.size(); ++k)
    {
        std::unique_ptr<QoXSDatatype> c1(members[k]->Clone());
        if (!c1->AssignLexical(GetLexicalText()))
            continue;
        std::unique_ptr<QoXSDatatype> c2(o->members[k]->Clone());
        if (!c2->AssignLexical(o->GetLexicalText()))
            continue;
        if (c1->Compare(c2.get()) == QoXSEqual)
            return QoXSEqual;
    }
    return QoXSIncomparable;
}

QoSymbol QoXSDatatypeUnion::GetValueText() const
{
    return active ? active->CachedValueText() : QoSymbol::GetEmpty();
}

bool QoXSDatatypeUnion::Parse(const char16_t**)
{
    // Dropped first, so a text that no member accepts leaves active null.
    delete active;
    active = nullptr;
    for (const QoXSDatatype* member : members)
        if (member->IsValidText(LexicalChars()))
        {
            active = member->Clone();
            return active->AssignLexical(GetLexicalText());
        }
    return false;
}

void QoXSDatatypeUnion::AddMemberType(QoXSDatatype* member)
{
    if (member == nullptr)
        return;
    const QoSymbol& name = member->GetTypeName();
    // Sorted insertion makes the type name, not the order of the calls, decide which member Parse
    // tries first.
    auto at = std::lower_bound(members.begin(), members.end(), name,
                               [](const QoXSDatatype* m, const QoSymbol& n)
                               { return m->GetTypeName().Compare(n) < 0; });
    if (at != members.end() && (*at)->GetTypeName().Compare(name) == 0)
        return;
    members.insert(at, member);
}
