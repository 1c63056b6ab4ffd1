/*
 * Builds nodes for one pull document and fills them with strings held in that document's arena.
 * The store argument of the Create methods is ignored, since both the block and the strings come
 * from the document the initializer was given. Strings reach the arena in two ways: from plain
 * pointers, copied with -1 in place of a known length, or from a position range of a frame buffer
 * through CopyRange. CloneNode sits on top of the Create methods and calls itself for children, so
 * a copied subtree is pooled as far as its kinds are handled here.
 */
#include "Libs/QoXMLValidator/src/infoset/QoXMLValPullInfoset.h"

#include <string>

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataCData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataPI.h"
#include "Libs/xmldata/src/QoXMLDataText.h"

QoXMLDataXML* QoXMLScannerPullInfosetInitializer::CreateXMLDecl(QoXMLDataStore* /*store*/)
{
    return QoXMLScannerPullInfosetXML::Make(document);
}

QoXMLDataElement* QoXMLScannerPullInfosetInitializer::CreateElement(QoXMLDataStore* /*store*/)
{
    return QoXMLScannerPullInfosetElement::Make(document);
}

QoXMLDataAttr* QoXMLScannerPullInfosetInitializer::CreateNamedAttr(const char16_t* name,
                                                                   const char16_t* value,
                                                                   QoXMLDataStore* /*store*/)
{
    // The attribute starts without name and text, and a null argument leaves that part unset.
    // CloneNode relies on this when it passes on whatever pointers the source attribute returns.
    QoXMLDataAttr* attribute = QoXMLScannerPullInfosetAttr::Make(document);
    if (name != nullptr)
        attribute->SetNamePointer(document->CopyToArena(name, -1));
    if (value != nullptr)
        attribute->SetTextPointer(document->CopyToArena(value, -1));
    return attribute;
}

QoXMLDataAttr* QoXMLScannerPullInfosetInitializer::CreateAttr(QoXMLDataStore* /*store*/)
{
    return QoXMLScannerPullInfosetAttr::Make(document);
}

QoXMLDataText* QoXMLScannerPullInfosetInitializer::CreateTextWithText(const char16_t* text,
                                                                      QoXMLDataStore* /*store*/)
{
    QoXMLDataText* node = QoXMLScannerPullInfosetText::Make(document);
    if (text != nullptr)
        node->SetTextPointer(document->CopyToArena(text, -1));
    return node;
}

QoXMLDataText* QoXMLScannerPullInfosetInitializer::CreateText(QoXMLDataStore* /*store*/)
{
    return QoXMLScannerPullInfosetText::Make(document);
}

QoXMLDataCData* QoXMLScannerPullInfosetInitializer::CreateCData(QoXMLDataStore* /*store*/)
{
    return QoXMLScannerPullInfosetCData::Make(document);
}

QoXMLDataComment* QoXMLScannerPullInfosetInitializer::CreateComment(QoXMLDataStore* /*store*/)
{
    return QoXMLScannerPullInfosetComment::Make(document);
}

QoXMLDataPI* QoXMLScannerPullInfosetInitializer::CreatePI(QoXMLDataStore* /*store*/)
{
    return QoXMLScannerPullInfosetPI::Make(document);
}

// Copies a stretch of the buffer by way of a temporary string. The buffer takes an end position
// rather than a length: start 10 and length 4 ask for 10 to 14 and give the arena four units.
const char16_t* QoXMLScannerPullInfosetInitializer::CopyRange(const QoTextFrameBuffer& buffer, uint64_t start,
                                                              uint64_t length)
{
    // The order matters, because the first character may be read only once the buffer is known to
    // exist. A zero character at the start counts as an empty range, and the caller then gets an
    // arena copy of the empty string instead of a null pointer.
    if (length == 0 || !buffer || GetFrameBufferChar(buffer, start) == 0)
        return document->CopyToArena(u"", 0);
    std::u16string units(length, u'\0');
    buffer->CopyRange(units.data(), start, start + length);
    return document->CopyToArena(units.data(), static_cast<long long>(length));
}

// The null test comes before the copy, so a missing node costs no arena space. SetTextFromBuffer
// works the same way.
void QoXMLScannerPullInfosetInitializer::SetNameFromBuffer(QoXMLData* node, const QoTextFrameBuffer& buffer,
                                                           uint64_t start, uint64_t length)
{
    if (node != nullptr)
        node->SetNamePointer(CopyRange(buffer, start, length));
}

void QoXMLScannerPullInfosetInitializer::SetTextFromBuffer(QoXMLData* node, const QoTextFrameBuffer& buffer,
                                                           uint64_t start, uint64_t length)
{
    if (node != nullptr)
        node->SetTextPointer(CopyRange(buffer, start, length));
}

QoXMLData* QoXMLScannerPullInfosetInitializer::CreateUnexpandedEntityReference(const char16_t* name,
                                                                               long long length,
                                                                               QoXMLData* declaration)
{
    const char16_t* copy = document->CopyToArena(name, length);
    // The size asked for here must be the one that the entity's DeleteSelf gives back, because
    // blocks are pooled by size. A derived class with more fields would need its own pair.
    void* block = document->AllocateInfosetBlock(sizeof(QoXMLScannerPullInfosetUnexpandedEntity));
    return ::new (block) QoXMLScannerPullInfosetUnexpandedEntity(copy, declaration, document);
}

// Copies by kind. The dropViewState flag matters only in the default branch, but it is handed down
// so that a child of another kind, deep in the tree, still gets it.
QoXMLData* QoXMLScannerPullInfosetInitializer::CloneNode(const QoXMLData* node, bool dropViewState)
{
    if (node == nullptr)
        return nullptr;
    // The children of the composite kinds come along, copied the same way.
    auto copyChildren = [&](QoXMLData* copy)
    {
        auto* source = const_cast<QoXMLData*>(node);
        for (QoXMLDataChildPos pos = source->BeginChildren(); !source->IsEnd(pos); pos = pos->next)
            if (pos->node != nullptr)
                copy->AppendChild(CloneNode(pos->node, dropViewState));
        return copy;
    };
    auto arenaText = [&](const char16_t* text) { return document->CopyToArena(text, -1); };
    switch (node->GetKind())
    {
    // For a declaration only the children are copied; name and text are not set on the copy.
    case QoXMLDataKind::XMLDecl:
        return copyChildren(CreateXMLDecl(nullptr));
    case QoXMLDataKind::Element:
    {
        QoXMLData* copy = CreateElement(nullptr);
        copy->SetNamePointer(arenaText(node->GetName()));
        copy->SetTextPointer(arenaText(node->GetText()));
        return copyChildren(copy);
    }
    // CreateNamedAttr and CreateTextWithText copy the strings into the arena themselves, so
    // arenaText is not needed for these two kinds.
    case QoXMLDataKind::Attribute:
        return CreateNamedAttr(node->GetName(), node->GetText(), nullptr);
    case QoXMLDataKind::Text:
        return CreateTextWithText(node->GetText(), nullptr);
    case QoXMLDataKind::CData:
    {
        QoXMLData* copy = CreateCData(nullptr);
        copy->SetTextPointer(arenaText(node->GetText()));
        return copy;
    }
    case QoXMLDataKind::Comment:
    {
        QoXMLData* copy = CreateComment(nullptr);
        copy->SetTextPointer(arenaText(node->GetText()));
        return copy;
    }
    case QoXMLDataKind::PI:
    {
        QoXMLData* copy = CreatePI(nullptr);
        copy->SetNamePointer(arenaText(node->GetName()));
        copy->SetTextPointer(arenaText(node->GetText()));
        return copy;
    }
    // Kinds without a case here use the node's own Clone, which bypasses this factory.
    default:
        return node->Clone(dropViewState);
    }
}
