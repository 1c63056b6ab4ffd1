// The symbol that stands for a data node in validation records, and the reference accessors that
// every validation component answers (DTD components with the empty symbol).

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"

#include <gtest/gtest.h>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/support/NodeHolder.h"

// Two kinds of symbol handle are tested here. The first test builds symbols over document nodes
// and checks that equality rests on the node: two separately created symbols over one node are
// equal, while another node, a text or null is not. The second passes handles that have no
// reference to follow to the free accessor functions, which must answer with null symbols and a
// range of 0 to 0.
TEST(XMLDataSymbolTest, StandsForItsNodeOnly)
{
    NodeHolder first = NewDocument();
    NodeHolder second = NewDocument();
    QoSymbol a;
    QoSymbol sameNode;
    QoSymbol otherNode;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(a, first.get());
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(sameNode, first.get());
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(otherNode, second.get());

    EXPECT_EQ(a.GetPointer()->GetXMLData(), first.get());
    EXPECT_TRUE(a.IsClass(QoXMLValidatorExceptionXMLDataSymbolImpl::GetXMLDataSymbolClass()));
    const struct
    {
        // The reference may bind to the temporaries in the rows below, because brace
        // initialization of the aggregate extends their life to that of the array.
        const QoSymbol& other;
        bool equal;
        const char* what;
    } cases[] = {
        {sameNode, true, "another symbol over the same node"},
        {otherNode, false, "a symbol over another node"},
        {QoSymbol(u"x"), false, "a text"},
        {QoSymbol(), false, "the null symbol"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(a.GetPointer()->Equals(c.other), c.equal);
    }
    // Nothing to show of its own: no name, no text, one hash for all.
    QoSymbol out(u"x");
    EXPECT_TRUE(a.GetPointer()->GetName(out).IsNull());
    out = u"x";
    EXPECT_TRUE(a.GetPointer()->GetValueText(out).IsNull());
    // Unequal symbols share this hash, so a matching hash does not prove two of them equal; Equals
    // has to decide.
    EXPECT_EQ(a.GetPointer()->GetHash(), otherNode.GetPointer()->GetHash());
    EXPECT_EQ(a.GetPointer()->GetCount(), 1u);
    EXPECT_EQ(a.GetPointer()->NewIterator(), nullptr);
}

TEST(ComponentReferencesTest, NullHandlesAndDTDComponentsHaveNone)
{
    const QoDTDCheckedDocument checked(u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r><a/></r>", 52);
    ASSERT_EQ(checked.outcome.kind, 0);
    const QoSymbol declaration = checked.Find(u"/elementdecl", u"r");
    // Without a real element declaration here, the second handle below would only repeat the null
    // case.
    ASSERT_NE(GetElementDecl(declaration), nullptr);
    const QoSymbol handles[] = {QoSymbol(), declaration, QoSymbol(u"not a component")};
    for (const QoSymbol& handle : handles)
    {
        EXPECT_TRUE(GetReferencedComponent(handle).IsNull());
        EXPECT_TRUE(GetSecondaryReference(handle).IsNull());
        EXPECT_TRUE(GetContentReference(handle).IsNull());
        // Starts at 7, which is not an expected result, so a call that left the outputs untouched
        // would fail the checks for 0.
        int32_t minimum = 7;
        int32_t maximum = 7;
        ComputeEffectiveTotalRange(handle, 1, -1, minimum, maximum);
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(maximum, 0);
    }
}
