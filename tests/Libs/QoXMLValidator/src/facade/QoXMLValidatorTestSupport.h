#pragma once

// What the validator's tests share: a validator whose node under work the test sets.

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/qocore/QoSymbol.h"

class StubValidator : public QoXMLValidatorImpl
{
public:
    using QoXMLValidatorImpl::QoXMLValidatorImpl;
    void Reset() override {}
    int GetKind() const override { return 1; }
    QoXMLData* ReparseNode(QoXMLData*) override { return nullptr; }
    QoXMLData* ReparseText(const QoSymbol&, QoXMLData*, bool) override { return nullptr; }
    QoXMLData* GetCurrentNode() const override { return current; }
    const QoSymbol& GetVersion() const override
    {
        static const QoSymbol version(u"1.0");
        return version;
    }

    QoXMLData* current = nullptr;
};
