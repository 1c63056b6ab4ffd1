/*
 * Stores the texts and names of nodes by interning them in the node's store and keeping the
 * returned pointer. Null input or a length of zero or less becomes EmptyText() without reaching
 * the store. Both Reintern methods feed the current string through the normal setter again, so
 * they have the same side effects as an edit.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"

// ---- QoXMLDataVarText ----

const char16_t* QoXMLDataVarText::InternAsText(const char16_t* value, long long length)
{
    if (value == nullptr || length <= 0)
        return EmptyText();
    return StoreForInterning()->InternOrCopyText(value, length);
}

const char16_t* QoXMLDataVarText::InternAsName(const char16_t* value, long long length)
{
    if (value == nullptr || length <= 0)
        return EmptyText();
    return StoreForInterning()->InternName(value, length);
}

// SetTextN is virtual, so a text node also loses its expanded value here.
void QoXMLDataVarText::ReinternText()
{
    // The stored text itself, not what GetText describes.
    SetTextN(text, TextLength(text));
}

void QoXMLDataVarText::SetTextN(const char16_t* value, long long length)
{
    NoteTreeEdit();
    text = InternAsText(value, length);
}

// ---- QoXMLDataVarNameAndText ----

void QoXMLDataVarNameAndText::ReinternName()
{
    SetNameN(name, TextLength(name));
}

void QoXMLDataVarNameAndText::SetNameN(const char16_t* value, long long length)
{
    SetNamePointer(InternAsName(value, length));
}

bool QoXMLDataVarNameAndText::IsNameEditable() const
{
    // The children of a grid-table row are named by the table's columns.
    if (parent != nullptr && parent->GetGridTable() != nullptr)
        return false;
    return !HasFixedName();
}
