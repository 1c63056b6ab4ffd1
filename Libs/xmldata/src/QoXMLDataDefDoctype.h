#pragma once

// The document type declaration: named after the root element; holds external IDs and the internal
// subset.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataDefDoctype : public QoXMLDataBaseStruct
{
public:
    QoXMLDataDefDoctype() noexcept = default;
    explicit QoXMLDataDefDoctype(QoXMLDataStore* store) : QoXMLDataBaseStruct(store) {}
    QoXMLDataDefDoctype(const QoXMLDataDefDoctype&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    bool HasText() const override { return false; }
    bool CanContainKind(int32_t kind) const override;
    int32_t GetKind() const override { return QoXMLDataKind::Doctype; }
    const char16_t* GetKindName() const override { return u"DOCTYPE"; }
    // External IDs first, then the common normalisation.
    void Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo) override;
    bool MergesTextChildren() const override { return true; }
    bool GroupsAttributesFirst() const override { return false; }
};
