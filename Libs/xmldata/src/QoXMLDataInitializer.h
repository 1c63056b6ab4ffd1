#pragma once

// QoXMLDataInitializer: the factory through which the data-tree builder makes every node and sets
// names and texts from the scanned text. A derived factory makes other node classes from the same
// events. New nodes are unattached (no parent, source range -1); the store argument is the store of
// the node that will receive them (null: the node borrows the store of its future parents).

#include <cstdint>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"

class QoXMLData;
class QoXMLDataStore;
class QoXMLDataXMLDocStruct;
class QoXMLDataXMLEntityDocStruct;
class QoXMLDataDTDDocStruct;
class QoXMLDataXML;
class QoXMLDataElement;
class QoXMLDataAttr;
class QoXMLDataText;
class QoXMLDataCData;
class QoXMLDataComment;
class QoXMLDataPI;
class QoXMLDataDefDoctype;
class QoXMLDataDefExternalID;
class QoXMLDataDefElement;
class QoXMLDataDefAttlist;
class QoXMLDataDefEntity;
class QoXMLDataDefNotation;
class QoXMLDataCopyMap;

class QoXMLDataInitializer
{
public:
    QoXMLDataInitializer() = default;
    QoXMLDataInitializer(const QoXMLDataInitializer&) = delete;
    QoXMLDataInitializer& operator=(const QoXMLDataInitializer&) = delete;
    virtual ~QoXMLDataInitializer() = default;

    // The process-wide default factory, made on first use.
    static QoXMLDataInitializer& Instance();

    // Documents, each with a store of its own.
    virtual QoXMLDataXMLDocStruct* CreateXMLDocStruct();
    virtual QoXMLDataXMLEntityDocStruct* CreateXMLEntityDocStruct();
    virtual QoXMLDataDTDDocStruct* CreateDTDDocStruct();

    // An XML or text declaration.
    virtual QoXMLDataXML* CreateXMLDecl(QoXMLDataStore* store);
    virtual QoXMLDataElement* CreateElement(QoXMLDataStore* store);
    // An attribute with a name and a value; null leaves that field empty.
    virtual QoXMLDataAttr* CreateNamedAttr(const char16_t* name, const char16_t* value,
                                           QoXMLDataStore* store);
    virtual QoXMLDataAttr* CreateAttr(QoXMLDataStore* store);
    // A text node holding the zero-terminated text.
    virtual QoXMLDataText* CreateTextWithText(const char16_t* text, QoXMLDataStore* store);
    virtual QoXMLDataText* CreateText(QoXMLDataStore* store);
    virtual QoXMLDataCData* CreateCData(QoXMLDataStore* store);
    virtual QoXMLDataComment* CreateComment(QoXMLDataStore* store);
    virtual QoXMLDataPI* CreatePI(QoXMLDataStore* store);
    virtual QoXMLDataDefDoctype* CreateDoctype(QoXMLDataStore* store);
    virtual QoXMLDataDefExternalID* CreateExternalID(QoXMLDataStore* store);
    virtual QoXMLDataDefElement* CreateElementDecl(QoXMLDataStore* store);
    virtual QoXMLDataDefAttlist* CreateAttlistDecl(QoXMLDataStore* store);
    virtual QoXMLDataDefEntity* CreateEntityDecl(QoXMLDataStore* store);
    virtual QoXMLDataDefNotation* CreateNotationDecl(QoXMLDataStore* store);

    // The units [start, start + length) of the buffer, pooled in the node's store, become the node's
    // name. The empty name for a length of 0 or a range that starts at the end of the input.
    virtual void SetNameFromBuffer(QoXMLData* node, const QoTextFrameBuffer& buffer, uint64_t start,
                                   uint64_t length);
    // The same for the node's text: attribute values are pooled like names (they repeat), other
    // texts are shared when short and copied when long.
    virtual void SetTextFromBuffer(QoXMLData* node, const QoTextFrameBuffer& buffer, uint64_t start,
                                   uint64_t length);

    // A deep copy of the node (null for null).
    virtual QoXMLData* CloneNode(const QoXMLData* node, bool dropViewState);
    // The node's CloneWithMap into its own store, filling the map, with no origins, no filter and
    // no defaulted nodes (null for null).
    virtual QoXMLData* CloneNodeWithMap(QoXMLData* node, QoXMLDataCopyMap* map);

    // A reference to an entity whose content the information set does not hold (length units of
    // name; below 0: up to its zero), declared by the node given. The data tree has no class of its
    // own for it: null here, and the information-set builder makes its own.
    virtual QoXMLData* CreateUnexpandedEntityReference(const char16_t* name, long long length,
                                                       QoXMLData* declaration);
};
