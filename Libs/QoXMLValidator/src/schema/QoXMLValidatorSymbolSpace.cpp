#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"

namespace
{
constexpr const char16_t* kEntitiesSetName = u"/entities";
}

QoXMLValidatorSymbolSpaceImpl::QoXMLValidatorSymbolSpaceImpl(const QoSymbol& rootSet, QoXMLValidator* facade)
    : set(rootSet.IsNull() ? QoSymbol::MakeSet(QoSymbol()) : rootSet), owner(facade)
{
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
    const QoSymbol& entry = set.SetFindPath(kEntitiesSetName, location.c_str(), nullptr);
    return entry.IsNull() ? QoSymbol::GetEmpty() : entry.GetPairSecond();
}

void QoXMLValidatorSymbolSpaceImpl::RegisterEntity(const QoSymbol& location, const QoSymbol& entity)
{
    if (location.IsNull() || entity.IsNull())
        return;
    QoSymbol entities = set.SetFindText(kEntitiesSetName);
    if (entities.IsNull())
    {
        entities = QoSymbol::MakeSet(QoSymbol(kEntitiesSetName));
        set.SetInsert(entities, false);
    }
    // A location registered again names the entity of the new load.
    QoSymbol old;
    entities.SetRemove(old, location, false);
    entities.SetInsert(QoSymbol::MakePair(location, entity), false);
}
