#pragma once

// The information-set nodes of a lazily scanned document and the factory that makes them. A
// validator attached to a pull document builds its information set through the factory: its nodes
// are the ordinary classes of their kinds, taken from the document's block pools, with names and
// texts copied into the document's arena, so that building one visited child after another does not
// grow the store. Deleting a node gives its block back; pools and arena go with the document, which
// must outlive every node made here.

#include <cstdint>
#include <new>

#include "Libs/QoXMLScanner/src/QoXMLScannerPullXMLData.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"

// A node of class Base in a block of the document's pool for its size.
template <class Base> class QoXMLScannerPullInfosetNode : public Base
{
public:
    explicit QoXMLScannerPullInfosetNode(QoXMLScannerPullXMLDataXMLDocStruct* document)
        : Base(document->GetStore()), document(document)
    {
    }
    // Constructs one in a block of the document's pool.
    static QoXMLScannerPullInfosetNode* Make(QoXMLScannerPullXMLDataXMLDocStruct* document)
    {
        void* block = document->AllocateInfosetBlock(sizeof(QoXMLScannerPullInfosetNode));
        return ::new (block) QoXMLScannerPullInfosetNode(document);
    }
    void DeleteSelf() override
    {
        QoXMLScannerPullXMLDataXMLDocStruct* owner = document;
        this->~QoXMLScannerPullInfosetNode();
        owner->FreeInfosetBlock(this, sizeof(QoXMLScannerPullInfosetNode));
    }
    QoXMLScannerPullXMLDataXMLDocStruct* GetPullDocument() const { return document; }
    // The strings stay in the arena when the node joins a list: interning them would grow the store.
    void ReinternName() override {}
    void ReinternText() override {}

private:
    QoXMLScannerPullXMLDataXMLDocStruct* document;
};

using QoXMLScannerPullInfosetXML = QoXMLScannerPullInfosetNode<QoXMLDataXML>;
using QoXMLScannerPullInfosetAttr = QoXMLScannerPullInfosetNode<QoXMLDataAttr>;
using QoXMLScannerPullInfosetText = QoXMLScannerPullInfosetNode<QoXMLDataText>;
using QoXMLScannerPullInfosetCData = QoXMLScannerPullInfosetNode<QoXMLDataCData>;
using QoXMLScannerPullInfosetComment = QoXMLScannerPullInfosetNode<QoXMLDataComment>;
using QoXMLScannerPullInfosetPI = QoXMLScannerPullInfosetNode<QoXMLDataPI>;

// Elements carry a serial number from the document's element counter.
class QoXMLScannerPullInfosetElement : public QoXMLScannerPullInfosetNode<QoXMLDataElement>
{
public:
    explicit QoXMLScannerPullInfosetElement(QoXMLScannerPullXMLDataXMLDocStruct* document)
        : QoXMLScannerPullInfosetNode<QoXMLDataElement>(document), serial(document->NextElementNumber())
    {
    }
    static QoXMLScannerPullInfosetElement* Make(QoXMLScannerPullXMLDataXMLDocStruct* document)
    {
        void* block = document->AllocateInfosetBlock(sizeof(QoXMLScannerPullInfosetElement));
        return ::new (block) QoXMLScannerPullInfosetElement(document);
    }
    void DeleteSelf() override
    {
        QoXMLScannerPullXMLDataXMLDocStruct* owner = GetPullDocument();
        this->~QoXMLScannerPullInfosetElement();
        owner->FreeInfosetBlock(this, sizeof(QoXMLScannerPullInfosetElement));
    }
    int64_t GetSerial() const { return serial; }

private:
    int64_t serial;
};

// A reference to an entity the information set does not expand; its name lives in the arena.
class QoXMLScannerPullInfosetUnexpandedEntity : public QoXMLValInfosetXMLData_UnexpandedEntityReference
{
public:
    QoXMLScannerPullInfosetUnexpandedEntity(const char16_t* arenaName, QoXMLData* declaration,
                                            QoXMLScannerPullXMLDataXMLDocStruct* document)
        : QoXMLValInfosetXMLData_UnexpandedEntityReference(arenaName, BorrowedName{}),
          declaration(declaration), document(document)
    {
    }
    void DeleteSelf() override
    {
        QoXMLScannerPullXMLDataXMLDocStruct* owner = document;
        this->~QoXMLScannerPullInfosetUnexpandedEntity();
        owner->FreeInfosetBlock(this, sizeof(QoXMLScannerPullInfosetUnexpandedEntity));
    }
    QoXMLData* GetDeclaration() const { return declaration; }
    QoXMLScannerPullXMLDataXMLDocStruct* GetPullDocument() const { return document; }

private:
    QoXMLData* declaration;
    QoXMLScannerPullXMLDataXMLDocStruct* document;
};

class QoXMLScannerPullInfosetInitializer : public QoXMLDataInitializer
{
public:
    explicit QoXMLScannerPullInfosetInitializer(QoXMLScannerPullXMLDataXMLDocStruct* document)
        : document(document)
    {
    }

    // Documents and declarations are the ordinary ones (the base's).
    QoXMLDataXML* CreateXMLDecl(QoXMLDataStore* store) override;
    QoXMLDataElement* CreateElement(QoXMLDataStore* store) override;
    QoXMLDataAttr* CreateNamedAttr(const char16_t* name, const char16_t* value,
                                   QoXMLDataStore* store) override;
    QoXMLDataAttr* CreateAttr(QoXMLDataStore* store) override;
    QoXMLDataText* CreateTextWithText(const char16_t* text, QoXMLDataStore* store) override;
    QoXMLDataText* CreateText(QoXMLDataStore* store) override;
    QoXMLDataCData* CreateCData(QoXMLDataStore* store) override;
    QoXMLDataComment* CreateComment(QoXMLDataStore* store) override;
    QoXMLDataPI* CreatePI(QoXMLDataStore* store) override;
    void SetNameFromBuffer(QoXMLData* node, const QoTextFrameBuffer& buffer, uint64_t start,
                           uint64_t length) override;
    void SetTextFromBuffer(QoXMLData* node, const QoTextFrameBuffer& buffer, uint64_t start,
                           uint64_t length) override;
    // Nodes of the information-set kinds are copied deeply into pooled nodes; others are cloned.
    QoXMLData* CloneNode(const QoXMLData* node, bool dropViewState) override;
    QoXMLData* CreateUnexpandedEntityReference(const char16_t* name, long long length,
                                               QoXMLData* declaration) override;

private:
    const char16_t* CopyRange(const QoTextFrameBuffer& buffer, uint64_t start, uint64_t length);

    QoXMLScannerPullXMLDataXMLDocStruct* document;
};
