// Type metadata over a fixed sample of the W3C suite's valid instances, beside the validator: every
// value an attribute or a simple-typed element holds passes the type's value check; every value the
// type proposes, put in place of the attribute's own, leaves the document valid; and after all the
// questions at every node the document validates as before and writes the same text.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorSuiteInstances.h"
#include "tests/support/MissingPrerequisite.h"

namespace typemetadatasuite
{
namespace fs = std::filesystem;
using entryobjectsuite::InstanceCase;

// Flattens the tree depth first into name, then text and child entries in brackets, so two states
// of a document can be compared as strings. Attributes are child entries too, so a changed
// attribute value shows up. A node a with no text of its own and one attribute b holding 1 gives
// a[b[1]].
std::string Written(QoXMLData* node)
{
    std::string out = SchemaU8(node->GetName() ? node->GetName() : u"") + "[";
    if (node->GetText())
        out += SchemaU8(node->GetText());
    for (QoXMLDataChildEntry* pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        out += Written(pos->node);
    return out + "]";
}

class TypeMetadataSuite : public SchemaFixture
{
protected:
    // Turns the validator's exception into a yes or no. Both ways out clear the pending records,
    // so the messages of one run can't leak into the next; Ask calls this many times on the same
    // document.
    bool Validates(const QoSymbol& schema, QoXMLData* document)
    {
        try
        {
            validator->SetGrammar(schema);
            validator->ValidateDocument(document, 0x100000);
            facade.GetPendingRecords().clear();
            return true;
        }
        catch (const QoXMLValidatorException&)
        {
            facade.GetPendingRecords().clear();
            return false;
        }
    }

    // Every question of the type metadata at the node, with the checks that judge the answers.
    void Ask(QoXMLValidatorInfoImpl& info, const QoSymbol& schema, QoXMLData* document, QoXMLData* element,
             const std::string& where)
    {
        // Starts from the node alone: the empty metadata argument gives the lookup no declaration
        // to begin with.
        const QoXMLValidatorMetaData declaration =
            info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), false);
        auto* e = declaration.As<QoXMLValidatorElementImpl>();
        // An element without a declaration leaves this empty, the cast below then yields null, and
        // the type questions are skipped. Its children are still visited.
        const QoXMLValidatorMetaData type = e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
        if (auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>())
        {
            ++types;
            std::vector<QoXMLValidatorMetaData> list;
            // The answers gathered from here to the count of matching children are not judged. The
            // calls are made for their possible side effects, which the test looks for afterwards
            // by comparing the document's text and verdict.
            std::vector<QoString> names, labels, values;
            t->GetChildElements(list, true, true, true);
            t->GetChildElementNames(element, &names, &labels);
            t->GetAttributes(list, true, true, true);
            t->GetAvailableAttributeNames(element, nullptr, &names, nullptr, nullptr);
            t->GetInfo(labels, values);
            QoXMLValidatorTypeDefinitionImpl::OccurrenceMap ranges;
            t->GetOccurrenceRanges(ranges);
            t->IsRepeatable(element);
            int32_t count = 0;
            t->CountMatchingChildren(element, count);
            // An empty element may take its default or be nil, and an xsi:type changes the type: the
            // type's own check judges the others' text.
            bool instanceAttributes = false;
            // Attributes sit in the same child list as elements, so the whole list is scanned. The
            // namespace is tested for null first because a string view can't be built from a null
            // pointer.
            for (QoXMLDataChildEntry* pos = element->BeginChildren(); pos && !element->IsEnd(pos);
                 pos = pos->next)
                if (pos->node->IsAttribute() && pos->node->GetNamespaceURI() &&
                    std::u16string_view(pos->node->GetNamespaceURI()) ==
                        u"http://www.w3.org/2001/XMLSchema-instance")
                    instanceAttributes = true;
            // Text comes from the element itself or, if that is empty, from its first child entry
            // when that entry is of kind 6. Later entries are not looked at, so an element with no
            // text found this way is not checked.
            const char16_t* text = element->GetText();
            QoXMLDataChildEntry* first = element->BeginChildren();
            if ((!text || !*text) && first && !element->IsEnd(first) && first->node->GetKind() == 6)
                text = first->node->GetText();
            if (t->GetKind() != 8 && !instanceAttributes && text && *text)
            {
                ++elementValues;
                QoString message;
                // An expectation rather than an assertion, so one bad value is reported with its
                // document and the walk goes on.
                EXPECT_TRUE(t->CheckNodeValue(element, true, &message))
                    << where << ": " << SchemaU8(element->GetName()) << " '" << SchemaU8(text ? text : u"")
                    << "': " << SchemaU8(message.c_str());
            }
        }
        for (QoXMLDataChildEntry* pos = element->BeginChildren(); pos && !element->IsEnd(pos);
             pos = pos->next)
        {
            QoXMLData* child = pos->node;
            if (child->IsElement())
            {
                // Recursion happens with every attribute at its own value, since each one is
                // restored before the loop moves on.
                Ask(info, schema, document, child, where);
                continue;
            }
            if (!child->IsAttribute() || QoXMLData::IsNamespaceDeclarationName(child->GetName()))
                continue;
            const QoXMLValidatorMetaData a =
                info.GetDeclarationOfNode(child, QoXMLValidatorMetaData(), false);
            auto* attribute = a.As<QoXMLValidatorAttributeImpl>();
            const QoXMLVal_AttributeDeclarationImpl* d =
                attribute ? AsAttributeDeclaration(attribute->GetDeclaration()) : nullptr;
            // Without a declared type there is nothing to check against, so the attribute is not
            // counted either.
            if (!d || !d->GetType())
                continue;
            ++attributeValues;
            // Wraps the attribute's simple type as type metadata, so attributes go through the
            // same value check as elements. The pointer t is taken from this object, which stays
            // in scope as long as t is used.
            const QoXMLValidatorMetaData attributeType(
                new QoXMLValidatorTypeDefinitionImpl(HoldSymbol(d->GetType()), &facade));
            auto* t = attributeType.As<QoXMLValidatorTypeDefinitionImpl>();
            QoString message;
            EXPECT_TRUE(t->CheckNodeValue(child, false, &message))
                << where << ": @" << SchemaU8(child->GetName()) << " '" << SchemaU8(child->GetText())
                << "': " << SchemaU8(message.c_str());
            // Each proposal in place of the value keeps the document valid.
            std::vector<QoString> proposals;
            t->GetValueProposals(false, proposals);
            // Copied before the first SetText, so restoring doesn't depend on the node's old
            // buffer. A null value comes back as an empty one, which Written shows the same way.
            const std::u16string kept(child->GetText() ? child->GetText() : u"");
            // Each try validates the whole document, so at most four are made per attribute: of
            // ten proposals, those at index 0 to 3 are used.
            for (size_t i = 0; i < proposals.size() && i < 4; ++i)
            {
                child->SetText(proposals[i].c_str());
                ++proposalsTried;
                EXPECT_TRUE(Validates(schema, document)) << where << ": @" << SchemaU8(child->GetName())
                                                         << " = " << SchemaU8(proposals[i].c_str());
            }
            // Needed before the next attribute is tried, so that proposals are tested one at a
            // time, and for the final text comparison.
            child->SetText(kept.c_str());
        }
    }

    // Totals over all documents of the run, since a single test uses this fixture object.
    size_t types = 0, elementValues = 0, attributeValues = 0, proposalsTried = 0;
};

TEST_F(TypeMetadataSuite, ValuesProposalsAndNoTraceOnValidInstances)
{
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(suite / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    }
    std::vector<InstanceCase> all;
    for (const char* set :
         {"msMeta/Element_w3c.xml", "msMeta/ComplexType_w3c.xml", "msMeta/SimpleType_w3c.xml",
          "msMeta/Attribute_w3c.xml", "sunMeta/ElemDecl.testSet", "boeingMeta/BoeingXSDTestSet.xml"})
        if (fs::exists(suite / set))
            for (InstanceCase& c : entryobjectsuite::ReadValidInstances(suite / set))
                all.push_back(std::move(c));
    // Stops here if the sets yield too little. With 101 instances the step of 5 picks indexes 0 to
    // 100, which is 21 documents, just enough for the check on documents at the end.
    ASSERT_GT(all.size(), 100u);
    size_t documents = 0;
    // A fixed sample: every 5th valid instance, small ones only, to keep the run to seconds.
    for (size_t i = 0; i < all.size(); i += 5)
    {
        const InstanceCase& c = all[i];
        // The overload with an error code doesn't throw, so an instance whose size can't be read
        // is skipped like one over 8192 bytes.
        std::error_code size;
        if (fs::file_size(c.instance, size) > 8192 || size)
            continue;
        QoXMLData* schemaDocument = Load(c.schema);
        // Stays null when the schema failed to load, so the single test on document below covers
        // both files.
        QoXMLData* document = schemaDocument ? Load(c.instance) : nullptr;
        QoSymbol schema;
        try
        {
            if (!document)
                continue;
            validator->LoadSchemaDocument(schema, schemaDocument, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException&)
        {
            // A schema that won't load is no failure here: its records and the validator's state
            // are dropped and the next case starts clean.
            facade.GetPendingRecords().clear();
            validator->Reset();
            continue;
        }
        // Only what the validator itself takes: its verdicts are the suite tests' business.
        if (!Validates(schema, document))
        {
            validator->SetGrammar(QoSymbol());
            validator->Reset();
            continue;
        }
        ++documents;
        // Taken after the first validation, so any change that validation itself makes to the tree
        // is already in the snapshot and isn't blamed on the metadata questions.
        const std::string before = Written(document);
        QoSymbol guest, instance;
        QoXMLVal_entity::Create(guest, schemaDocument, QoSymbol(u"urn:schema"));
        QoXMLVal_entity(guest).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        // Hands over the schema already loaded above instead of loading it again. The instance
        // entity then refers to this one, which links the document to its schema for the info
        // object.
        QoXMLVal_entity(guest).GetImpl()->schema = schema;
        QoXMLVal_entity::Create(instance, document, QoSymbol(u"urn:instance"));
        QoXMLVal_entity(instance).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        QoXMLVal_entity(instance).AddReferencedEntity(guest);
        {
            // The facade must have the info object before Ask runs. The inner block ends its use:
            // the facade gets an empty handle first, then the local handle goes out of scope.
            QoRefHandle<QoXMLValidatorInfoInterface> handle(new QoXMLValidatorInfoImpl(instance, &facade));
            facade.SetInfo(handle);
            if (QoXMLData* root = document->GetFirstChildElement())
                Ask(*AsInfoImpl(handle.GetPointer()), schema, document, root, c.instance);
            QoRefHandle<QoXMLValidatorInfoInterface> none;
            facade.SetInfo(none);
        }
        // No trace: the same verdict, the same text.
        EXPECT_TRUE(Validates(schema, document)) << c.instance;
        EXPECT_EQ(Written(document), before) << c.instance;
        // The guest entity and the validator both let go of the schema before Reset clears the
        // validator for the next case.
        QoXMLVal_entity(guest).GetImpl()->schema = QoSymbol();
        validator->SetGrammar(QoSymbol());
        // The case's schemas go before the next case.
        validator->Reset();
    }
    // Guards against an empty pass: if nearly all cases were skipped, the checks in the loop would
    // hold without having tested much. The other totals are only printed.
    EXPECT_GT(documents, 20u);
    EXPECT_GT(attributeValues, 20u);
    std::cout << "  documents: " << documents << ", types asked: " << types
              << ", element values: " << elementValues << ", attribute values: " << attributeValues
              << ", proposals tried: " << proposalsTried << "\n";
}
} // namespace typemetadatasuite
