/*
 * Raises and keeps validation errors by hand and checks the records that result: which node and
 * document they point to, how equal errors are grouped, and which subjects they list. An error
 * kept through a validator goes into its facade's pending list; the next raise moves that list
 * into the nested records of the exception and adds a copy of the new record at the end. Most
 * tests use a stub validator on a facade of their own, so no grammar is loaded and no document is
 * really validated. Tests that raise repeatedly on one facade rely on each raise leaving the
 * pending list empty.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/qocore/QoSymbolListImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/QoXMLValidator/src/facade/QoXMLValidatorTestSupport.h"
#include "tests/support/NodeHolder.h"

namespace exceptiontest
{
// A DTD declaration whose node the test gives.
class DeclarationOfNode : public QoXMLVal_XMLValidationComponentImpl
{
public:
    explicit DeclarationOfNode(QoXMLData* declared) : declaredNode(declared) {}
    // The one answer that the node tests use: it is the last place where a record looks for its
    // node. The overrides below only satisfy the interface.
    QoXMLData* GetXMLData() const override { return declaredNode; }
    uint64_t GetHash() const override { return 5; }
    // Equality is identity, which agrees with the constant hash: equal objects trivially have
    // equal hashes.
    bool Equals(const QoSymbol& other) const override { return other.GetPointer() == this; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    bool GenerateDTD(QoXMLDataNodeVector&, QoXMLData*, uint32_t) override { return false; }
    bool GenerateXMLSchema(QoXMLDataNodeVector&, QoXMLData*, QoXMLData*) override { return false; }
    void NoteNodeContext(QoXMLData*) override {}
    bool ValidateNode(QoXMLData*) override { return true; }
    bool WriteDTDText(QoString&, uint32_t) override { return false; }
    bool WriteSchemaText(QoString&, uint32_t) override { return false; }

private:
    // Borrowed, and null when the declaration has no node; the document that holds the node must
    // outlive the declaration.
    QoXMLData* declaredNode;
};

// The new object is handed to the symbol, and callers deal only with the symbol. With a null node
// the declaration can still lead to a document, through an entity set on it later.
QoSymbol MakeDeclaration(QoXMLData* node)
{
    QoSymbol symbol;
    symbol._SetImpl(new DeclarationOfNode(node));
    return symbol;
}

// A null URI leaves that part of the entity empty. Base and document URI are separate because the
// tests check which of the two a record takes; the document URI is set on the entity after it has
// been created.
QoSymbol MakeEntity(QoXMLData* root, const char16_t* baseURI, const char16_t* documentURI)
{
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, root, QoSymbol(baseURI));
    QoXMLVal_entity(entity).GetImpl()->documentURI = QoSymbol(documentURI);
    return entity;
}

// Returns a copy of the record that the callable throws; other exceptions pass through. When
// nothing is thrown the failure is not fatal: the caller goes on with an empty record and its own
// expectations fail as well.
template <class Raise> QoXMLValidatorException CatchRecord(Raise raise)
{
    try
    {
        raise();
    }
    catch (const QoXMLValidatorException& caught)
    {
        return caught;
    }
    ADD_FAILURE() << "nothing was raised";
    return QoXMLValidatorException();
}

// Looks at the top level only, so a group counts once: two merged ID errors give a single
// k_XMLVC_ID.
std::vector<int32_t> KindsOf(const std::vector<QoXMLValidatorException>& records)
{
    std::vector<int32_t> kinds;
    for (const QoXMLValidatorException& record : records)
        kinds.push_back(record.kind);
    return kinds;
}

std::vector<std::u16string> TextsOf(const QoSymbol& list)
{
    std::vector<std::u16string> texts;
    // An element without text becomes an empty string, since a u16string cannot be built from a
    // null pointer.
    for (QoSymbol::Iterator it(list.NewIteratorImpl()); it.IsValid(); it.Next())
        texts.emplace_back(it.GetCurrent().c_str() ? it.GetCurrent().c_str() : u"");
    return texts;
}

// Starts from the empty symbol, which ListAppend turns into a list. No texts therefore give the
// empty symbol and not an empty list.
QoSymbol ListOf(std::initializer_list<const char16_t*> texts)
{
    QoSymbol list;
    for (const char16_t* text : texts)
        list.ListAppend(QoSymbol(text), true);
    return list;
}

// A group as the pending list forms it: the first record and its members, each with its subject.
QoXMLValidatorException MakeGroup(const QoSymbol& first, const QoSymbol& second)
{
    QoXMLValidatorException group(k_Schema_cvc_particle);
    group.subject = QoXMLValidatorException::SubjectValue;
    group.value = first;
    group.grouped = true;
    group.flags = QoXMLValidatorException::FlagCollected;
    // The first record becomes a member too, so a group of two has two nested records, while the
    // group's own subject stays that of the first.
    for (const QoSymbol* part : {&first, &second})
    {
        QoXMLValidatorException member(k_Schema_cvc_particle);
        member.subject = QoXMLValidatorException::SubjectValue;
        member.value = *part;
        member.flags = QoXMLValidatorException::FlagCollected | QoXMLValidatorException::FlagMember;
        group.nested.push_back(member);
    }
    return group;
}

// The pending list as text: each record by its clause ("_" for a kind-0 padding record), a group with
// its members in brackets; "!" marks a record whose flags do not fit its place.
std::u16string PendingShape(const std::vector<QoXMLValidatorException>& records)
{
    std::u16string shape;
    for (const QoXMLValidatorException& record : records)
    {
        if (!shape.empty())
            shape += u' ';
        // Padding is recognised by its kind and not by its clause, and the flag check below leaves
        // it out as well.
        shape += record.kind == 0 ? u"_" : record.clause;
        if (record.kind != 0 && record.flags != QoXMLValidatorException::FlagCollected)
            shape += u'!';
        // The grouped flag has to agree with the nested list: a group without members and members
        // under an ungrouped record are both marked.
        if (record.grouped != !record.nested.empty())
            shape += u'!';
        if (record.nested.empty())
            continue;
        shape += u'[';
        for (size_t i = 0; i < record.nested.size(); ++i)
        {
            const QoXMLValidatorException& member = record.nested[i];
            shape += (i ? u"," : u"") + std::u16string(member.clause);
            // Members carry flags 3 and the kind of their group. Two equal records give "a[a,a]";
            // a wrong flag on the second would give "a[a,a!]".
            if (member.flags != 3u || member.kind != record.kind)
                shape += u'!';
        }
        shape += u']';
    }
    return shape;
}

TEST(PendingRecordTables, KeepGroupsByKindAndClauseOfTheLastRecord)
{
    struct Step
    {
        int32_t kind;
        const char16_t* clause;
        bool merge;
    };
    struct Row
    {
        std::vector<Step> steps;
        bool asBatch; // all steps at once through KeepExceptions (merge of the first step)
        const char16_t* shape;
    };
    const int32_t K = k_Schema_cos_particle_restrict;
    const int32_t L = k_Schema_cvc_particle;
    // A record joins the last one when kind and clause agree and its own merge flag is set: "a"
    // three times gives "a", "a[a,a]", "a[a,a,a]". Only the last record is compared, so a, b, a
    // stays three records. The flag of the earlier record does not matter: false then true groups,
    // true then false does not. A merged batch with different clauses comes out with its last
    // record first, "y x".
    const Row rows[] = {
        {{{K, u"a", true}}, false, u"a"},
        {{{K, u"a", true}, {K, u"a", true}}, false, u"a[a,a]"},
        {{{K, u"a", true}, {K, u"a", true}, {K, u"a", true}}, false, u"a[a,a,a]"},
        {{{K, u"a", true}, {K, u"b", true}}, false, u"a b"},
        {{{K, u"a", true}, {L, u"a", true}}, false, u"a a"},
        {{{K, u"a", true}, {K, u"a", false}}, false, u"a a"},
        {{{K, u"a", false}, {K, u"a", true}}, false, u"a[a,a]"},
        {{{K, u"a", true}, {K, u"b", true}, {K, u"a", true}}, false, u"a b a"},
        {{{K, u"a", true}, {K, u"a", true}, {K, u"b", true}, {K, u"b", true}}, false, u"a[a,a] b[b,b]"},
        {{{K, u"x", true}, {K, u"y", true}}, true, u"y x"},
        {{{K, u"x", true}, {K, u"x", true}}, true, u"x[x,x]"},
        {{{K, u"x", false}, {K, u"x", false}}, true, u"x x"},
    };
    for (const Row& row : rows)
    {
        // Every row gets a fresh facade, because a record pending from the row before could group
        // with the first step.
        QoXMLValidator facade(nullptr, 52);
        StubValidator validator(&facade, QoSymbol());
        std::vector<QoXMLValidatorException> batch;
        for (const Step& step : row.steps)
        {
            QoXMLValidatorException record(step.kind);
            record.clause = step.clause;
            if (row.asBatch)
                batch.push_back(record);
            else
                validator.KeepException(record, step.merge);
        }
        if (row.asBatch)
            validator.KeepExceptions(batch, row.steps[0].merge);
        // The message narrows the shape character by character, which is enough because the shapes
        // are plain ASCII.
        EXPECT_EQ(PendingShape(facade.GetPendingRecords()), row.shape)
            << std::string(row.shape, row.shape + std::char_traits<char16_t>::length(row.shape));
    }
}

TEST(PendingRecordTables, TruncateShrinksOrPads)
{
    struct Row
    {
        size_t kept;
        size_t count;
        const char16_t* shape;
    };
    // Shrinking keeps the records from the front and growing adds kind-0 records at the back:
    // three cut to one leave "0", and one extended to three gives "0 _ _".
    const Row rows[] = {
        {3, 1, u"0"}, {3, 3, u"0 1 2"}, {3, 0, u""}, {1, 3, u"0 _ _"}, {0, 2, u"_ _"},
    };
    const char16_t* clauses[] = {u"0", u"1", u"2"};
    for (const Row& row : rows)
    {
        QoXMLValidator facade(nullptr, 52);
        StubValidator validator(&facade, QoSymbol());
        // The clauses differ so that the records do not group; with one clause, three errors would
        // be a single pending record. The array holds three clauses, so kept may not exceed 3.
        for (size_t i = 0; i < row.kept; ++i)
            validator.KeepError(k_XMLVC_ID, clauses[i], u"test", 1, QoXMLValidatorExceptionValue(), nullptr);
        validator.TruncateExceptionList(row.count);
        EXPECT_EQ(PendingShape(facade.GetPendingRecords()), row.shape) << row.kept << " to " << row.count;
    }
}

// Which node a record is about, when the raiser does not know it or gives a node of a fragment.
TEST(ErrorRecordNodes, FallbacksInOrder)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* child = root->AppendNewElement(u"child", nullptr);
    NodeHolder dtd = NewDocument();
    QoXMLData* declared = dtd->AppendNewElement(u"declared", nullptr);
    // The fragment shares the document's store, so a piece inside it can only be told from an
    // ordinary node by its root and not by its store.
    NodeHolder fragment(new QoXMLDataXMLDocStructFragment(document->GetStore()));
    QoXMLData* inFragment = fragment->AppendNewElement(u"piece", nullptr);
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());
    // The marker says that the raiser does not know the node, and the record then looks for one. A
    // null pointer says that there is none, and that is kept as it is.
    QoXMLData* marker = GetUnknownNodeMarker();
    const QoSymbol declaration = MakeDeclaration(declared);
    // Every source leads to a different node, the item to child, the validator to root and the
    // component to declared, so the result tells which source was used.
    const QoInfoset_InformationItem childItem = QoInfoset_InformationItem::MakeElementItem(child, nullptr);

    struct Row
    {
        QoXMLData* given;
        bool withItem;
        QoXMLData* current;
        bool withDeclaration;
        QoXMLData* expected;
        const char* what;
    };
    // A fragment's node is treated like the marker. Leaving out one source after another shows the
    // order: the item gives child, without it the validator gives root, without that the component
    // gives declared, and with nothing left the result is null.
    const Row rows[] = {
        {root, true, root, true, root, "an ordinary node stays"},
        {nullptr, true, root, true, nullptr, "no node stays none"},
        {marker, true, root, true, child, "the item's owner comes first"},
        {inFragment, true, root, true, child, "a fragment's node: the item"},
        {marker, false, root, true, root, "then the validator's node"},
        {inFragment, false, root, false, root, "a fragment's node: the validator"},
        {marker, false, nullptr, true, declared, "then a DTD component's node"},
        {marker, false, nullptr, false, nullptr, "else none, never the marker"},
    };
    for (const Row& row : rows)
    {
        // The stub's current node stands for the place that a real run has reached.
        validator.current = row.current;
        const QoXMLValidatorException record(k_XMLVC_ElementValid, u"test", 1, u"1",
                                             QoXMLValidatorExceptionValue(), &validator,
                                             row.withItem ? childItem : QoInfoset_InformationItem(),
                                             row.given, row.withDeclaration ? declaration : QoSymbol());
        EXPECT_EQ(record.node, row.expected) << row.what;
    }
}

// Which document a record lies in, when the raiser gives none.
TEST(ErrorRecordDocuments, FromComponentItemNodeOrValidator)
{
    NodeHolder document = NewDocument();
    document->GetStore()->SetSourceURL(u"file:///instance.xml");
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* attribute = root->AppendNewAttribute(u"a", u"v");
    NodeHolder other = NewDocument();
    other->GetStore()->SetSourceURL(u"file:///other.xml");
    QoXMLData* otherElement = other->AppendNewElement(u"x", nullptr);

    // This entity has both URIs, and the rows expect the document URI, so a component is not
    // located by its base here.
    const QoSymbol ownEntity = MakeEntity(nullptr, u"file:///base.dtd", u"file:///grammar.dtd");
    const QoSymbol validatorEntity = MakeEntity(nullptr, nullptr, u"file:///validated.xml");
    // The declaration has no node, so its location can come only from the entity set on the next
    // line.
    QoSymbol declaration = MakeDeclaration(nullptr);
    QoXMLVal_ValidationComponent(declaration).GetComponent()->SetEntity(ownEntity);
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, validatorEntity);
    // A validator without an entity has no document of its own, which makes the last row end with
    // no location.
    StubValidator bare(&facade, QoSymbol());

    struct Row
    {
        QoSymbol component;
        QoInfoset_InformationItem item;
        QoXMLData* node;
        QoXMLValidatorImpl* raiser;
        const char16_t* expected;
        const char* what;
    };
    // The sources are tried in the order component, item, node, validator. The first four rows
    // also fill in a node and a validator that lead elsewhere, so a wrong order would show up as
    // another URI.
    const Row rows[] = {
        {declaration,
         {},
         otherElement,
         &validator,
         u"file:///grammar.dtd",
         "a component: its entity's document"},
        {ownEntity, {}, otherElement, &validator, u"file:///grammar.dtd", "an entity: its own document"},
        {{},
         QoInfoset_InformationItem::MakeElementItem(root, nullptr),
         otherElement,
         &validator,
         u"file:///instance.xml",
         "an element item: its document"},
        {{},
         QoInfoset_InformationItem::FromAttributeNode(attribute),
         otherElement,
         &validator,
         u"file:///instance.xml",
         "an attribute item: its element's document"},
        {{}, {}, otherElement, &validator, u"file:///other.xml", "the node's store"},
        {{}, {}, nullptr, &validator, u"file:///validated.xml", "the validator's document"},
        {{}, {}, nullptr, &bare, nullptr, "nothing known"},
    };
    for (const Row& row : rows)
    {
        // The record is filled field by field, so that the location comes from the explicit call
        // below.
        QoXMLValidatorException record(k_XMLVC_ID);
        record.component = row.component;
        record.item = row.item;
        record.node = row.node;
        record.validator = row.raiser;
        record.ResolveDocumentLocation();
        if (row.expected == nullptr)
            EXPECT_TRUE(record.documentLocation.IsNull()) << row.what;
        else
            EXPECT_TRUE(record.documentLocation.EqualsText(row.expected)) << row.what;
    }
}

TEST(ErrorRecordComponents, RaisedWithoutNodeAndWithTheirCauses)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    const QoSymbol entity = MakeEntity(nullptr, nullptr, u"file:///schema.xsd");
    // The declaration has a node and the validator a current one, so a null node in the record
    // shows that neither was consulted and not that nothing was found.
    QoSymbol declaration = MakeDeclaration(root);
    QoXMLVal_ValidationComponent(declaration).GetComponent()->SetEntity(entity);
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());
    validator.current = root;

    // The component form resolves no node, only the document.
    const QoXMLValidatorException plain = CatchRecord(
        [&]
        {
            RaiseComponentError(k_Schema_cos_nonambig, u"test", 1, u"", QoXMLValidatorExceptionValue(),
                                &validator, declaration);
        });
    EXPECT_EQ(plain.node, nullptr);
    EXPECT_EQ(plain.item.GetNode(), nullptr);
    EXPECT_TRUE(plain.component.IsSame(declaration));
    EXPECT_TRUE(plain.documentLocation.EqualsText(u"file:///schema.xsd"));
    // Nothing was pending, so the record nests only the copy of itself.
    EXPECT_EQ(KindsOf(plain.nested), (std::vector<int32_t>{k_Schema_cos_nonambig}));

    // A caught record joins the pending records (in its group) and travels inside the new one, before
    // the new record's copy of itself.
    validator.KeepError(k_Schema_rcase_Recurse, u"2", u"test", 2, QoXMLValidatorExceptionValue(), nullptr);
    const QoXMLValidatorException caught(k_Schema_rcase_Recurse, u"test", 3, u"2",
                                         QoXMLValidatorExceptionValue(), &validator, root);
    const QoXMLValidatorException raised = CatchRecord(
        [&]
        {
            CollectAndRaiseComponentError(caught, k_Schema_derivation_ok_restriction, u"test", 4, u"5",
                                          QoXMLValidatorExceptionValue(), &validator, declaration);
        });
    // Fatal, because the lines below index into this list. The two rcase records count as one
    // entry, followed by the copy of the new record.
    ASSERT_EQ(KindsOf(raised.nested),
              (std::vector<int32_t>{k_Schema_rcase_Recurse, k_Schema_derivation_ok_restriction}));
    EXPECT_TRUE(raised.nested[0].grouped);
    EXPECT_EQ(raised.nested[0].nested.size(), 2u);
    EXPECT_EQ(raised.nested[0].nested[1].sourceLine, 3);
    EXPECT_EQ(raised.nested[1].flags, 1u);
    EXPECT_TRUE(facade.GetPendingRecords().empty());

    // Kept rather than thrown: the record lies in the document its component's entity is based on.
    const QoSymbol based = MakeEntity(nullptr, u"file:///based.xsd", u"file:///unused.xsd");
    // Replaces the entity from above by one with both URIs. KeepComponentError takes the base,
    // unlike ResolveDocumentLocation, which takes the document URI.
    QoXMLVal_ValidationComponent(declaration).GetComponent()->SetEntity(based);
    validator.KeepComponentError(k_Schema_cos_nonambig, u"1", u"test", 5, QoXMLValidatorExceptionValue(),
                                 declaration);
    validator.KeepComponentError(k_Schema_cos_nonambig, u"1", u"test", 6, QoXMLValidatorExceptionValue(),
                                 declaration);
    // Both calls have the same kind and clause, so the second joins the first and one pending
    // record remains.
    ASSERT_EQ(facade.GetPendingRecords().size(), 1u);
    const QoXMLValidatorException& kept = facade.GetPendingRecords()[0];
    EXPECT_TRUE(kept.grouped);
    EXPECT_EQ(kept.node, nullptr);
    EXPECT_TRUE(kept.documentLocation.EqualsText(u"file:///based.xsd"));
}

// A raise nests what was pending, then its own copy; each level of re-raising keeps that shape.
TEST(ErrorRecordRaising, NestingAcrossLevels)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* child = root->AppendNewElement(u"child", nullptr);
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());

    struct Row
    {
        std::vector<int32_t> pending;
        std::vector<int32_t> nested;
    };
    // The last row keeps the same error twice. They merge while pending, so the raised record
    // nests one ID entry and then its own copy.
    const Row rows[] = {
        {{}, {k_XMLVC_ElementValid}},
        {{k_XMLVC_ID}, {k_XMLVC_ID, k_XMLVC_ElementValid}},
        {{k_XMLVC_ID, k_XMLVC_IDREF}, {k_XMLVC_ID, k_XMLVC_IDREF, k_XMLVC_ElementValid}},
        {{k_XMLVC_ID, k_XMLVC_ID}, {k_XMLVC_ID, k_XMLVC_ElementValid}}, // one group
    };
    for (const Row& row : rows)
    {
        // Clause and kind decide the grouping; with the empty clause for all of them, only equal
        // neighbouring kinds merge.
        for (const int32_t kind : row.pending)
            validator.KeepError(kind, u"", u"test", 1, QoXMLValidatorExceptionValue(), nullptr);
        const QoXMLValidatorException raised = CatchRecord(
            [&]
            {
                RaiseValidationError(k_XMLVC_ElementValid, u"test", 2, u"", QoXMLValidatorExceptionValue(),
                                     &validator, QoInfoset_InformationItem::MakeElementItem(child, nullptr),
                                     GetUnknownNodeMarker());
            });
        EXPECT_EQ(KindsOf(raised.nested), row.nested);
        EXPECT_EQ(raised.node, child);
        // The last nested record is the copy of the raised one; it carries flags 1, since it
        // stands by itself and is not a member of a group.
        EXPECT_EQ(raised.nested.back().flags, 1u);
        // Also what the next row needs, since all rows share one facade and leftovers would appear
        // among its causes.
        EXPECT_TRUE(facade.GetPendingRecords().empty());

        // Re-raised for an enclosing node and again for an item: the causes stay as they were.
        const QoXMLValidatorException forNode =
            CatchRecord([&] { RethrowForNode(raised, &validator, GetUnknownNodeMarker()); });
        // The marker gives no new node, so the record keeps the child that it already had.
        EXPECT_EQ(forNode.node, child);
        // Re-raising adds no second copy of the record; otherwise the list would grow by one at
        // each level.
        EXPECT_EQ(KindsOf(forNode.nested), row.nested);
        const QoXMLValidatorException forItem = CatchRecord(
            [&]
            { RethrowForItem(forNode, QoInfoset_InformationItem::MakeElementItem(root, nullptr), nullptr); });
        // The new item belongs to root, and the record now points there instead of to child.
        EXPECT_EQ(forItem.node, root);
        EXPECT_EQ(KindsOf(forItem.nested), row.nested);

        // The facade keeps the outermost record whole.
        facade.RecordException(forItem, false);
        // Index 0 has to be this row's record, although earlier rows recorded theirs on the same
        // facade.
        EXPECT_EQ(KindsOf(facade.GetErrorList()[0].nested), row.nested);
    }
}

TEST(ErrorRecordSubjects, CollectedFromTheRecordAndItsGroup)
{
    const QoSymbol three = ListOf({u"a", u"b", u"c"});
    // The last number is what CollectSubjects returns without a list to fill: 1 when there is
    // something to collect and 0 when not. It is no count of parts, as the three-part detail also
    // answers 1.
    struct Row
    {
        QoXMLValidatorException record;
        bool force;
        std::vector<std::u16string> collected;
        uint64_t withoutList;
        const char* what;
    };
    QoXMLValidatorException none(k_XMLVC_ID);
    QoXMLValidatorException single(k_XMLVC_ID);
    single.subject = QoXMLValidatorException::SubjectValue;
    single.value = QoSymbol(u"v");
    QoXMLValidatorException detail(k_XMLVC_ID);
    detail.subject = QoXMLValidatorException::SubjectDetail;
    detail.detail = three;
    QoXMLValidatorException emptyPart = single;
    emptyPart.value = QoSymbol();
    QoXMLValidatorException unknownSelector = single;
    // A value that selects no known field; it must yield nothing, even though the record has a
    // value.
    unknownSelector.subject = 9;
    const QoXMLValidatorException group = MakeGroup(QoSymbol(u"g1"), QoSymbol(u"g2"));
    // The first member holds a list of two. The group's own value is then reset to a single text,
    // so the list is found only in the member, and it alone makes the group yield nothing.
    QoXMLValidatorException groupOfLists = MakeGroup(ListOf({u"x", u"y"}), QoSymbol(u"z"));
    groupOfLists.value = QoSymbol(u"own");

    // With force set only a part that is itself a list is spread: the detail still gives a, b, c,
    // while the single value and the group of single values give nothing.
    const Row rows[] = {
        {none, false, {}, 0, "no subject"},
        {single, false, {u"v"}, 1, "one part"},
        {single, true, {}, 0, "one part, forced: spread nothing"},
        {emptyPart, false, {}, 0, "an empty part"},
        {unknownSelector, false, {}, 0, "an unknown selector"},
        {detail, false, {u"a", u"b", u"c"}, 1, "a list"},
        {detail, true, {u"a", u"b", u"c"}, 1, "a list, forced"},
        {group, false, {u"g1", u"g2"}, 1, "a group: its members' parts"},
        {group, true, {}, 0, "a group, forced: spread nothing"},
        {groupOfLists, false, {}, 0, "a member with a list: none at all"},
    };
    for (const Row& row : rows)
    {
        QoSymbol list;
        const uint64_t count = row.record.CollectSubjects(&list, row.force);
        EXPECT_EQ(TextsOf(list), row.collected) << row.what;
        // The returned count must agree with what was appended, including 0 when nothing was.
        EXPECT_EQ(count, row.collected.size()) << row.what;
        EXPECT_EQ(row.record.CollectSubjects(nullptr, row.force), row.withoutList) << row.what;
    }

    // Members that carry lists are spread after the record's own.
    QoXMLValidatorException listGroup = MakeGroup(QoSymbol(u"m1"), QoSymbol(u"m2"));
    listGroup.value = ListOf({u"own1", u"own2"});
    // With no subject in either member, the list in the group's own value is what gets collected,
    // and the count is 2.
    listGroup.nested[0].subject = QoXMLValidatorException::SubjectNone;
    listGroup.nested[1].subject = QoXMLValidatorException::SubjectNone;
    QoSymbol list;
    EXPECT_EQ(listGroup.CollectSubjects(&list, false), 2u);
    EXPECT_EQ(TextsOf(list), (std::vector<std::u16string>{u"own1", u"own2"}));
    EXPECT_TRUE(QoXMLValidatorException::IsCollection(three));
    EXPECT_FALSE(QoXMLValidatorException::IsCollection(QoSymbol(u"a")));
    EXPECT_FALSE(QoXMLValidatorException::IsCollection(QoSymbol()));
}

TEST(ErrorRecordSubjects, AnalysisWalksPartsThenNestedRecords)
{
    QoXMLValidatorException record(k_Schema_cvc_enumeration_valid);
    record.subject = QoXMLValidatorException::SubjectValue;
    record.value = ListOf({u"one", u"two", u"three"});
    record.detail = QoSymbol(u"kept");
    // Not a group, so the two nested records are causes to be walked in their own right and not
    // members that stand for the parts.
    record.grouped = false;
    record.nested.push_back(QoXMLValidatorException(k_XMLVC_ID));
    record.nested.push_back(QoXMLValidatorException(k_XMLVC_IDREF));

    std::vector<std::u16string> parts;
    std::vector<int32_t> kinds;
    // The iterator first gives one copy of the record for each part of its subject, with value set
    // to that part, and then the nested records: one, two, three, then ID and IDREF.
    for (QoXMLValidatorExceptionAnalysisIterator it = NewAnalysisIterator(record); it.IsValid(); it.Next())
    {
        const QoXMLValidatorException& current = it.Current();
        kinds.push_back(current.kind);
        // The nested records have other kinds; the checks below are about the copies made for the
        // parts.
        if (current.kind != record.kind)
            continue;
        parts.emplace_back(current.value.c_str());
        // A copy looks like a member of a group: flags 3, no nested records and not grouped. Its
        // other fields, such as detail, come from the record unchanged.
        EXPECT_EQ(current.flags, 3u);
        EXPECT_TRUE(current.nested.empty());
        EXPECT_FALSE(current.grouped);
        EXPECT_TRUE(current.detail.EqualsText(u"kept"));
    }
    EXPECT_EQ(parts, (std::vector<std::u16string>{u"one", u"two", u"three"}));
    EXPECT_EQ(kinds, (std::vector<int32_t>{k_Schema_cvc_enumeration_valid, k_Schema_cvc_enumeration_valid,
                                           k_Schema_cvc_enumeration_valid, k_XMLVC_ID, k_XMLVC_IDREF}));

    // A single subject spreads nothing: only the nested records are walked; at the end, and on a null
    // iterator, the current record is the shared empty one.
    record.value = QoSymbol(u"one");
    QoXMLValidatorExceptionAnalysisIterator it = NewAnalysisIterator(record);
    EXPECT_EQ(it.Current().kind, k_XMLVC_ID);
    it.Next();
    it.Next();
    EXPECT_FALSE(it.IsValid());
    // The two steps before have used up both nested records. One more step past the end must do no
    // harm, and Current still has to give a valid reference.
    it.Next();
    // Compared by address, since it must be the shared empty record itself and not merely an equal
    // one.
    EXPECT_EQ(&it.Current(), &QoXMLValidatorException::GetEmpty());
    const QoXMLValidatorExceptionAnalysisIterator none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Current().kind, 0);
}

// In a run that keeps the entities of its symbol space, an error withdraws the ones no document marked.
TEST(ErrorRecordEntities, AnErrorOfAKeepingRunWithdrawsUnmarkedEntities)
{
    struct Row
    {
        uint32_t runFlags;
        bool throughRecord;
        std::vector<std::u16string> remaining;
        size_t withdrawn;
    };
    // Without the flag an error leaves both entities registered. With it the unmarked one goes,
    // whether the error is thrown or recorded directly.
    const Row rows[] = {
        {0, false, {u"file:///kept.xsd", u"file:///loose.xsd"}, 0},
        {QoXMLValidatorImpl::FlagKeepEntities, false, {u"file:///kept.xsd"}, 1},
        {QoXMLValidatorImpl::FlagKeepEntities, true, {u"file:///kept.xsd"}, 1},
    };
    for (const Row& row : rows)
    {
        QoXMLValidator facade(nullptr, 52);
        StubValidator validator(&facade, QoSymbol());
        QoRefHandle<QoXMLValidatorSymbolSpaceImpl>& space = facade.GetRootSymbolSpace();
        const QoSymbol kept = MakeEntity(nullptr, nullptr, u"file:///kept.xsd");
        // The mark is what protects an entity; the second one is registered without it and is
        // otherwise built the same way.
        QoXMLVal_entity(kept).GetImpl()->SetMark(true);
        space->RegisterEntity(QoSymbol(u"file:///kept.xsd"), kept);
        space->RegisterEntity(QoSymbol(u"file:///loose.xsd"),
                              MakeEntity(nullptr, nullptr, u"file:///loose.xsd"));
        validator.SetFlags(row.runFlags);

        if (row.throughRecord)
        {
            QoXMLValidatorException record(k_XMLVC_ID);
            // RecordException is called on the facade, so the run and its flags can be found only
            // through the validator named in the record.
            record.validator = &validator;
            facade.RecordException(record, true);
        }
        else
        {
            const QoXMLValidatorException raised = CatchRecord(
                [&] {
                    RaiseValidationError(k_XMLVC_ID, u"test", 1, u"", QoXMLValidatorExceptionValue(),
                                         &validator, nullptr);
                });
            EXPECT_EQ(raised.kind, k_XMLVC_ID);
        }
        std::vector<std::u16string> remaining;
        // Asked in the order in which the rows list the locations, so the two vectors can be
        // compared directly.
        for (const char16_t* location : {u"file:///kept.xsd", u"file:///loose.xsd"})
        {
            if (!space->FindEntity(QoSymbol(location)).IsNull())
                remaining.emplace_back(location);
        }
        EXPECT_EQ(remaining, row.remaining);
        // Fatal, because the block below reads the entry at index 0.
        ASSERT_EQ(facade.GetWithdrawnEntities().GetCount(), row.withdrawn);
        if (row.withdrawn == 1)
        {
            // The entity is not simply dropped: it moves to the facade's withdrawn list and can
            // still be read there, document URI included.
            const QoXMLVal_entityImpl* gone =
                QoXMLVal_entity(facade.GetWithdrawnEntities().VectorGetAt(0)).GetImpl();
            ASSERT_NE(gone, nullptr);
            EXPECT_TRUE(gone->documentURI.EqualsText(u"file:///loose.xsd"));
        }
    }
}
} // namespace exceptiontest

// Subject 5 hands the record's information item out as a wrapper symbol and takes one back.
TEST(ErrorRecordSubjects, TheItemTravelsAsAWrapperSymbol)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* attribute = root->AppendNewAttribute(u"a", u"v");

    QoXMLValidatorException record(k_XMLVC_ID);
    record.subject = QoXMLValidatorException::SubjectItem;
    record.item = QoInfoset_InformationItem::MakeElementItem(root, nullptr);
    QoSymbol part;
    record.GetSubject(part);
    ASSERT_FALSE(part.IsNull());
    // The item is compared after unwrapping, so equality of the items counts and not identity of
    // the wrapper.
    EXPECT_EQ(QoInfoset_InformationItem::FromSymbol(part), record.item);

    QoSymbol other;
    QoInfoset_WrapperSymbolImpl::Create(other, QoInfoset_InformationItem::FromAttributeNode(attribute));
    record.SetSubject(other);
    // The selector still says item, so SetSubject replaces the record's item and the element from
    // before is gone.
    EXPECT_EQ(record.item.GetNode(), attribute);
    // The empty symbol clears the item.
    record.SetSubject(QoSymbol());
    EXPECT_EQ(record.item.GetNode(), nullptr);
    // The symbol still holds the wrapper of the first call, so reading the cleared subject has to
    // overwrite it; a stale wrapper would give root back.
    record.GetSubject(part);
    EXPECT_EQ(QoInfoset_InformationItem::FromSymbol(part).GetNode(), nullptr);
}
