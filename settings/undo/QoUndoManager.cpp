/*
 * Keeps the undo and redo stacks of a document and tells listeners about changes. An edit opens a
 * QoUndoStepBegin, which has BeginStep create a step through the provider, empty the redo stack
 * and push the step; the end of the scope hands it to EndUndoStep. Steps on a stack belong to the
 * manager, popped ones to the caller. The modified state comes from comparing the undo depth with
 * the one noted by MarkSaved.
 */
#include "settings/undo/QoUndoManager.h"

#include <algorithm>

namespace morvane::utility
{

UndoStep::~UndoStep()
{
    DeleteParts();
}

UndoPart* UndoStep::NewPart()
{
    UndoPart* part = CreatePart();
    if (part)
        parts.push_back(part);
    return part;
}

void UndoStep::DeleteParts() noexcept
{
    // Take the list first so that a part's destructor never sees a half-emptied step.
    std::vector<UndoPart*> doomed;
    doomed.swap(parts);
    for (UndoPart* part : doomed)
        delete part;
}

UndoPart* UndoStep::GetPart(int32_t index) const
{
    if (index < 0 || index >= GetPartCount())
        return nullptr;
    return parts[static_cast<size_t>(index)];
}

} // namespace morvane::utility

// Clearing a stack that is not empty still calls the listeners, so they must be alive or removed
// by now.
QoUndoManager::~QoUndoManager()
{
    ClearUndo();
    ClearRedo();
}

int QoUndoManager::MarkSaved()
{
    savePointLost = false;
    savedDepth = GetUndoDepth();
    return savedDepth;
}

bool QoUndoManager::CanRecord(uint8_t /*kind*/)
{
    return true;
}

bool QoUndoManager::CanKeepTextHistory(uint8_t /*kind*/)
{
    return true;
}

bool QoUndoManager::CanKeepTextSelection(uint8_t /*kind*/)
{
    return true;
}

// Raises the stamp before the calls, so a listener already reads the new counter. A listener added
// during the round is told from the next change on.
void QoUndoManager::Changed(Stack& stack)
{
    ++stack.counter;
    // A listener may leave the list while it is told; work on a copy.
    const std::vector<QoUndoListener*> told = listeners;
    for (QoUndoListener* listener : told)
        listener->OnUndoChanged(this);
}

// On false the stack has not taken the step and the caller still owns it.
bool QoUndoManager::Push(Stack& stack, Step* step)
{
    if (!step || !CanRecord(0))
        return false;
    stack.steps.push_back(step);
    Changed(stack);
    return true;
}

void QoUndoManager::Pop(Stack& stack)
{
    if (stack.steps.empty())
        return;
    stack.steps.pop_back();
    Changed(stack);
}

void QoUndoManager::Clear(Stack& stack)
{
    if (stack.steps.empty())
        return;
    // The stack is emptied before any step is deleted, so destructors and listeners see it empty.
    // However many steps go, the counter rises once; for an empty stack not at all.
    std::vector<Step*> doomed;
    doomed.swap(stack.steps);
    for (Step* step : doomed)
        delete step;
    Changed(stack);
}

QoUndoManager::Step* QoUndoManager::BeginStep(QoUndoProvider* provider, uint8_t kind)
{
    if (!provider || !CanRecord(kind))
        return nullptr;
    Step* step = provider->CreateUndoStep();
    if (!step)
        return nullptr;
    ClearRedo();
    undo.steps.push_back(step);
    // Example for the test below: saved at depth 3, undone to 2, then a new step makes the depth 3
    // again with other content, so 3 >= 3 marks the save point lost. Saved at 2, a new step gives
    // 3 and the point stays reachable by one undo.
    Changed(undo);
    // The saved state lay on the redo stack just emptied (or is this very depth reached anew).
    if (savedDepth >= GetUndoDepth())
        savePointLost = true;
    return step;
}

// Leaves the redo stack alone, unlike BeginStep, so a step can be moved between the stacks.
bool QoUndoManager::PushUndo(Step* step)
{
    return Push(undo, step);
}

bool QoUndoManager::PushRedo(Step* step)
{
    return Push(redo, step);
}

void QoUndoManager::PopUndo()
{
    Pop(undo);
}

void QoUndoManager::PopRedo()
{
    Pop(redo);
}

void QoUndoManager::DeleteUndoTop()
{
    if (undo.steps.empty() || !undo.steps.back())
        return;
    Step* top = undo.steps.back();
    undo.steps.pop_back();
    delete top;
    Changed(undo);
}

void QoUndoManager::ClearUndo()
{
    Clear(undo);
}

void QoUndoManager::ClearRedo()
{
    Clear(redo);
}

void QoUndoManager::ClearAll()
{
    ClearUndo();
    ClearRedo();
}

// For changes inside a step, which alter neither stack: raises the undo stamp and tells the
// listeners.
void QoUndoManager::NotifyUndoChanged()
{
    Changed(undo);
}

bool QoUndoManager::IsModified() const
{
    if (savePointLost)
        return true;
    // Saved at depth 2, one undo gives 1 and counts as modified; a redo back to 2 does not.
    return GetUndoDepth() != savedDepth;
}

void QoUndoManager::AddListener(QoUndoListener* listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void QoUndoManager::RemoveListener(QoUndoListener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// The step stays null without a provider or manager, or when BeginStep refuses; IsOpen then
// returns false and the destructor does nothing.
QoUndoStepBegin::QoUndoStepBegin(QoUndoProvider* provider_, uint8_t kind) : provider(provider_)
{
    if (!provider)
        return;
    if (QoUndoManager* manager = provider->GetUndoManager())
        step = manager->BeginStep(provider, kind);
}

QoUndoStepBegin::~QoUndoStepBegin()
{
    if (provider && step)
        provider->EndUndoStep(step);
}

void QoUndoStepBegin::Discard()
{
    if (!step || !provider)
        return;
    QoUndoManager* manager = provider->GetUndoManager();
    // A step that others already cover is not removed; it stays open and the destructor closes it
    // as usual.
    if (manager && manager->GetUndoTop() == step)
    {
        manager->DeleteUndoTop();
        // Keeps the destructor from passing the deleted step to EndUndoStep.
        step = nullptr;
    }
}
