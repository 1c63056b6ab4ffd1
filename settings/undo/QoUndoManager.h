#pragma once

// The undo history of one document: steps of undoable parts on an undo and a redo stack, the
// interface of the views that record steps and the scoped opener of one step.

#include <cstdint>
#include <vector>

namespace morvane::utility
{

// One undoable change; subclasses hold what changed and how to restore it.
class UndoPart
{
public:
    UndoPart() = default;
    UndoPart(const UndoPart&) = delete;
    UndoPart& operator=(const UndoPart&) = delete;
    virtual ~UndoPart() = default;
};

// What one Undo command takes back: the parts of one edit, oldest first. The step owns them.
class UndoStep
{
public:
    UndoStep() = default;
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
    virtual ~UndoStep();

    // A new, empty part of the kind that the subclass records, or null.
    virtual UndoPart* CreatePart() = 0;

    // Appends a new part from CreatePart; null (and nothing recorded) when that gives none.
    UndoPart* NewPart();
    void DeleteParts() noexcept;
    int32_t GetPartCount() const { return static_cast<int32_t>(parts.size()); }
    UndoPart* GetPart(int32_t index) const;

private:
    std::vector<UndoPart*> parts;
};

} // namespace morvane::utility

class QoUndoManager;

// Implemented by the views that record undo steps.
class QoUndoProvider
{
public:
    virtual ~QoUndoProvider() = default;
    virtual QoUndoManager* GetUndoManager() = 0;
    virtual morvane::utility::UndoStep* CreateUndoStep() = 0;
    // Called when a scoped opener closes its step.
    virtual void EndUndoStep(morvane::utility::UndoStep* /*step*/) {}
};

class QoUndoListener
{
public:
    virtual ~QoUndoListener() = default;
    // Called after any change of either stack.
    virtual void OnUndoChanged(QoUndoManager* manager) = 0;
};

class QoUndoManager
{
public:
    using Step = morvane::utility::UndoStep;

    QoUndoManager() = default;
    QoUndoManager(const QoUndoManager&) = delete;
    QoUndoManager& operator=(const QoUndoManager&) = delete;
    virtual ~QoUndoManager();

    // Records the present depth as the saved one; returns it.
    virtual int MarkSaved();
    virtual bool CanRecord(uint8_t kind);
    // Asked by the text view after each text change; false makes it rebuild its history.
    virtual bool CanKeepTextHistory(uint8_t kind);
    virtual bool CanKeepTextSelection(uint8_t kind);

    // Pushes a new step of the provider's kind and empties the redo stack; null when refused.
    Step* BeginStep(QoUndoProvider* provider, uint8_t kind);
    Step* GetUndoTop() const { return undo.steps.empty() ? nullptr : undo.steps.back(); }
    Step* GetRedoTop() const { return redo.steps.empty() ? nullptr : redo.steps.back(); }
    bool PushUndo(Step* step);
    bool PushRedo(Step* step);
    // Take the top step off without deleting it: the caller owns it then.
    void PopUndo();
    void PopRedo();
    void DeleteUndoTop();
    void ClearUndo();
    void ClearRedo();
    void ClearAll();
    void NotifyUndoChanged();

    bool CanUndo() const { return !undo.steps.empty(); }
    bool CanRedo() const { return !redo.steps.empty(); }
    // Modified while the save point is lost or the depth differs from the saved one.
    bool IsModified() const;

    int32_t GetUndoDepth() const { return static_cast<int32_t>(undo.steps.size()); }
    int32_t GetRedoDepth() const { return static_cast<int32_t>(redo.steps.size()); }
    // Version stamps of the two stacks: raised by every change of the stack.
    int32_t GetUndoCounter() const { return undo.counter; }
    int32_t GetRedoCounter() const { return redo.counter; }
    bool IsSavePointLost() const { return savePointLost; }
    int32_t GetSavedDepth() const { return savedDepth; }

    void AddListener(QoUndoListener* listener);
    void RemoveListener(QoUndoListener* listener);

private:
    struct Stack
    {
        int32_t counter = 0;
        std::vector<Step*> steps;
    };
    void Changed(Stack& stack);
    void Clear(Stack& stack);
    bool Push(Stack& stack, Step* step);
    void Pop(Stack& stack);

    Stack undo;
    Stack redo;
    bool savePointLost = false;
    int32_t savedDepth = 0;
    std::vector<QoUndoListener*> listeners;
};

class QoUndoStepBeginBase
{
public:
    virtual ~QoUndoStepBeginBase() = default;
    virtual bool IsOpen() const = 0;
};

// Opens one step for an edit command and closes it at the end of the scope. The undo stack owns
// the step, not the opener.
class QoUndoStepBegin : public QoUndoStepBeginBase
{
public:
    QoUndoStepBegin(QoUndoProvider* provider, uint8_t kind);
    QoUndoStepBegin(const QoUndoStepBegin&) = delete;
    QoUndoStepBegin& operator=(const QoUndoStepBegin&) = delete;
    ~QoUndoStepBegin() override;

    bool IsOpen() const override { return step != nullptr; }
    // Deletes the step (its parts are dropped, not reverted) when it is still the undo top.
    virtual void Discard();
    morvane::utility::UndoStep* GetStep() const { return step; }

private:
    morvane::utility::UndoStep* step = nullptr;
    QoUndoProvider* provider = nullptr;
};
