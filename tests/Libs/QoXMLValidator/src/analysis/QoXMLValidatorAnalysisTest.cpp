// The analysis chain and its analysers: which message class a record gets, which of its parts become
// the arguments, the cause and hint lines below a line, the records that give no line, and the texts
// the facade's report shows for documents.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorXBRLMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"

namespace
{
// Builds a record from the parts that select a message class, plus a value. The node, the detail
// and the components stay as the constructor leaves them, and a test that needs them sets them
// afterwards.
QoXMLValidatorException AnalysisRecord(int32_t kind, const char16_t* clause, uint64_t number = 0,
                                       const QoSymbol& value = QoSymbol(u"v"))
{
    QoXMLValidatorException record(kind);
    record.clause = clause;
    record.number = number;
    record.value = value;
    return record;
}

// Runs one record through the chain with a fresh top context, so no test depends on the context of
// another. The handle is null when an analyser claims the record without giving a line, so callers
// check it before using the line.
QoXMLAppOutputMsgLineHandle AnalysisLineOf(const QoXMLValidatorException& record)
{
    QoXMLValidatorAnalysisContext top;
    return record.CreateMessageLine(top);
}

// Renders the line alone. Its child lines are not part of the text: the recursion limit line below
// has two children and still renders as its one sentence. Tests that care about causes and hints
// go through GetChildLines.
std::string AnalysisText(const QoXMLAppOutputMsgLineHandle& line)
{
    QoXMLAppOutputMsgLineVector lines;
    lines.push_back(line);
    return RenderMessageLinesAsText(lines).ToUTF8String();
}

// A symbol without text and a symbol with empty text both come out as an empty string. Where the
// difference matters, the tests ask IsNull instead.
std::string AnalysisSymbolText(const QoSymbol& symbol)
{
    return symbol.c_str() ? QoString(symbol.c_str()).ToUTF8String() : std::string();
}

// Tells whether a symbol is wrapped as a value, by comparing its class record; a null symbol
// counts as no value. A true result is also what makes the later static_cast to the value class
// valid.
bool AnalysisIsValue(const QoSymbol& symbol)
{
    return !symbol.IsNull() &&
           symbol.GetClass() == QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass();
}

// Gives null when the line is of another class, so the tests assert the result before reading
// arguments. The pointer is borrowed from the handle and must not be used after the handle is
// given another line. A derived class would pass here, unlike in ClassOfEachRecord, which compares
// the exact type.
template <class M> M* AnalysisAs(const QoXMLAppOutputMsgLineHandle& line)
{
    return dynamic_cast<M*>(line.GetPointer());
}
} // namespace

// The key has the form group, name and clause, joined by slashes. Only the first underscore of the
// kind's name separates the group, so nXMLNC__begin_ splits into nXMLNC and _begin_. The general
// message prints this key, so a change of its form shows up in the message texts as well.
TEST(ValidatorAnalysis, KindKeys)
{
    struct Case
    {
        int32_t kind;
        const char16_t* clause;
        const char* key;
    };
    // A null clause and an empty one give the same key, which still ends in a slash. When no name
    // can be split, the clause is dropped altogether: kind 300 with the clause "a b" gives plain
    // internal_error.
    const Case cases[] = {
        {k_Load_UnableToLoadSchemaOrComponent, nullptr, "Load/UnableToLoadSchemaOrComponent/"},
        {k_Load_UnableToLoadSchemaOrComponent, u"", "Load/UnableToLoadSchemaOrComponent/"},
        {k_Schema_a_props_correct, u"4", "Schema/a_props_correct/4"},
        // Blanks of the clause become underscores; the underscores of the name stay.
        {k_Schema_cvc_complex_type, u"2.2 type", "Schema/cvc_complex_type/2.2_type"},
        {k_nXMLNC__begin_, u"", "nXMLNC/_begin_/"},
        // Names without two underscores, and kinds without a name.
        {k_TotalNumber, u"x", "internal_error"},
        {k_EndOfList, nullptr, "internal_error"},
        {k_Internal_Abort, nullptr, "internal_error"},
        {238, nullptr, "internal_error"},
        {300, u"a b", "internal_error"},
        {1, nullptr, "internal_error"},
    };
    for (const Case& c : cases)
    {
        QoXMLValidatorException record(c.kind);
        record.clause = c.clause;
        EXPECT_EQ(record.GetKindKey().ToUTF8String(), c.key) << c.kind;
    }
}

// Which class the chain gives a record; null where the record gives no line.
TEST(ValidatorAnalysis, ClassOfEachRecord)
{
    // The three inputs are what the choice of class depends on here. The number is a type code in
    // some rows and a character code in others, so it means something only together with its kind.
    struct Case
    {
        int32_t kind;
        const char16_t* clause;
        uint64_t number;
        const std::type_info* line; // null: no line
    };
// Shortens the rows to the part of the class name after the common prefix and yields a pointer,
// which leaves null free to mean that no line is expected.
#define QO_CLASS(name) &typeid(QoXMLValidatorErrorMsg##name)
    // The same clause can lead to three results. For attribute_value the number 30 gives the
    // singular class, 31 the list class, and 25 matches neither and ends with the general line.
    // Rows with a null pointer differ from those: the record is claimed and stays silent, while an
    // unmatched record is reported by META_NoAnalyzerForException.
    const Case cases[] = {
        // The type code splits some rows into a singular and a list class.
        {k_XMLVC_IDREF, u"Name", 31, QO_CLASS(XMLVC_IDREF_Names)},
        {k_XMLVC_IDREF, u"Name", 30, QO_CLASS(XMLVC_IDREF_Name)},
        {k_XMLVC_EntityName, u"Name", 33, QO_CLASS(XMLVC_EntityName_Names)},
        {k_XMLVC_EntityName, u"Name", 32, QO_CLASS(XMLVC_EntityName_Name)},
        {k_XMLVC_NameToken, u"production", 26, QO_CLASS(XMLVC_NameToken_productions)},
        {k_XMLVC_NameToken, u"production", 25, QO_CLASS(XMLVC_NameToken_production)},
        {k_XMLVC_NoDuplicateTokens, nullptr, 21, QO_CLASS(XMLVC_NoDuplicateTokens_NOTATION)},
        {k_XMLVC_NoDuplicateTokens, nullptr, 48, QO_CLASS(XMLVC_NoDuplicateTokens)},
        {k_XMLNC_NoColonInName, u"attribute_value", 31, QO_CLASS(XMLNC_NoColonInName_attribute_values)},
        {k_XMLNC_NoColonInName, u"attribute_value", 30, QO_CLASS(XMLNC_NoColonInName_attribute_value)},
        {k_XMLNC_NoColonInName, u"attribute_default", 33, QO_CLASS(XMLNC_NoColonInName_attribute_defaults)},
        {k_XMLNC_NoColonInName, u"attribute_default", 32, QO_CLASS(XMLNC_NoColonInName_attribute_default)},
        // Clauses match whole and exactly; what matches no row ends with the general line.
        {k_XMLNC_NoColonInName, u"attribute_value", 25, QO_CLASS(META_NoAnalyzerForException)},
        {k_XMLNC_NoColonInName, u"PI", 0, QO_CLASS(XMLNC_NoColonInName_PI)},
        {k_XMLNC_NoColonInName, u"pi", 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_XMLVC_ElementValid, u"undeclared", 0, QO_CLASS(XMLVC_ElementValid_undeclared)},
        {k_XMLVC_ElementValid, u"undeclared ", 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_XMLVC_ElementValid, u"Undeclared", 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_XMLVC_RootElementType, u"", 0, QO_CLASS(META_NoAnalyzerForException)},
        // Without a node, and so without a document type declaration; without a definition's tokens.
        {k_XMLVC_RootElementType, u"name", 0, QO_CLASS(XMLVC_RootElementType_name)},
        {k_XMLVC_Enumeration, u"Nmtoken", 0, QO_CLASS(XMLVC_Enumeration_Nmtoken)},
        {k_XMLVC_NotationAttributes, u"not_enum", 0, QO_CLASS(XMLVC_NotationAttributes_not_enum)},
        {k_XMLWFC_LegalCharacter, u"charref", 1, QO_CLASS(XMLWFC_LegalCharacter_charref)},
        {k_XMLWFC_LegalCharacter, u"", 1, QO_CLASS(XMLWFC_LegalCharacter)},
        {k_XMLWFC_NoRecursion, nullptr, 0, QO_CLASS(XMLWFC_NoRecursion_PEDecl)},
        {k_XMLWFC_XMLProduction, u"ExternalID", 0, QO_CLASS(XMLWFC_XMLProduction_ExternalID_PE)},
        {k_XMLWFC_XMLProduction, u"something else", 0, QO_CLASS(XMLWFC_XMLProduction)},
        {k_XMLWFC_XMLProduction, u"VersionNum_10", 0, QO_CLASS(XMLWFC_XMLProduction_VersionNum_10)},
        {k_XMLWFC_NoGeneralEntityReferences, u"other", 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_XMLVC_AttributeValueType, u"xml:lang cdata", 0, QO_CLASS(XMLVC_AttributeValueType_xml_lang_cdata)},
        {k_XMLVC_AttributeValueType, u"xml:lang", 0, QO_CLASS(XMLVC_AttributeValueType)},
        {k_XMLNC_NSProduction, u"NCName", 0, QO_CLASS(XMLNC_NSProduction_NCName)},
        {k_XMLNC_LeadingXML, u"xmlns_declared", 0, QO_CLASS(XMLNC_LeadingXML_xmlns_declared)},
        // Claimed without a line.
        {k_XMLWFC_EntityDeclared, u"StopDTD", 0, nullptr},
        {k_XMLWFC_EntityDeclared, u"", 0, nullptr},
        {k_XMLVC_StandaloneDocumentDeclaration, u"other", 0, nullptr},
        // Kinds left to later analysers, and those of the last analyser.
        {k_XMLWFC_PEBetweenDeclarations, nullptr, 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_XMLVC_ProperDeclaration_PENesting, nullptr, 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_nXMLNC__begin_, nullptr, 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_Schema_cvc_assess_elt, u"1", 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_Schema_a_props_correct, u"4", 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_Other_NeedDTD, nullptr, 0, QO_CLASS(Other_NeedDTD)},
        {k_Other_Unsupported32BitCharacter, nullptr, 0, QO_CLASS(Other_Unsupported32BitCharacter)},
        {k_Load_UnableToDetermineReferencedSchema, nullptr, 0,
         QO_CLASS(Load_UnableToDetermineReferencedSchema)},
        {k_Load_UnableToLoadSchemaOrComponent, nullptr, 0, QO_CLASS(META_NoAnalyzerForException)},
        {k_Load_UnableToDetermineSchemaKind, nullptr, 0, QO_CLASS(Load_UnableToDetermineSchemaKind)},
        {k_Load_UnableToResolveSchemaLocation, nullptr, 0, QO_CLASS(Load_UnableToResolveSchemaLocation)},
        {k_Content_UnexpectedParentElement, nullptr, 0, QO_CLASS(Content_UnexpectedParentElement)},
        {k_Other_InternalError, u"x", 0, QO_CLASS(Other_InternalError_Unhandled_kind_of_XML_data)},
        {k_Other_RecursionLimitReached, nullptr, 0, QO_CLASS(Other_RecursionLimitReached)},
        // The XBRL records begin at the table's end marker and stop after six kinds.
        {k_TotalNumber, nullptr, 0, QO_CLASS(XBRL_prohibit_redefine)},
        {239, nullptr, 0, QO_CLASS(META_NoAnalyzerForException)},
        {300, nullptr, 0, QO_CLASS(META_NoAnalyzerForException)},
    };
#undef QO_CLASS
    for (const Case& c : cases)
    {
        const QoXMLAppOutputMsgLineHandle line = AnalysisLineOf(AnalysisRecord(c.kind, c.clause, c.number));
        // Labels a failure with kind, clause and number, since the loop gives the rows no names of
        // their own.
        const std::string what = std::to_string(c.kind) + " '" +
                                 (c.clause ? QoString(c.clause).ToUTF8String() : std::string()) + "' " +
                                 std::to_string(c.number);
        // A silent record is finished here; the checks below need a line to look at.
        if (c.line == nullptr)
        {
            EXPECT_TRUE(line.IsNull()) << what;
            continue;
        }
        // An assertion and not an expectation, because the typeid below dereferences the line.
        ASSERT_FALSE(line.IsNull()) << what;
        // Compares the exact dynamic type, so a line of a class derived from the expected one
        // fails. The wrapper type_index lets the two type descriptions be compared as values.
        EXPECT_EQ(std::type_index(typeid(*line)), std::type_index(*c.line)) << what;
        // Every line fills each of its placeholders.
        EXPECT_EQ(AnalysisText(line).find("???"), std::string::npos) << what << ": " << AnalysisText(line);
    }
}

// A record that no analyser explains still gives a line, and its first argument is the record's
// kind key. The blank in the clause "1.2 x" arrives as an underscore, as in KindKeys.
TEST(ValidatorAnalysis, UnexplainedRecordsNameTheirCondition)
{
    QoXMLValidatorException record = AnalysisRecord(k_Schema_cvc_assess_elt, u"1.2 x");
    const QoXMLAppOutputMsgLineHandle line = AnalysisLineOf(record);
    auto* meta = AnalysisAs<QoXMLValidatorErrorMsgMETA_NoAnalyzerForException>(line);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(AnalysisSymbolText(meta->GetStoredArgument(1)), "Schema/cvc_assess_elt/1.2_x");
    EXPECT_EQ(AnalysisText(line),
              "INTERNAL ERROR: No message for error condition 'Schema/cvc_assess_elt/1.2_x'.");
    // The record was passed by const reference and is marked all the same: creating the line
    // changes this flag on the caller's own object.
    EXPECT_TRUE(record.analysed);
}

// The analyser's own hint comes before the lines of the nested records, although the nested record
// was attached before the analysis began. Code that reads children by position depends on this
// order.
TEST(ValidatorAnalysis, RecursionLimitLineHasItsHintFirst)
{
    QoXMLValidatorException record = AnalysisRecord(k_Other_RecursionLimitReached, nullptr);
    record.nested.push_back(AnalysisRecord(k_XMLWFC_PEBetweenDeclarations, u"a"));
    const QoXMLAppOutputMsgLineHandle line = AnalysisLineOf(record);
    ASSERT_FALSE(line.IsNull());
    EXPECT_EQ(AnalysisText(line), "Validator recursion limit reached.");
    const QoXMLAppOutputMsgLineVector& children = line->GetChildLines();
    // One child is the hint and the other comes from the single nested record.
    ASSERT_EQ(children.size(), 2u);
    ASSERT_NE(AnalysisAs<QoXMLValidatorErrorMsgOther_Hint_RecursionLimitReached>(children[0]), nullptr);
    EXPECT_EQ(AnalysisText(children[0]), "Maybe some end tags are missing.");
    // The nested record belongs under the main line only; it must not show up below the hint as
    // well.
    EXPECT_TRUE(children[0]->GetChildLines().empty());
    auto* nested = AnalysisAs<QoXMLValidatorErrorMsgMETA_NoAnalyzerForException>(children[1]);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(AnalysisSymbolText(nested->GetStoredArgument(1)), "XMLWFC/PEBetweenDeclarations/a");
}

// A record claimed without a line hides its nested records; the report then says there is no error.
TEST(ValidatorAnalysis, RecordsClaimedWithoutALineGiveNothing)
{
    QoXMLValidatorException stop = AnalysisRecord(k_XMLWFC_EntityDeclared, u"StopDTD");
    // On its own this nested record would give a line, as the end of this test shows, so the
    // missing line proves that the silent outer record hides it.
    stop.nested.push_back(AnalysisRecord(k_Other_NeedDTD, nullptr));
    EXPECT_TRUE(AnalysisLineOf(stop).IsNull());

    QoXMLValidator facade(nullptr, 52);
    // The record is handed to the facade directly, so the report can be tested without loading a
    // document.
    facade.RecordException(stop, true);
    QoXMLAppOutputMsgLineVector lines;
    CollectValidatorMessageLines(&facade, lines, CollectErrorLines);
    EXPECT_TRUE(lines.empty());
    QoXMLValidatorErrorReport report;
    facade.GetErrorReport(report, nullptr);
    // The report keeps the kind of the recorded exception even though its message says that there
    // is no error. The kind and the message therefore have to be read separately.
    EXPECT_EQ(report.kind, k_XMLWFC_EntityDeclared);
    EXPECT_EQ(report.message.ToUTF8String(), "No error has been detected.");

    // A record that gives a line follows: the report is its line.
    facade.RecordException(AnalysisRecord(k_Other_NeedDTD, nullptr), true);
    CollectValidatorMessageLines(&facade, lines, CollectErrorLines);
    // Two records were handed in and one line comes out, because the first one is claimed without
    // a line.
    EXPECT_EQ(lines.size(), 1u);
    facade.GetErrorReport(report, nullptr);
    EXPECT_EQ(report.message.ToUTF8String(),
              "A DTD is not present but required by the current validation mode.");
}

// Nested records give child lines in their order, each analysed with its own context.
TEST(ValidatorAnalysis, NestedRecordsBecomeChildLinesInOrder)
{
    // Three records are nested, and the middle one is of the kind that is claimed silently. It
    // leaves no empty entry: the third record's line moves up to index 1.
    QoXMLValidatorException record = AnalysisRecord(k_XMLWFC_UniqueAttSpec, nullptr, 0, QoSymbol(u"a"));
    record.nested.push_back(AnalysisRecord(k_Other_NeedDTD, nullptr));
    record.nested.push_back(AnalysisRecord(k_XMLWFC_EntityDeclared, u"StopDTD"));
    record.nested.push_back(
        AnalysisRecord(k_Other_Unsupported32BitCharacter, nullptr, 0, QoSymbol(u"&#x10000;")));
    const QoXMLAppOutputMsgLineHandle line = AnalysisLineOf(record);
    ASSERT_NE(AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_UniqueAttSpec>(line), nullptr);
    const QoXMLAppOutputMsgLineVector& children = line->GetChildLines();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_NE(AnalysisAs<QoXMLValidatorErrorMsgOther_NeedDTD>(children[0]), nullptr);
    EXPECT_NE(AnalysisAs<QoXMLValidatorErrorMsgOther_Unsupported32BitCharacter>(children[1]), nullptr);
}

// Shows which part of a record becomes which argument for the general lines. The handle is reused
// from step to step, so each typed pointer is read before the next assignment.
TEST(ValidatorAnalysis, GeneralLinesTakeTheirArguments)
{
    QoXMLValidatorException internal =
        AnalysisRecord(k_Other_InternalError, u"bad data", 0, QoSymbol(u"node"));
    auto line = AnalysisLineOf(internal);
    auto* internalLine =
        AnalysisAs<QoXMLValidatorErrorMsgOther_InternalError_Unhandled_kind_of_XML_data>(line);
    ASSERT_NE(internalLine, nullptr);
    // The clause serves as message text here: it becomes the first argument and the record's value
    // the second.
    EXPECT_EQ(AnalysisSymbolText(internalLine->GetStoredArgument(1)), "bad data");
    EXPECT_EQ(AnalysisSymbolText(internalLine->GetStoredArgument(2)), "node");

    line = AnalysisLineOf(AnalysisRecord(k_Content_UnexpectedParentElement, nullptr, 0, QoSymbol(u"p")));
    auto* content = AnalysisAs<QoXMLValidatorErrorMsgContent_UnexpectedParentElement>(line);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(AnalysisSymbolText(content->GetStoredArgument(1)), "p");

    // Without an element item both attributes are missing: empty arguments.
    line = AnalysisLineOf(AnalysisRecord(k_Load_UnableToResolveSchemaLocation, nullptr));
    auto* load = AnalysisAs<QoXMLValidatorErrorMsgLoad_UnableToResolveSchemaLocation>(line);
    ASSERT_NE(load, nullptr);
    // IsNull is asked because a text comparison could not tell a missing attribute from an empty
    // one.
    EXPECT_TRUE(load->GetStoredArgument(1).IsNull());
    EXPECT_TRUE(load->GetStoredArgument(2).IsNull());
}

// Arguments computed from the record's parts.
TEST(ValidatorAnalysis, ComputedArguments)
{
    // The name inside a parameter-entity reference; nothing for a text too short to hold one.
    auto line = AnalysisLineOf(AnalysisRecord(k_XMLWFC_PEsinInternalSubset, nullptr, 0, QoSymbol(u"%ent;")));
    auto* reference = AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_PEsinInternalSubset>(line);
    ASSERT_NE(reference, nullptr);
    // The percent sign and the semicolon are cut off: "%ent;" has five characters and leaves the
    // three of "ent".
    EXPECT_EQ(AnalysisSymbolText(reference->GetStoredArgument(1)), "ent");
    // With only the two delimiters there is no name between them, and the argument is null instead
    // of an empty text.
    line = AnalysisLineOf(AnalysisRecord(k_XMLWFC_PEsinInternalSubset, nullptr, 0, QoSymbol(u"%;")));
    EXPECT_TRUE(
        AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_PEsinInternalSubset>(line)->GetStoredArgument(1).IsNull());

    // The declaration that the recommendation prescribes for a predefined entity.
    struct Predefined
    {
        const char16_t* name;
        const char* replacement;
    };
    // The entries for lt and amp are escaped twice. A character reference is expanded once when
    // the entity is declared, and these two characters must still be escaped after that, or they
    // would be read as markup where the entity is used. The names match by exact case, so AMP is
    // treated like an unknown name and gets the record's detail.
    const Predefined predefined[] = {
        {u"lt", "&#38;#60;"}, {u"gt", "&#62;"},   {u"amp", "&#38;#38;"}, {u"apos", "&#39;"},
        {u"quot", "&#34;"},   {u"AMP", "detail"}, {u"other", "detail"},
    };
    for (const Predefined& p : predefined)
    {
        QoXMLValidatorException record =
            AnalysisRecord(k_XMLWFC_PredefinedEntity, nullptr, 0, QoSymbol(p.name));
        // A recognisable detail shows which way was taken: it appears as the second argument only
        // for names that are not predefined.
        record.detail = QoSymbol(u"detail");
        line = AnalysisLineOf(record);
        auto* entity = AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_PredefinedEntity>(line);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(AnalysisSymbolText(entity->GetStoredArgument(2)), p.replacement);
    }

    // A character code as decimal text.
    line = AnalysisLineOf(AnalysisRecord(k_XMLWFC_LegalCharacter, u"charref", 1));
    auto* charref = AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_LegalCharacter_charref>(line);
    ASSERT_NE(charref, nullptr);
    EXPECT_EQ(AnalysisSymbolText(charref->GetStoredArgument(1)), "1");
    // The clause decides about the subject: with charref it is wrapped as a value, while the line
    // for the empty clause below keeps a subject that is no value.
    EXPECT_TRUE(AnalysisIsValue(charref->Subject));
    line = AnalysisLineOf(AnalysisRecord(k_XMLWFC_LegalCharacter, u"", 65535));
    auto* legal = AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_LegalCharacter>(line);
    ASSERT_NE(legal, nullptr);
    EXPECT_EQ(AnalysisSymbolText(legal->GetStoredArgument(1)), "65535");
    EXPECT_FALSE(AnalysisIsValue(legal->Subject));

    // An entity that failed to load without its declaration.
    QoXMLValidatorException load =
        AnalysisRecord(k_XMLWFC_XMLProduction, u"external_entity_load", 0, QoSymbol(u"missing.ent"));
    load.detail = QoSymbol(u"No such file.");
    line = AnalysisLineOf(load);
    auto* external = AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_XMLProduction_external_entity_load>(line);
    ASSERT_NE(external, nullptr);
    // Here the question marks are a stored argument that takes the place of the entity's name, not
    // a placeholder left unfilled. A search of the rendered text for question marks, as in
    // ClassOfEachRecord, could not tell the two apart.
    EXPECT_EQ(AnalysisSymbolText(external->GetStoredArgument(1)), "???");
    // The location is stored as a file URI symbol and not as plain text, so the class is checked
    // here and not the string.
    EXPECT_EQ(external->GetStoredArgument(2).GetClass(),
              QoXMLValidatorExceptionFileURISymbolImpl::GetFileURISymbolClass());
    EXPECT_EQ(AnalysisSymbolText(external->GetStoredArgument(3)), "No such file.");

    // A reference left open in an attribute value, without a node: the subject is the component.
    QoXMLValidatorException openRef =
        AnalysisRecord(k_XMLWFC_XMLProduction, u"AttValue_OpenRef", 0, QoSymbol(u"&x"));
    // With no node to point at, the first component is used twice, as the subject and as the
    // second argument. The reference itself, taken from the record's value, becomes the third.
    openRef.firstComponent = QoSymbol(u"component");
    openRef.detail = QoSymbol(u"value");
    line = AnalysisLineOf(openRef);
    auto* open = AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_XMLProduction_AttValue_OpenRef>(line);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(AnalysisSymbolText(open->Subject), "component");
    EXPECT_EQ(AnalysisSymbolText(open->GetStoredArgument(2)), "component");
    EXPECT_TRUE(AnalysisIsValue(open->GetStoredArgument(1)));
    EXPECT_EQ(AnalysisSymbolText(open->GetStoredArgument(3)), "&x");
}

// The content-model lines make the subject and the detail values only when the number says so.
TEST(ValidatorAnalysis, ContentModelValuesFollowTheNumber)
{
    // The number is read as two bits. Bit 2 makes the link of the first argument a value; bit 1
    // does so for the second argument and for the subject. With 2 only the first link is a value,
    // with 3 both links and the subject are, and with 0 none is.
    for (uint64_t number : {0u, 1u, 2u, 3u})
    {
        QoXMLValidatorException record =
            AnalysisRecord(k_XMLVC_ElementValid, u"mixed", number, QoSymbol(u"b"));
        record.detail = QoSymbol(u"a");
        record.firstComponent = QoSymbol(u"declaration");
        const QoXMLAppOutputMsgLineHandle line = AnalysisLineOf(record);
        auto* mixed = AnalysisAs<QoXMLValidatorErrorMsgXMLVC_ElementValid_mixed>(line);
        ASSERT_NE(mixed, nullptr);
        // The cast is unchecked and relies on this line class storing goto-definition symbols in
        // both arguments. An analyser that stored another kind of symbol there would need a change
        // here too.
        auto* first =
            static_cast<QoXMLValidatorExceptionGotoDefSymbolImpl*>(mixed->GetStoredArgument(1).GetPointer());
        auto* second =
            static_cast<QoXMLValidatorExceptionGotoDefSymbolImpl*>(mixed->GetStoredArgument(2).GetPointer());
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // The targets do not depend on the number: the first is the record's component and the
        // second its value. Only the links change from round to round.
        EXPECT_EQ(AnalysisSymbolText(first->target), "declaration");
        EXPECT_EQ(AnalysisIsValue(first->linkValue), (number & 2) != 0) << number;
        EXPECT_EQ(AnalysisSymbolText(second->target), "b");
        EXPECT_EQ(AnalysisIsValue(second->linkValue), (number & 1) != 0) << number;
        EXPECT_EQ(AnalysisIsValue(mixed->Subject), (number & 1) != 0) << number;
    }
}

// Documents whose report is a line of the XML 1.0 and namespace analysers, validated by the facade.
class ValidatorAnalysisDocuments : public ::testing::Test
{
protected:
    ValidatorAnalysisDocuments() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    // Each test runs between two restarts: this one sets up the XML validator, and the one in
    // TearDown returns to the plain start for whatever test runs next.
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override { RestartValidator(); }

    // The lines of the document's first error, and the report.
    QoXMLAppOutputMsgLineVector Validate(const char* document,
                                         uint32_t word = QoXMLValidator::RunValidate | 0x40)
    {
        // The counter gives each call a file of its own, doc1.xml and then doc2.xml, so a second
        // document in one test does not overwrite the first.
        const std::filesystem::path path = folder / ("doc" + std::to_string(++files) + ".xml");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the document is loaded. Binary mode keeps the line breaks as the test wrote them.
        std::ofstream(path, std::ios::binary) << document;
        const QoString location = QoString::FromUTF8(path.string());
        // Held by the fixture and not by this method, so the facade is still alive while a test
        // inspects the returned lines. A further call replaces it, so lines of an earlier document
        // should be read before that.
        facade = std::make_unique<QoXMLValidator>(&storage, 52);
        QoSymbol error;
        QoXMLData* node = facade->LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                               error, false, nullptr);
        // The asserting form needs a method that returns nothing. This one returns the lines, so
        // it records the failure and then leaves by hand with an empty list, which the tests catch
        // before calling front.
        EXPECT_NE(node, nullptr) << document;
        QoXMLAppOutputMsgLineVector lines;
        if (node == nullptr)
            return lines;
        // The documents of these tests each contain an error, so the expected result is false;
        // true would mean that the error went unnoticed.
        EXPECT_FALSE(facade->PrepareValidation(node, word)) << document;
        QoXMLValidatorErrorReport out;
        facade->GetErrorReport(out, nullptr);
        // Kept in the fixture so that a test can print the message when the first line turns out
        // to be of another class.
        report = out.message.ToUTF8String();
        CollectValidatorMessageLines(facade.get(), lines, CollectErrorLines);
        return lines;
    }

    TempFolder folder;
    int files = 0;
    // Must stay declared before the facade, which is given its address: members are destroyed in
    // reverse order, so the facade goes first.
    QoXMLFileStorage storage;
    std::unique_ptr<QoXMLValidator> facade;
    std::string report;
};

// The character reference in the entity's declaration is expanded when the declaration is read, so
// the replacement text of e is a bare left angle bracket. The declaration itself is allowed; the
// error arises where the attribute value refers to e.
TEST_F(ValidatorAnalysisDocuments, LeftAngleBracketInAnAttributeValue)
{
    const QoXMLAppOutputMsgLineVector lines =
        Validate("<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA #IMPLIED><!ENTITY e '&#60;'>]>\n"
                 "<r a='x&e;y'/>");
    ASSERT_FALSE(lines.empty());
    auto* line = AnalysisAs<QoXMLValidatorErrorMsgXMLWFC_NoLTinAttributeValues>(lines.front());
    ASSERT_NE(line, nullptr) << report;
    // The subject is the attribute's value, and the line says so.
    EXPECT_TRUE(AnalysisIsValue(line->Subject));
    EXPECT_EQ(report, "The replacement text '<' of entity 'e' within value 'x&e;y' of attribute 'a' must not "
                      "contain a left angle bracket.");
}

// The two attributes differ as written, but both prefixes are bound to urn:u, so both names expand
// to x in that namespace. Comparing only the written names would find no duplicate.
TEST_F(ValidatorAnalysisDocuments, TwoAttributesOfOneExpandedName)
{
    const QoXMLAppOutputMsgLineVector lines =
        Validate("<r xmlns:a='urn:u' xmlns:b='urn:u' a:x='1' b:x='2'/>", QoXMLValidator::RunValidate);
    ASSERT_FALSE(lines.empty());
    auto* line = AnalysisAs<QoXMLValidatorErrorMsgXMLNC_UniquenessOfAttributes>(lines.front());
    ASSERT_NE(line, nullptr) << report;
    EXPECT_EQ(AnalysisSymbolText(line->GetStoredArgument(4)), "urn:u");
    const QoXMLAppOutputMsgLineVector& children = line->GetChildLines();
    // At least one child is asked for, not exactly one: the test fixes the place of the hint at
    // the front and leaves room for further lines.
    ASSERT_GE(children.size(), 1u);
    ASSERT_NE(AnalysisAs<QoXMLValidatorErrorMsgHint_XMLNC_UniquenessOfAttributes>(children[0]), nullptr);
    EXPECT_EQ(AnalysisText(children[0]),
              "The namespace of one attribute could be pointed to another URI or the "
              "attribute could be prefixed differently.");
    // The later attribute is named first and the one it repeats second.
    EXPECT_EQ(report, "Attributes 'b:x' and 'a:x' on element <r> are duplicates in namespace 'urn:u'.");
}

TEST_F(ValidatorAnalysisDocuments, AValueOutsideTheEnumerationListsTheTokens)
{
    // The tokens are declared as c, a, b on purpose of order: a sorted list would give abc, so the
    // result cab can only come from the declaration.
    const QoXMLAppOutputMsgLineVector lines =
        Validate("<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a (c|a|b) #IMPLIED>]><r a='d'/>");
    ASSERT_FALSE(lines.empty());
    auto* line = AnalysisAs<QoXMLValidatorErrorMsgXMLVC_Enumeration_Nmtoken>(lines.front());
    ASSERT_NE(line, nullptr) << report;
    const QoXMLAppOutputMsgLineVector& children = line->GetChildLines();
    ASSERT_GE(children.size(), 1u);
    // The permitted tokens are not in the main sentence, which names only the value and the
    // attribute. They are the argument of this cause line below it.
    auto* cause = AnalysisAs<QoXMLValidatorErrorMsgMAINCAUSE_enumerations>(children[0]);
    ASSERT_NE(cause, nullptr);
    // The tokens in the order of the declaration, each a value paired with the definition.
    const QoSymbol& tokens = cause->GetStoredArgument(1);
    ASSERT_EQ(tokens.GetCount(), 3u);
    std::string order;
    for (size_t i = 0; i < 3; ++i)
    {
        const QoSymbol& pair = tokens.VectorGetAt(i);
        // Checked before the cast in the next statement, which is valid only for a value symbol. A
        // wrong class stops the test here.
        ASSERT_TRUE(AnalysisIsValue(pair.GetPairFirst()));
        order += AnalysisSymbolText(
            static_cast<QoXMLValidatorExceptionValueSymbolImpl*>(pair.GetPairFirst().GetPointer())->value);
        // Only the presence of the definition is checked; which object it is stays open.
        EXPECT_FALSE(pair.GetPairSecond().IsNull());
    }
    EXPECT_EQ(order, "cab");
    EXPECT_EQ(report, "'d' must be one of the name tokens declared for attribute 'a'.");
}
