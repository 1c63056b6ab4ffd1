/*
 * Implements the document node at the top of an XML tree and its entity and fragment variants. The
 * document keeps derived data, such as the grammar, on its store, so clearing children, resetting
 * and destruction have to act on the store too. The fragment overrides the steps that would
 * disturb a store it shares.
 */
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

QoXMLDataXMLDocStruct::QoXMLDataXMLDocStruct() : QoXMLDataXMLDocStruct(nullptr) {}

QoXMLDataXMLDocStruct::QoXMLDataXMLDocStruct(QoXMLDataStore* store)
    : QoXMLDataBaseStruct(store ? store : new QoXMLDataStore())
{
}

QoXMLDataXMLDocStruct::~QoXMLDataXMLDocStruct()
{
    if (link != nullptr && link->store != nullptr)
        link->store->SetGrammar(nullptr);
}

QoXMLData* QoXMLDataXMLDocStruct::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

bool QoXMLDataXMLDocStruct::CanContainKind(int32_t kind) const
{
    return kind == QoXMLDataKind::XMLDecl || kind == QoXMLDataKind::Element ||
           kind == QoXMLDataKind::Comment || kind == QoXMLDataKind::PI || kind == QoXMLDataKind::Doctype;
}

void QoXMLDataXMLDocStruct::DeleteAllChildren()
{
    QoXMLDataBaseStruct::DeleteAllChildren();
    ResetStoreIfUnshared();
}

void QoXMLDataXMLDocStruct::ResetDerivedState()
{
    QoXMLDataBaseStruct::ResetDerivedState();
    QoXMLDataStore* store = GetStore();
    store->GetDerivedTextPool().Clear();
    store->SetInfosetBuilt(false);
    store->SetGrammar(nullptr);
    store->ClearIncludeElements();
    store->ClearIncludedDocuments();
}

void QoXMLDataXMLDocStruct::Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo)
{
    QoXMLDataBaseStruct::Normalize(rootRef, undo);
    // The list start is fetched anew for the second call, since the first may have changed the
    // list.
    GatherChildrenOfKind(QoXMLDataKind::XMLDecl, undo, children.Begin(), QoXMLDataKind::NoKind);
    GatherChildrenOfKind(QoXMLDataKind::Doctype, undo, children.Begin(), QoXMLDataKind::Element);
}

QoXMLDataElement* QoXMLDataXMLDocStruct::GetRootElement() const
{
    return GetFirstChildElement();
}

// ---- the entity and fragment variants ----

QoXMLData* QoXMLDataXMLEntityDocStruct::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

bool QoXMLDataXMLEntityDocStruct::CanContainKind(int32_t kind) const
{
    // A range test, so it relies on the numeric order of the kinds: one inserted between XMLDecl
    // and PI becomes an allowed child.
    return kind >= QoXMLDataKind::XMLDecl && kind <= QoXMLDataKind::PI;
}

QoXMLData* QoXMLDataXMLDocStructFragment::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

QoXMLDataXMLDocStructFragment::~QoXMLDataXMLDocStructFragment()
{
    // This body runs before the base destructor, which clears the grammar only while link still
    // leads to a store.
    ReleaseLink();
}

void QoXMLDataXMLDocStructFragment::DeleteAllChildren()
{
    // Names the base struct on purpose: the document's override would go on to
    // ResetStoreIfUnshared.
    QoXMLDataBaseStruct::DeleteAllChildren();
}
