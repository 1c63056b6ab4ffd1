/*
 * Checks every message kind of the catalogue against its text resource, level, severity and
 * citation. The catalogue's .inc file is expanded twice, first into one probe class per kind and
 * then into a table of functions that create them, so one index serves the probe, the QoXMLMsgKind
 * value and the row of QoXMLMsgCatalogueTable. Most tests walk that index and compare the probe's
 * answers with the row or with a general rule, keeping the kinds that break the rule in explicit
 * tables. Several totals are fixed numbers, so adding or removing a kind means updating them
 * together with those tables.
 */
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgTextClasses.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "tests/support/StringText.h"
#include "tests/support/Utf8.h"

namespace QoMsgCatalogueTest
{
// Every text class with its argument operations answering "<1>", "<2>" ..., so that a rendered text
// shows which operation filled each placeholder.
#define QO_PROBE_OP(N)                                                                                       \
    QoXMLAppOutputMsgTextPart& GetArgumentPart##N(QoXMLAppOutputMsgTextPart& part, QoXMLDataLocationList*)   \
        const override                                                                                       \
    {                                                                                                        \
        InitMsgLineTextPart(part, u"<" #N ">", false, false);                                                \
        return part;                                                                                         \
    }
#define QO_PROBE_OPS_0
// Each list extends the one before it, so QO_PROBE_OPS_3 yields GetArgumentPart1 to
// GetArgumentPart3. The Ops column is pasted onto the macro name and must therefore be a plain
// number from 0 to 8; a kind with nine operations needs one more line here.
#define QO_PROBE_OPS_1 QO_PROBE_OPS_0 QO_PROBE_OP(1)
#define QO_PROBE_OPS_2 QO_PROBE_OPS_1 QO_PROBE_OP(2)
#define QO_PROBE_OPS_3 QO_PROBE_OPS_2 QO_PROBE_OP(3)
#define QO_PROBE_OPS_4 QO_PROBE_OPS_3 QO_PROBE_OP(4)
#define QO_PROBE_OPS_5 QO_PROBE_OPS_4 QO_PROBE_OP(5)
#define QO_PROBE_OPS_6 QO_PROBE_OPS_5 QO_PROBE_OP(6)
#define QO_PROBE_OPS_7 QO_PROBE_OPS_6 QO_PROBE_OP(7)
#define QO_PROBE_OPS_8 QO_PROBE_OPS_7 QO_PROBE_OP(8)
// Only Group, Kind and Ops are used; the other columns just have to match the .inc file's argument
// list. Because the operations are marked `override`, a row whose Ops exceeds what its class
// declares does not compile. The overrides ignore the location list, so the tests can pass null
// for it, and they add no subject or locations to the texts.
#define QO_MSG_TEXT(Group, Kind, Base, Level, Ops, Order, Field, Anchor, Section, Flags, AltId)              \
    class Probe_##Group##_##Kind final : public QoXMLAppOutputMsg##Group##_##Kind                            \
    {                                                                                                        \
    public:                                                                                                  \
        QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList*) const override { return {}; }    \
        void AppendLocationParts(QoXMLDataLocationList*, QoXMLAppOutputMsgLocationParts&) const override {}  \
        QO_PROBE_OPS_##Ops                                                                                   \
    };
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.inc"
#undef QO_MSG_TEXT

using ProbeMaker = QoXMLAppOutputMsgLine* (*)();
// The makers stand in the order of the .inc file, which is what makes an index into this table
// usable as an index into QoXMLMsgCatalogueTable.
const ProbeMaker probeMakers[] = {
#define QO_MSG_TEXT(Group, Kind, Base, Level, Ops, Order, Field, Anchor, Section, Flags, AltId)              \
    []() -> QoXMLAppOutputMsgLine* { return new Probe_##Group##_##Kind; },
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.inc"
#undef QO_MSG_TEXT
};
// This proves only that the numbers of entries agree. That the order agrees too is checked at run
// time, where each probe's message id is compared with the id of its row.
static_assert(std::size(probeMakers) == static_cast<size_t>(QoXMLMsgKind::Count));

// Every call creates a new line, so a test may change one, by adding child lines or setting its
// alternative wording, without affecting another probe.
QoXMLAppOutputMsgLineHandle Probe(size_t index)
{
    return QoXMLAppOutputMsgLineHandle(probeMakers[index]());
}

// Looks a kind up by its full name, group prefix included. An unknown name is recorded as a test
// failure and gives an empty handle, so the spelling must match the table exactly.
QoXMLAppOutputMsgLineHandle Probe(const std::u16string& name)
{
    for (size_t i = 0; i < static_cast<size_t>(QoXMLMsgKind::Count); ++i)
        if (name == QoXMLMsgCatalogueTable[i].name)
            return Probe(i);
    ADD_FAILURE() << "no kind " << Utf8(name.c_str());
    return {};
}

std::string Name(size_t index)
{
    return Utf8(QoXMLMsgCatalogueTable[index].name);
}

// The highest placeholder %1 .. %9 of a text (0 for none); %% is a percent sign.
int HighestPlaceholder(const std::u16string& text)
{
    int highest = 0;
    // Comparing `i + 1` with the size, instead of subtracting from it, keeps an empty text from
    // wrapping around, and it leaves out a lone percent sign at the end, which has no character
    // after it.
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != u'%')
            continue;
        const char16_t next = text[i + 1];
        if (next >= u'1' && next <= u'9')
            highest = std::max(highest, next - u'0');
        // The character after a percent sign is consumed as well. In `%%1` the second sign is
        // skipped, so the 1 is read as plain text and does not count as a placeholder.
        ++i;
    }
    return highest;
}

// The text with every %i replaced by "<k>", k the argument operation that must fill it.
std::u16string Expected(const std::u16string& text, const std::vector<int>& order)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9')
        {
            // With the order {2, 1, 3}, `%1` has index 0 and becomes `<2>`, the output of the
            // probe's second operation.
            const size_t index = static_cast<size_t>(text[i + 1] - u'1');
            // A placeholder beyond the end of `order` becomes `<0>`. No probe operation answers
            // that, so the comparison with the rendered text fails instead of hiding the gap.
            const int op = index < order.size() ? order[index] : 0;
            out += u"<" + std::u16string(1, static_cast<char16_t>(u'0' + op)) + u">";
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// An id without a text gives an empty string, so callers have to check for that before they
// compare.
std::u16string LoadText(uint32_t id)
{
    QoString text;
    if (!text.LoadString(id))
        return {};
    return std::u16string(text.View());
}

// The level selects the wording, so the same line can render differently from call to call. The
// helper is local, which keeps the text of one call out of the next.
std::u16string Render(QoXMLAppOutputMsgLine& line, int level)
{
    QoXMLAppOutputMsgLineHelper helper(nullptr);
    helper.ExpandMessageText(level, line);
    return Text(helper.outputText);
}

// The kinds whose placeholders are not filled by their argument operations in order: for %1, %2 ...
// the operation that fills it.
const std::map<std::u16string, std::vector<int>> reordered = {
    {u"Schema_cvc_fractionDigits_valid_1", {1, 2, 3, 4, 3}},
    {u"Schema_cvc_totalDigits_valid_1", {1, 2, 3, 3, 4, 3}},
    {u"Schema_derivation_ok_restriction_2_1_3", {2, 1, 3}},
    {u"Schema_length_minLength_maxLength_1_2", {1, 2, 2, 1, 3, 4}},
    {u"Schema_length_minLength_maxLength_2_2", {1, 2, 2, 1, 3, 4}},
    {u"Schema_rcase_MapAndSum_1", {1, 2, 1, 2}},
    {u"Schema_rcase_MapAndSum_2", {1, 1, 2}},
    {u"Schema_rcase_NSSubset_3", {1, 2, 4, 3}},
    {u"Schema_rcase_NameAndTypeOK_3_2_1", {2, 1, 5, 6, 3, 4}},
    {u"Schema_rcase_NameAndTypeOK_3_2_2", {2, 1, 6, 7, 8, 3, 4, 5}},
    {u"XPointer_warning_unknown_scheme", {2, 1}},
};

TEST(QoXMLAppOutputMsgCatalogue, KindsAreUniqueAndCountedByGroup)
{
    // These counts add up to the 480 asserted below; a new kind changes its group's count and that
    // total.
    const std::map<std::u16string, size_t> expectedGroups = {
        {u"XMLWFC", 39},   {u"XMLVC", 52},   {u"XMLNC", 18},        {u"Schema", 326}, {u"MAIN", 18},
        {u"MAINCAUSE", 9}, {u"MAINHINT", 2}, {u"MAINCAUSEHINT", 1}, {u"Hint", 2},     {u"Load", 3},
        {u"Content", 1},   {u"Other", 3},    {u"META", 1},          {u"XPointer", 5}};
    std::map<std::u16string, size_t> groups;
    std::set<std::u16string> names;
    std::set<uint32_t> ids;
    ASSERT_EQ(static_cast<size_t>(QoXMLMsgKind::Count), 480u);
    for (const QoXMLMsgCatalogueRow& row : QoXMLMsgCatalogueTable)
    {
        const std::u16string name = row.name;
        EXPECT_TRUE(names.insert(name).second) << "kind twice: " << Utf8(row.name);
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id << " twice, at " << Utf8(row.name);
        // Searching backwards from position 0 tests for a prefix. The citation test relies on this
        // rule when it cuts the group and the underscore off the name.
        EXPECT_EQ(name.rfind(std::u16string(row.group) + u"_", 0), 0u) << Utf8(row.name);
        ++groups[row.group];
        // The range holds for the ids stored in the rows. Alternative wordings, such as 30805 for
        // the bound facets, lie outside it and are not in the rows.
        EXPECT_GE(row.id, 12409u) << Utf8(row.name);
        EXPECT_LE(row.id, 19857u) << Utf8(row.name);
    }
    // Counting creates an entry for any group it meets, so an unexpected group fails this
    // comparison just as a wrong count does.
    EXPECT_EQ(groups, expectedGroups);
}

TEST(QoXMLAppOutputMsgCatalogue, EveryTextFillsExactlyThePlaceholdersItsKindCollects)
{
    for (size_t i = 0; i < static_cast<size_t>(QoXMLMsgKind::Count); ++i)
    {
        SCOPED_TRACE(Name(i));
        const QoXMLMsgCatalogueRow& row = QoXMLMsgCatalogueTable[i];
        QoXMLAppOutputMsgLineHandle line = Probe(i);
        const int level = line->GetLevel();
        // The id depends on the level, so the kind is asked for its own level first.
        const uint32_t id = line->GetMessageId(level);
        // This also shows that the probe and the row at index i belong to the same kind.
        EXPECT_EQ(id, row.id);
        const std::u16string text = LoadText(id);
        ASSERT_FALSE(text.empty()) << "no text for id " << id;

        QoXMLAppOutputMsgTextParts parts;
        line->CollectArguments(level, nullptr, parts);
        // The number of parts can exceed the number of operations, because one operation may fill
        // several placeholders: Schema_cvc_totalDigits_valid_1 has six placeholders and four
        // operations, the third of which is used three times.
        EXPECT_EQ(static_cast<size_t>(HighestPlaceholder(text)), parts.size());

        // A kind without an entry in `reordered` must fill `%1` from its first operation, `%2`
        // from its second and so on, up to the Ops number of its row.
        std::vector<int> order;
        if (auto found = reordered.find(row.name); found != reordered.end())
            order = found->second;
        else
            for (int k = 1; k <= static_cast<int>(row.ops); ++k)
                order.push_back(k);
        const std::u16string rendered = Render(*line, level);
        EXPECT_EQ(Utf8(rendered.c_str()), Utf8(Expected(text, order).c_str()));
        EXPECT_EQ(rendered.find(u"???"), std::u16string::npos);
    }
}

// Levels and severities of every kind, from its group and the kinds that differ from their group.
TEST(QoXMLAppOutputMsgCatalogue, LevelsAndSeveritiesFollowTheGroup)
{
    // Each pair holds the level first, then the severity. The two maps after it override one or
    // the other for single kinds.
    const std::map<std::u16string, std::pair<int, int>> groupLevelSeverity = {
        {u"XMLWFC", {3, 3}}, {u"XMLVC", {3, 3}},     {u"XMLNC", {3, 3}},    {u"Schema", {3, 3}},
        {u"MAIN", {3, 3}},   {u"MAINCAUSE", {1, 3}}, {u"MAINHINT", {4, 0}}, {u"MAINCAUSEHINT", {4, 0}},
        {u"Hint", {4, 0}},   {u"Load", {3, 3}},      {u"Content", {3, 3}},  {u"Other", {3, 3}},
        {u"META", {3, 3}},   {u"XPointer", {3, 3}}};
    const std::map<std::u16string, int> levels = {
        {u"Schema_cvc_identity_constraint_4_3_key_sequence_not_found_conflict_cause", 1},
        {u"Schema_enumeration_valid_restriction_notation_cause", 1},
        {u"Schema_Annotation_BaseType", 2},
        {u"Schema_Annotation_ContainingElement", 2},
        {u"Schema_Annotation_DerivedType", 2},
        {u"Schema_Annotation_Type", 2},
        {u"Schema_cos_particle_restrict_2_1", 5},
        {u"Schema_cos_particle_restrict_2_1_collected", 5},
        {u"Schema_rcase_NameAndTypeOK_1_collected", 5},
        {u"Schema_rcase_RecurseUnordered_2_1_collected", 5},
        {u"Schema_cos_particle_restrict_2_1_related", 6},
        {u"Schema_rcase_NameAndTypeOK_1_related", 6},
        {u"Schema_rcase_RecurseUnordered_2_1_related", 6},
    };
    // These four get severity 1 in place of their group's 3; the fifth XPointer kind keeps the 3.
    const std::set<std::u16string> warnings = {
        u"XPointer_warning_unknown_scheme", u"XPointer_warning_xmlns_invalid",
        u"XPointer_warning_element_invalid", u"XPointer_warning_element_not_found"};
    for (size_t i = 0; i < static_cast<size_t>(QoXMLMsgKind::Count); ++i)
    {
        SCOPED_TRACE(Name(i));
        const QoXMLMsgCatalogueRow& row = QoXMLMsgCatalogueTable[i];
        // `at` throws for a group that is not listed, so a new group cannot slip through. The
        // binding is a copy, and the overrides below leave the map as it is.
        auto [level, severity] = groupLevelSeverity.at(row.group);
        if (auto found = levels.find(row.name); found != levels.end())
            level = found->second;
        if (warnings.count(row.name))
            severity = 1;
        QoXMLAppOutputMsgLineHandle line = Probe(i);
        EXPECT_EQ(line->GetLevel(), level);
        EXPECT_EQ(line->GetSeverity(), severity);
        // Deriving from this class is what gives a line SetAlternativeWording; every Schema kind
        // must have it and no other kind may.
        const bool schemaLine =
            dynamic_cast<QoXMLAppOutputSchemaValidationErrorMsgLine*>(line.GetPointer()) != nullptr;
        EXPECT_EQ(schemaLine, std::u16string(row.group) == u"Schema");
        // The yes/no queries that no kind changes.
        EXPECT_TRUE(line->IsContentMessage());
        EXPECT_FALSE(line->HasSharedLineList());
        // The string starts out non-empty so that the check proves GetSourceText clears it and
        // does not merely leave it alone.
        QoString source(u"x");
        line->GetSourceText(source);
        EXPECT_TRUE(source.IsEmpty());
    }
}

// The anchor and section text that a Schema kind's name gives: the words before the first number are
// the constraint, the run of numbers after it the clause.
std::pair<std::u16string, std::u16string> SchemaCitationByName(const std::u16string& kind)
{
    // For example, `rcase_NameAndTypeOK_3_2_1` gives the anchor `#rcase-NameAndTypeOK` and the
    // section `rcase-NameAndTypeOK.3.2.1`.
    std::vector<std::u16string> words;
    size_t start = 0;
    for (size_t end; (end = kind.find(u'_', start)) != std::u16string::npos; start = end + 1)
        words.push_back(kind.substr(start, end - start));
    // The loop stops when no underscore is left, so the last word has to be added here.
    words.push_back(kind.substr(start));
    auto isNumber = [](const std::u16string& w)
    { return !w.empty() && w.find_first_not_of(u"0123456789") == std::u16string::npos; };
    std::u16string constraint, clause;
    size_t i = 0;
    for (; i < words.size() && !isNumber(words[i]); ++i)
        constraint += (constraint.empty() ? u"" : u"-") + words[i];
    // The index carries on from the first number. Words after the run of numbers are dropped:
    // `cos_particle_restrict_2_1_collected` still cites clause 2.1.
    for (; i < words.size() && isNumber(words[i]); ++i)
        clause += (clause.empty() ? u"" : u".") + words[i];
    return {u"#" + constraint, clause.empty() ? constraint : constraint + u"." + clause};
}

TEST(QoXMLAppOutputMsgCatalogue, CitationsFollowTheNamingRuleAndItsExceptions)
{
    QoXMLSpecBaseURLs urls;
    // Each base is a short, distinct marker, so a link shows which recommendation it was built
    // from. The array needs an entry for every index below QoXMLSpecBaseURLs::Count, in the order
    // of `urls`, because the loop copies by position.
    const char16_t* bases[] = {u"X/", u"N/", u"S1/", u"S2/", u"XI/", u"XP/", u"XPX/", u"XPE/", u"J/"};
    for (size_t i = 0; i < QoXMLSpecBaseURLs::Count; ++i)
        urls.urls[i] = bases[i];

    const std::set<std::u16string> uncitedGroups = {u"MAIN",          u"MAINCAUSE", u"MAINHINT",
                                                    u"MAINCAUSEHINT", u"Hint",      u"Load",
                                                    u"Content",       u"Other",     u"META"};
    // These belong to groups that otherwise do cite, so they are listed by full name; for them
    // both the section and the link must be empty.
    const std::set<std::u16string> uncitedKinds = {
        u"XMLVC_ProperConditionalSectionPENesting",
        u"XMLVC_ProperGroupPENesting",
        u"Schema_Annotation_BaseType",
        u"Schema_Annotation_ContainingElement",
        u"Schema_Annotation_DerivedType",
        u"Schema_Annotation_Type",
        u"Schema_VersionNum",
        u"Schema_cos_particle_restrict_2_1_related",
        u"Schema_cvc_identity_constraint_4_3_key_sequence_not_found_conflict_cause",
        u"Schema_enumeration_valid_restriction_notation_cause",
        u"Schema_rcase_NameAndTypeOK_1_related",
        u"Schema_rcase_RecurseUnordered_2_1_related",
        u"Schema_schemaLocation_pairs",
        u"Schema_schemaLocation_schema_loc_4"};
    // Schema kinds whose citation does not follow from the name: base, anchor, section text.
    struct Exception
    {
        const char16_t* base;
        const char16_t* anchor;
        const char16_t* section;
    };
    // The keys are names without the group prefix. For `schema_reference_4` the rule would produce
    // `#schema-reference`, but the real anchor keeps its underscore. Names such as
    // `cvc_model_group_missing` have no number to end the constraint, so the rule would take the
    // last word into the anchor.
    const std::map<std::u16string, Exception> exceptions = {
        {u"cos_nonambig_anyType_extension", {u"S1/", u"#cos-nonambig", u"cos-nonambig"}},
        {u"cos_st_restricts_anySimpleType_restriction", {u"S1/", u"#cos-st-restricts", u"cos-st-restricts"}},
        {u"cos_st_restricts_fixed_facet_value", {u"S1/", u"#cos-st-restricts", u"cos-st-restricts"}},
        {u"cvc_model_group_missing", {u"S1/", u"#cvc-model-group", u"cvc-model-group"}},
        {u"cvc_model_group_no_more", {u"S1/", u"#cvc-model-group", u"cvc-model-group"}},
        {u"cvc_model_group_no_tokens", {u"S1/", u"#cvc-model-group", u"cvc-model-group"}},
        {u"cvc_model_group_unexpected", {u"S1/", u"#cvc-model-group", u"cvc-model-group"}},
        {u"enumeration_required_notation_use",
         {u"S1/", u"#enumeration-required-notation", u"enumeration-required-notation"}},
        {u"schema_reference_4", {u"S1/", u"#schema_reference", u"schema_reference.4"}},
        {u"schema_reference_namespace_mismatch", {u"S1/", u"#schema_reference", u"schema_reference"}},
        {u"schema_reference_not_found", {u"S1/", u"#schema_reference", u"schema_reference"}},
        {u"schema_reference_s4s_not_found", {u"S1/", u"#schema_reference", u"schema_reference"}},
        {u"src_attribute_group_2", {u"S1/", u"#src-attribute_group", u"src-attribute_group.2"}},
        {u"src_attribute_group_3", {u"S1/", u"#src-attribute_group", u"src-attribute_group.3"}},
        {u"src_pattern", {u"S2/", u"#dt-pattern", u"dt-pattern"}},
        {u"src_resolve_s4s_component_unavailable", {u"S1/", u"#src-resolve", u"src-resolve"}},
        {u"valid_targetNamespace", {u"N/", u"#iri-use", u"Namespace Name"}},
    };
    // The validation rules of values cite the datatypes recommendation.
    const std::u16string datatypeRules[] = {
        u"cvc_datatype_valid",     u"cvc_enumeration_valid",      u"cvc_length_valid",
        u"cvc_minLength_valid",    u"cvc_maxLength_valid",        u"cvc_minInclusive_valid",
        u"cvc_maxInclusive_valid", u"cvc_minExclusive_valid",     u"cvc_maxExclusive_valid",
        u"cvc_pattern_valid",      u"cvc_fractionDigits_valid_1", u"cvc_totalDigits_valid_1"};

    size_t cited = 0, datatypes = 0, byRule = 0;
    for (size_t i = 0; i < static_cast<size_t>(QoXMLMsgKind::Count); ++i)
    {
        SCOPED_TRACE(Name(i));
        const QoXMLMsgCatalogueRow& row = QoXMLMsgCatalogueTable[i];
        const std::u16string name = row.name;
        const std::u16string group = row.group;
        // Skips the group and the underscore after it.
        const std::u16string kind = name.substr(group.size() + 1);
        QoXMLAppOutputMsgLineHandle line = Probe(i);
        const auto [section, link] = line->GetSpecReference(urls);
        if (uncitedGroups.count(group) || uncitedKinds.count(name))
        {
            EXPECT_TRUE(section.IsEmpty());
            EXPECT_TRUE(link.IsEmpty());
            continue;
        }
        ++cited;
        ASSERT_FALSE(section.IsEmpty());
        const std::u16string linkText = Text(link);
        if (group == u"XMLWFC" || group == u"XMLVC")
        {
            EXPECT_EQ(linkText.rfind(u"X/#", 0), 0u) << Utf8(link);
        }
        else if (group == u"XMLNC")
        {
            EXPECT_EQ(linkText.rfind(u"N/#", 0), 0u) << Utf8(link);
        }
        else if (group == u"XPointer")
        {
            EXPECT_TRUE(linkText.rfind(u"XP/#", 0) == 0 || linkText.rfind(u"XPX/#", 0) == 0 ||
                        linkText.rfind(u"XPE/#", 0) == 0)
                << Utf8(link);
        }
        // The kinds for grammar productions share one general section text and one anchor instead
        // of citing a constraint of their own.
        if (kind.rfind(u"XMLProduction", 0) == 0)
        {
            EXPECT_EQ(Text(section), u"XML syntax violated");
            EXPECT_EQ(linkText, u"X/#sec-well-formed");
        }
        if (group != u"Schema")
            continue;
        // Exceptions leave the loop here, so neither `byRule` nor `datatypes` counts them.
        if (auto found = exceptions.find(kind); found != exceptions.end())
        {
            EXPECT_EQ(Text(section), found->second.section);
            EXPECT_EQ(linkText, std::u16string(found->second.base) + found->second.anchor);
            continue;
        }
        ++byRule;
        const auto [anchor, text] = SchemaCitationByName(kind);
        EXPECT_EQ(Utf8(section), Utf8(text.c_str()));
        // The name does not tell which of the two schema recommendations is cited, so either base
        // is accepted here and the split is held by the total at the end.
        const bool datatype = linkText.rfind(u"S2/", 0) == 0;
        EXPECT_TRUE(datatype || linkText.rfind(u"S1/", 0) == 0) << Utf8(link);
        // Three characters are the length of both `S1/` and `S2/`, which leaves the anchor alone.
        EXPECT_EQ(linkText.substr(3), anchor);
        for (const std::u16string& rule : datatypeRules)
        {
            // A prefix match, so `cvc_length_valid` also covers numbered kinds such as
            // `cvc_length_valid_2`.
            if (kind.rfind(rule, 0) == 0)
            {
                EXPECT_TRUE(datatype) << "a value rule cites the datatypes recommendation";
            }
        }
        datatypes += datatype;
    }
    // Of the 480 kinds, 40 are in uncited groups and 14 are listed singly, which leaves 426.
    EXPECT_EQ(cited, 426u);
    // Of the 326 Schema kinds, 12 are uncited and 17 are exceptions, which leaves 297.
    EXPECT_EQ(byRule, 297u);
    // With src_pattern, the 70 kinds that cite the datatypes recommendation.
    EXPECT_EQ(datatypes + 1, 70u);
}

TEST(QoXMLAppOutputMsgCatalogue, CitationWithAnEmptyBaseIsTheAnchorAlone)
{
    // No base is set here, and the link must still be usable as a bare fragment.
    const QoXMLSpecBaseURLs empty;
    const auto [section, link] = Probe(u"XMLVC_EntityDeclared")->GetSpecReference(empty);
    EXPECT_EQ(Text(section), u"VC: Entity Declared]");
    EXPECT_EQ(Text(link), u"#vc-entdeclared");
}

TEST(QoXMLAppOutputMsgCatalogue, NameAndTypeMismatchHasAWordingPerLevel)
{
    QoXMLAppOutputMsgLineHandle line = Probe(u"Schema_rcase_NameAndTypeOK_1");
    struct Case
    {
        int level;
        const char16_t* text;
        size_t arguments;
    };
    // Level 3 is the full wording, 5 the short one with a single argument, and 6 the one that
    // names both elements. The kind has no wording for level 4, so it must give no arguments and
    // an empty text there.
    const Case cases[] = {
        {3,
         u"The declarations' {name}s and {target namespace}s are not the same: restriction element is <1> "
         u"and "
         u"base element is <2>.",
         2},
        {5, u"Element <1> did not match name and target namespace of the respective base particle's term.",
         1},
        {6, u"Name mismatch: restriction <1>, base <2>.", 2},
        {4, u"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        QoXMLAppOutputMsgTextParts parts;
        line->CollectArguments(c.level, nullptr, parts);
        EXPECT_EQ(parts.size(), c.arguments);
        EXPECT_EQ(Render(*line, c.level), c.text);
    }
    EXPECT_EQ(line->GetMessageId(4), QoXMLAppOutputMsgLine::NoMessageId);
    // The wordings for levels 5 and 6 are the texts of the `_collected` and `_related` kinds, not
    // copies of them, so changing either text changes this kind too.
    EXPECT_EQ(line->GetMessageId(5), Probe(u"Schema_rcase_NameAndTypeOK_1_collected")->GetMessageId(3));
    EXPECT_EQ(line->GetMessageId(6), Probe(u"Schema_rcase_NameAndTypeOK_1_related")->GetMessageId(3));
}

TEST(QoXMLAppOutputMsgCatalogue, ChildLinesJoinTheOneLineTextOfTheirParent)
{
    // A consistency clause joins its main line's text.
    QoXMLAppOutputMsgLineHandle main = Probe(u"MAIN_element_declarations_consistent");
    main->GetChildLines().push_back(Probe(u"Schema_cos_element_consistent_1"));
    QoString out;
    main->RenderAsText(out, nullptr);
    QoString clause;
    ASSERT_TRUE(clause.LoadString(Probe(u"Schema_cos_element_consistent_1")->GetMessageId(3)));
    // The child's text follows the parent's on the same line, separated by one space.
    EXPECT_EQ(Text(out), u"Element <1> is not consistent with element <2>. " +
                             Expected(std::u16string(clause.View()), {1, 2}));

    // A restricted particle is shown in its short wording under the line that collects them, and at
    // its own level elsewhere.
    QoXMLAppOutputMsgLineHandle child = Probe(u"Schema_cos_particle_restrict_2_1");
    // The answer depends on the parent passed in: the same child is short under the `_collected`
    // line and not under the plain clause.
    EXPECT_TRUE(child->UsesShortWording(*Probe(u"Schema_cos_particle_restrict_2_1_collected")));
    EXPECT_FALSE(child->UsesShortWording(*Probe(u"Schema_cos_particle_restrict_2")));
    EXPECT_FALSE(Probe(u"Schema_cos_particle_restrict_2_1_related")
                     ->UsesShortWording(*Probe(u"Schema_cos_particle_restrict_2_1_collected")));

    size_t summaries = 0, derivations = 0;
    for (size_t i = 0; i < static_cast<size_t>(QoXMLMsgKind::Count); ++i)
    {
        QoXMLAppOutputMsgLineHandle line = Probe(i);
        // The query takes a level, so each kind is asked at its own. Both queries answer yes or
        // no, and adding the answers counts the kinds that say yes.
        summaries += line->IsSummaryPart(line->GetLevel());
        derivations += line->IsDerivationMessage();
    }
    EXPECT_EQ(summaries, 7u);
    // Together with the two checks below, this total means that no other kind is a derivation
    // message.
    EXPECT_EQ(derivations, 2u);
    EXPECT_TRUE(Probe(u"MAIN_no_valid_extension")->IsDerivationMessage());
    EXPECT_TRUE(Probe(u"MAIN_no_valid_restriction")->IsDerivationMessage());
}

TEST(QoXMLAppOutputMsgCatalogue, BoundFacetsChooseTheirSecondWordingByTheFlag)
{
    struct Case
    {
        const char16_t* kind;
        uint32_t first;
        uint32_t second;
    };
    // Kinds may share a second wording, as both maxExclusive kinds share 30805. The last case has
    // no second wording and must keep its id when the flag is set.
    const Case cases[] = {
        {u"Schema_cvc_maxExclusive_valid_1", 19312, 30805},
        {u"Schema_cvc_maxExclusive_valid_2", 19316, 30805},
        {u"Schema_cvc_maxInclusive_valid_1", 19311, 30806},
        {u"Schema_cvc_minExclusive_valid_2", 19317, 30807},
        {u"Schema_cvc_minInclusive_valid_1", 19314, 30808},
        {u"Schema_cos_all_limited_1_extension", 12441, 30839},
        {u"Schema_cvc_length_valid_2", 19309, 19309},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.kind));
        QoXMLAppOutputMsgLineHandle line = Probe(c.kind);
        auto* schemaLine = dynamic_cast<QoXMLAppOutputSchemaValidationErrorMsgLine*>(line.GetPointer());
        ASSERT_NE(schemaLine, nullptr);
        EXPECT_EQ(line->GetMessageId(3), c.first);
        // The flag is set through the derived pointer and read back through the handle; both refer
        // to the same line.
        schemaLine->SetAlternativeWording(true);
        EXPECT_EQ(line->GetMessageId(3), c.second);
    }
}

TEST(QoXMLAppOutputMsgCatalogue, MakeStringPairTakesNullAsEmpty)
{
    // Only the second string is tried with null; the first must come through unchanged beside it.
    const auto pair = QoXMLMsgCatalogue::MakeStringPair(u"a", nullptr);
    EXPECT_EQ(Text(pair.first), u"a");
    EXPECT_TRUE(pair.second.IsEmpty());
}
} // namespace QoMsgCatalogueTest
