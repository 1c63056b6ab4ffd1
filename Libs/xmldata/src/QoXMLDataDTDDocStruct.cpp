/*
 * Implements the DTD document and its fragment, which differ mainly in how they treat the store
 * when their children are deleted.
 */
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"

#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

QoXMLDataDTDDocStruct::QoXMLDataDTDDocStruct() : QoXMLDataDTDDocStruct(nullptr) {}

QoXMLDataDTDDocStruct::QoXMLDataDTDDocStruct(QoXMLDataStore* store)
    : QoXMLDataDefDoctype(store ? store : new QoXMLDataStore())
{
}

QoXMLData* QoXMLDataDTDDocStruct::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

bool QoXMLDataDTDDocStruct::CanContainKind(int32_t kind) const
{
    // The range test relies on the declaration kinds from DefElement to DefNotation being numbered
    // consecutively.
    return kind == QoXMLDataKind::XMLDecl || kind == QoXMLDataKind::Text || kind == QoXMLDataKind::Comment ||
           kind == QoXMLDataKind::PI ||
           (kind >= QoXMLDataKind::DefElement && kind <= QoXMLDataKind::DefNotation);
}

void QoXMLDataDTDDocStruct::DeleteAllChildren()
{
    QoXMLDataBaseStruct::DeleteAllChildren();
    // Comes after the children are gone, since their strings are interned in the store.
    ResetStoreIfUnshared();
}

void QoXMLDataDTDDocStruct::Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo)
{
    QoXMLDataBaseStruct::Normalize(rootRef, undo);
    // Begin is read after the common pass, which may have changed the first child.
    GatherChildrenOfKind(QoXMLDataKind::XMLDecl, undo, children.Begin(), QoXMLDataKind::NoKind);
}

QoXMLData* QoXMLDataDTDDocStructFragment::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

void QoXMLDataDTDDocStructFragment::DeleteAllChildren()
{
    // Bypasses the parent class's version, so ResetStoreIfUnshared is not reached.
    QoXMLDataBaseStruct::DeleteAllChildren();
}
