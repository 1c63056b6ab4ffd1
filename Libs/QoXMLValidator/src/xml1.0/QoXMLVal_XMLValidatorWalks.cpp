// The walks of the XML 1.0 validator: the dispatch over node kinds, the document, its DOCTYPE with
// the internal and external subset, DTD documents and each markup declaration.

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetBuilder.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValXInclude.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLValidatorWarning.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoSymbolIterator.h"
#include "Libs/qocore/QoTextStops.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace qovalwalks_detail
{
constexpr const char16_t* SourceUnit = u"Libs\\QoXMLValidator\\src\\xml1.0\\QoXMLVal_XMLValidator_1_0";

[[noreturn]] void Raise(QoXMLValidatorImpl* validator, int32_t kind, int32_t line, const char16_t* clause,
                        const QoSymbol& value, QoXMLData* node, const QoSymbol& detail = QoSymbol())
{
    RaiseValidationError(kind, SourceUnit, line, clause, QoXMLValidatorExceptionValue::Make(value, detail),
                         validator, node != nullptr ? node : GetUnknownNodeMarker());
}

// A record with this clause is a signal rather than an error: Validate_doctypedecl catches it and
// ends the reading of the DTD there, while other records go on to the caller.
bool IsStopDTD(const QoXMLValidatorException& record)
{
    return record.clause != nullptr && std::u16string_view(record.clause) == u"StopDTD";
}

std::u16string TextOf(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// An attribute name with a prefix (a colon after its first unit) that declares no namespace.
bool IsPrefixedAttributeName(const char16_t* name)
{
    // "a:b" counts, with its colon at index 1. ":b" does not, since nothing stands before the
    // colon, and neither does "xmlns:a", which declares a namespace instead of using one.
    if (name == nullptr || QoXMLData::IsNamespaceDeclarationName(name))
        return false;
    const size_t colon = std::u16string_view(name).find(u':');
    return colon != 0 && colon != std::u16string_view::npos;
}

// Restores the flags word when it ends, also by an exception.
class FlagsSaver
{
public:
    explicit FlagsSaver(QoXMLValidatorImpl& v) : validator(v), flags(v.GetFlags()) {}
    FlagsSaver(const FlagsSaver&) = delete;
    FlagsSaver& operator=(const FlagsSaver&) = delete;
    ~FlagsSaver() { validator.SetFlags(flags); }

private:
    QoXMLValidatorImpl& validator;
    uint32_t flags;
};

// Pushes a base location for its life; nothing for an empty one or without owner.
class BaseLocation
{
public:
    // A null owner also records that nothing was pushed, so the destructor pops exactly when the
    // constructor pushed. That keeps the stack of locations balanced when an error leaves the
    // scope.
    BaseLocation(QoXMLValidator* o, const QoSymbol& location) : owner(location.IsNull() ? nullptr : o)
    {
        if (owner != nullptr)
            owner->PushBaseLocation(location);
    }
    BaseLocation(const BaseLocation&) = delete;
    BaseLocation& operator=(const BaseLocation&) = delete;
    ~BaseLocation()
    {
        if (owner != nullptr)
            owner->PopBaseLocation();
    }

private:
    QoXMLValidator* owner;
};

// The document's location, made up and registered when it has none.
QoSymbol DocumentLocation(QoXMLValidator* owner, QoXMLData* document)
{
    // Without an owner the result is null, and a BaseLocation made from it pushes nothing.
    if (owner == nullptr)
        return QoSymbol();
    QoSymbol location = owner->GetDocumentLocation(document);
    if (location.IsNull())
    {
        location = QoXMLValidator::MakeUnknownLocation();
        owner->RegisterDocument(document, location);
    }
    return location;
}

// The nearest enclosing document, entity or fragment, the node itself included. A DTD document is
// not among the kinds that end the climb, so a declaration below one may give null, which the
// callers test for.
QoXMLData* DocumentOf(QoXMLData* node)
{
    for (QoXMLData* n = node; n != nullptr; n = n->GetParent())
    {
        const int32_t kind = n->GetKind();
        if (kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity ||
            kind == QoXMLDataKind::XMLFragment)
            return n;
    }
    return nullptr;
}

// Deletes an unattached node when it ends.
struct NodeOwner
{
    // Holds a raw pointer that must be the only owner: the node is deleted when the scope ends, so
    // whoever was handed the pointer meanwhile must not keep it.
    QoXMLData* node;
    ~NodeOwner()
    {
        if (node != nullptr)
            node->DeleteSelf();
    }
};

QoXMLData* RootOf(QoXMLData* node)
{
    while (node != nullptr && node->GetParent() != nullptr)
        node = node->GetParent();
    return node;
}

// Sets a node slot for its life and puts the earlier node back, also by an exception.
class NodeScope
{
public:
    // The earlier value is copied by the initialiser, before the body overwrites the slot. The
    // slot is held by reference, so it has to outlive this object.
    NodeScope(QoXMLData*& s, QoXMLData* value) : slot(s), earlier(s) { slot = value; }
    NodeScope(const NodeScope&) = delete;
    NodeScope& operator=(const NodeScope&) = delete;
    ~NodeScope() { slot = earlier; }

private:
    QoXMLData*& slot;
    QoXMLData* earlier;
};

// The kinds of a document's own content whose characters the document's check goes over.
bool IsCheckedContent(int32_t kind)
{
    return kind == QoXMLDataKind::Element || kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData ||
           kind == QoXMLDataKind::Comment || kind == QoXMLDataKind::PI;
}
} // namespace qovalwalks_detail

namespace qvw = qovalwalks_detail;

// Gives null for a code that is not the XML validator's, so a caller has to test the result. The
// new object is handed over raw; nothing here keeps it or deletes it.
QoXMLValidatorImpl* MakeXMLValidator(int code, QoXMLValidator* owner, const QoSymbol& entity)
{
    if (code != QoXMLVal_EntityPool::CodeXMLValidator)
        return nullptr;
    return new QoXMLVal_XMLValidator_1_0(owner, entity);
}

// ---- what a run asks ----

QoSymbol QoXMLVal_XMLValidator_1_0::MakeDoctype(QoXMLData* node)
{
    QoSymbol doctype;
    // Without a DTD there are no declaration spaces, and the null symbol tells the caller so.
    if (!declarationSpaces.IsNull())
        CreateDoctypeDecl(doctype, declarationSpaces, node, this);
    return doctype;
}

// Takes over the declarations of a DTD read earlier, so that content can be validated against them
// without reading that DTD again.
void QoXMLVal_XMLValidator_1_0::SetDeclarations(const QoSymbol& doctype)
{
    declarationSpaces = GetDTDDeclarationSpaces(doctype);
}

// Gives the null item for a null node or one that fails the check of its document declaration.
QoInfoset_InformationItem QoXMLVal_XMLValidator_1_0::BuildInfoset(QoXMLData* node, bool /*flag*/)
{
    if (node == nullptr || !QoXMLData::CheckDocumentDeclaration(node))
        return QoInfoset_InformationItem();
    // A store whose infoset was already built is not built again; the item is simply made from the
    // node. This path also leaves out the XInclude step below.
    if (QoXMLDataStore* store = node->GetStore(); store != nullptr && store->IsInfosetBuilt())
        return QoInfoset_InformationItem::FromDocumentNode(node);
    QoXMLValInfosetBuilder builder(this, false, &QoXMLDataInitializer::Instance());
    QoInfoset_InformationItem item = builder.Build(node);
    // XIncludes are processed on the finished item, so a failed build, which gives the null item,
    // has to be kept out.
    if ((flags & FlagInfosetSecondPass) != 0 && !item.IsNull())
        item = ProcessXIncludes(builder, item);
    return item;
}

// ---- the dispatch ----

void QoXMLVal_XMLValidator_1_0::ValidateNode(QoXMLData* node, uint32_t runFlags)
{
    // Callers pass on the results of parsing or loading without a test, so null has to be accepted
    // as nothing to do.
    if (node == nullptr)
        return;
    // A child reached from a parent of the document's own tree (entities and replacement texts come
    // with run flags): the document's first check went over its characters.
    const bool childOfChecked =
        runFlags == 0 && checkedParent != nullptr && node->GetParent() == checkedParent;
    // The kind before any reparsing. It is kept so that it need not be asked again when
    // ReparseNode gives the same node back.
    const int32_t writtenKind = node->GetKind();
    SetCurrentNode(node, writtenKind);
    DepthGuard guard(*this);
    // Has to stand before the assignment below, which it undoes. A value of 0 for runFlags means
    // that the flags of the calling level go on.
    qvw::FlagsSaver savedFlags(*this);
    if (runFlags != 0)
        flags = runFlags;
    // Element declarations are not read without validity checks: nothing to rebuild for them.
    if (writtenKind == QoXMLDataKind::DefElement && (flags & FlagValidity) == 0)
        return;
    // Kept to see whether ReparseNode put another node in place. Such a node was made from
    // replacement text, so the document's character check says nothing about it.
    QoXMLData* const written = node;
    node = ReparseNode(node);
    // Reparsing can leave nothing to validate.
    if (node == nullptr)
        return;
    const int32_t kind = node == written ? writtenKind : node->GetKind();
    const bool checked = childOfChecked && node == written && qvw::IsCheckedContent(kind);
    // Only an element of the checked tree passes the mark on to its children.
    const qvw::NodeScope scope(checkedParent, checked && kind == QoXMLDataKind::Element ? node : nullptr);
    // The first of three switches, for element content. Kinds it does not name, such as comments
    // and processing instructions, fall through to the last switch, which treats them alike in
    // content and outside it.
    if ((flags & FlagInstance) != 0 && mode == ModeContent)
    {
        switch (kind)
        {
        case QoXMLDataKind::Element:
            Validate_element(node);
            return;
        case QoXMLDataKind::Text:
            ValidateCharData(node, checked);
            return;
        // Nothing in a CDATA section is markup or a reference, so there is nothing to resolve or
        // to look for.
        case QoXMLDataKind::CData:
            return;
        case QoXMLDataKind::XMLFragment:
            ValidateFragment(node);
            return;
        default:
            break;
        }
    }
    // The kinds of a DTD. They are reached only when one of the DTD flags is set; without them a
    // DTD node would end in the error of the last switch.
    if ((flags & (FlagDTD | FlagDTDRequired)) != 0)
    {
        switch (kind)
        {
        case QoXMLDataKind::DTDDocument:
        {
            // The saver bounds the change of mode: when the DTD has been read, or an error leaves
            // it, the walk goes on in the mode it had before.
            StateSaver saver(*this);
            mode = ModeDTD;
            Validate_DTDDocument(node);
            return;
        }
        case QoXMLDataKind::Text:
            ValidateCharData(node);
            return;
        case QoXMLDataKind::Doctype:
        {
            StateSaver saver(*this);
            mode = ModeDTD;
            Validate_doctypedecl(node);
            return;
        }
        case QoXMLDataKind::ExternalID:
            Validate_ExternalSubset(node);
            return;
        case QoXMLDataKind::DefElement:
            // Asked again, because the early return above looked at the written kind only, and
            // reparsing may turn another node into an element declaration.
            if ((flags & FlagValidity) != 0)
                Validate_elementdecl(node);
            return;
        case QoXMLDataKind::DefAttlist:
            Validate_AttlistDecl(node);
            return;
        case QoXMLDataKind::DefEntity:
            Validate_EntityDecl(node);
            return;
        case QoXMLDataKind::DefNotation:
            Validate_NotationDecl(node);
            return;
        case QoXMLDataKind::DTDFragment:
            ValidateFragment(node);
            return;
        default:
            break;
        }
    }
    switch (kind)
    {
    case QoXMLDataKind::XMLDocument:
    case QoXMLDataKind::XMLEntity:
    case QoXMLDataKind::XMLFragment:
    {
        QoXMLDataStore* store = node->GetStore();
        // Gives a document or entity its location as source URL, but only when the store has none
        // and the owner knows one. Fragments are left out.
        if (kind != QoXMLDataKind::XMLFragment && store != nullptr && store->GetSourceURL() == nullptr &&
            owner != nullptr)
        {
            const QoSymbol location = owner->GetDocumentLocation(node);
            if (!location.IsNull())
                store->SetSourceURL(location.c_str());
        }
        // A document met at document level gets the full treatment with DTD, root element and IDs.
        // One that is read in the middle of another, as an external entity is, only has its
        // children validated in the mode at hand.
        if (mode == ModeDocument && (owner == nullptr || owner->IsAtDocumentLevel()))
            Validate_document(node);
        else
            ValidateChildren(node);
        return;
    }
    case QoXMLDataKind::XMLDecl:
        Validate_XMLDecl(node);
        return;
    case QoXMLDataKind::Comment:
        // Skipped only for a node of the tree that the document's check has covered. Comments from
        // entities and replacement texts are checked here.
        if (!checked)
            CheckCharacters(node);
        return;
    case QoXMLDataKind::PI:
        Validate_PI(node);
        return;
    case QoXMLDataKind::Text:
        // White space around the document element.
        if (!checked)
            CheckCharacters(node);
        return;
    // Reached by a kind that does not fit the mode and flags, for example an element while the
    // mode is not content. Validate_document therefore switches the mode before it sends the root
    // element here.
    default:
        RaiseValidationError(k_Other_InternalError, qvw::SourceUnit, __LINE__, u"Unhandled kind of XML data",
                             QoXMLValidatorExceptionValue(), this, node);
    }
}

void QoXMLVal_XMLValidator_1_0::ValidateChildren(QoXMLData* node)
{
    // Relative identifiers inside this document resolve against its own location while its
    // children are read. If the owner knows no location for it, the base in force stays.
    qvw::BaseLocation base(owner, owner != nullptr ? owner->GetDocumentLocation(node) : QoSymbol());
    // A run flag of 0 keeps the flags that the caller set, so markup from an external entity goes
    // on being treated as external.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        ValidateNode(pos->node, 0);
}

void QoXMLVal_XMLValidator_1_0::ValidateFragment(QoXMLData* fragment)
{
    // Look-ups that climb the tree see the place where the fragment is used.
    QoXMLData* const parent = fragment->GetParent();
    // currentNode is used only if it is another node than the fragment, namely the one the
    // fragment stands for. Its parent is then the place where the fragment belongs.
    QoXMLData* const place =
        currentNode != nullptr && currentNode != fragment ? currentNode->GetParent() : nullptr;
    // Puts the real parent back when the method ends, also by an exception. Otherwise the fragment
    // would go on pointing at a tree that does not list it as a child.
    struct Restore
    {
        QoXMLData* node;
        QoXMLData* parent;
        ~Restore() { node->SetParent(parent); }
    } restore{fragment, parent};
    if (place != nullptr)
        fragment->SetParent(place);
    // A fragment without children may hold plain text of its own, which is then checked like
    // character data; an empty one is valid as it is.
    if (!fragment->HasChildren())
    {
        if (fragment->GetText() != nullptr && fragment->GetText()[0] != 0)
            ValidateCharData(fragment);
        return;
    }
    for (QoXMLDataChildPos pos = fragment->BeginChildren(); !fragment->IsEnd(pos); pos = pos->next)
        ValidateNode(pos->node, 0);
}

void QoXMLVal_XMLValidator_1_0::Validate_document(QoXMLData* document)
{
    // Pushed for the whole walk, so that the external subset and relative identifiers resolve
    // against this document, and popped when the walk ends or fails.
    qvw::BaseLocation base(owner, qvw::DocumentLocation(owner, document));
    const bool topLevel = owner == nullptr || owner->IsAtDocumentLevel();
    // A document as the scanner built it, with no tree changed since, holds only characters that
    // the scanner took as XML 1.0 Chars: the check would find nothing.
    const QoXMLDataStore* store = document->GetStore();
    // Without a store nothing is known about the origin of the tree, which then gets the full
    // check.
    const bool scanned = store != nullptr && store->IsScannerChecked(document);
    if (!scanned)
        CheckCharacters(document);
    // Names of that tree are the scanner's Names (CheckScannedName); a nested document answers for its own.
    struct ScannedScope
    {
        // Remembers the values of an enclosing document and puts them back at the end. Without
        // that, the outer walk would go on after a nested document with the wrong answer about its
        // names.
        QoXMLVal_XMLValidator_1_0& validator;
        const QoXMLData* document;
        const QoXMLDataStore* store;
        ~ScannedScope()
        {
            validator.scannedDocument = document;
            validator.scannedStore = store;
        }
    } scannedScope{*this, scannedDocument, scannedStore};
    // Both are cleared for a tree that was not scanned, so that the enclosing document's standing
    // does not carry over to this one.
    scannedDocument = scanned ? document : nullptr;
    scannedStore = scanned ? store : nullptr;
    // The walk below need not check the characters of the tree's own nodes again.
    const qvw::NodeScope scope(checkedParent, document);
    // Marks where the content walk starts. The DTD pass moves it behind the DOCTYPE.
    QoXMLDataChildPos next = document->BeginChildren();
    bool hasDoctype = false;
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
        hasDoctype = hasDoctype || pos->node->GetKind() == QoXMLDataKind::Doctype;
    // The DTD has to be complete before any content is validated, since elements, attributes and
    // entities are looked up in its declarations. The XML declaration in front of it is handled in
    // this pass too.
    if ((flags & (FlagDTD | FlagDTDRequired)) != 0 && hasDoctype)
    {
        for (; !document->IsEnd(next); next = next->next)
        {
            const int32_t kind = next->node->GetKind();
            if (kind == QoXMLDataKind::XMLDecl)
                ValidateNode(next->node, 0);
            if (kind == QoXMLDataKind::Doctype)
            {
                ValidateNode(next->node, 0);
                // Steps over the DOCTYPE, so that the content walk does not meet what this pass
                // has already validated.
                next = next->next;
                break;
            }
        }
    }
    else
    {
        next = document->BeginChildren();
    }
    if ((flags & FlagInstance) != 0)
    {
        // Only the outermost document starts the state afresh. A nested one adds its IDs to those
        // of the document that contains it.
        if (topLevel)
        {
            rootElementPending = true;
            // The IDs are collected afresh: a strict attempt that failed must not leave its
            // references for the tolerant one to check.
            idTable = QoXMLValIDTable();
            // Goes through the general and the parameter entities of the declarations, which may
            // stem from an earlier attempt or from SetDeclarations, and marks each for reloading.
            for (const char16_t* space : {u"/GEDecl", u"/PEDecl"})
                for (QoSymbol::Iterator it(declarationSpaces.SetFindText(space).NewIteratorImpl());
                     it.IsValid(); it.Next())
                    MarkEntityForReload(it.GetCurrent());
        }
        for (; !document->IsEnd(next); next = next->next)
        {
            QoXMLData* child = next->node;
            // Without the DTD flags the walk starts at the first child and does meet the DOCTYPE.
            // ValidateNode has no case for it then and would raise an error.
            if (child->GetKind() == QoXMLDataKind::Doctype)
                continue;
            if (child->GetKind() == QoXMLDataKind::Element)
            {
                // Content mode holds for the root element alone. Comments and white space that
                // follow are validated in document mode again.
                StateSaver saver(*this);
                mode = ModeContent;
                ValidateNode(child, 0);
            }
            else
            {
                ValidateNode(child, 0);
            }
        }
        if (topLevel)
        {
            // The walk is over, so an ID that is still undefined now is really missing, even if
            // the reference to it came first.
            if ((flags & FlagNoIdRefCheck) == 0)
                CheckIdRefs(document);
            if ((flags & FlagValidity) != 0 && (flags & FlagOptionalWarnings) != 0)
            {
                for (QoSymbol::Iterator element(
                         declarationSpaces.SetFindText(u"/AttlistDeclNoElement").NewIteratorImpl());
                     element.IsValid(); element.Next())
                {
                    // Definitions of declared elements stay filed here; they are their element's.
                    QoSymbol elementName;
                    element.GetCurrent().GetName(elementName);
                    // Asked only now because an element may be declared after its attributes;
                    // while the DTD is being read, a missing declaration proves nothing.
                    if (!declarationSpaces.SetFindPath(u"/elementdecl", elementName.c_str(), nullptr)
                             .IsNull())
                        continue;
                    for (QoSymbol::Iterator it(element.GetCurrent().NewIteratorImpl()); it.IsValid();
                         it.Next())
                    {
                        QoSymbol name;
                        QoSymbol warning;
                        MakeValidatorWarning(warning,
                                             QoSymbol(u"QoXMLVal_XMLValidator_1_0::Validate_document"),
                                             QoSymbol(u"attribute declaration for undeclared element"),
                                             QoSymbol(u"at user option ..."), it.GetCurrent().GetName(name),
                                             owner != nullptr ? owner->GetCurrentBaseLocation() : QoSymbol(),
                                             QoSymbol(u"http://www.w3.org/TR/REC-xml#NT-AttlistDecl"),
                                             it.GetCurrent().GetXMLData());
                        AddWarning(warning);
                    }
                }
            }
        }
    }
    // The spaces are null when no DOCTYPE was read and none were set beforehand. The test comes
    // last, so errors in the content are reported before the missing DTD.
    if (declarationSpaces.IsNull() && (flags & FlagDTDRequired) != 0)
        RaiseValidationError(k_Other_NeedDTD, qvw::SourceUnit, __LINE__, nullptr,
                             QoXMLValidatorExceptionValue(), this, document);
}

void QoXMLVal_XMLValidator_1_0::Validate_XMLDecl(QoXMLData* node)
{
    // The XML declaration of a nested document is left alone in document mode; only the outermost
    // one sets the entity's declaration.
    if (mode == ModeDocument && owner != nullptr && !owner->IsAtDocumentLevel())
        return;
    QoSymbol declaration;
    CreateXMLDecl(declaration, node, this);
    auto* component = static_cast<QoXMLVal_XMLDeclImpl*>(declaration.GetPointer());
    component->InitializeDeclaration();
    if (mode == ModeDocument)
    {
        // Kept at the entity, so that later questions about the document's declaration can be
        // answered from there.
        if (qvw::DocumentOf(node) != nullptr && entity != nullptr)
            entity->xmlDeclaration = declaration;
        return;
    }
    // In the other modes the declaration belongs to an entity or a DTD. There the version may be
    // left out, but if it is given it has to be "1.0"; "1.1" raises the error.
    if (!component->version.IsNull() && !component->version.EqualsText(u"1.0"))
        qvw::Raise(this, k_XMLWFC_XMLProduction, __LINE__, u"VersionNum_10", component->version, node);
}

// Checks the name and its prefix, then takes one of two ways: against the element's declaration
// when validity is asked for, otherwise for well-formedness only. Either way ends with the test
// for attributes that share an expanded name.
void QoXMLVal_XMLValidator_1_0::Validate_element(QoXMLData* element)
{
    // The second argument tells whether the element belongs to the checked tree. ValidateNode sets
    // checkedParent to the element itself in that case, and to null otherwise.
    CheckScannedName(element->GetName(), checkedParent == element);
    const bool namespaces = (flags & FlagNamespaces) != 0;
    if (namespaces)
    {
        const QoXMLValNamePrefix prefix(element->GetName());
        // An element without a prefix takes the default namespace, if there is one, and needs no
        // declaration.
        if (!prefix.IsEmpty() && FindPrefixDeclaration(element, prefix) == nullptr)
            RaiseValidationError(k_XMLNC_PrefixDeclared, qvw::SourceUnit, __LINE__, u"element",
                                 QoXMLValidatorExceptionValue::Make(QoSymbol(prefix.c_str()), QoSymbol()),
                                 this, QoInfoset_InformationItem::FromElementNode(element), element);
    }
    if ((flags & FlagValidity) != 0)
    {
        // Tested before the look-up, so that a document without a DTD is reported as such and not
        // as one with an undeclared element.
        if (declarationSpaces.IsNull())
            qvw::Raise(this, k_XMLVC_RootElementType, __LINE__, u"no_dtd", QoSymbol(element->GetName()),
                       element);
        // Any element that gets here ends the wait for the root element which Validate_document
        // began.
        rootElementPending = false;
        // An empty name finds no declaration (the path would end at the set itself).
        const char16_t* elementName = element->GetName();
        QoXMLVal_elementdeclImpl* declaration =
            elementName != nullptr && elementName[0] != 0
                ? GetElementDecl(GetElementDeclSpace().SetFindText(elementName))
                : nullptr;
        if (declaration == nullptr)
            qvw::Raise(this, k_XMLVC_ElementValid, __LINE__, u"undeclared", QoSymbol(element->GetName()),
                       element);
        declaration->ValidateElement(element, this, nullptr, -1);
        // The validation against a declaration gives no count of prefixed attributes, so the check
        // is always called here and does its own counting.
        if (namespaces)
            CheckAttributesUnique(element);
        return;
    }
    // The walk over the children counted the prefixed attributes: with fewer than two, nothing can
    // clash, and the element's children are not gone over again.
    const size_t prefixed = ValidateElementWithoutDeclaration(element);
    if (namespaces && prefixed >= 2)
        CheckAttributesUnique(element);
}

// Walks attributes and children in document order and returns how many attributes have a prefix,
// which saves the caller a second pass over the children.
size_t QoXMLVal_XMLValidator_1_0::ValidateElementWithoutDeclaration(QoXMLData* element)
{
    rootElementPending = false;
    // Starts null for each element, as IsRepeatedAttribute expects; a set left from another
    // element would report false repeats.
    QoSymbol seen;
    size_t prefixed = 0;
    // Reached from the dispatch for elements only.
    const ChildrenScope children(*this, element, QoXMLDataKind::Element);
    // Open while the attributes and children are validated, so that their prefixes are resolved
    // through it. The scopes of child elements link to this one.
    const PrefixScope prefixes(*this, element);
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        // Attributes are stored among the children, so they are told apart here; ValidateNode has
        // no case for them. The test also makes the cast below valid.
        if (pos->node->IsAttribute())
        {
            auto* attribute = static_cast<QoXMLDataAttr*>(pos->node);
            Validate_attribute(attribute, seen);
            if (qvw::IsPrefixedAttributeName(attribute->GetName()))
                ++prefixed;
        }
        else
            ValidateNode(pos->node, 0);
    }
    // An element may keep its text itself instead of in a text node. It is then checked here, and
    // its characters are gone over only when the document's check did not cover them.
    if (!element->HasChildren() && element->GetText() != nullptr && element->GetText()[0] != 0)
        ValidateCharData(element, checkedParent == element);
    return prefixed;
}

void QoXMLVal_XMLValidator_1_0::CheckAttributesUnique(QoXMLData* element)
{
    // Attributes Unique: one expanded name per element. Only two prefixed attributes can clash.
    size_t prefixed = 0;
    // Stops at the second prefixed attribute, so an element with many children is not read to its
    // end just to decide whether there is anything to compare.
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos) && prefixed < 2;
         pos = pos->next)
    {
        if (pos->node->IsAttribute() && qvw::IsPrefixedAttributeName(pos->node->GetName()))
            ++prefixed;
    }
    if (prefixed < 2)
        return;
    // Keyed by local name and namespace. With xmlns:a="u" and xmlns:b="u", the attributes a:x and
    // b:x both give ("x", "u") and clash, although their written names differ.
    std::map<std::pair<std::u16string, std::u16string>, QoXMLData*> expanded;
    // Several attributes mostly share one declaration: its value is normalised once.
    std::vector<std::pair<QoXMLDataAttr*, std::u16string>> uris;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        if (!pos->node->IsAttribute() || QoXMLData::IsNamespaceDeclarationName(pos->node->GetName()))
            continue;
        const QoXMLValNamePrefix prefix(pos->node->GetName());
        // An attribute without a prefix has no namespace, so it can only repeat another one by its
        // written name, which is a different check.
        if (prefix.IsEmpty())
            continue;
        QoXMLDataAttr* declaring = QoXMLData::FindNamespaceDeclaration(element, prefix.c_str());
        // An undeclared prefix gives no namespace to compare; CheckNamespaceAttribute reports it
        // as an error of its own.
        if (declaring == nullptr)
            continue;
        // A plain search through the list is enough, as an element seldom uses more than a few
        // declarations. They are compared by node, not by prefix.
        auto known = std::find_if(uris.begin(), uris.end(),
                                  [declaring](const auto& entry) { return entry.first == declaring; });
        if (known == uris.end())
        {
            int32_t type = TypeCDATA;
            // A namespace declaration can itself have a declared type, and a type other than CDATA
            // strips and merges spaces in its value. Without a declaration the type is 0 and CDATA
            // applies.
            if (QoXMLData* declaringElement = declaring->GetParent())
                type = GetAttlistDeclType(declarationSpaces.SetFindPath(
                    u"/AttlistDeclNoElement", declaringElement->GetName(), declaring->GetName(), nullptr));
            QoSymbol uri;
            NormalizeAttributeValue(uri, declaring->GetText(), ModeAttributeValue,
                                    type != 0 ? type : TypeCDATA);
            known = uris.emplace(uris.end(), declaring, qvw::TextOf(uri.c_str()));
        }
        const auto key = std::make_pair(qvw::TextOf(pos->node->GetLocalName()), known->second);
        // A failed insert leaves the first attribute in the map, so expanded[key] below still
        // gives the earlier of the two.
        if (!expanded.emplace(key, pos->node).second)
        {
            // The two attributes as nodes, so that the message can show their namespace; the item is
            // the element that carries them.
            QoSymbol offending;
            QoSymbol earlier;
            QoXMLValidatorExceptionXMLDataSymbolImpl::Create(offending, pos->node);
            QoXMLValidatorExceptionXMLDataSymbolImpl::Create(earlier, expanded[key]);
            RaiseValidationError(k_XMLNC_UniquenessOfAttributes, qvw::SourceUnit, __LINE__, u"",
                                 QoXMLValidatorExceptionValue::Make(offending, earlier), nullptr,
                                 QoInfoset_InformationItem::FromElementNode(element), pos->node);
        }
    }
}

// In content the text is searched for "]]>" and for references; in a DTD it is searched for
// parameter entity references, whose replacement is validated in its place. The caller passes
// checked as true when the characters were gone over already.
void QoXMLVal_XMLValidator_1_0::ValidateCharData(QoXMLData* node, bool checked)
{
    if (!checked)
        CheckCharacters(node);
    if (mode != ModeDTD)
    {
        // Character data is read in place; most of it holds no reference.
        const char16_t* data = node->GetText() != nullptr ? node->GetText() : u"";
        bool reference = false;
        const char16_t* p = data;
        for (;; ++p)
        {
            // Jumps to the next '&', ']' or the terminator. The terminator has to end the loop,
            // since the steps below look at the units after p.
            p = QoTextStops::Find(p, u'&', u']');
            if (*p == 0)
                break;
            if (*p == u'&')
                reference = true;
            else if (p[1] == u']' && p[2] == u'>')
                qvw::Raise(this, k_XMLWFC_XMLProduction, __LINE__, u"CharData", QoSymbol(data), node);
        }
        // The loop ended at the terminator, so p - data is the length of the text and it need not
        // be measured again.
        if (reference)
            ValidateReferencesInCharData(node, std::u16string_view(data, static_cast<size_t>(p - data)));
        return;
    }
    const std::u16string text = qvw::TextOf(node->GetText());
    // Text that opens with "<![" is a conditional section, which has to be turned into nodes
    // before it can be validated. If ReparseNode gives the same node back, the text is searched
    // for references like any other.
    if (text.size() > 7 && text.compare(0, 3, u"<![") == 0)
    {
        QoXMLData* flattened = ReparseNode(node);
        if (flattened != node)
        {
            ValidateNode(flattened, 0);
            return;
        }
    }
    const QoXMLCharsAndTokens* table = GetCharsAndTokens();
    std::vector<std::u16string> tokens;
    QoXMLVal_EntityResolver_1_0::SplitReferences(tokens, text.c_str(), static_cast<long long>(text.size()));
    for (const std::u16string& token : tokens)
    {
        // Other tokens have nothing to expand here and are passed over.
        if (!QoXMLCharsAndTokens_IsPEReference(table, token.c_str(), static_cast<int64_t>(token.size())))
            continue;
        const QoSymbol found = FindEntity(token.c_str(), node, true, true);
        if (found.IsNull())
            continue;
        // Stands around the validation of the replacement text, so that references inside it count
        // as one level deeper. It ends with each round of the loop, so references side by side do
        // not add up in depth.
        ExpansionLevel level(*this, std::u16string(token));
        if (IsInternalEntity(found))
        {
            const QoSymbol value = GetEntityValue(found);
            NoteProducedUnits(value.IsNull() ? 0 : std::u16string_view(value.c_str()).size(), token);
            // Passing the flags on, though unchanged, is not the same as passing 0: it tells
            // ValidateNode that the node does not belong to the checked tree.
            ValidateNode(ReparseText(value, node, false), flags);
        }
        else
        {
            // An external entity brings external markup, for which other rules hold in a DTD. The
            // flag reaches everything read from it and ends with this call.
            ValidateNode(GetEntityDocumentOf(found), flags | FlagExternalMarkup);
        }
    }
}

// Resolves the references of one text and validates what they stand for. Text without markup needs
// no second look, so only replacement texts that contain '<' or '&' are parsed.
void QoXMLVal_XMLValidator_1_0::ValidateReferencesInCharData(QoXMLData* node, std::u16string_view text)
{
    // At depth 0 the text is the document's own. Deeper down it belongs to an expansion and is
    // counted there.
    if (expansionDepth == 0)
        NoteWrittenUnits(text.size());
    const QoXMLCharsAndTokens* table = GetCharsAndTokens();
    // Only a token that opens with '&' is a reference here; just those are copied, into one string.
    std::u16string token;
    std::u16string resolved;
    for (std::u16string_view rest = text; !rest.empty();)
    {
        // Takes the next token off the front of rest, which is what moves the loop on. The token
        // is never empty here, as its first unit is read right away.
        const std::u16string_view next = QoXMLVal_EntityResolver_1_0::NextReferenceToken(rest);
        if (next[0] != u'&')
            continue;
        token.assign(next);
        const auto length = static_cast<int64_t>(token.size());
        if (token.size() >= 4 && token[0] == u'&' && token[1] == u'#')
        {
            // Called for its errors alone; the resolved character is not used, and the string only
            // spares an allocation for the next reference.
            resolver->ResolveCharRef(resolved, token, mode, true);
            continue;
        }
        if (!QoXMLCharsAndTokens_IsEntityReference(table, token.c_str(), length))
            continue;
        const QoSymbol found = FindEntity(token.c_str(), node, true, true);
        // The predefined entities stand for single characters that are data and not markup, so
        // there is nothing to validate in them.
        if (found.IsNull() || IsPredefinedEntity(found))
            continue;
        const bool external = !IsInternalEntity(found);
        const QoSymbol value = GetEntityValue(found);
        // Without '<' and '&' the replacement is plain text that holds neither an element nor
        // another reference. Leaving here keeps such entities from being parsed at each use.
        if (value.FindChar(u'<') < 0 && value.FindChar(u'&') < 0)
            continue;
        // Each reference parses its replacement text once more: the expansion limits hold here too,
        // counted with the entity's whole expansion, which is computed once per entity.
        ExpansionLevel level(*this, token);
        NoteEntityExpansion(found, token);
        // An external entity is validated through its loaded document, an internal one through
        // nodes parsed from its value in the context of this node.
        if (external)
            ValidateNode(GetEntityDocumentOf(found), flags | FlagExternalMarkup);
        else
            ValidateNode(ReparseText(value, node, false), flags);
    }
}

// ---- the DTD ----

void QoXMLVal_XMLValidator_1_0::Validate_doctypedecl(QoXMLData* node)
{
    // Comes first: what follows files declarations in the spaces this sets up, and those of an
    // earlier DOCTYPE must not mix with them.
    ResetDeclarations();
    CheckCharacters(node);
    const QoSymbol name(node->GetName());
    if ((flags & FlagValidity) != 0 && !name.IsNull())
    {
        QoXMLData* document = qvw::DocumentOf(node);
        QoXMLData* root = document != nullptr ? document->GetFirstChildElement() : nullptr;
        // The names are compared as written, so a DOCTYPE for "a" over a root element "A" is an
        // error. The record points to the root element, not to the DOCTYPE.
        if (root != nullptr && !name.EqualsText(root->GetName()))
            qvw::Raise(this, k_XMLVC_RootElementType, __LINE__, u"name", name, root);
    }
    declarationSpaces.SetInsert(QoSymbol::MakePair(QoSymbol(u".RootElementName"), name), false);
    // Stays set while the subsets are read. Validate_DTDDocument tells by this bit that it was
    // reached from a DOCTYPE and must add to its declarations.
    stateBits = static_cast<uint8_t>(stateBits | StateInternalSubset);
    QoXMLData* externalSubset = nullptr;
    try
    {
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            if (pos->node->GetKind() == QoXMLDataKind::ExternalID)
            {
                // Only noted here, because the external identifier stands before the internal
                // subset. If both declare entity e, the one read first binds, and that has to be
                // the internal one.
                externalSubset = pos->node;
                continue;
            }
            ValidateNode(pos->node, 0);
        }
        // After the internal subset, whose declarations stay binding.
        if (externalSubset != nullptr)
            ValidateNode(externalSubset, 0);
    }
    catch (const QoXMLValidatorException& record)
    {
        // Declarations read before the stop remain in force, and the checks below still run over
        // them.
        if (!qvw::IsStopDTD(record))
            throw;
    }
    stateBits = static_cast<uint8_t>(stateBits & ~StateInternalSubset);
    if ((flags & FlagValidity) != 0)
    {
        // Waits for both subsets, because a notation may be declared after the entity or attribute
        // that names it.
        CheckUnparsedEntityNotations();
        CheckNotationAttributeValues();
    }
}

void QoXMLVal_XMLValidator_1_0::Validate_DTDDocument(QoXMLData* node)
{
    // An external subset is read while its DOCTYPE is open and adds to the DOCTYPE's spaces.
    const uint8_t internalBit = stateBits & StateInternalSubset;
    // A module read through a parameter entity of a DTD document adds to that document's spaces.
    const bool topLevel =
        internalBit == 0 && dtdDocumentNesting == 0 && (owner == nullptr || owner->IsAtDocumentLevel());
    // Relative identifiers in the DTD resolve against the DTD's own location and not against that
    // of the document that uses it.
    qvw::BaseLocation base(owner, qvw::DocumentLocation(owner, node));
    // Counts the DTD documents being read, so that a module inside another one is not taken for a
    // top-level DTD. The destructor keeps the count right when an error ends the reading.
    struct Nesting
    {
        uint32_t& count;
        explicit Nesting(uint32_t& c) : count(c) { ++count; }
        ~Nesting() { --count; }
    } nesting(dtdDocumentNesting);
    // While an external DTD is read, the bit for the internal subset is off; the object below sets
    // it again for the DOCTYPE that is still open.
    stateBits = static_cast<uint8_t>(stateBits & ~StateInternalSubset);
    struct Restore
    {
        QoXMLVal_XMLValidator_1_0& validator;
        uint8_t bit;
        ~Restore()
        {
            validator.SetStateBits(static_cast<uint8_t>(validator.GetStateBits() | bit));
            // Having read a DTD document means having external markup, so the mark for internal
            // markup only is cleared on every way out.
            validator.SetOnlyInternalMarkup(false);
        }
    } restore{*this, internalBit};
    // A reset for an external subset or a nested module would throw away what was declared so far,
    // so it is done only for a DTD that stands alone or when there are no spaces yet.
    if (topLevel || declarationSpaces.IsNull())
        ResetDeclarations();
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        ValidateNode(pos->node, flags | FlagExternalMarkup);
    // For an external subset or a module these checks are left to the DOCTYPE or DTD that reads
    // it, as later parts may still declare the notations.
    if ((flags & FlagValidity) != 0 && topLevel)
    {
        CheckUnparsedEntityNotations();
        CheckNotationAttributeValues();
    }
}

void QoXMLVal_XMLValidator_1_0::Validate_ExternalSubset(QoXMLData* node)
{
    QoSymbol publicId;
    QoSymbol systemId;
    ReadExternalIdentifier(this, node, node->GetName(), node->GetText(), publicId, systemId);
    // With no system identifier there is nothing to load, and that is not an error here.
    if (systemId.IsNull())
        return;
    QoSymbol location = systemId;
    QoResourceIdentifier identifier(systemId.c_str());
    const QoSymbol base = owner != nullptr ? owner->GetCurrentBaseLocation() : QoSymbol();
    // Only a relative identifier is joined with the base: "a.dtd" seen from "dir/doc.xml" becomes
    // "dir/a.dtd". One with a scheme, or any when no base is known, is used as written.
    if (!identifier.HasScheme() && !base.IsNull())
        location =
            QoSymbol(ResolveURI(base.c_str(), systemId.c_str(), systemId.c_str(), nullptr, 0, false).c_str());
    // The file is named by its public identifier, or by its location when it has none.
    const QoSymbol shown = publicId.IsNull() ? location : publicId;
    // The document names itself as its DTD. This is caught before loading, which would only read
    // the same document again.
    if (!base.IsNull() && location == base)
        qvw::Raise(this, k_XMLWFC_ExternalSubset, __LINE__, u"no_extSubset", shown, node, location);
    // The message for a validator without owner. With an owner, the loader gets the text to put in
    // its own reason.
    QoSymbol errorText(u"no document loader");
    QoXMLData* loaded = owner != nullptr
                            ? owner->LoadDocument(publicId.c_str(), location.c_str(), QoXMLValidator::KindDTD,
                                                  errorText, false, qvw::RootOf(node))
                            : nullptr;
    if (loaded == nullptr)
        qvw::Raise(this, k_XMLWFC_ExternalSubset, __LINE__, nullptr, shown, node, errorText);
    // The loader may find a document of another kind, which ValidateNode would otherwise accept
    // and walk as if it were content.
    if (loaded->GetKind() != QoXMLDataKind::DTDDocument)
        qvw::Raise(this, k_XMLWFC_ExternalSubset, __LINE__, u"no_extSubset", shown, node, location);
    // The whole DTD is checked once here, since the mark of checked nodes covers the main
    // document's tree only.
    CheckCharacters(loaded);
    // With an external subset the document has external markup: an undeclared entity is a
    // well-formedness error from here on only in a standalone document.
    onlyInternalMarkup = false;
    // The flags of the DOCTYPE go on; Validate_DTDDocument adds the one for external markup
    // itself.
    ValidateNode(loaded, 0);
}

void QoXMLVal_XMLValidator_1_0::Validate_elementdecl(QoXMLData* node)
{
    QoSymbol name;
    {
        // The loading state is set only around the resolving of the name, and in a second block
        // around the initialising. The saver ends it there, also on an error.
        StateSaver saver(*this);
        stateBits = static_cast<uint8_t>(stateBits | StateLoadingDeclaration);
        ResolveName(name, node->GetName(), -1);
    }
    QoSymbol declaration;
    CreateElementDecl(declaration, name, node, this);
    {
        StateSaver saver(*this);
        stateBits = static_cast<uint8_t>(stateBits | StateLoadingDeclaration);
        // A declaration that cannot be initialised is dropped and not filed, so elements of that
        // name count as undeclared.
        if (!GetElementDecl(declaration)->InitializeDeclaration())
            return;
    }
    // Has to come before the look-up below, which needs the spaces to exist.
    EnsureDeclarationSpaces();
    // One look-up files the declaration or finds the earlier one, which the record names and the
    // new one repeats. The space is shared with the validator's own handle, which sees the insert.
    QoSymbol space = GetElementDeclSpace();
    QoSymbol earlier;
    // A failed insert with an earlier entry is a second declaration of the same element. The
    // earlier one stays filed and goes into the record.
    if (!space.IsNull() && !space.SetTryInsert(declaration, earlier, false) && !earlier.IsNull())
        RaiseValidationError(k_XMLVC_UniqueElementTypeDeclaration, qvw::SourceUnit, __LINE__, u"",
                             QoXMLValidatorExceptionValue::Make(name, QoSymbol()), this, node, earlier);
}

// One node stands for one attribute definition. It is filed in the list of definitions and under
// its element's name, and given to the element's declaration if that exists already.
void QoXMLVal_XMLValidator_1_0::Validate_AttlistDecl(QoXMLData* node)
{
    // An attribute list may name an element and define nothing, so there is nothing to file.
    if (!node->HasChildren())
        return;
    QoSymbol elementName;
    std::u16string attributeName;
    {
        StateSaver saver(*this);
        stateBits = static_cast<uint8_t>(stateBits | StateLoadingDeclaration);
        ResolveName(elementName, node->GetName(), -1);
        QoSymbol expanded;
        // The first child's text holds the attribute's name, possibly written through parameter
        // entities. Expansion can leave white space around it, so it is trimmed before it serves
        // as a key.
        resolver->ExpandFullyToSymbol(expanded, mode, node->BeginChildren()->node->GetText(), -1, true);
        QoWideStringKey trimmed;
        const std::u16string text = qvw::TextOf(expanded.c_str());
        QoXMLCharsAndTokens_Trim(GetCharsAndTokens(), trimmed, text.c_str(),
                                 static_cast<int64_t>(text.size()));
        attributeName = std::u16string(trimmed.View());
    }
    // The reference may have expanded to nothing, which leaves no attribute to declare.
    if (attributeName.empty())
        return;
    QoSymbol definition;
    CreateAttlistDecl(definition, QoSymbol(attributeName), node, this);
    declarationSpaces.SetInsertAtPath(definition, u"/AttlistDecl", nullptr);
    QoSymbol perElement =
        declarationSpaces.SetFindPath(u"/AttlistDeclNoElement", elementName.c_str(), nullptr);
    // The element's set is made at its first attribute, whether or not the element is declared,
    // and looked up again so that the filed set is the one in hand.
    if (perElement.IsNull())
    {
        declarationSpaces.SetInsertAtPath(QoSymbol::MakeSet(elementName), u"/AttlistDeclNoElement", nullptr);
        perElement = declarationSpaces.SetFindPath(u"/AttlistDeclNoElement", elementName.c_str(), nullptr);
    }
    // The first definition binds, so a repeated one stops here. It is neither initialised nor
    // given to the element, and errors in its default value do not show.
    if (!perElement.SetFindText(attributeName.c_str()).IsNull())
    {
        if ((flags & FlagOptionalWarnings) != 0)
        {
            QoSymbol warning;
            MakeValidatorWarning(
                warning, QoSymbol(u"QoXMLVal_XMLValidator_1_0::Validate_AttlistDecl"),
                QoSymbol(u"duplicate attribute declaration ignored"),
                QoSymbol(u"the first declaration is binding and later declarations are ignored"),
                QoSymbol(attributeName), owner != nullptr ? owner->GetCurrentBaseLocation() : QoSymbol(),
                QoSymbol(u"http://www.w3.org/TR/REC-xml#NT-AttlistDecl"), node);
            AddWarning(warning);
        }
        return;
    }
    {
        StateSaver saver(*this);
        stateBits = static_cast<uint8_t>(stateBits | StateLoadingDeclaration);
        GetAttlistDecl(definition)->InitializeDeclaration();
    }
    // Filed only after initialising succeeded, so an entry found under the element has its type
    // and default value set.
    declarationSpaces.SetInsertAtPath(definition, u"/AttlistDeclNoElement", elementName.c_str(), nullptr);
    // If the element is not declared yet, the definition remains filed under its name. Attributes
    // may be declared before their element.
    if (QoXMLVal_elementdeclImpl* element =
            GetElementDecl(declarationSpaces.SetFindPath(u"/elementdecl", elementName.c_str(), nullptr)))
        element->AddAttributeDecl(definition);
    const int32_t defaultKind = GetAttlistDeclDefaultKind(definition);
    // rfind from position 0 is a test for the start of the name, so "xmlns" and "xmlns:a" both
    // match. A default value acts as a namespace declaration even when no element writes it;
    // #REQUIRED and #IMPLIED give none.
    if (attributeName.rfind(u"xmlns", 0) == 0 && entity != nullptr &&
        (defaultKind == QoXMLVal_AttlistDeclImpl::DefaultFixed ||
         defaultKind == QoXMLVal_AttlistDeclImpl::DefaultValue))
    {
        const QoSymbol value = GetAttlistDeclDefaultValue(definition);
        // The attribute node only carries name and value into AddNamespaceNode and is deleted at
        // the end of this block.
        qvw::NodeOwner temporary{QoXMLDataInitializer::Instance().CreateNamedAttr(
            attributeName.c_str(), value.IsNull() ? u"" : value.c_str(), nullptr)};
        entity->AddNamespaceNode(temporary.node);
    }
}

void QoXMLVal_XMLValidator_1_0::Validate_EntityDecl(QoXMLData* node)
{
    const std::u16string name = qvw::TextOf(node->GetName());
    // A name that begins with '%' marks a parameter entity. Both methods return true for a
    // repeated declaration, which is no error and at most worth a warning.
    const bool duplicate = !name.empty() && name[0] == u'%' ? Validate_PEDecl(node) : Validate_GEDecl(node);
    if (!duplicate || (flags & FlagOptionalWarnings) == 0)
        return;
    QoSymbol warning;
    MakeValidatorWarning(
        warning, QoSymbol(u"QoXMLVal_XMLValidator_1_0::Validate_EntityDecl"),
        QoSymbol(u"Entity already declared"),
        QoSymbol(
            u"If the same entity is declared more than once, the first declaration encountered is binding; "
            u"at "
            u"user option, an XML processor may issue a warning if entities are declared multiple times."),
        QoSymbol(name), owner != nullptr ? owner->GetCurrentBaseLocation() : QoSymbol(),
        QoSymbol(u"http://www.w3.org/TR/REC-xml#sec-entity-decl"), node);
    AddWarning(warning);
}

bool QoXMLVal_XMLValidator_1_0::Validate_PEDecl(QoXMLData* node)
{
    // The node's name holds the percent sign and the entity's name, as in "% a". Splitting at
    // white space gives "%" and "a", however much white space stands between them.
    const std::u16string text = qvw::TextOf(node->GetName());
    std::vector<std::u16string> tokens;
    std::u16string part;
    for (char16_t c : text)
    {
        if (GetCharsAndTokens()->IsWhitespace(c))
        {
            if (!part.empty())
                tokens.push_back(std::move(part));
            // Brings the string back to a known state, since a moved-from string may hold
            // anything.
            part.clear();
        }
        else
        {
            part.push_back(c);
        }
    }
    if (!part.empty())
        tokens.push_back(std::move(part));
    // "%a" without white space gives the single token "%a", which is refused here: the sign has to
    // stand alone.
    if (tokens.empty() || tokens[0] != u"%")
        qvw::Raise(this, k_XMLWFC_XMLProduction, __LINE__, u"PEDecl",
                   QoSymbol(tokens.empty() ? u"" : tokens[0]), node);
    const QoSymbol name(tokens.size() > 1 ? tokens[1] : std::u16string());
    // Tested before the declaration is made, so a repeated one is never initialised and cannot
    // raise errors about its value.
    if (!declarationSpaces.SetFindPath(u"/PEDecl", name.c_str(), nullptr).IsNull())
        return true;
    QoSymbol declaration;
    CreatePEDecl(declaration, name, node, this, QoSymbol());
    {
        StateSaver saver(*this);
        stateBits = static_cast<uint8_t>(stateBits | StateLoadingDeclaration);
        GetEntityDecl(declaration)->InitializeDeclaration();
    }
    return declarationSpaces.SetInsertAtPath(declaration, u"/PEDecl", nullptr).IsNull();
}

bool QoXMLVal_XMLValidator_1_0::Validate_GEDecl(QoXMLData* node)
{
    const QoSymbol name(node->GetName());
    QoSymbol declaration;
    CreateGEDecl(declaration, name, node, this, QoSymbol(), false);
    const QoSymbol earlier = declarationSpaces.SetFindPath(u"/GEDecl", name.c_str(), nullptr);
    // An earlier declaration from the document wins and the new one is dropped. A predefined
    // entity goes on, because redeclaring it is allowed under conditions that need the new value.
    if (!earlier.IsNull() && !IsPredefinedEntity(earlier))
        return true;
    {
        StateSaver saver(*this);
        stateBits = static_cast<uint8_t>(stateBits | StateLoadingDeclaration);
        GetEntityDecl(declaration)->InitializeDeclaration();
    }
    if (!earlier.IsNull())
    {
        // A predefined entity may be declared again with the same replacement text; "lt" and "amp"
        // only through a doubly escaped reference.
        bool accepted = false;
        // An external entity is never accepted as a redeclaration of a predefined one, as accepted
        // then stays false.
        if (IsInternalEntity(declaration))
        {
            QoSymbol predefinedText;
            QoSymbol newText;
            bool predefinedStep = false;
            bool newStep = false;
            resolver->ResolveCharRefsOnly(predefinedText, GetEntityValue(earlier).c_str(), predefinedStep,
                                          -1);
            // The literal as written: "lt" and "amp" need the reference that escapes a reference.
            resolver->ResolveCharRefsOnly(newText, GetEntityDecl(declaration)->GetLiteral().c_str(), newStep,
                                          -1);
            const bool strict = name.EqualsText(u"lt") || name.EqualsText(u"amp");
            // The texts have to agree after one round of character references. For "lt" and "amp"
            // that round must also have found a reference, otherwise their characters would be
            // read as markup when the entity is used.
            accepted = predefinedText == newText && (!strict || newStep);
        }
        if (!accepted)
            qvw::Raise(this, k_XMLWFC_PredefinedEntity, __LINE__, nullptr, name, node,
                       GetEntityValue(earlier));
        // The predefined declaration stays filed and the new one is not needed, since both mean
        // the same. False keeps the warning about duplicates away.
        return false;
    }
    const bool duplicate = declarationSpaces.SetInsertAtPath(declaration, u"/GEDecl", nullptr).IsNull();
    // Unparsed entities are filed a second time, so that CheckUnparsedEntityNotations can go
    // through them without searching all entities.
    if (!duplicate && !IsParsedEntity(declaration))
        declarationSpaces.SetInsertAtPath(declaration, u"/NDataDecl", nullptr);
    return duplicate;
}

void QoXMLVal_XMLValidator_1_0::Validate_NotationDecl(QoXMLData* node)
{
    QoSymbol name;
    QoSymbol declaration;
    {
        StateSaver saver(*this);
        stateBits = static_cast<uint8_t>(stateBits | StateLoadingDeclaration);
        ResolveName(name, node->GetName(), -1);
        CreateNotationDecl(declaration, name, node, this);
        static_cast<QoXMLVal_NotationDeclImpl*>(declaration.GetPointer())->InitializeDeclaration();
    }
    // The insert gives null when the name is taken, so it finds the duplicate and files the
    // declaration in one step.
    if (declarationSpaces.SetInsertAtPath(declaration, u"/NotationDecl", nullptr).IsNull())
        qvw::Raise(this, k_XMLVC_UniqueNotationName, __LINE__, nullptr, name, node);
}

// Called at the end of the DTD, when the set of notations is complete. The first entity whose
// notation is missing raises the error.
void QoXMLVal_XMLValidator_1_0::CheckUnparsedEntityNotations()
{
    const QoSymbol notations = declarationSpaces.SetFindText(u"/NotationDecl");
    for (QoSymbol::Iterator it(declarationSpaces.SetFindText(u"/NDataDecl").NewIteratorImpl()); it.IsValid();
         it.Next())
    {
        const QoXMLVal_EntityDeclImpl* entityDecl = GetEntityDecl(it.GetCurrent());
        // Only general entities can name a notation. The class is compared first because the cast
        // below depends on it.
        if (entityDecl == nullptr || entityDecl->GetClass() != QoXMLVal_GEDeclImpl::GetGEDeclClass())
            continue;
        const QoSymbol& notation = static_cast<const QoXMLVal_GEDeclImpl*>(entityDecl)->GetNotationName();
        if (notations.SetFindText(notation.c_str()).IsNull())
            qvw::Raise(this, k_XMLVC_NotationDeclared, __LINE__, nullptr, notation, entityDecl->GetXMLData());
    }
}

// An attribute of type NOTATION lists the notations it accepts, and each of them has to be
// declared, even if no element ever uses that value.
void QoXMLVal_XMLValidator_1_0::CheckNotationAttributeValues()
{
    const QoSymbol notations = declarationSpaces.SetFindText(u"/NotationDecl");
    for (QoSymbol::Iterator it(declarationSpaces.SetFindText(u"/AttlistDecl").NewIteratorImpl());
         it.IsValid(); it.Next())
    {
        const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(it.GetCurrent());
        if (definition == nullptr || definition->GetType() != TypeNOTATION)
            continue;
        // Stops at the first undeclared name. The record carries that name and, at the end, the
        // attribute definition it was found in.
        for (QoSymbol::Iterator name(definition->GetEnumeration().NewIteratorImpl()); name.IsValid();
             name.Next())
            if (notations.SetFindText(name.GetCurrent().c_str()).IsNull())
                RaiseValidationError(k_XMLVC_NotationAttributes, qvw::SourceUnit, __LINE__, u"undeclared",
                                     QoXMLValidatorExceptionValue::Make(name.GetCurrent(), QoSymbol()), this,
                                     definition->GetXMLData() != nullptr ? definition->GetXMLData()
                                                                         : GetUnknownNodeMarker(),
                                     it.GetCurrent());
    }
}
