// The argument symbols that analysers wrap message arguments in: their classes, what they compare
// equal to, the node a value leads to, the steps of a usage link and the handle operations.

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageArguments.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace argsymboltest
{
// Converts to UTF-8 so that gtest compares and prints these texts as std::string next to plain
// char literals.
std::string Utf8(const QoString& text)
{
    return text.ToUTF8String();
}

// Create fills the symbol passed to it, so the helper starts from a null handle and returns it
// filled. In the table below, a value that wraps this symbol gives back the same node from
// GetXMLData.
QoSymbol DataSymbol(QoXMLData* node)
{
    QoSymbol symbol;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(symbol, node);
    return symbol;
}
} // namespace argsymboltest

TEST(ArgumentSymbolsTest, ClassesAreExactAndMakeEmptyInstances)
{
    const struct
    {
        const QoSymbolImplClass* cls;
        const char* name;
        // The table entry holds the only handle to the new symbol. The loop takes each case by
        // reference, because a copied case would add a handle and break the check for a reference
        // count of 1.
        QoSymbol made;
    } cases[] = {
        {QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass(), "Value-denoting exception symbol",
         MakeValueSymbol({}, {}, {}, {})},
        {QoXMLValidatorExceptionGotoDefSymbolImpl::GetGotoDefSymbolClass(),
         "Unclickable exception symbol with goto-definition icon", MakeGotoDefSymbol({}, {})},
        {QoXMLValidatorExceptionUsageLinkRefSymbolImpl::GetUsageLinkRefSymbolClass(), "Usage link/ref symbol",
         MakeUsageLinkRefSymbol({}, {}, nullptr)},
        {QoXMLValidatorExceptionFileURISymbolImpl::GetFileURISymbolClass(), "File URI reference symbol",
         MakeFileURISymbol({}, {})},
        {QoXMLValidatorExceptionParticleSymbolImpl::GetParticleSymbolClass(), "Particle-style display symbol",
         MakeParticleSymbol({}, {})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QoString(c.cls->name).ToUTF8String(), c.name);
        // The null class as direct parent means that none of the five classes derives from
        // another, so a class check on one never accepts a symbol of a sibling.
        EXPECT_EQ(c.cls->parent, QoSymbol::GetNullClass());
        EXPECT_EQ(c.made.GetClass(), c.cls);
        EXPECT_EQ(c.made.GetRefCount(), 1u);
        QoSymbol empty;
        // Builds an instance through the class's own factory, with no arguments. It must already
        // answer every query: wrapped symbol null, hash 0, count 1, and neither node nor iterator.
        empty._SetImpl(c.cls->CreateImpl());
        EXPECT_TRUE(empty.IsClass(c.cls));
        EXPECT_TRUE(GetWrappedSymbol(empty).IsNull());
        EXPECT_EQ(empty.GetHash(), 0u);
        EXPECT_EQ(empty.GetCount(), 1u);
        EXPECT_EQ(empty.GetXMLData(), nullptr);
        EXPECT_EQ(empty.NewIteratorImpl(), nullptr);
    }
}

TEST(ArgumentSymbolsTest, WrappersCompareByWhatTheyWrap)
{
    const QoSymbol wrapped(u"w");
    const QoSymbol value = MakeValueSymbol(wrapped, {}, {}, {});
    EXPECT_TRUE(value == wrapped);
    EXPECT_TRUE(value == QoSymbol(u"w"));
    EXPECT_FALSE(value == QoSymbol(u"x"));
    // The hash is 0 with a wrapped string, just as it is for the empty instance in the test above;
    // it isn't taken from what is wrapped.
    EXPECT_EQ(value.GetHash(), 0u);
    // Only the first argument counts in the comparison: the symbol equals "w" although its link
    // value is "link".
    EXPECT_TRUE(MakeGotoDefSymbol(wrapped, QoSymbol(u"link")) == wrapped);
    // The others equal nothing, not even themselves through another handle.
    const QoSymbol file = MakeFileURISymbol(wrapped, {});
    // Equals is called on the implementation itself, so the result doesn't depend on anything
    // operator== may do before it gets there.
    EXPECT_FALSE(file.GetPointer()->Equals(file));
    EXPECT_FALSE(MakeUsageLinkRefSymbol(wrapped, wrapped, nullptr).GetPointer()->Equals(wrapped));
}

// The short form is the value's own text. The full form is built from the third and fourth
// arguments, the name and its namespace: "n" with "urn:x" gives "{urn:x}:n", "n" alone gives "n",
// and without a name it is empty even though the value is "12".
TEST(ArgumentSymbolsTest, ValueTextsInBothForms)
{
    const QoInfoset_InformationItem none;
    const struct
    {
        const char* what;
        QoSymbol value;
        const char* shortText;
        const char* fullText;
    } cases[] = {
        {"a value alone shows its text", MakeValueSymbol(QoSymbol(u"12"), {}, {}, {}), "12", ""},
        {"with a name and namespace",
         MakeValueSymbol(QoSymbol(u"12"), {}, QoSymbol(u"n"), QoSymbol(u"urn:x")), "12", "{urn:x}:n"},
        {"with a name only", MakeValueSymbol(QoSymbol(u"12"), {}, QoSymbol(u"n"), {}), "12", "n"},
        {"an empty value", MakeValueSymbol({}, {}, {}, {}), "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(argsymboltest::Utf8(GetArgumentText(c.value, QoArgumentTextForm::Short, none)),
                  c.shortText);
        EXPECT_EQ(argsymboltest::Utf8(GetArgumentText(c.value, QoArgumentTextForm::Full, none)), c.fullText);
    }
}

TEST(ArgumentSymbolsTest, ValueLeadsToTheNodeOfItsOwner)
{
    // The default 'd' and the written value 'v' differ on purpose: the text then shows whether a
    // value was read from the attribute in the document or from its definition in the DTD.
    const QoDTDCheckedDocument checked(
        u"<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA 'd'>]><r a='v'/>");
    // The lookups below only make sense for a document that passed the check, so any other outcome
    // ends the test here.
    ASSERT_EQ(checked.outcome.kind, 0);
    const QoSymbol definition = checked.FindAttribute(u"r", u"a");
    ASSERT_NE(GetAttlistDecl(definition), nullptr);
    QoXMLData* attribute = QoDTDFindNode(checked.document.get(), QoXMLDataKind::Attribute);
    ASSERT_NE(attribute, nullptr);
    QoSymbol item;
    QoInfoset_WrapperSymbolImpl::Create(item, QoInfoset_InformationItem::FromAttributeNode(attribute));

    // An owner with a node passes that node on through the value symbol. A plain string has no
    // node but still shows its text, and a null owner gives neither.
    const struct
    {
        const char* what;
        QoSymbol owner;
        const QoXMLData* node;
        const char* text;
    } cases[] = {
        {"data-node symbol", argsymboltest::DataSymbol(attribute), attribute, "v"},
        {"attribute item", item, attribute, "v"},
        {"attribute definition", definition, definition.GetXMLData(), "d"},
        {"string", QoSymbol(u"s"), nullptr, "s"},
        {"nothing", QoSymbol(), nullptr, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QoSymbol value = MakeValueSymbol(c.owner, {}, {}, {});
        EXPECT_EQ(value.GetXMLData(), c.node);
        EXPECT_EQ(argsymboltest::Utf8(AsValueSymbol(value)->GetShownValueText()), c.text);
    }
    // The expected node of the definition case is itself read from the definition. Without this
    // check the case would also pass if both sides were null.
    EXPECT_NE(definition.GetXMLData(), nullptr);
}

TEST(ArgumentSymbolsTest, UsageLinkStepsFromTexts)
{
    const QoSymbol shown(u"base");
    const QoSymbol linkBase(u"derived");
    // A leading @ turns a text into an attribute step and is dropped from the stored text, so
    // "@base" becomes "base" with KindAttribute. The other texts become element steps unchanged.
    const QoSymbol link =
        MakeUsageLinkRefSymbol(shown, linkBase, {u"complexContent", u"restriction", u"@base"});
    const auto* usage = AsUsageLinkRefSymbol(link);
    ASSERT_NE(usage, nullptr);
    // Stops the test on a wrong count, since the loop below indexes three steps.
    ASSERT_EQ(usage->steps.size(), 3u);
    const std::pair<const char*, int32_t> expected[] = {
        {"complexContent", UsageLinkStep::KindElement},
        {"restriction", UsageLinkStep::KindElement},
        {"base", UsageLinkStep::KindAttribute},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(argsymboltest::Utf8(usage->steps[i].text), expected[i].first);
        EXPECT_EQ(usage->steps[i].kind, expected[i].second);
    }
    EXPECT_TRUE(usage->shown == shown);
    // The wrapped symbol is the second argument, where the link starts, and not the component
    // shown as text.
    EXPECT_TRUE(GetWrappedSymbol(link) == linkBase);
    // The text shows the referenced component.
    EXPECT_EQ(
        argsymboltest::Utf8(GetArgumentText(link, QoArgumentTextForm::Short, QoInfoset_InformationItem())),
        "base");
    // Steps can also come as a pointer array that ends with nullptr. The end mark isn't counted,
    // so this array gives one step.
    const char16_t* single[] = {u"@type", nullptr};
    EXPECT_EQ(AsUsageLinkRefSymbol(MakeUsageLinkRefSymbol(shown, linkBase, single))->steps.size(), 1u);
}

TEST(ArgumentSymbolsTest, HandleOperations)
{
    // A null handle gives the shared empty symbol, never a null reference.
    const QoSymbol& empty = GetWrappedSymbol(QoSymbol());
    EXPECT_EQ(&empty, &QoSymbol::GetEmpty());
    EXPECT_EQ(&GetWrappedSymbol(QoSymbol(u"a string")), &QoSymbol::GetEmpty());

    const QoSymbol first(u"first");
    const QoSymbol second(u"second");
    // Each handle is built so that first is its wrapped symbol and second its second one. The
    // usage link therefore takes its arguments in reverse, and the value passes second as its
    // name, the third argument.
    const struct
    {
        const char* what;
        QoSymbol handle;
    } cases[] = {
        {"value", MakeValueSymbol(first, {}, second, {})},
        {"go-to-definition", MakeGotoDefSymbol(first, second)},
        {"usage link", MakeUsageLinkRefSymbol(second, first, nullptr)},
        {"file reference", MakeFileURISymbol(first, second)},
        {"particle", MakeParticleSymbol(first, second)},
        {"pair", QoSymbol::MakePair(first, second)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Comparing pointers shows that the accessor returns a handle to the very same
        // implementation; an equal copy would not pass.
        EXPECT_EQ(GetWrappedSymbol(c.handle).GetPointer(), first.GetPointer());
        EXPECT_EQ(GetWrappedSecondSymbol(c.handle).GetPointer(), second.GetPointer());
    }

    // Raw storage with the size and alignment of a handle, because CopySymbolHandle constructs the
    // copy in place. No object exists here before the call.
    alignas(QoSymbol) unsigned char slot[sizeof(QoSymbol)];
    // The count is read and not assumed, since the symbols in the table above still hold
    // references to first.
    const uint64_t before = first.GetRefCount();
    QoSymbol& copy = CopySymbolHandle(reinterpret_cast<QoSymbol*>(slot), first);
    EXPECT_EQ(copy.GetPointer(), first.GetPointer());
    EXPECT_EQ(first.GetRefCount(), before + 1);
    // Nothing destroys an object built in raw storage by itself. Without this call the added
    // reference would stay and the count would not return to its earlier value.
    copy.~QoSymbol();
    EXPECT_EQ(first.GetRefCount(), before);
}
