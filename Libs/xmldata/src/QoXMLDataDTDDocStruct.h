#pragma once

// An external DTD. Constructed without a store it makes a store of its own.

#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"

class QoXMLDataDTDDocStruct : public QoXMLDataDefDoctype
{
public:
    QoXMLDataDTDDocStruct();
    explicit QoXMLDataDTDDocStruct(QoXMLDataStore* store);
    QoXMLDataDTDDocStruct(const QoXMLDataDTDDocStruct&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    bool HasFixedName() const override { return true; }
    bool CanContainKind(int32_t kind) const override;
    // Deletes the children; a store that serves this document alone is emptied as well.
    void DeleteAllChildren() override;
    int32_t GetKind() const override { return QoXMLDataKind::DTDDocument; }
    const char16_t* GetKindName() const override { return u"DTD-Document"; }
    // The common normalisation, then the text declaration goes first.
    void Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo) override;
};

// A DTD fragment: declarations parsed apart, on the store of the DTD they come from.
class QoXMLDataDTDDocStructFragment : public QoXMLDataDTDDocStruct
{
public:
    QoXMLDataDTDDocStructFragment() = default;
    explicit QoXMLDataDTDDocStructFragment(QoXMLDataStore* store) : QoXMLDataDTDDocStruct(store) {}
    QoXMLDataDTDDocStructFragment(const QoXMLDataDTDDocStructFragment&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    // Deletes the children only: the store belongs to the DTD.
    void DeleteAllChildren() override;
    int32_t GetKind() const override { return QoXMLDataKind::DTDFragment; }
};
