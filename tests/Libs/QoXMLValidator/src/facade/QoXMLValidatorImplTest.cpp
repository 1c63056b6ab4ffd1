/*
 * Checks how validators, their owning facade and raised error records work together. A validator
 * queues errors and warnings in its facade; a raise moves the queued errors into the thrown
 * record, which the helpers below catch and hand back as a copy for inspection. The later cases
 * follow how a record gets its node, validator and document location, both on the first raise and
 * on a rethrow. Others cover the nesting limit, the link between validator and owner when either
 * ends first, and the callbacks a document store makes into a validator. Declaration order in the
 * test bodies matters, because locals end in reverse order.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/QoXMLValidator/src/facade/QoXMLValidatorTestSupport.h"
#include "tests/support/NodeHolder.h"

namespace
{
// Raises at the given depth below the current one, or returns.
void Descend(QoXMLValidatorImpl& validator, int levels)
{
    // The guard lives until the frame ends, so the deeper calls run while it is held:
    // Descend(validator, 3) has three guards alive at once, released innermost first on return or
    // unwinding.
    QoXMLValidatorImpl::DepthGuard guard(validator);
    // The first guard is taken before this check, so a count of 1 means one level and no
    // recursion.
    if (levels > 1)
        Descend(validator, levels - 1);
}

// Runs a raising function and returns the caught record by value, so the caller can examine it
// after the handler has ended. It takes a plain function pointer, so a lambda passed here must
// capture nothing; validator and node travel as arguments instead.
QoXMLValidatorException Catch(void (*raise)(QoXMLValidatorImpl*, QoXMLData*), QoXMLValidatorImpl* validator,
                              QoXMLData* node)
{
    try
    {
        raise(validator, node);
    }
    catch (const QoXMLValidatorException& caught)
    {
        return caught;
    }
    // ADD_FAILURE marks the test failed without leaving the function, which the fatal assertions
    // cannot do here because they need a void return type. The caller then goes on with a default
    // record.
    ADD_FAILURE() << "nothing was raised";
    return QoXMLValidatorException();
}

// Has the signature Catch expects, so tests can pass it directly. Its clause "1" is what later
// shows up at the end of the reported condition name.
void RaiseElementError(QoXMLValidatorImpl* validator, QoXMLData* node)
{
    RaiseValidationError(k_XMLVC_ElementValid, u"test", 1, u"1", QoXMLValidatorExceptionValue(), validator,
                         node);
}

// Looks one level deep only and keeps the order of the nested records, so a single comparison
// checks both their number and their sequence.
std::vector<uint32_t> NestedFlags(const QoXMLValidatorException& record)
{
    std::vector<uint32_t> flags;
    for (const QoXMLValidatorException& nested : record.nested)
        flags.push_back(nested.flags);
    return flags;
}

std::vector<int32_t> NestedKinds(const QoXMLValidatorException& record)
{
    std::vector<int32_t> kinds;
    for (const QoXMLValidatorException& nested : record.nested)
        kinds.push_back(nested.kind);
    return kinds;
}
} // namespace

TEST(PendingRecords, SameKindAndClauseFormOneGroup)
{
    // The facade is declared before the validator, so the validator ends first and has a living
    // owner all its life.
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());
    const QoXMLValidatorExceptionValue value = QoXMLValidatorExceptionValue::Make(QoSymbol(u"v"), QoSymbol());
    validator.KeepError(k_Schema_rcase_Recurse, u"2.1", u"test", 1, value, nullptr);
    validator.KeepError(k_Schema_rcase_Recurse, u"2.1", u"test", 2, value, nullptr);
    // A fatal assertion is needed because the next line indexes the list; going on with an empty
    // one would read past its end.
    ASSERT_EQ(facade.GetPendingRecords().size(), 1u);
    // This reference is used only until the next record is kept. After that the group is fetched
    // from the list again, since a growing list may move its elements.
    const QoXMLValidatorException& group = facade.GetPendingRecords()[0];
    EXPECT_TRUE(group.grouped);
    EXPECT_EQ(group.flags, 1u);
    // Both errors move below the group and carry flags 3 there, while the group itself has flags
    // 1, the same as an ungrouped record.
    EXPECT_EQ(NestedFlags(group), (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(group.nested[0].sourceLine, 1);
    EXPECT_EQ(group.nested[1].sourceLine, 2);
    // A third match joins the existing group instead of nesting a new one: the list stays at one
    // record and the group grows from two members to three.
    validator.KeepError(k_Schema_rcase_Recurse, u"2.1", u"test", 3, value, nullptr);
    EXPECT_EQ(facade.GetPendingRecords().size(), 1u);
    EXPECT_EQ(facade.GetPendingRecords()[0].nested.size(), 3u);

    // Another clause starts a record of its own; records without merging never join.
    validator.KeepError(k_Schema_rcase_Recurse, u"2.2", u"test", 4, value, nullptr);
    // The false argument turns merging off, so two records of equal kind stay apart. With the
    // group and the clause 2.2 record that makes 1 + 1 + 2 = 4.
    validator.KeepException(QoXMLValidatorException(k_Schema_rcase_Recurse), false);
    validator.KeepException(QoXMLValidatorException(k_Schema_rcase_Recurse), false);
    ASSERT_EQ(facade.GetPendingRecords().size(), 4u);
    // Starts at 1 because index 0 is the group, the one record with nested members.
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(facade.GetPendingRecords()[i].flags, 1u);
        EXPECT_TRUE(facade.GetPendingRecords()[i].nested.empty());
    }
}

TEST(PendingRecords, KeepManyTruncateAndClear)
{
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());
    // A batch lands in reverse: ID, IDREF is passed in and IDREF, ID is found in the list. Records
    // kept one at a time stay in call order.
    validator.KeepExceptions({QoXMLValidatorException(k_XMLVC_ID), QoXMLValidatorException(k_XMLVC_IDREF)},
                             true);
    std::vector<int32_t> kinds;
    for (const QoXMLValidatorException& record : facade.GetPendingRecords())
        kinds.push_back(record.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{k_XMLVC_IDREF, k_XMLVC_ID}));

    validator.KeepException(QoXMLValidatorException(k_XMLVC_Enumeration), true);
    // The list holds IDREF, ID, Enumeration at this point, so cutting it to two drops the newest
    // record and leaves ID last.
    validator.TruncateExceptionList(2);
    ASSERT_EQ(facade.GetPendingRecords().size(), 2u);
    EXPECT_EQ(facade.GetPendingRecords()[1].kind, k_XMLVC_ID);
    // A length above the current size extends the list: two records become four, the added ones
    // being default records with kind 0.
    validator.TruncateExceptionList(4);
    ASSERT_EQ(facade.GetPendingRecords().size(), 4u);
    EXPECT_EQ(facade.GetPendingRecords()[3].kind, 0);
    validator.ClearExceptionList();
    EXPECT_TRUE(facade.GetPendingRecords().empty());
}

TEST(PendingRecords, ARaiseCarriesThemAndEmptiesTheList)
{
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());
    validator.KeepException(QoXMLValidatorException(k_XMLVC_ID), true);
    validator.KeepException(QoXMLValidatorException(k_XMLVC_IDREF), true);
    const QoXMLValidatorException raised = Catch(RaiseElementError, &validator, nullptr);
    EXPECT_EQ(raised.kind, k_XMLVC_ElementValid);
    // The pending records come first, in the order they were kept, and a copy of the raised error
    // closes the list.
    EXPECT_EQ(NestedKinds(raised), (std::vector<int32_t>{k_XMLVC_ID, k_XMLVC_IDREF, k_XMLVC_ElementValid}));
    EXPECT_EQ(raised.nested.back().flags, 1u);
    // The closing copy is taken without the pending records, so they appear once, at the top
    // level, and not again inside it.
    EXPECT_TRUE(raised.nested.back().nested.empty());
    // The raise takes the records over. If they stayed behind, the next raise would carry them a
    // second time.
    EXPECT_TRUE(facade.GetPendingRecords().empty());

    // With nothing pending, or without a validator, only the copy of itself.
    EXPECT_EQ(NestedKinds(Catch(RaiseElementError, &validator, nullptr)),
              (std::vector<int32_t>{k_XMLVC_ElementValid}));
    EXPECT_EQ(NestedKinds(Catch(RaiseElementError, nullptr, nullptr)),
              (std::vector<int32_t>{k_XMLVC_ElementValid}));

    // The facade keeps what its operation caught.
    facade.RecordException(raised, true);
    QoXMLValidatorErrorReport report;
    // The text is built from the kind's name and the clause, here XMLVC/ElementValid and 1.
    // Copying it into a string makes the comparison one of characters, not of pointers.
    EXPECT_EQ(std::u16string(facade.GetErrorReport(report, nullptr).message.c_str()),
              u"INTERNAL ERROR: No message for error condition 'XMLVC/ElementValid/1'.");
}

TEST(PendingRecords, AValidatorWithoutFacadeKeepsNothing)
{
    StubValidator validator(nullptr, QoSymbol());
    // With no facade there is no list to point to, so callers of GetExceptionList have to expect
    // null.
    EXPECT_EQ(validator.GetExceptionList(), nullptr);
    validator.KeepException(QoXMLValidatorException(k_XMLVC_ID), true);
    // With a facade this call would pad the list to three default records; without one it has
    // nothing to act on and must simply return.
    validator.TruncateExceptionList(3);
    validator.AddWarning(QoSymbol(u"w"));
    validator.RaiseWarning(k_nXInclude_warning_resource_error, u"test", 1, u"",
                           QoXMLValidatorExceptionValue(), nullptr);
    // The raise itself does not depend on an owner: the error is still thrown, with only its own
    // copy nested.
    EXPECT_EQ(NestedKinds(Catch(RaiseElementError, &validator, nullptr)),
              (std::vector<int32_t>{k_XMLVC_ElementValid}));
}

TEST(Warnings, AreKeptWithACopyOfThemselves)
{
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());
    validator.RaiseWarning(k_nXInclude_warning_resource_error, u"test", 7, u"",
                           QoXMLValidatorExceptionValue(), nullptr);
    validator.AddWarningRecords(
        {QoXMLValidatorException(k_XMLVC_ID), QoXMLValidatorException(k_XMLVC_IDREF)});
    // One raised warning plus a batch of two gives three. Unlike a batch of kept errors, this one
    // stays in the order given, so IDREF is last.
    ASSERT_EQ(facade.GetWarningRecords().size(), 3u);
    EXPECT_EQ(facade.GetWarningRecords()[0].kind, k_nXInclude_warning_resource_error);
    EXPECT_EQ(facade.GetWarningRecords()[2].kind, k_XMLVC_IDREF);
    for (const QoXMLValidatorException& record : facade.GetWarningRecords())
    {
        // The size is asserted fatally because the next two lines read element 0.
        ASSERT_EQ(record.nested.size(), 1u);
        EXPECT_EQ(record.nested[0].kind, record.kind);
        EXPECT_EQ(record.nested[0].flags, 1u);
    }
    // Warnings are held apart from errors, so three of them still leave the facade without an
    // error.
    EXPECT_FALSE(facade.HasError());

    validator.AddWarning(QoSymbol(u"duplicate declaration"));
    validator.AddWarning(QoSymbol());
    // Text warnings have a list separate from the warning records. The default symbol adds
    // nothing, so two calls leave one entry.
    EXPECT_EQ(facade.GetWarningList().GetCount(), 1u);
}

TEST(DepthGuard, AllowsTheLimitAndRaisesPastIt)
{
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());
    // Exactly 1500 nested guards are allowed; the limit itself is not an error.
    EXPECT_NO_THROW(Descend(validator, 1500));
    EXPECT_EQ(validator.GetDepth(), 0u);
    try
    {
        Descend(validator, 1501);
        ADD_FAILURE() << "level 1501 passed";
    }
    catch (const QoXMLValidatorException& caught)
    {
        // The refused level is recognised by its kind, 230, and carries an empty clause.
        EXPECT_EQ(caught.kind, 230);
        EXPECT_EQ(std::u16string(caught.clause), u"");
    }
    // Every level, the refused one too, is left again.
    EXPECT_EQ(validator.GetDepth(), 0u);
    // A guard whose constructor throws never has its destructor run, so the refused level must be
    // given back before the throw. If one level leaked, this second descent would start at 1 and
    // fail at its last step.
    EXPECT_NO_THROW(Descend(validator, 1500));
}

TEST(Fragments, IsOutsideFragmentWalksToTheRoot)
{
    NodeHolder document = NewDocument();
    QoXMLData* element = document->AppendNewElement(u"root", nullptr);
    // The fragment is built over the document's own store, so the store cannot tell the two apart;
    // only the chain of parents leads to the fragment node.
    NodeHolder xmlFragment(new QoXMLDataXMLDocStructFragment(document->GetStore()));
    // Placed two levels down, so that looking at the direct parent alone would give the wrong
    // answer.
    QoXMLData* inXML = xmlFragment->AppendNewElement(u"piece", nullptr)->AppendNewElement(u"inner", nullptr);
    NodeHolder dtdFragment(new QoXMLDataDTDDocStructFragment(document->GetStore()));
    QoXMLData* inDTD = dtdFragment->AppendNewElement(u"decl", nullptr);
    struct Row
    {
        const QoXMLData* node;
        bool outside;
        const char* what;
    };
    const Row rows[] = {
        {nullptr, true, "no node"},
        {document.get(), true, "a document"},
        {element, true, "its element"},
        {inXML, false, "in an XML fragment"},
        {xmlFragment.get(), false, "an XML fragment"},
        {inDTD, false, "in a DTD fragment"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsOutsideFragment(row.node), row.outside) << row.what;
}

TEST(ErrorNodes, ResolvedFromTheValidatorWhenUnknownOrInAFragment)
{
    NodeHolder document = NewDocument();
    // Gives the store a URL so that the location filled into a raised record can be checked below.
    document->GetStore()->SetSourceURL(u"file:///doc.xml");
    QoXMLData* element = document->AppendNewElement(u"root", nullptr);
    NodeHolder fragment(new QoXMLDataXMLDocStructFragment(document->GetStore()));
    QoXMLData* inFragment = fragment->AppendNewElement(u"piece", nullptr);
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());
    // The marker means that the raiser does not know the node, while null means that there is
    // none. The first makes the validator's current node be looked up, the second is left as it
    // is.
    QoXMLData* marker = GetUnknownNodeMarker();
    struct Row
    {
        QoXMLData* given;
        QoXMLData* current;
        QoXMLData* expected;
        const char* what;
    };
    // Each row gives the node passed to the raise, the validator's current node and the expected
    // result. The fourth row uses the document as current node, to show that an ordinary node is
    // not overridden.
    const Row rows[] = {
        {marker, element, element, "unknown: the validator's node"},
        {marker, nullptr, nullptr, "unknown and no node under work"},
        {inFragment, element, element, "a fragment's node is replaced"},
        {element, document.get(), element, "an ordinary node stays"},
        {nullptr, element, nullptr, "no node stays none"},
    };
    for (const Row& row : rows)
    {
        validator.current = row.current;
        // The lambda captures nothing and so converts to the function pointer Catch takes. The
        // row's node is passed through as the last argument.
        const QoXMLValidatorException raised = Catch(
            [](QoXMLValidatorImpl* v, QoXMLData* n)
            { RaiseValidationError(k_XMLVC_ID, u"test", 1, u"", QoXMLValidatorExceptionValue(), v, n); },
            &validator, row.given);
        EXPECT_EQ(raised.node, row.expected) << row.what;
        // The marker is a placeholder and must not reach a handler, even when the lookup ends with
        // no node at all.
        EXPECT_NE(raised.node, marker) << row.what;
        // Rows that end without a node have no store to take a location from, so the URL is
        // checked only where the element is expected.
        if (row.expected == element)
        {
            EXPECT_TRUE(raised.documentLocation.EqualsText(u"file:///doc.xml")) << row.what;
        }
    }
}

TEST(ErrorNodes, RethrowKeepsOrReplacesTheNode)
{
    NodeHolder document = NewDocument();
    QoXMLData* first = document->AppendNewElement(u"first", nullptr);
    QoXMLData* second = document->AppendNewElement(u"second", nullptr);
    QoXMLValidator facade(nullptr, 52);
    StubValidator original(&facade, QoSymbol());
    StubValidator other(&facade, QoSymbol());

    QoXMLValidatorException caught(k_XMLVC_ID, u"test", 1, u"", QoXMLValidatorExceptionValue(), &original,
                                   first);
    caught.nested.push_back(QoXMLValidatorException(k_XMLVC_IDREF)); // no validator
    // The nested entries differ in one point: the first has no validator, this one has the
    // original. The rethrow fills in the first and leaves this one alone.
    caught.nested.push_back(caught);                                 // its own
    struct Row
    {
        QoXMLData* given;
        QoXMLData* expected;
    };
    // The caught record already has a validator, so the marker keeps its node, first, while a real
    // node such as second replaces it.
    const Row rows[] = {{GetUnknownNodeMarker(), first}, {second, second}};
    for (const Row& row : rows)
    {
        try
        {
            RethrowForNode(caught, &other, row.given);
        }
        catch (const QoXMLValidatorException& again)
        {
            EXPECT_EQ(again.node, row.expected);
            // The outer record takes the rethrowing validator even though it already had one;
            // nested records take it only where theirs was missing.
            EXPECT_EQ(again.validator, &other);
            EXPECT_EQ(again.nested[0].validator, &other);
            EXPECT_EQ(again.nested[1].validator, &original);
        }
    }
    // A record that had no validator takes the given node, even the marker, which then resolves.
    QoXMLValidatorException bare(k_XMLVC_ID);
    // The record has a node but no validator, so its node is not kept. The marker replaces it and
    // resolves to the current node of the other validator, giving second instead of first.
    bare.node = first;
    other.current = second;
    try
    {
        RethrowForNode(bare, &other, GetUnknownNodeMarker());
    }
    catch (const QoXMLValidatorException& again)
    {
        EXPECT_EQ(again.node, second);
    }
}

TEST(ErrorDocuments, FromTheValidatorsEntityWhenTheNodeHasNone)
{
    // Declared before the facade and validator, so the entity outlives both.
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, nullptr, QoSymbol(u"file:///schema.xsd"));
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, entity);
    EXPECT_TRUE(validator.GetEntity().IsSame(entity));
    EXPECT_EQ(entity.GetRefCount(), 1u);
    // No node is passed, so there is no store to ask for a URL and the location comes from the
    // validator's entity.
    const QoXMLValidatorException raised = Catch(RaiseElementError, &validator, nullptr);
    EXPECT_TRUE(raised.documentLocation.EqualsText(u"file:///schema.xsd"));
    // A location the raiser gives is kept.
    try
    {
        // The last argument names the document outright and takes precedence over the entity's
        // URL, which would otherwise be used for the missing node.
        RaiseValidationError(k_XMLVC_ID, u"test", 1, u"", QoXMLValidatorExceptionValue(), &validator, nullptr,
                             QoSymbol(), QoSymbol(), QoSymbol(u"file:///given.xml"));
    }
    catch (const QoXMLValidatorException& caught)
    {
        EXPECT_TRUE(caught.documentLocation.EqualsText(u"file:///given.xml"));
    }
}

// Validators belong to the pool and outlive the facades on their users' stacks: a facade that ends
// leaves its validators without owner, and what they then report goes nowhere instead of into freed
// memory.
TEST(ValidatorOwner, AnEndedFacadeOwnsNothing)
{
    // Both validators are declared outside the inner block so that they outlive the facades
    // created in it.
    StubValidator validator(nullptr, QoSymbol());
    StubValidator other(nullptr, QoSymbol());
    {
        QoXMLValidator facade(nullptr, 52);
        validator.SetOwner(&facade);
        other.SetOwner(&facade);
        QoXMLValidator next(nullptr, 52);
        // Changing owner has to detach the validator from the first facade too, so that it is tied
        // to the new one alone.
        other.SetOwner(&next); // handed to another facade, as the pool does on each request
        validator.KeepException(QoXMLValidatorException(k_XMLVC_ID), true);
        EXPECT_EQ(facade.GetPendingRecords().size(), 1u);
        EXPECT_EQ(other.GetOwner(), &next);
    }
    // Both facades have ended here, and each must have cleared the owner of the validators it
    // still held.
    EXPECT_EQ(validator.GetOwner(), nullptr);
    EXPECT_EQ(other.GetOwner(), nullptr);
    validator.KeepException(QoXMLValidatorException(k_XMLVC_ID), true);
    validator.AddWarning(QoSymbol(u"w"));
    EXPECT_EQ(NestedKinds(Catch(RaiseElementError, &validator, nullptr)),
              (std::vector<int32_t>{k_XMLVC_ElementValid}));

    // A validator that ends first leaves its facade without a stale entry.
    QoXMLValidator facade(nullptr, 52);
    {
        // Ends at the closing brace while its facade lives on, so it has to remove itself from the
        // facade's list.
        StubValidator shortLived(&facade, QoSymbol());
        EXPECT_EQ(shortLived.GetOwner(), &facade);
    }
    // The facade was declared after this validator and so ends first, walking its validators to
    // detach them. A leftover entry for the short-lived one would be touched then.
    validator.SetOwner(&facade);
}

TEST(ErrorNodes, RethrowForAnItemTakesItsNodeAndDocument)
{
    NodeHolder document = NewDocument();
    document->GetStore()->SetSourceURL(u"file:///items.xml");
    QoXMLData* element = document->AppendNewElement(u"root", nullptr);
    NodeHolder other = NewDocument();
    other->GetStore()->SetSourceURL(u"file:///other.xml");
    QoXMLData* earlier = other->AppendNewElement(u"x", nullptr);
    QoXMLValidator facade(nullptr, 52);
    StubValidator validator(&facade, QoSymbol());

    // Built without a validator, so the location can only come from the node's store, which is
    // that of the other document.
    const QoXMLValidatorException caught(k_Schema_cvc_elt, u"test", 1, u"1", QoXMLValidatorExceptionValue(),
                                         nullptr, earlier);
    EXPECT_TRUE(caught.documentLocation.EqualsText(u"file:///other.xml"));
    try
    {
        // The item's node replaces the earlier one and the location is worked out anew, from
        // other.xml to items.xml. Keeping the old location would pair a node with a document it is
        // not in.
        RethrowForItem(caught, QoInfoset_InformationItem::MakeElementItem(element, nullptr), &validator);
    }
    catch (const QoXMLValidatorException& again)
    {
        EXPECT_EQ(again.node, element);
        EXPECT_EQ(again.item.GetNode(), element);
        EXPECT_EQ(again.validator, &validator);
        EXPECT_TRUE(again.documentLocation.EqualsText(u"file:///items.xml"));
    }
    // Without an item the record only gains the validator.
    try
    {
        RethrowForItem(caught, QoInfoset_InformationItem(), &validator);
    }
    catch (const QoXMLValidatorException& again)
    {
        EXPECT_EQ(again.node, earlier);
        EXPECT_EQ(again.validator, &validator);
        EXPECT_TRUE(again.documentLocation.EqualsText(u"file:///other.xml"));
    }
}

namespace
{
// A validator that lets document stores reach it, as the DTD validator does.
class InfosetTargetValidator : public StubValidator
{
public:
    InfosetTargetValidator(QoXMLValidator* facade, const QoSymbol& entity) : StubValidator(facade, entity)
    {
        // Without a target the callbacks have nothing to forward to and answer null, as the
        // untargeted validator below shows even though its current node is set.
        SetInfosetTarget(this);
    }
};
} // namespace

// A document store keeps the pool validator's callback object after the facade that validated the
// document is gone; the callbacks then answer neutrally instead of reading the freed facade.
TEST(InfosetCallbacks, ForwardToTheValidatorAndItsOwnerWhileThereIsOne)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    StubValidator untargeted(nullptr, QoSymbol());
    untargeted.current = root;
    EXPECT_EQ(untargeted.GetInfoset().GetTarget(), nullptr);
    EXPECT_EQ(untargeted.GetInfoset().GetCurrentNode(), nullptr);

    InfosetTargetValidator validator(nullptr, QoSymbol());
    validator.current = root;
    // The store holds a pointer to an object inside the validator, so the validator must outlive
    // that link or the link must be cut first.
    document->GetStore()->SetValidator(&validator.GetInfoset());
    {
        QoXMLValidator facade(nullptr, 52);
        validator.SetOwner(&facade);
        facade.PushBaseLocation(QoSymbol(u"file:///base.xml"));
        // The current node comes from the validator itself, so it is the same before and after the
        // facade ends. The base location and root symbol space are read through the owner.
        EXPECT_EQ(document->GetStore()->GetInfosetValidator()->GetCurrentNode(), root);
        EXPECT_TRUE(validator.GetInfoset().GetBaseLocation().EqualsText(u"file:///base.xml"));
        EXPECT_EQ(validator.GetInfoset().GetRootSymbolSpace(), facade.GetRootSymbolSpace().GetPointer());
    }
    EXPECT_EQ(document->GetStore()->GetInfosetValidator()->GetCurrentNode(), root);
    // The owner is gone, so the answers that came from it turn into a null symbol here and a null
    // pointer below.
    EXPECT_TRUE(validator.GetInfoset().GetBaseLocation().IsNull());
    EXPECT_EQ(validator.GetInfoset().GetRootSymbolSpace(), nullptr);
    // The validator was declared after the document and ends before it, so the store's pointer is
    // cleared here; otherwise the document would be torn down holding a dangling one.
    document->GetStore()->SetValidator(nullptr);
}
