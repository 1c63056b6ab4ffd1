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

namespace
{
// One counter for the process: the model objects do not all know their repository (a literal
// may not), and a write elsewhere only makes an undone part be written again as it stands.
uint64_t writeGeneration = 0;
} // namespace

uint64_t QoRDFWriteGeneration::Current()
{
    return writeGeneration;
}

void QoRDFWriteGeneration::Advance()
{
    ++writeGeneration;
}
