/*
 * Loads single attribute definitions out of small DTD texts, checks the type, default or error
 * record that comes of each, and then checks attribute values against the loaded definitions.
 * ParseAttlist makes a document, FirstAttlist finds the attribute-list node in it, and the
 * fixture's Load turns that node into a declaration which the value tests pass to
 * ValidateAttlistValue. One validator serves all rows of a test, so its flags, its declared
 * entities and its ID table carry over from row to row. QoDTDRun turns what a step raises into an
 * outcome with a kind and a clause, where kind 0 means that nothing was raised. The tests on whole
 * elements need no loaded definition: they parse a document per row and run the validator's
 * attribute checks in content mode.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/support/NodeHolder.h"

namespace
{
using V = QoXMLVal_XMLValidator_1_0;

// A document whose internal subset declares the attribute "a" of "r" as given.
NodeHolder ParseAttlist(const std::u16string& definition)
{
    // The definition is spliced in behind the element name, so "a CDATA #IMPLIED" becomes an
    // attribute list of r with that one attribute. The entities declared here belong to the parsed
    // text; the validator has declarations of its own, entered by the fixture's constructor and,
    // for pic, by ValuesAreCheckedByType.
    const std::u16string text = u"<!DOCTYPE r [<!ENTITY % t 'NMTOKEN'><!ENTITY pic SYSTEM 'p.gif' NDATA gif>"
                                u"<!ENTITY txt 'text'><!ATTLIST r " +
                                definition + u">]><r/>";
    return QoDTDParseDocument(text);
}

// Looks at two levels only, the children of the document and the children of a Doctype node, and
// returns the first attribute list found, or null. The node is part of the document's tree, so the
// document has to outlive its use.
QoXMLData* FirstAttlist(QoXMLData* doc)
{
    for (QoXMLDataChildPos pos = doc->BeginChildren(); !doc->IsEnd(pos); pos = pos->next)
        if (pos->node->GetKind() == QoXMLDataKind::Doctype)
            for (QoXMLDataChildPos d = pos->node->BeginChildren(); !pos->node->IsEnd(d); d = d->next)
                if (d->node->GetKind() == QoXMLDataKind::DefAttlist)
                    return d->node;
    return nullptr;
}

class AttlistFixture : public ::testing::Test
{
protected:
    // Each test sets its own flags later; the constructor fixes only the mode and the entities
    // that definitions and values may refer to.
    AttlistFixture() : facade(nullptr, 52), validator(&facade, QoSymbol())
    {
        validator.SetOnlyInternalMarkup(false);
        // The entities are made straight from their values, without a declaration node, and
        // entered under the path of their kind: parameter entities under /PEDecl, general entities
        // under /GEDecl. XML keeps the names of the two kinds apart, so an entity entered under
        // the wrong path would not be found by its reference.
        QoSymbol pe;
        CreatePEDecl(pe, QoSymbol(u"t"), nullptr, &validator, QoSymbol(u"NMTOKEN"));
        validator.EnsureDeclarationSpaces().SetInsertAtPath(pe, u"/PEDecl", nullptr);
        QoSymbol vals;
        CreatePEDecl(vals, QoSymbol(u"vals"), nullptr, &validator, QoSymbol(u"x|y"));
        validator.EnsureDeclarationSpaces().SetInsertAtPath(vals, u"/PEDecl", nullptr);
        QoSymbol text;
        CreateGEDecl(text, QoSymbol(u"txt"), nullptr, &validator, QoSymbol(u"text"), false);
        validator.EnsureDeclarationSpaces().SetInsertAtPath(text, u"/GEDecl", nullptr);
        // Definitions are loaded in DTD mode. The tests that check the attributes of a parsed
        // element switch to ModeContent themselves.
        validator.SetMode(V::ModeDTD);
    }

    // The definition loaded from its declaration; empty when loading raised.
    QoSymbol Load(const std::u16string& definition, uint32_t flags, QoDTDOutcome* outcome = nullptr)
    {
        // The document is kept, so that the node behind the declaration stays alive until the test
        // ends. After the call documents.back() is the document of this definition, and the value
        // tests take their element from there.
        documents.push_back(ParseAttlist(definition));
        QoXMLData* node = FirstAttlist(documents.back().get());
        EXPECT_NE(node, nullptr);
        QoSymbol handle;
        // The handle always gets the name a, so a definition passed to Load has to declare an
        // attribute of that name. The xml:space test makes its handles itself for this reason.
        CreateAttlistDecl(handle, QoSymbol(u"a"), node, &validator);
        // The flags must be in place before InitializeDeclaration, because the checks on the
        // definition run inside it. They also stay set afterwards, so the values checked after a
        // Load are checked under the same flags.
        validator.SetFlags(flags);
        const QoDTDOutcome result = QoDTDRun([&] { GetAttlistDecl(handle)->InitializeDeclaration(); });
        if (outcome != nullptr)
            *outcome = result;
        // A failed load gives an empty symbol although the handle itself exists, so a caller can
        // tell the two apart with IsNull() alone.
        return result.kind == 0 ? handle : QoSymbol();
    }

    // The validator takes the facade's address in the constructor, so the facade has to be
    // declared first: it is then built before the validator and destroyed after it.
    QoXMLValidator facade;
    V validator;
    std::vector<NodeHolder> documents;
};

// Several definitions appear twice, with FlagValidity and without flags. The pairs show which
// rules are validity checks only: "a (x|x) 'x'" is refused for its repeated token under
// FlagValidity and loads as an enumeration with default x under 0.
TEST_F(AttlistFixture, DefinitionsLoadWithTypeAndDefault)
{
    // The type, the default kind and the default value count only in rows whose kind is 0. For the
    // others the loop stops after kind and clause, whatever the row holds in the last three
    // fields.
    struct Row
    {
        const char16_t* definition;
        uint32_t flags;
        // The kind of the record that loading raises, or 0 when the definition loads.
        int32_t kind;
        const char16_t* clause;
        int32_t type;
        // In the rows 14 goes with #REQUIRED, 15 with #IMPLIED and 17 with a plain default value.
        int32_t defaultKind;
        // The default as it stands after normalisation; null where the definition has none.
        const char16_t* defaultValue;
    };
    // The second and third rows give the same literal to two types: CDATA keeps " x  y " with all
    // its spaces, while NMTOKENS drops the outer spaces and collapses the inner ones to "x y". In
    // the fourth row the references are expanded, so the default reads "AT&T text". The IDREF row
    // sets FlagNamespaces alone, which shows that the rule against colons does not depend on
    // FlagValidity.
    const Row rows[] = {
        {u"a CDATA #IMPLIED", V::FlagValidity, 0, u"", V::TypeCDATA, 15, nullptr},
        {u"a CDATA ' x  y '", V::FlagValidity, 0, u"", V::TypeCDATA, 17, u" x  y "},
        {u"a NMTOKENS ' x  y '", V::FlagValidity, 0, u"", V::TypeNMTOKENS, 17, u"x y"},
        {u"a CDATA 'AT&amp;T &txt;'", V::FlagValidity, 0, u"", V::TypeCDATA, 17, u"AT&T text"},
        {u"a ID #REQUIRED", V::FlagValidity, 0, u"", V::TypeID, 14, nullptr},
        {u"a ID 'x'", V::FlagValidity, k_XMLVC_IDAttributeDefault, u"", V::TypeID, 17, u"x"},
        {u"a ID 'x'", 0, 0, u"", V::TypeID, 17, u"x"},
        {u"a ID #FIXED 'x'", V::FlagValidity, k_XMLVC_IDAttributeDefault, u"", 0, 0, nullptr},
        {u"a (x|y|z) 'y'", V::FlagValidity, 0, u"", V::TypeEnumeration, 17, u"y"},
        {u"a (x|y) 'w'", V::FlagValidity, k_XMLVC_AttributeDefaultValueSyntacticallyCorrect,
         u"token_default_value", 0, 0, nullptr},
        {u"a (x|y) 'w'", 0, 0, u"", V::TypeEnumeration, 17, u"w"},
        {u"a (x|x) 'x'", V::FlagValidity, k_XMLVC_NoDuplicateTokens, u"", 0, 0, nullptr},
        {u"a (x|x) 'x'", 0, 0, u"", V::TypeEnumeration, 17, u"x"},
        {u"a NOTATION (gif|png) #IMPLIED", V::FlagValidity, 0, u"", V::TypeNOTATION, 15, nullptr},
        {u"a NMTOKEN '1 2'", V::FlagValidity, k_XMLVC_AttributeDefaultValueSyntacticallyCorrect,
         u"token_default_value", 0, 0, nullptr},
        {u"a IDREF 'p:q'", V::FlagNamespaces, k_XMLNC_NoColonInName, u"attribute_default", 0, 0, nullptr},
        {u"a IDREFS 'p q'", V::FlagValidity, 0, u"", V::TypeIDREFS, 17, u"p q"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.definition).ToUTF8String());
        QoDTDOutcome outcome;
        const QoSymbol definition = Load(row.definition, row.flags, &outcome);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
        // Load has returned an empty symbol here, so there is no definition to read a type or a
        // default from.
        if (row.kind != 0)
            continue;
        EXPECT_EQ(GetAttlistDeclType(definition), row.type);
        EXPECT_EQ(GetAttlistDeclDefaultKind(definition), row.defaultKind);
        const QoSymbol value = GetAttlistDeclDefaultValue(definition);
        // A definition without a default may give a null pointer, from which no std::u16string can
        // be built, so both sides fall back to the empty string. A missing default and an empty
        // one therefore compare as equal here.
        EXPECT_EQ(std::u16string(value.c_str() ? value.c_str() : u""),
                  row.defaultValue ? row.defaultValue : u"");
    }
}

// One of the two words is enough, as the first row shows. A further word such as keep, or a type
// other than an enumeration, fails with the kind for a wrong attribute value type, even when the
// default itself is a permitted word.
TEST_F(AttlistFixture, XmlSpaceMustBeAnEnumerationOfItsTwoWords)
{
    struct Row
    {
        const char16_t* definition;
        int32_t kind;
    };
    const Row rows[] = {
        {u"xml:space (default) 'default'", 0},
        {u"xml:space (default|preserve) 'preserve'", 0},
        {u"xml:space (default|keep) 'default'", k_XMLVC_AttributeValueType},
        {u"xml:space NMTOKEN 'default'", k_XMLVC_AttributeValueType},
    };
    for (const Row& row : rows)
    {
        documents.push_back(ParseAttlist(row.definition));
        QoSymbol handle;
        // The steps are those of Load, written out because the attribute must be created under the
        // name xml:space rather than a.
        CreateAttlistDecl(handle, QoSymbol(u"xml:space"), FirstAttlist(documents.back().get()), &validator);
        validator.SetFlags(V::FlagValidity);
        EXPECT_EQ(QoDTDRun([&] { GetAttlistDecl(handle)->InitializeDeclaration(); }).kind, row.kind)
            << QoString(row.definition).ToUTF8String();
    }
}

TEST_F(AttlistFixture, ValuesAreCheckedByType)
{
    // The ENTITY rows need an unparsed entity. Its node holds the part of a declaration that
    // follows the name, and InitializeDeclaration reads the system identifier and the notation
    // from it; the value passed to CreateGEDecl is empty because the entity is external. The row
    // with txt is refused because that entity is parsed. The holder of the node lives until the
    // end of the test, longer than the rows that look the entity up.
    QoSymbol pic;
    documents.push_back(ParseAttlist(u"a CDATA #IMPLIED"));
    NodeHolder entityText(QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefEntity, nullptr));
    entityText->SetText(u"SYSTEM 'p.gif' NDATA gif");
    CreateGEDecl(pic, QoSymbol(u"pic"), entityText.get(), &validator, QoSymbol(), false);
    GetAttlistDecl(QoSymbol());
    ASSERT_TRUE(GetEntityDecl(pic)->InitializeDeclaration());
    validator.EnsureDeclarationSpaces().SetInsertAtPath(pic, u"/GEDecl", nullptr);

    struct Row
    {
        const char16_t* definition;
        const char16_t* value;
        int32_t kind;
        const char16_t* clause;
    };
    // Values are normalised before they are compared: " y " matches y, and "p q" matches the fixed
    // value written with two spaces. Lists are checked token by token, so "pic nope" fails on its
    // second token and "a 1b" on the 1b. In the last row the character reference yields a line
    // feed, which normalisation does not turn into a space, so the two tokens are not separated by
    // a single space.
    const Row rows[] = {
        {u"a CDATA #IMPLIED", u"", 0, u""},
        {u"a CDATA #IMPLIED", u"any &txt;", 0, u""},
        {u"a (x|y) #IMPLIED", u"", k_XMLVC_Enumeration, u"Nmtoken"},
        {u"a (x|y) #IMPLIED", u" y ", 0, u""},
        {u"a (x|y) #IMPLIED", u"z", k_XMLVC_Enumeration, u"Nmtoken"},
        {u"a (x|y) #IMPLIED", u"x y", k_XMLVC_Enumeration, u"only_one"},
        {u"a NOTATION (gif) #IMPLIED", u"png", k_XMLVC_NotationAttributes, u"not_enum"},
        {u"a NOTATION (gif) #IMPLIED", u"", k_XMLVC_NotationAttributes, u"Name"},
        {u"a NMTOKEN #IMPLIED", u"a b", k_XMLVC_NameToken, u"only_one"},
        {u"a NMTOKENS #IMPLIED", u"a b$", k_XMLVC_NameToken, u"production"},
        {u"a ID #IMPLIED", u"", k_XMLVC_ID, u"Name"},
        {u"a ID #IMPLIED", u"one two", k_XMLVC_ID, u"additional"},
        {u"a ID #IMPLIED", u"1x", k_XMLVC_ID, u"Name"},
        {u"a IDREF #IMPLIED", u"a b", k_XMLVC_IDREF, u"only_one"},
        {u"a IDREFS #IMPLIED", u"a 1b", k_XMLVC_IDREF, u"Name"},
        {u"a ENTITY #IMPLIED", u"pic", 0, u""},
        {u"a ENTITY #IMPLIED", u"txt", k_XMLVC_EntityName, u"parsed"},
        {u"a ENTITIES #IMPLIED", u"pic nope", k_XMLVC_EntityName, u"undeclared"},
        {u"a IDREFS #FIXED 'p  q'", u"p q", 0, u""},
        {u"a IDREFS #FIXED 'p q'", u"p r", k_XMLVC_FixedAttributeDefault, u""},
        {u"a NMTOKENS #IMPLIED", u"a&#10;b", k_XMLWFC_XMLProduction, u"single_space_only"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.definition).ToUTF8String() + " = " + QoString(row.value).ToUTF8String());
        const QoSymbol definition = Load(row.definition, V::FlagValidity);
        // Without a definition the value check would say nothing about the value, so a row that
        // does not load ends the test.
        ASSERT_FALSE(definition.IsNull());
        QoXMLData* element = documents.back()->GetFirstChildElement();
        // When the check raises, the lambda is left before EXPECT_TRUE sees a result. The
        // expectation thus bears on accepted values alone, and refused ones are judged by kind and
        // clause below.
        const QoDTDOutcome outcome = QoDTDRun(
            [&] { EXPECT_TRUE(ValidateAttlistValue(definition, QoSymbol(row.value), &validator, element)); });
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
    }
}

TEST_F(AttlistFixture, IDsAreRegisteredOnce)
{
    // FlagValidity brings the registration of IDs, and FlagNamespaces the rule against colons that
    // the value p:q runs into.
    const QoSymbol definition = Load(u"a ID #IMPLIED", V::FlagValidity | V::FlagNamespaces);
    QoXMLData* element = documents.back()->GetFirstChildElement();
    EXPECT_EQ(QoDTDRun([&] { ValidateAttlistValue(definition, QoSymbol(u"one"), &validator, element); }).kind,
              0);
    // the same element defining it again is no second definition
    EXPECT_EQ(QoDTDRun([&] { ValidateAttlistValue(definition, QoSymbol(u"one"), &validator, element); }).kind,
              0);
    // A duplicate needs a second element: the ID table remembers which element carries an ID, so
    // the repeated calls above pass and the same value on this new child fails.
    QoXMLData* other = element->AppendNewElement(u"s", nullptr);
    const QoDTDOutcome twice =
        QoDTDRun([&] { ValidateAttlistValue(definition, QoSymbol(u"one"), &validator, other); });
    EXPECT_EQ(twice.kind, k_XMLVC_ID);
    EXPECT_EQ(twice.clause, u"duplicate");
    EXPECT_EQ(QoDTDRun([&] { ValidateAttlistValue(definition, QoSymbol(u"p:q"), &validator, element); }).kind,
              k_XMLNC_NoColonInName);
    // without registration only the number of tokens counts
    EXPECT_TRUE(CheckAttributeValue(definition, QoSymbol(u"1x"), element));
    // With an empty definition there is nothing to check against, and the answer is false rather
    // than an error.
    EXPECT_FALSE(CheckAttributeValue(QoSymbol(), QoSymbol(u"x"), element));
    // Of all the values tried only "one" is in the table. The repetition, the duplicate, p:q and
    // the unregistered 1x added no entry.
    EXPECT_EQ(validator.GetIDTable().GetCount(), 1u);
}
} // namespace

namespace
{
TEST_F(AttlistFixture, ReferencesToIDsThatNoElementCarries)
{
    // Each Load adds a document, so the elements below come from the document of the second
    // definition. Both definitions are used on them, since a check takes the definition and the
    // element separately.
    const QoSymbol id = Load(u"a ID #IMPLIED", V::FlagValidity);
    const QoSymbol refs = Load(u"a IDREFS #IMPLIED", V::FlagValidity);
    QoXMLData* element = documents.back()->GetFirstChildElement();
    QoXMLData* other = element->AppendNewElement(u"s", nullptr);
    // References are only noted when a value is checked, because the ID may follow later in the
    // document; CheckIdRefs settles them at the end. Here "one two" is noted and only one is
    // defined, so the first check reports an undeclared ID. Once two is defined as well, the same
    // check passes.
    ASSERT_TRUE(ValidateAttlistValue(refs, QoSymbol(u"one two"), &validator, element));
    ASSERT_TRUE(ValidateAttlistValue(id, QoSymbol(u"one"), &validator, other));
    const QoDTDOutcome missing = QoDTDRun([&] { validator.CheckIdRefs(documents.back().get()); });
    EXPECT_EQ(missing.kind, k_XMLVC_IDREF);
    EXPECT_EQ(missing.clause, u"undeclared_id");
    ASSERT_TRUE(ValidateAttlistValue(id, QoSymbol(u"two"), &validator, element));
    EXPECT_EQ(QoDTDRun([&] { validator.CheckIdRefs(documents.back().get()); }).kind, 0);
}

TEST_F(AttlistFixture, AttributesWithoutValidityChecks)
{
    documents.push_back(ParseAttlist(u"a CDATA #IMPLIED"));
    struct Row
    {
        const char16_t* element;
        uint32_t flags;
        int32_t kind;
        const char16_t* clause;
    };
    // The entity lt needs no declaration, while nope has none and is refused. The prefix p is
    // refused when nothing binds it and accepted when the same element declares it, and that
    // declaration is itself an attribute that goes through the loop.
    const Row rows[] = {
        {u"<e a='1' b='&txt;'/>", 0, 0, u""},
        {u"<e a='&nope;'/>", 0, k_XMLVC_EntityDeclared, u""},
        {u"<e a='&lt;'/>", 0, 0, u""},
        {u"<e p:a='1'/>", V::FlagNamespaces, k_XMLNC_PrefixDeclared, u"attribute"},
        {u"<e xmlns:p='urn:p' p:a='1'/>", V::FlagNamespaces, 0, u""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.element).ToUTF8String());
        const std::u16string text = std::u16string(u"<!DOCTYPE e [<!ENTITY txt 'text'>]>") + row.element;
        NodeHolder doc = QoDTDParseDocument(text);
        QoXMLData* element = doc->GetFirstChildElement();
        // A row's flags are added to FlagValidity, which is on for all rows. Only the check of the
        // repeated name further down runs with no flags at all.
        validator.SetFlags(row.flags | V::FlagValidity);
        validator.SetMode(V::ModeContent);
        // Collects the names met on one element, so every element needs a fresh one; a symbol kept
        // from the row before would make the attribute a look repeated.
        QoSymbol seen;
        QoDTDOutcome outcome;
        // Attributes are children of their element in this tree, so the loop picks them out from
        // the other children. It stops at the first failure, as the next attribute would otherwise
        // overwrite the outcome.
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos) && outcome.kind == 0;
             pos = pos->next)
            if (pos->node->IsAttribute())
                outcome = QoDTDRun(
                    [&] { validator.Validate_attribute(static_cast<QoXMLDataAttr*>(pos->node), seen); });
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.clause, row.clause);
    }
    // the same name twice on one element
    NodeHolder attribute(QoXMLDataInitializer::Instance().CreateNamedAttr(u"a", u"1", nullptr));
    // One attribute node is passed twice with the same set of names. The first call enters a, and
    // the second finds it there and raises.
    QoSymbol seen;
    validator.SetFlags(0);
    validator.Validate_attribute(static_cast<QoXMLDataAttr*>(attribute.get()), seen);
    EXPECT_EQ(
        QoDTDRun([&] { validator.Validate_attribute(static_cast<QoXMLDataAttr*>(attribute.get()), seen); })
            .kind,
        k_XMLWFC_UniqueAttSpec);
}
} // namespace

namespace
{
// Two attributes clash when their local names and the normalised values of their declarations match,
// wherever the declarations are.
TEST_F(AttlistFixture, ExpandedAttributeNamesUniquePerElement)
{
    struct Row
    {
        const char16_t* document;
        int32_t kind;
    };
    // In the third row the declaration of b normalises to urn:text and so equals that of a. In the
    // fourth the prefix a is bound on the outer element and b on the inner one, and a:x and b:x
    // still clash; the fifth has a:y instead and passes. An attribute without a prefix is in no
    // namespace, so x beside a:x is no clash.
    const Row rows[] = {
        {u"<e xmlns:a='urn:u' xmlns:b='urn:u' a:x='1' b:x='2'/>", k_XMLNC_UniquenessOfAttributes},
        {u"<e xmlns:a='urn:u' xmlns:b='urn:v' a:x='1' b:x='2'/>", 0},
        {u"<e xmlns:a='urn:text' xmlns:b='urn:&txt;' a:x='1' b:x='2'/>", k_XMLNC_UniquenessOfAttributes},
        {u"<p xmlns:a='urn:u'><e xmlns:b='urn:u' b:x='2' a:y='1' a:x='1'/></p>",
         k_XMLNC_UniquenessOfAttributes},
        {u"<p xmlns:a='urn:u'><e xmlns:b='urn:u' a:y='1' b:x='2'/></p>", 0},
        {u"<e xmlns:a='urn:u' a:x='1' x='2'/>", 0},
        {u"<e xmlns:a='urn:u' xmlns:b='urn:u' a:x='1'/>", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QoString(row.document).ToUTF8String());
        NodeHolder doc =
            QoDTDParseDocument(std::u16string(u"<!DOCTYPE e [<!ENTITY txt 'text'>]>") + row.document);
        QoXMLData* element = doc->GetFirstChildElement();
        // Rows with an outer p are about the e inside it; in the other rows the root has no child
        // element and is checked itself.
        if (QoXMLData* inner = element->GetFirstChildElement())
            element = inner;
        validator.SetFlags(V::FlagNamespaces);
        validator.SetMode(V::ModeContent);
        EXPECT_EQ(QoDTDRun([&] { validator.CheckAttributesUnique(element); }).kind, row.kind);
    }
}
} // namespace
