#include "rdf/model/QoRDFUndo.h"

#include <memory>

QoRDFUndoPart::~QoRDFUndoPart()
{
    delete action;
    action = nullptr;
}

morvane::utility::UndoPart* QoRDFUndoStep::CreatePart()
{
    return new QoRDFUndoPart();
}

QoRDFUndoPart* QoRDFUndoStep::AddAction(QoRDFUndoAction* action, QoRDFUndoStep* step)
{
    std::unique_ptr<QoRDFUndoAction> owned(action);
    auto* part = static_cast<QoRDFUndoPart*>(step->NewPart());
    if (part)
        part->action = owned.release();
    return part;
}

void QoRDFUndoStep::PerformBackwards(const QoRDFUndoStep* source, QoRDFUndoStep* target)
{
    if (!source)
        return;
    for (int32_t index = source->GetPartCount() - 1; index >= 0; --index)
    {
        auto* part = static_cast<QoRDFUndoPart*>(source->GetPart(index));
        if (part && part->action)
            part->action->Perform(target);
    }
}
