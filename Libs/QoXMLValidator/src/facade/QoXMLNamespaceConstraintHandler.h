#pragma once

// The validator's answer to a malformed qualified name found by the data model: a validation error of
// the kind "Namespace Production". One handler exists per process; start-up installs it into the data
// model and shutdown takes it out again, after which names are split without reports.

#include <cstdint>

#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class TNamespaceConstraintExceptionHandler final
    : public QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler
{
public:
    void Report(int32_t kind, const char16_t* sourceUnit, int32_t sourceLine, const char16_t* clause,
                const char16_t* text) override;

    // Throws a record of the kind about the text, with no validator, component or node of its own.
    [[noreturn]] static void Raise(int32_t kind, const char16_t* sourceUnit, int32_t sourceLine,
                                   const char16_t* clause, const char16_t* text);

    // Makes the process-wide handler the data model's handler.
    static void Install();
    // Leaves the data model without handler (only when this one is installed).
    static void Uninstall();
    static TNamespaceConstraintExceptionHandler& Instance();
};
