/*
 * Checks that malformed qualified names raise complete records while the namespace handler is
 * installed, and that uninstalling it touches no other handler. The current handler is one shared
 * setting, so each test saves it first and puts it back last.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLNamespaceConstraintHandler.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLNamespace_QName.h"

namespace
{
// The record that a checked split of the name throws.
QoXMLValidatorException NamespaceHandlerCatchRecord(const char16_t* name)
{
    try
    {
        QoXMLQName qname(name, QoXMLCharsAndTokens_1_0::GetInstance(), true);
    }
    catch (const QoXMLValidatorException& record)
    {
        return record;
    }
    // Reached only when nothing was thrown. The empty record lets the caller go on to its other
    // rows.
    ADD_FAILURE() << "no record";
    return QoXMLValidatorException();
}

TEST(QoXMLNamespaceConstraintHandler, MalformedNamesRaiseNamespaceProductionRecords)
{
    struct Row
    {
        const char16_t* name;
        const char16_t* clause;
        int32_t line;
        const char16_t* value;
    };
    // The first name has an empty prefix and is reported whole. The second splits at its first
    // colon, leaving "a:b", which still holds one. The third has a prefix that starts with a
    // digit.
    const Row rows[] = {
        {u":a", u"QName", 108, u":a"},
        {u"p:a:b", u"NCName", 126, u"a:b"},
        {u"1p:a", u"NCName", 148, u"1p"},
    };
    // The validator's start-up may have installed it already; the test leaves things as it found them.
    auto* previous = GetNamespaceConstraintHandler();
    TNamespaceConstraintExceptionHandler::Install();
    for (const Row& row : rows)
    {
        const QoXMLValidatorException record = NamespaceHandlerCatchRecord(row.name);
        EXPECT_EQ(record.kind, k_XMLNC_NSProduction);
        EXPECT_EQ(std::u16string(record.clause), row.clause);
        EXPECT_EQ(std::u16string(record.sourceFile), u"Libs/xmldata/src/QoXMLNamespace_QName");
        EXPECT_EQ(record.sourceLine, row.line);
        EXPECT_TRUE(record.value.EqualsText(row.value));
        EXPECT_EQ(record.detail.GetCount(), 0u);
        EXPECT_EQ(record.validator, nullptr);
        EXPECT_EQ(record.nested.size(), 1u); // the raise's own copy, nothing pending
    }
    EXPECT_NO_THROW(QoXMLQName(u"p:a", QoXMLCharsAndTokens_1_0::GetInstance(), true));

    TNamespaceConstraintExceptionHandler::Uninstall();
    EXPECT_EQ(GetNamespaceConstraintHandler(), nullptr);
    // The same name raised a record above; with no handler set it passes without an exception.
    EXPECT_NO_THROW(QoXMLQName(u"1p:a", QoXMLCharsAndTokens_1_0::GetInstance(), true));
    SetNamespaceConstraintHandler(previous);
}

TEST(QoXMLNamespaceConstraintHandler, UninstallLeavesAnotherHandlerInPlace)
{
    class Other : public QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler
    {
    public:
        void Report(int32_t, const char16_t*, int32_t, const char16_t*, const char16_t*) override {}
    } other;
    auto* previous = GetNamespaceConstraintHandler();
    SetNamespaceConstraintHandler(&other);
    // The slot holds a different handler, so this call must leave it alone. That handler is a
    // local object and has to be replaced before the test returns.
    TNamespaceConstraintExceptionHandler::Uninstall();
    EXPECT_EQ(GetNamespaceConstraintHandler(), &other);
    SetNamespaceConstraintHandler(previous);
}
} // namespace
