/*
 * Maps a kind number to a new, empty node of the matching class. The prototype table, the empty
 * copies and ConvertTo all get their nodes here, so a kind without a case can be neither a
 * prototype nor a conversion target.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataCData.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataDef.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataPI.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

// The caller owns the result and disposes of it with DeleteSelf if a later step fails. The store
// may be null; a document kind such as DTDDocument then makes its own, which is why callers that
// want another store call ReleaseLink first.
QoXMLData* QoXMLData::CreateNodeOfKind(int32_t kind, QoXMLDataStore* store)
{
    switch (kind)
    {
    case QoXMLDataKind::XMLDocument:
        return new QoXMLDataXMLDocStruct(store);
    case QoXMLDataKind::XMLEntity:
        return new QoXMLDataXMLEntityDocStruct(store);
    case QoXMLDataKind::DTDDocument:
        return new QoXMLDataDTDDocStruct(store);
    case QoXMLDataKind::XMLDecl:
        return new QoXMLDataXML(store);
    case QoXMLDataKind::Element:
        return new QoXMLDataElement(store);
    case QoXMLDataKind::Attribute:
        return new QoXMLDataAttr(store);
    case QoXMLDataKind::Text:
        return new QoXMLDataText(store);
    case QoXMLDataKind::CData:
        return new QoXMLDataCData(store);
    case QoXMLDataKind::Comment:
        return new QoXMLDataComment(store);
    case QoXMLDataKind::PI:
        return new QoXMLDataPI(store);
    case QoXMLDataKind::Doctype:
        return new QoXMLDataDefDoctype(store);
    case QoXMLDataKind::ExternalID:
        return new QoXMLDataDefExternalID(store);
    case QoXMLDataKind::DefElement:
        return new QoXMLDataDefElement(store);
    case QoXMLDataKind::DefAttlist:
        return new QoXMLDataDefAttlist(store);
    case QoXMLDataKind::DefEntity:
        return new QoXMLDataDefEntity(store);
    case QoXMLDataKind::DefNotation:
        return new QoXMLDataDefNotation(store);
    // DTDFragment and XMLFragment end here too, so callers must check for null.
    default:
        return nullptr;
    }
}
