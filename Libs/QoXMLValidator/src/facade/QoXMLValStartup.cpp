/*
 * Keeps the validator's shared objects in file-level variables that a single started flag guards,
 * so a repeated start or shutdown returns at once. A start after a shutdown builds new objects.
 * The flag and pointers have no lock, so calls must not overlap between threads.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"

#include <cstdlib>

#include "Libs/QoXMLValidator/src/facade/QoXMLNamespaceConstraintHandler.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorInfo.h"

namespace qovalidator_startup_detail
{
bool started = false;
bool exitRegistered = false;
QoRefHandle<QoXMLValidatorInfoDefaultImpl> defaultInfo;
QoXMLVal_EntityPool* entityPool = nullptr;
QoXMLValStartup::ShutdownObserver observer = nullptr;

void Notify(const char* object)
{
    if (observer != nullptr)
        observer(object);
}

void ShutdownAtExit()
{
    QoXMLValStartup::Shutdown();
}
} // namespace qovalidator_startup_detail

namespace QoXMLValStartup
{
void Start()
{
    using namespace qovalidator_startup_detail;
    if (started)
        return;
    // Set before the objects are made, so a nested call to Start returns here instead of making a
    // second set.
    started = true;
    defaultInfo = new QoXMLValidatorInfoDefaultImpl();
    entityPool = new QoXMLVal_EntityPool();
    TNamespaceConstraintExceptionHandler::Install();
    // The XML 1.0 validator; the XML Schema validator comes with its own start-up line.
    entityPool->SetValidatorFactory(MakeXMLValidator);
    // This flag outlasts Shutdown: start, shutdown, start registers one exit handler, not two.
    if (!exitRegistered)
    {
        exitRegistered = true;
        std::atexit(&ShutdownAtExit);
    }
}

void Shutdown()
{
    using namespace qovalidator_startup_detail;
    if (!started)
        return;
    Notify("namespace-constraint exception handler");
    TNamespaceConstraintExceptionHandler::Uninstall();
    Notify("entity pool");
    delete entityPool;
    // GetEntityPool returns this pointer unchecked, so it must not keep the deleted address.
    entityPool = nullptr;
    Notify("default validator information");
    defaultInfo.Release();
    // Cleared last, so an observer that asks IsStarted during the shutdown still gets true.
    started = false;
}

bool IsStarted()
{
    return qovalidator_startup_detail::started;
}

QoXMLValidatorInfoDefaultImpl* GetDefaultInfo()
{
    return qovalidator_startup_detail::defaultInfo.GetPointer();
}

QoXMLVal_EntityPool* GetEntityPool()
{
    return qovalidator_startup_detail::entityPool;
}

void SetShutdownObserver(ShutdownObserver observer)
{
    // The qualified name is needed because the parameter hides the variable; null turns
    // notification off.
    qovalidator_startup_detail::observer = observer;
}
} // namespace QoXMLValStartup
