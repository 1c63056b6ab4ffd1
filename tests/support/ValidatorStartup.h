#pragma once

// Fresh validator start-up objects with the XML 1.0 validator as the entity pool's factory, as the
// program sets them up: for tests that load and validate documents through the facade.

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"

inline void RestartValidatorWithXMLValidator()
{
    QoXMLValStartup::Shutdown();
    QoXMLValStartup::Start();
    QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);
}

// The same with the XML Schema validator as the factory, for tests of schema documents and hints.
inline void RestartValidatorWithXMLSchemaValidator()
{
    QoXMLValStartup::Shutdown();
    QoXMLValStartup::Start();
    QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLSchemaValidator);
}

// Back to the start-up objects of a plain start.
inline void RestartValidator()
{
    QoXMLValStartup::Shutdown();
    QoXMLValStartup::Start();
}
