/*
 * Reads the encoding from the declaration node of a document tree, and makes such a node for a new
 * document. Reading goes through the document's direct children to the first declaration and then
 * through that node's attributes. A null document or a missing child list gives an empty name.
 */
#include "app/QoXMLDeclarationNode.h"

#include <string_view>

#include "Libs/qocore/QoCharCase.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "app/QoApplicationFileTypes.h"
#include "settings/QoSettingsGroups.h"

namespace
{
bool IsEncodingName(const char16_t* name)
{
    const std::u16string_view wanted(u"encoding");
    // The test for the terminating null comes first, so a name shorter than "encoding" is never
    // read past its end. The test after the loop turns down longer names such as "encodings".
    for (size_t i = 0; i < wanted.size(); ++i)
        if (name[i] == 0 || QoCharToLower(name[i]) != wanted[i])
            return false;
    return name[wanted.size()] == 0;
}
} // namespace

QoString EncodingFromDeclarationNode(QoXMLData* document)
{
    const QoXMLDataChildList* children = document != nullptr ? document->GetChildListConst() : nullptr;
    if (children == nullptr)
        return QoString();
    for (QoXMLDataChildPos pos = children->Begin(); pos != children->End(); pos = pos->next)
    {
        if (pos->node->GetKind() != QoXMLDataKind::XMLDecl)
            continue;
        const QoXMLDataChildList* attributes = pos->node->GetChildListConst();
        if (attributes == nullptr)
            return QoString();
        for (QoXMLDataChildPos at = attributes->Begin(); at != attributes->End(); at = at->next)
            if (at->node->GetKind() == QoXMLDataKind::Attribute && IsEncodingName(at->node->GetName()))
                return QoString(at->node->GetValue());
        // The first declaration settles the answer: when it lacks the attribute, no further node
        // is looked at.
        return QoString();
    }
    return QoString();
}

QoXMLData* CreateXMLDeclaration(const QoString& encoding)
{
    QoXMLDataInitializer& initializer = QoXMLDataInitializer::Instance();
    QoXMLData* declaration = initializer.CreateXMLDecl(nullptr);
    // The setting is read at each call, so a changed default applies to the next declaration made.
    const QoString value = encoding.IsEmpty() ? GetEncodingSettings()->encodingNew : encoding;
    declaration->InsertChild(nullptr, initializer.CreateNamedAttr(u"version", u"1.0", nullptr));
    declaration->InsertChild(nullptr, initializer.CreateNamedAttr(u"encoding", value.c_str(), nullptr));
    return declaration;
}
