#pragma once

// An XML document. Constructed without a store it makes a store of its own.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataElement;

class QoXMLDataXMLDocStruct : public QoXMLDataBaseStruct
{
public:
    QoXMLDataXMLDocStruct();
    explicit QoXMLDataXMLDocStruct(QoXMLDataStore* store);
    QoXMLDataXMLDocStruct(const QoXMLDataXMLDocStruct&) = default;
    // Releases the validation object that the store keeps for the document, then the tree.
    ~QoXMLDataXMLDocStruct() override;

    QoXMLData* Clone(bool dropViewState) const override;
    QoXMLData* CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                            const QoXMLDataCopyFilter* filter, bool includeDefaulted) override;
    void ResetDerivedState() override;
    bool HasFixedName() const override { return true; }
    bool CanContainKind(int32_t kind) const override;
    // Deletes the children; a store that serves this document alone is emptied as well.
    void DeleteAllChildren() override;
    int32_t GetKind() const override { return QoXMLDataKind::XMLDocument; }
    const char16_t* GetKindName() const override { return u"XML-Document"; }
    void Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo) override;

    virtual QoXMLDataElement* GetRootElement() const;
};

// A parsed external entity.
class QoXMLDataXMLEntityDocStruct : public QoXMLDataXMLDocStruct
{
public:
    QoXMLDataXMLEntityDocStruct() = default;
    explicit QoXMLDataXMLEntityDocStruct(QoXMLDataStore* store) : QoXMLDataXMLDocStruct(store) {}
    QoXMLDataXMLEntityDocStruct(const QoXMLDataXMLEntityDocStruct&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    bool CanContainKind(int32_t kind) const override;
    int32_t GetKind() const override { return QoXMLDataKind::XMLEntity; }
    const char16_t* GetKindName() const override { return u"XML-Entity"; }
};

// An XML fragment: a document node that holds a piece of a document and shares that document's
// store. Ending it leaves the store as the document has it.
class QoXMLDataXMLDocStructFragment : public QoXMLDataXMLDocStruct
{
public:
    QoXMLDataXMLDocStructFragment() = default;
    explicit QoXMLDataXMLDocStructFragment(QoXMLDataStore* store) : QoXMLDataXMLDocStruct(store) {}
    QoXMLDataXMLDocStructFragment(const QoXMLDataXMLDocStructFragment&) = default;
    // Lets go of the store first, so that the document's grammar stays on it.
    ~QoXMLDataXMLDocStructFragment() override;

    QoXMLData* Clone(bool dropViewState) const override;
    // Deletes the children only: the store belongs to the document.
    void DeleteAllChildren() override;
    int32_t GetKind() const override { return QoXMLDataKind::XMLFragment; }
};
