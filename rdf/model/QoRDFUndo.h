#pragma once

// Undo of RDF model changes. The model keeps no history of its own: every setter that is given a
// step first records an action that restores the present state, then changes the model. An
// action's Perform goes through the same setters with the step it is given, so running a step's
// actions backwards into a fresh step leaves there exactly the actions that redo them.

#include "settings/undo/QoUndoManager.h"

#include <cstdint>

class QoRDFUndoStep;

// A write that brings a recorded source form in line with the model clears the change flags. An
// undo entry made before such a write must then not restore the flags it captured: the restored
// value is not the one written, so the part stays marked as changed and is written again. Entries
// note the generation they were made in and restore their flags only while it is current.
class QoRDFWriteGeneration
{
public:
    static uint64_t Current();
    // Called by a write that clears change flags.
    static void Advance();
};

class QoRDFUndoAction
{
public:
    QoRDFUndoAction() = default;
    QoRDFUndoAction(const QoRDFUndoAction&) = delete;
    QoRDFUndoAction& operator=(const QoRDFUndoAction&) = delete;
    virtual ~QoRDFUndoAction() = default;

    // Reverses the change; what that does now is recorded in step unless it is null.
    virtual void Perform(QoRDFUndoStep* /*step*/) {}
};

class QoRDFUndoPart : public morvane::utility::UndoPart
{
public:
    ~QoRDFUndoPart() override;

    QoRDFUndoAction* action = nullptr; // owned
};

class QoRDFUndoStep : public morvane::utility::UndoStep
{
public:
    morvane::utility::UndoPart* CreatePart() override;

    // The step takes the action over; step is never null.
    static QoRDFUndoPart* AddAction(QoRDFUndoAction* action, QoRDFUndoStep* step);
    // Performs the actions of source from the last to the first, recording into target (or
    // nowhere when it is null). Source is not changed.
    static void PerformBackwards(const QoRDFUndoStep* source, QoRDFUndoStep* target);
};
