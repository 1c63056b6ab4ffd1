#pragma once

// What a symbol space answers as a metadata object: global declarations by expanded name or by a path
// of element names, the registry of entities, and the declarations that validation bound to nodes.

#include <cstdint>
#include <map>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoXMLValidatorSymbolSpaceImpl;

// What validation bound to one node.
struct NodeBinding
{
    QoSymbol declaration;
    QoSymbol item;
    QoSymbol link;
    QoSymbol extra;
    QoXMLValidatorSymbolSpaceImpl* owner = nullptr; // not owned
};

// Bindings by node; a node's binding leaves the map when the node is destroyed.
using NodeBindingMap = std::map<QoXMLData*, NodeBinding>;

class QoXMLValidatorSymbolSpaceInterface : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
    int32_t GetKind() const override { return MetaSymbolSpace; }

    QoXMLValidatorMetaData FindDeclaration(const QoSymbol& ns, const QoSymbol& localName, int32_t kind) const;
    // The declaration at the end of a path of expanded names, outermost element first.
    QoXMLValidatorMetaData FindDeclarationByPath(const std::vector<QoXSQNameParts>& path, int32_t kind) const;
    QoSymbol GetSymbolSet() const { return component; }

    // ---- the entity registry under "/entities" ----
    QoSymbol GetEntityByName(const QoSymbol& name) const;
    QoSymbol GetEntities(bool includeGuests) const;
    bool AddEntity(const QoSymbol& name, const QoSymbol& entity);
    bool AddAnonymousEntity(const QoSymbol& entity);
    bool AddGuestEntity(const QoSymbol& entity);
    QoSymbol RemoveEntity(const QoSymbol& name);

    // ---- node bindings ----
    QoInfoset_InformationItem GetNodeItem(QoXMLData* node) const;
    QoXMLValidatorMetaData GetNodeMetadata(QoXMLData* node) const;
    QoXMLValidatorMetaData GetLinkedElement(QoXMLData* node) const;
    QoXMLValidatorMetaData GetReserved() const { return QoXMLValidatorMetaData(); }
    void SetNodeItem(QoXMLData* node, const QoInfoset_InformationItem& item);
    void SetNodeDeclaration(QoXMLData* node, const QoSymbol& declaration);
    void SetNodeLink(QoXMLData* node, const QoSymbol& link);
    void SetNodeExtra(QoXMLData* node, const QoSymbol& extra);
    size_t GetBindingCount() const { return bindings.size(); }

protected:
    // Every binding dropped; called by the destructor of the space.
    void ReleaseBindings();

private:
    NodeBinding* Bind(QoXMLData* node);
    const NodeBinding* Find(QoXMLData* node) const;
    QoSymbol FindComponent(const QoXSQNameParts& step, int32_t kind) const;
    bool AddToNamedSet(const char16_t* setName, const QoSymbol& entity);

    NodeBindingMap bindings;
    friend struct QoXMLValidatorNodeBindingRegistry;
};
