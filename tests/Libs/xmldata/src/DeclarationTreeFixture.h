#pragma once

// A document type declaration built node by node, as the builder stores one: an external ID, element
// declarations with nested groups and occurrences, mixed content, attribute-list definitions (two in
// a row for one element, an enumeration, a notation type, a default with a quotation mark), entity and
// notation declarations and a comment in the internal subset. Both XML writers are checked on it.

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/SerializerTestSupport.h"

namespace serializertest
{
class DeclarationTree
{
public:
    DeclarationTree() : doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct())
    {
        QoXMLData* doctype = Add(doc.get(), QoXMLDataKind::Doctype, u"a", nullptr);
        Add(doctype, QoXMLDataKind::ExternalID, u"SYSTEM", u"\"a.dtd\"");

        // <!ELEMENT a (b, (c | d)*, e?)+>
        QoXMLData* a = Element(doctype, u"a", QoXMLDataDefElement::TypeSequence, 2);
        Element(a, u"b", QoXMLDataDefElement::TypeName, 0);
        QoXMLData* choice = Element(a, u"", QoXMLDataDefElement::TypeChoice, 3);
        Element(choice, u"c", QoXMLDataDefElement::TypeName, 0);
        Element(choice, u"d", QoXMLDataDefElement::TypeName, 0);
        Element(a, u"e", QoXMLDataDefElement::TypeName, 1);
        // <!ELEMENT b (#PCDATA | c)*>
        QoXMLData* b = Element(doctype, u"b", QoXMLDataDefElement::TypeMixed, 3);
        Element(b, u"c", QoXMLDataDefElement::TypeName, 0);
        Element(doctype, u"c", QoXMLDataDefElement::TypePCData, 0);
        Element(doctype, u"d", QoXMLDataDefElement::TypeEmpty, 0);
        Element(doctype, u"e", QoXMLDataDefElement::TypeAny, 0);

        // <!ATTLIST a x CDATA #IMPLIED  y (p|q) 'p'>, then <!ATTLIST b z NOTATION (n) #REQUIRED>
        QoXMLData* x = Attlist(doctype, QoXMLDataDefAttlist::TypeDefinition, u"a");
        Attlist(x, QoXMLDataDefAttlist::TypeAttributeName, u"x");
        Attlist(x, QoXMLDataDefAttlist::TypeCDATA, nullptr);
        Attlist(x, QoXMLDataDefAttlist::TypeImplied, nullptr);
        QoXMLData* y = Attlist(doctype, QoXMLDataDefAttlist::TypeDefinition, u"a");
        Attlist(y, QoXMLDataDefAttlist::TypeAttributeName, u"y");
        QoXMLData* group = Attlist(y, QoXMLDataDefAttlist::TypeEnumeration, nullptr);
        Attlist(group, QoXMLDataDefAttlist::TypeValue, u"p");
        Attlist(group, QoXMLDataDefAttlist::TypeValue, u"q");
        Attlist(y, QoXMLDataDefAttlist::TypeDefault, u"say \"p\"");
        QoXMLData* z = Attlist(doctype, QoXMLDataDefAttlist::TypeDefinition, u"b");
        Attlist(z, QoXMLDataDefAttlist::TypeAttributeName, u"z");
        Attlist(z, QoXMLDataDefAttlist::TypeNOTATION, nullptr);
        QoXMLData* notations = Attlist(z, QoXMLDataDefAttlist::TypeEnumeration, nullptr);
        Attlist(notations, QoXMLDataDefAttlist::TypeValue, u"n");
        Attlist(z, QoXMLDataDefAttlist::TypeRequired, nullptr);

        Add(doctype, QoXMLDataKind::DefEntity, u"e1", u"\"v\"");
        Add(doctype, QoXMLDataKind::DefNotation, u"n", u"SYSTEM 'u'");
        Add(doctype, QoXMLDataKind::Comment, nullptr, u" c ");
        Add(doc.get(), QoXMLDataKind::Element, u"a", nullptr);
    }

    QoXMLData* Add(QoXMLData* parent, int32_t kind, const char16_t* name, const char16_t* text)
    {
        QoXMLData* node = QoXMLData::CreateNodeOfKind(kind, doc->GetStore());
        if (name != nullptr)
            node->SetName(name);
        if (text != nullptr)
            node->SetText(text);
        parent->AppendChild(node);
        return node;
    }
    QoXMLData* Element(QoXMLData* parent, const char16_t* name, int32_t code, int32_t occurrence)
    {
        auto* node = static_cast<QoXMLDataDefElement*>(Add(parent, QoXMLDataKind::DefElement, name, nullptr));
        node->SetTypeCode(code);
        node->SetOccurrence(occurrence);
        return node;
    }
    QoXMLData* Attlist(QoXMLData* parent, int32_t type, const char16_t* text)
    {
        auto* node = static_cast<QoXMLDataDefAttlist*>(
            QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefAttlist, doc->GetStore()));
        node->SetTypeCode(type);
        if (text != nullptr && type == QoXMLDataDefAttlist::TypeDefinition)
            node->SetName(text);
        else if (text != nullptr)
            node->SetText(text);
        parent->AppendChild(node);
        return node;
    }

    NodeHolder doc;
};
} // namespace serializertest
