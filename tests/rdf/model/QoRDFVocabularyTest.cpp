/*
 * Compares the constants of the RDF, RDFS, OWL and XML Schema vocabularies with their full texts
 * or lengths, and the ready-made symbols with those constants. It also asks the datatype library
 * for each datatype name on offer and tries the namespace check on near misses. The tests share no
 * state of their own, so their order does not matter.
 */
#include "rdf/model/QoRDFVocabulary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

namespace
{

TEST(RDFVocabularyTest, TermsAreNamespacePlusLocalName)
{
    // The length counts the closing # but not the terminating zero. So 43 is also the index where
    // the local name starts in an RDF term.
    EXPECT_EQ(std::u16string(QoRDFVocabularyRDF::psz_Namespace).size(), 43u);
    EXPECT_EQ(QoRDFXSDDatatypes::namespaceLength, 33u);
    EXPECT_EQ(std::u16string(QoRDFVocabularyRDF::psz_type),
              u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    EXPECT_EQ(std::u16string(QoRDFVocabularyRDFS::psz_subClassOf),
              u"http://www.w3.org/2000/01/rdf-schema#subClassOf");
    EXPECT_EQ(std::u16string(QoRDFVocabularyOWL::psz_Class), u"http://www.w3.org/2002/07/owl#Class");
    EXPECT_NE(std::u16string(QoRDFVocabularyRDFS::psz_Class), std::u16string(QoRDFVocabularyOWL::psz_Class));
}

TEST(RDFVocabularyTest, SymbolConstantsHoldTheirTerms)
{
    struct Case
    {
        const QoSymbol& symbol;
        const char16_t* text;
    };
    const Case cases[] = {
        {QoRDFSymbols::Namespace(), QoRDFVocabularyRDF::psz_Namespace},
        {QoRDFSymbols::Type(), QoRDFVocabularyRDF::psz_type},
        {QoRDFSymbols::First(), QoRDFVocabularyRDF::psz_first},
        {QoRDFSymbols::Rest(), QoRDFVocabularyRDF::psz_rest},
        {QoRDFSymbols::Nil(), QoRDFVocabularyRDF::psz_nil},
        {QoRDFSymbols::Statement(), QoRDFVocabularyRDF::psz_Statement},
        {QoRDFSymbols::Subject(), QoRDFVocabularyRDF::psz_subject},
        {QoRDFSymbols::Predicate(), QoRDFVocabularyRDF::psz_predicate},
        {QoRDFSymbols::Object(), QoRDFVocabularyRDF::psz_object},
    };
    // The message gives the code of the first character after the namespace, such as 116 for the t
    // of type. For the namespace itself index 43 is the terminating zero, which can still be read.
    for (const Case& c : cases)
        EXPECT_TRUE(c.symbol.EqualsText(c.text)) << static_cast<int>(c.text[43]);
    EXPECT_TRUE(QoRDFSymbols::Type().IsSame(QoRDFSymbols::Type())) << "made once";
}

// Every datatype that literals are offered with is one the datatype library knows.
TEST(RDFVocabularyTest, EveryOfferedDatatypeIsBuiltIn)
{
    for (const char16_t* name : QoRDFXSDDatatypes::localNames)
    {
        // The caller owns the datatype it gets; a null result means that the library has none of
        // that name.
        std::unique_ptr<QoXSDatatype> value(CreateDatatypeByName(QoSymbol(name), QoSymbol(), 0));
        EXPECT_NE(value, nullptr) << std::string(name, name + std::char_traits<char16_t>::length(name));
    }
}

TEST(RDFVocabularyTest, XSDNamespaceTest)
{
    struct Case
    {
        const char16_t* text;
        bool expected;
    };
    // The # is part of the namespace: the text passes with nothing after it and fails without it.
    // The instance namespace fails although its first 32 characters are the same. Null counts as
    // no match.
    const Case cases[] = {
        {u"http://www.w3.org/2001/XMLSchema#int", true},
        {u"http://www.w3.org/2001/XMLSchema#", true},
        {u"http://www.w3.org/2001/XMLSchema", false},
        {u"http://www.w3.org/2001/XMLSchema-instance#type", false},
        {u"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsXSDNamespaceURI(c.text), c.expected)
            << (c.text ? std::char_traits<char16_t>::length(c.text) : 0);
}

} // namespace
