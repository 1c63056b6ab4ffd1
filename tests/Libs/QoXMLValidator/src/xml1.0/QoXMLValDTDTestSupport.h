#pragma once

// What the tests of DTD processing share: the outcome of a call that may raise a record, and
// documents parsed from text.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/NodeHolder.h"

// What a call gave: its text, or the kind, clause, value and number of the record it raised.
struct QoDTDOutcome
{
    std::u16string text;
    int32_t kind = 0;
    std::u16string clause;
    std::u16string value;
    uint64_t number = 0;
};

// The call returns a text or nothing.
template <class Call> QoDTDOutcome QoDTDRun(Call call)
{
    QoDTDOutcome outcome;
    try
    {
        if constexpr (std::is_void_v<decltype(call())>)
            call();
        else
            outcome.text = call();
    }
    catch (const QoXMLValidatorException& record)
    {
        outcome.kind = record.kind;
        outcome.clause = record.clause != nullptr ? record.clause : u"";
        outcome.value = record.value.c_str() != nullptr ? record.value.c_str() : u"";
        outcome.number = record.number;
    }
    return outcome;
}

inline NodeHolder QoDTDParseDocument(const std::u16string& text)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    EXPECT_TRUE(driver.ParseBufferIntoXMLData(
        doc.get(), QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true)),
        QoXMLScannerDriver::ProductionDocument, false, false, false))
        << "production " << driver.GetLastError().production << " at " << driver.GetLastError().position;
    return doc;
}

// The first node at or below node, in document order, of the kind (and name, unless null).
inline QoXMLData* QoDTDFindNode(QoXMLData* node, int32_t kind, const char16_t* name = nullptr)
{
    if (node == nullptr)
        return nullptr;
    if (node->GetKind() == kind && (name == nullptr || QoString(node->GetName()) == name))
        return node;
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos != nullptr && !node->IsEnd(pos); pos = pos->next)
        if (QoXMLData* found = QoDTDFindNode(pos->node, kind, name))
            return found;
    return nullptr;
}

// A document checked against its internal subset by a DTD validator of its own (declarations,
// instance, validity); outcome says what the check raised.
struct QoDTDCheckedDocument
{
    explicit QoDTDCheckedDocument(const std::u16string& text, int32_t mode = 1)
        : facade(nullptr, mode), validator(&facade, QoSymbol()), document(QoDTDParseDocument(text))
    {
        outcome = QoDTDRun(
            [&]
            {
                validator.ValidateNode(document.get(), QoXMLVal_XMLValidator_1_0::FlagDTD |
                                                           QoXMLVal_XMLValidator_1_0::FlagInstance |
                                                           QoXMLVal_XMLValidator_1_0::FlagValidity);
            });
    }

    // The declaration of the name in a space ("/elementdecl" ...); the null symbol when there is none.
    QoSymbol Find(const char16_t* space, const char16_t* name) const
    {
        return validator.GetDeclarationSpaces().SetFindPath(space, name, nullptr);
    }
    // The definition of an element's attribute.
    QoSymbol FindAttribute(const char16_t* element, const char16_t* attribute) const
    {
        return validator.GetDeclarationSpaces().SetFindPath(u"/AttlistDeclNoElement", element, attribute,
                                                            nullptr);
    }

    QoXMLValidator facade;
    QoXMLVal_XMLValidator_1_0 validator;
    NodeHolder document;
    QoDTDOutcome outcome;
};
