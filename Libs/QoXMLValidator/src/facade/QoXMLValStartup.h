#pragma once

// The process-wide objects of the validator. They are made by an explicit start-up in a fixed order
// (not by static constructors, whose order between files nobody controls) and ended in the reverse
// order by the shutdown, which start-up registers to run at process exit. Every facade starts them;
// both steps may be called again and do nothing then.

class QoXMLVal_EntityPool;
class QoXMLValidatorInfoDefaultImpl;

namespace QoXMLValStartup
{
// Makes, in order: the default validator information, the entity pool, and installs the
// namespace-constraint exception handler into the data model.
void Start();
// Ends what Start made, last made first.
void Shutdown();
bool IsStarted();

// The objects; null while the validator is not started.
QoXMLValidatorInfoDefaultImpl* GetDefaultInfo();
QoXMLVal_EntityPool* GetEntityPool();

// For tests: a hook called by Shutdown with the name of each object just before it ends.
using ShutdownObserver = void (*)(const char* object);
void SetShutdownObserver(ShutdownObserver observer);
} // namespace QoXMLValStartup
