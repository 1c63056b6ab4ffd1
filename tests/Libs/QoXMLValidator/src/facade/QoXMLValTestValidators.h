/*
 * Overrides members of whichever validator base it is given with calls that do nothing or answer
 * null or empty, and builds on that an XML validator whose document type is a fixed string and
 * whose infoset comes straight from the node.
 */
#pragma once

// The parts of a validator that the tests' recording validators leave neutral; each test overrides
// only the passes it watches.

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"

template <class Base> class QoXMLValTestValidatorStub : public Base
{
public:
    using Base::Base;
    void Reset() override {}
    QoXMLData* ReparseNode(QoXMLData*) override { return nullptr; }
    QoXMLData* ReparseText(const QoSymbol&, QoXMLData*, bool) override { return nullptr; }
    QoXMLData* GetCurrentNode() const override { return nullptr; }
    // The override returns a reference, so it has to name an object that outlives the call;
    // returning a fresh QoSymbol here would dangle.
    const QoSymbol& GetVersion() const override { return QoSymbol::GetEmpty(); }
};

class QoXMLValTestXMLValidator : public QoXMLValTestValidatorStub<QoXMLVal_XMLValidatorBase>
{
public:
    using QoXMLValTestValidatorStub::QoXMLValTestValidatorStub;
    void ValidateNode(QoXMLData*, uint32_t) override {}
    QoSymbol MakeDoctype(QoXMLData*) override { return QoSymbol(u"DOCTYPE"); }
    void SetDeclarations(const QoSymbol&) override {}
    void ClearDeclarations() override {}
    QoInfoset_InformationItem BuildInfoset(QoXMLData* node, bool) override
    {
        return QoInfoset_InformationItem::FromDocumentNode(node);
    }
};
