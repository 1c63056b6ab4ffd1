/*
 * Keeps the process-wide document counter and, inside the root set, a "/entities" set that maps a
 * document's location to its entity. RegisterEntity stores location and entity as a pair, and
 * FindEntity looks the pair up by location and hands back its second half. The set is made by the
 * first registration that finds none.
 */
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"

namespace
{
constexpr const char16_t* kEntitiesSetName = u"/entities";
}

// A null root set is replaced by a fresh set with an empty name, so the look-ups and inserts below
// have a set to work on.
QoXMLValidatorSymbolSpaceImpl::QoXMLValidatorSymbolSpaceImpl(const QoSymbol& rootSet, QoXMLValidator* facade)
    : QoXMLValidatorSymbolSpaceInterface(rootSet.IsNull() ? QoSymbol::MakeSet(QoSymbol()) : rootSet, facade)
{
}

QoXMLValidatorSymbolSpaceImpl::~QoXMLValidatorSymbolSpaceImpl()
{
    for (const char16_t* name : {u"/unresolved", kEntitiesSetName})
        if (const QoSymbol member = component.GetPointer() ? component.SetFindText(name) : QoSymbol();
            member.GetPointer())
        {
            QoSymbol removed;
            component.SetRemove(removed, member, false);
        }
    component = QoSymbol();
    ReleaseBindings();
}

uint64_t QoXMLValidatorSymbolSpaceImpl::NextDocumentNumber() noexcept
{
    static uint64_t counter = 0;
    return ++counter;
}

const QoSymbol& QoXMLValidatorSymbolSpaceImpl::FindEntity(const QoSymbol& location) const
{
    if (location.IsNull())
        return QoSymbol::GetEmpty();
    const QoSymbol& entry = component.SetFindPath(kEntitiesSetName, location.c_str(), nullptr);
    return entry.IsNull() ? QoSymbol::GetEmpty() : entry.GetPairSecond();
}

void QoXMLValidatorSymbolSpaceImpl::RegisterEntity(const QoSymbol& location, const QoSymbol& entity)
{
    if (location.IsNull() || entity.IsNull())
        return;
    QoSymbol entities = component.SetFindText(kEntitiesSetName);
    if (entities.IsNull())
    {
        entities = QoSymbol::MakeSet(QoSymbol(kEntitiesSetName));
        component.SetInsert(entities, false);
    }
    // A location registered again names the entity of the new load.
    QoSymbol old;
    entities.SetRemove(old, location, false);
    entities.SetInsert(QoSymbol::MakePair(location, entity), false);
}
