/*
 * Decides what a document type declaration may hold and deals with its external IDs ahead of the
 * common normalisation.
 */
#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"

QoXMLData* QoXMLDataDefDoctype::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

bool QoXMLDataDefDoctype::CanContainKind(int32_t kind) const
{
    // The range test relies on the kind numbers from ExternalID to DefNotation forming one run.
    return kind == QoXMLDataKind::Text || kind == QoXMLDataKind::Comment || kind == QoXMLDataKind::PI ||
           (kind >= QoXMLDataKind::ExternalID && kind <= QoXMLDataKind::DefNotation);
}

void QoXMLDataDefDoctype::Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo)
{
    GatherChildrenOfKind(QoXMLDataKind::ExternalID, undo, children.Begin(), QoXMLDataKind::NoKind);
    QoXMLDataBaseStruct::Normalize(rootRef, undo);
}
