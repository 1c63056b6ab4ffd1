// Hostile documents of a few hundred bytes that ask for an enormous expansion where the content of a
// declared element is checked, or where a default attribute is copied into every element: each run
// through the facade as the editor and the RDF/XML reader run it must end on the expansion budget
// with the record naming what it stopped at. A watchdog ends the program should a case hang.

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/EntityBomb.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"

namespace
{
// libxml2's verdict with entities substituted (as "xmllint --noent" reads), quietly.
bool Libxml2ReadsExpanded(const std::string& bytes)
{
    xmlDocPtr doc =
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                      XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlFreeDoc(doc);
    return doc != nullptr;
}

std::string UTF8(const std::u16string& text)
{
    return QoString(text.c_str()).ToUTF8String();
}

// The record a document's load and validation left: kind, clause and value; kind 0 when none.
struct HostileOutcome
{
    bool loaded = false;
    int32_t kind = 0;
    std::u16string clause;
    std::u16string value;
};

HostileOutcome LoadAndValidate(const std::string& path)
{
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    const QoString location = QoString::FromUTF8(path);
    QoSymbol error;
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    HostileOutcome outcome;
    outcome.loaded = node != nullptr;
    if (node == nullptr)
        return outcome;
    facade.Validate(node, false, false, false);
    if (const QoXMLValidatorException* record = facade.GetCurrentException(); record != nullptr)
    {
        outcome.kind = record->kind;
        outcome.clause = record->clause != nullptr ? record->clause : u"";
        outcome.value = record->value.c_str() != nullptr ? record->value.c_str() : u"";
    }
    return outcome;
}

// Ten levels of two references each over a text of 32 units: 32,768 units, well within the budget
// once, beyond it when a thousand elements each take a copy.
std::u16string TwofoldDeclarations()
{
    std::u16string out = u"<!ENTITY d0 '" + std::u16string(32, u'x') + u"'>";
    for (int i = 1; i <= 10; ++i)
    {
        const std::u16string level = QoString::FromUTF8(std::to_string(i)).c_str();
        const std::u16string before =
            u"&d" + std::u16string(QoString::FromUTF8(std::to_string(i - 1)).c_str()) + u";";
        out += u"<!ENTITY d" + level + u" '" + before + before + u"'>";
    }
    return out;
}

std::u16string Repeated(const std::u16string& text, int times)
{
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(QoEntityHostile, EveryExpansionEndsOnTheBudgetNamingItsConstruct)
{
    struct Row
    {
        const char* name;
        std::u16string document;
        const char16_t* value; // what the record names
    };
    const std::u16string laughs = QoEntityBombDeclarations(u"l", u"lol");
    const Row rows[] = {
        {"mixed content", u"<!DOCTYPE r [<!ELEMENT r (#PCDATA)>" + laughs + u"]><r>&l9;</r>", u"&l9;"},
        {"mixed content with a child",
         u"<!DOCTYPE r [<!ELEMENT r (#PCDATA|a)*><!ELEMENT a (#PCDATA)>" +
             QoEntityBombDeclarations(u"l", u"<a>lol</a>") + u"]><r>&l9;</r>",
         u"&l9;"},
        {"element content",
         u"<!DOCTYPE r [<!ELEMENT r (a*)><!ELEMENT a EMPTY>" + QoEntityBombDeclarations(u"l", u"<a/>") +
             u"]><r>&l9;</r>",
         u"&l9;"},
        {"element content below a child",
         u"<!DOCTYPE r [<!ELEMENT r (s)><!ELEMENT s (a*)><!ELEMENT a EMPTY>" +
             QoEntityBombDeclarations(u"l", u"<a/>") + u"]><r><s>&l9;</s></r>",
         u"&l9;"},
        {"default attribute",
         u"<!DOCTYPE r [" + TwofoldDeclarations() + u"<!ATTLIST e a CDATA '&d10;'>]><r>" +
             Repeated(u"<e/>", 1000) + u"</r>",
         u"a"},
        {"default attribute of a declared element",
         u"<!DOCTYPE r [<!ELEMENT r (e*)><!ELEMENT e EMPTY>" + TwofoldDeclarations() +
             u"<!ATTLIST e a CDATA '&d10;'>]><r>" + Repeated(u"<e/>", 1000) + u"</r>",
         u"a"},
    };
    TempFolder folder;
    QoTestWatchdog watchdog(std::chrono::seconds(600), "a hostile document");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string path = folder / "hostile.xml";
        const std::string bytes = UTF8(row.document);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const HostileOutcome outcome = LoadAndValidate(path);
        ASSERT_TRUE(outcome.loaded);
        EXPECT_EQ(outcome.kind, k_Other_RecursionLimitReached);
        EXPECT_EQ(UTF8(outcome.clause), "entity_expansion_size");
        EXPECT_EQ(UTF8(outcome.value), UTF8(row.value));
        // libxml2 refuses each of them as well.
        EXPECT_FALSE(Libxml2ReadsExpanded(bytes)) << "libxml2 reads it";
    }
}
} // namespace
