/*
 * Makes data-tree nodes on the heap and fills their names and texts from a scanned buffer. The two
 * buffer setters choose a route by the node's link: a linked node gets a string pooled straight
 * from the buffer in its store, an unlinked one gets a temporary copy passed to its own setter.
 * The factory has no data members and keeps no pointer to the nodes it returns, so they are the
 * caller's to manage.
 */
#include "Libs/xmldata/src/QoXMLDataInitializer.h"

#include <string>

#include "Libs/qocore/QoString.h"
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
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

QoXMLDataInitializer& QoXMLDataInitializer::Instance()
{
    // A function-local static is built by the first call, once even if several threads arrive
    // together. The class cannot be copied, so callers must bind the result to a reference.
    static QoXMLDataInitializer instance;
    return instance;
}

QoXMLDataXMLDocStruct* QoXMLDataInitializer::CreateXMLDocStruct()
{
    return new QoXMLDataXMLDocStruct();
}

QoXMLDataXMLEntityDocStruct* QoXMLDataInitializer::CreateXMLEntityDocStruct()
{
    return new QoXMLDataXMLEntityDocStruct();
}

QoXMLDataDTDDocStruct* QoXMLDataInitializer::CreateDTDDocStruct()
{
    return new QoXMLDataDTDDocStruct();
}

QoXMLDataXML* QoXMLDataInitializer::CreateXMLDecl(QoXMLDataStore* store)
{
    return new QoXMLDataXML(store);
}

QoXMLDataElement* QoXMLDataInitializer::CreateElement(QoXMLDataStore* store)
{
    return new QoXMLDataElement(store);
}

QoXMLDataAttr* QoXMLDataInitializer::CreateNamedAttr(const char16_t* name, const char16_t* value,
                                                     QoXMLDataStore* store)
{
    return new QoXMLDataAttr(name, value, store);
}

QoXMLDataAttr* QoXMLDataInitializer::CreateAttr(QoXMLDataStore* store)
{
    return new QoXMLDataAttr(store);
}

QoXMLDataText* QoXMLDataInitializer::CreateTextWithText(const char16_t* text, QoXMLDataStore* store)
{
    return new QoXMLDataText(text, store);
}

QoXMLDataText* QoXMLDataInitializer::CreateText(QoXMLDataStore* store)
{
    return new QoXMLDataText(store);
}

QoXMLDataCData* QoXMLDataInitializer::CreateCData(QoXMLDataStore* store)
{
    return new QoXMLDataCData(store);
}

QoXMLDataComment* QoXMLDataInitializer::CreateComment(QoXMLDataStore* store)
{
    return new QoXMLDataComment(store);
}

QoXMLDataPI* QoXMLDataInitializer::CreatePI(QoXMLDataStore* store)
{
    return new QoXMLDataPI(store);
}

QoXMLDataDefDoctype* QoXMLDataInitializer::CreateDoctype(QoXMLDataStore* store)
{
    return new QoXMLDataDefDoctype(store);
}

QoXMLDataDefExternalID* QoXMLDataInitializer::CreateExternalID(QoXMLDataStore* store)
{
    return new QoXMLDataDefExternalID(store);
}

QoXMLDataDefElement* QoXMLDataInitializer::CreateElementDecl(QoXMLDataStore* store)
{
    return new QoXMLDataDefElement(store);
}

QoXMLDataDefAttlist* QoXMLDataInitializer::CreateAttlistDecl(QoXMLDataStore* store)
{
    return new QoXMLDataDefAttlist(store);
}

QoXMLDataDefEntity* QoXMLDataInitializer::CreateEntityDecl(QoXMLDataStore* store)
{
    return new QoXMLDataDefEntity(store);
}

QoXMLDataDefNotation* QoXMLDataInitializer::CreateNotationDecl(QoXMLDataStore* store)
{
    return new QoXMLDataDefNotation(store);
}

namespace
{
// The range as a text of its own, read as the store reads it for pooling.
QoString CopyBufferRange(const QoTextFrameBuffer& buffer, uint64_t start, uint64_t length)
{
    // The character at start is read before anything is copied. A zero there marks the end of the
    // input, so even a nonzero length gives the empty string.
    if (length == 0 || GetFrameBufferChar(buffer, start) == 0)
        return QoString();
    // CopyRange takes an end position, not a length: start 10 and length 4 ask for units 10 to 13.
    // The target needs room for them beforehand, hence the presized string.
    std::u16string units(length, u'\0');
    buffer->CopyRange(units.data(), start, start + length);
    return QoString(units.data(), static_cast<long long>(length));
}
} // namespace

// A node without a link of its own only borrows the store of its parents (or the default store).
// Interning there directly would leave the store without a reference from the node, and trimming the
// store could pull the string from under it; the node's own setters take the link first.

void QoXMLDataInitializer::SetNameFromBuffer(QoXMLData* node, const QoTextFrameBuffer& buffer, uint64_t start,
                                             uint64_t length)
{
    if (node == nullptr)
        return;
    if (node->GetLink() == nullptr)
    {
        // The length passed on is that of the copy, not the length argument. For a range at the
        // end of the input the copy is empty, and the original length would send the setter past
        // its end.
        const QoString name = CopyBufferRange(buffer, start, length);
        node->SetNameN(name, name.GetLength());
        return;
    }
    // With a link in place no temporary string is needed here: the store pools the range from the
    // buffer, and the node takes the pointer that comes back.
    node->SetNamePointer(node->GetStore()->InternNameFromBuffer(buffer, static_cast<long long>(start),
                                                                static_cast<long long>(length)));
}

void QoXMLDataInitializer::SetTextFromBuffer(QoXMLData* node, const QoTextFrameBuffer& buffer, uint64_t start,
                                             uint64_t length)
{
    if (node == nullptr)
        return;
    if (node->GetLink() == nullptr)
    {
        const QoString text = CopyBufferRange(buffer, start, length);
        node->SetTextN(text, text.GetLength());
        return;
    }
    QoXMLDataStore* store = node->GetStore();
    const auto first = static_cast<long long>(start);
    const auto count = static_cast<long long>(length);
    // An attribute's text is its value and goes to the name pool; other nodes use the text pool.
    // Start and count are the same for both.
    node->SetTextPointer(node->IsAttribute() ? store->InternNameFromBuffer(buffer, first, count)
                                             : store->InternTextFromBuffer(buffer, first, count));
}

QoXMLData* QoXMLDataInitializer::CloneNode(const QoXMLData* node, bool dropViewState)
{
    return node != nullptr ? node->Clone(dropViewState) : nullptr;
}

// The arguments are unused, so the answer is null whatever is passed, and a caller holding the
// base factory must test the result before using it.
QoXMLData* QoXMLDataInitializer::CreateUnexpandedEntityReference(const char16_t* /*name*/,
                                                                 long long /*length*/,
                                                                 QoXMLData* /*declaration*/)
{
    return nullptr;
}
