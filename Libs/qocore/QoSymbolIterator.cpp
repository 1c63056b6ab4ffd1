/*
 * Forwards each call to the iterator implementation and gives a null handle a fixed answer: not
 * valid, the empty symbol as current element and container, and no movement.
 */
#include "Libs/qocore/QoSymbolIterator.h"

void QoSymbol::Iterator::First()
{
    if (ptr)
        ptr->Reset();
}

bool QoSymbol::Iterator::IsValid() const
{
    return ptr != nullptr && !ptr->AtEnd();
}

const QoSymbol& QoSymbol::Iterator::GetCurrent() const
{
    return ptr ? ptr->GetCurrent() : QoSymbol::GetEmpty();
}

void QoSymbol::Iterator::Next()
{
    if (ptr)
        ptr->Next();
}

QoSymbol& QoSymbol::Iterator::GetContainer(QoSymbol& out) const
{
    if (ptr)
        return ptr->GetContainer(out);
    out = QoSymbol::GetEmpty();
    return out;
}
