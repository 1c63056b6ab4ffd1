/*
 * Expands character, predefined and internal general entity references in texts and attribute
 * values, and normalises line ends and attribute white space on the way. Declarations are first
 * collected into a table by name. Expand then walks a text and hands what stands between '&' and
 * ';' to Reference, which calls Expand on the entity's replacement one level deeper. Both share
 * the table, where finished expansions are stored, the remaining budget and the deepest level
 * reached. A cycle, too many levels or too much output ends the work with a result code and an
 * entity name.
 */
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

// Named, not anonymous: the expander's table holds these types.
namespace QoXMLDataEntityExpansionDetail
{
struct Entity
{
    std::u16string replacement; // the literal with its character references decoded
    bool active = false;        // being expanded: a reference to it now is a cycle
    // Its complete expansion in text [0] and in attribute values [1], once made: a further
    // reference copies it, so the work grows with the output, not with the nesting.
    std::u16string expanded[2];
    // Kept apart from the strings because an expansion can rightly be empty.
    bool known[2] = {false, false};
    // With a declared as "&b;" and b as "x", b has height 1 and a has height 2.
    uint32_t height = 0; // levels of references its expansion goes through, itself included
};

using EntityTable = std::map<std::u16string, Entity, std::less<>>;

bool IsXMLChar(uint32_t c)
{
    // Leaves out 0, the surrogates, 0xFFFE and 0xFFFF; because 0 is no character, CharacterOf can
    // return it for "none".
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The character of "#65" or "#x41" (the reference between '&' and ';'), 0 when it is none.
uint32_t CharacterOf(std::u16string_view reference)
{
    if (reference.size() < 2 || reference[0] != u'#')
        return 0;
    // Only a lower-case x marks hexadecimal; "#X41" fails below because X is not a decimal digit.
    const bool hex = reference[1] == u'x';
    const std::u16string_view digits = reference.substr(hex ? 2 : 1);
    // Eight digits are at most 0xFFFFFFFF in hexadecimal and 99999999 in decimal, so value cannot
    // overflow 32 bits.
    if (digits.empty() || digits.size() > 8)
        return 0;
    uint32_t value = 0;
    for (char16_t d : digits)
    {
        uint32_t digit;
        if (d >= u'0' && d <= u'9')
            digit = d - u'0';
        else if (hex && d >= u'a' && d <= u'f')
            digit = d - u'a' + 10;
        else if (hex && d >= u'A' && d <= u'F')
            digit = d - u'A' + 10;
        else
            return 0;
        // For "#x41" the value goes from 4 to 4 * 16 + 1 = 65, the letter A.
        value = value * (hex ? 16 : 10) + digit;
    }
    return IsXMLChar(value) ? value : 0;
}

void AppendCodePoint(std::u16string& out, uint32_t c)
{
    if (c >= 0x10000)
    {
        // Builds a surrogate pair: 0x1F600 becomes 0xF600, whose upper bits 0x3D give 0xD83D and
        // whose lower ten bits 0x200 give 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
    else
    {
        out += static_cast<char16_t>(c);
    }
}

char16_t PredefinedCharacter(std::u16string_view name)
{
    if (name == u"lt")
        return u'<';
    if (name == u"gt")
        return u'>';
    if (name == u"amp")
        return u'&';
    if (name == u"apos")
        return u'\'';
    if (name == u"quot")
        return u'"';
    return 0;
}

// The internal general entities declared in the document type declarations below node; the first
// declaration of a name holds.
void CollectEntities(QoXMLData* node, EntityTable& table)
{
    // An explicit stack instead of recursion, so a deeply nested tree does not use up the call
    // stack.
    std::vector<QoXMLData*> pending{node};
    while (!pending.empty())
    {
        QoXMLData* n = pending.back();
        pending.pop_back();
        const int32_t kind = n->GetKind();
        if (kind == QoXMLDataKind::DefEntity)
        {
            const char16_t* name = n->GetName();
            const char16_t* text = n->GetText();
            // A name that starts with '%' is a parameter entity, which has no meaning in content.
            if (name == nullptr || *name == 0 || *name == u'%' || text == nullptr)
                continue;
            const std::u16string_view literal(text);
            // External entities (SYSTEM or PUBLIC) are not read here.
            if (literal.size() < 2 || (literal[0] != u'"' && literal[0] != u'\'') ||
                literal.back() != literal[0])
                continue;
            if (table.find(std::u16string_view(name)) != table.end())
                continue;
            Entity entity;
            const std::u16string_view value = literal.substr(1, literal.size() - 2);
            // Only character references are decoded at this point; references to other entities
            // stay for Expand. The literal "&#38;lt;" is stored as "&lt;" and becomes '<' when the
            // entity is used.
            for (size_t i = 0; i < value.size(); ++i)
            {
                const size_t semicolon = value[i] == u'&' ? value.find(u';', i) : std::u16string_view::npos;
                const uint32_t c = semicolon != std::u16string_view::npos
                                       ? CharacterOf(value.substr(i + 1, semicolon - i - 1))
                                       : 0;
                if (c != 0)
                {
                    AppendCodePoint(entity.replacement, c);
                    // The loop's own increment then steps past the semicolon.
                    i = semicolon;
                }
                else
                {
                    entity.replacement += value[i];
                }
            }
            table.emplace(std::u16string(name), std::move(entity));
            continue;
        }
        // Content is not searched for declarations, which saves walking the whole document.
        if (kind == QoXMLDataKind::Element || kind == QoXMLDataKind::Attribute || kind == QoXMLDataKind::Text)
            continue;
        // Document order, so that the first declaration of a name is met first.
        std::vector<QoXMLData*> children;
        for (QoXMLDataChildPos pos = n->BeginChildren(); !n->IsEnd(pos); pos = pos->next)
            children.push_back(pos->node);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

bool IsSpecial(char16_t ch, bool attribute)
{
    // Tab and line feed matter only in attribute values, where they turn into spaces; in text they
    // stand for themselves.
    return ch == u'&' || ch == u'\r' || (attribute && (ch == u'\t' || ch == u'\n'));
}

// One instance can expand many texts: the budget keeps running down from one call to the next, and
// expansions stored in the table are reused.
class Expander
{
public:
    Expander(EntityTable& entities, const QoXMLDataEntityLimits& limits, uint64_t budget)
        : table(entities), maxDepth(limits.maxDepth), remaining(budget)
    {
    }

    // Appends the expansion of text to out. attribute: white space becomes spaces.
    QoXMLDataEntityResult Expand(std::u16string_view text, bool attribute, uint32_t depth,
                                 std::u16string& out)
    {
        size_t i = 0;
        while (i < text.size())
        {
            // A run of characters that stand for themselves goes over at once.
            size_t end = i;
            while (end < text.size() && !IsSpecial(text[end], attribute))
                ++end;
            if (end > i)
            {
                // No name is recorded on this failure. Take refuses nothing at depth 0, so a
                // Reference call is always further up the stack and records it.
                if (!Take(depth, end - i))
                    return QoXMLDataEntityResult::TooLarge;
                out.append(text.substr(i, end - i));
                i = end;
                continue;
            }
            const char16_t ch = text[i];
            if (ch == u'&')
            {
                const size_t semicolon = text.find(u';', i);
                if (semicolon != std::u16string_view::npos)
                {
                    bool replaced = false;
                    const QoXMLDataEntityResult r =
                        Reference(text.substr(i + 1, semicolon - i - 1), attribute, depth, out, replaced);
                    if (r != QoXMLDataEntityResult::Done)
                        return r;
                    // When nothing was replaced, only the '&' is written below and the scan goes
                    // on behind it, so "&foo;" comes out unchanged for an undeclared foo.
                    if (replaced)
                    {
                        i = semicolon + 1;
                        continue;
                    }
                }
            }
            if (!Take(depth, 1))
                return QoXMLDataEntityResult::TooLarge;
            if (ch == u'\r')
            {
                // A line end is one line feed, whatever the source wrote.
                if (i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                out += attribute ? u' ' : u'\n';
            }
            else
            {
                out += attribute && (ch == u'\t' || ch == u'\n') ? u' ' : ch;
            }
            ++i;
        }
        return QoXMLDataEntityResult::Done;
    }

    QoString stoppedAt;

private:
    // Units produced by entity references count against the budget.
    bool Take(uint32_t depth, uint64_t units)
    {
        // Depth 0 is the value as written in the document, which is free; only what comes out of
        // entities is charged.
        if (depth == 0)
            return true;
        // Compared before subtracting, because the unsigned remainder would wrap round.
        if (remaining < units)
            return false;
        remaining -= units;
        return true;
    }

    QoXMLDataEntityResult Reference(std::u16string_view reference, bool attribute, uint32_t depth,
                                    std::u16string& out, bool& replaced)
    {
        // The character goes straight to out, past the white space handling in Expand, so "&#10;"
        // written in an attribute value stays a line feed.
        if (const uint32_t c = CharacterOf(reference))
        {
            if (!Take(depth, c >= 0x10000 ? 2 : 1))
                return QoXMLDataEntityResult::TooLarge;
            AppendCodePoint(out, c);
            replaced = true;
            return QoXMLDataEntityResult::Done;
        }
        // Asked before the table, so a declaration of lt or amp in the document has no effect
        // here.
        if (const char16_t c = PredefinedCharacter(reference))
        {
            if (!Take(depth, 1))
                return QoXMLDataEntityResult::TooLarge;
            out += c;
            replaced = true;
            return QoXMLDataEntityResult::Done;
        }
        // The table's transparent comparison allows the lookup without building a string from the
        // view.
        const auto found = table.find(reference);
        // Undeclared and external entities stay as written; so does markup, which a value cannot hold.
        if (found == table.end() || found->second.replacement.find(u'<') != std::u16string::npos)
            return QoXMLDataEntityResult::Done;
        Entity& entity = found->second;
        // With a declared as "&b;" and b as "&a;", expanding a enters b, which meets a while it is
        // still active.
        if (entity.active)
        {
            Stop(reference);
            return QoXMLDataEntityResult::Recursive;
        }
        // With a limit of 2, a value may use a and a may use b, but a reference inside b is
        // refused.
        if (depth + 1 > maxDepth)
        {
            Stop(reference);
            return QoXMLDataEntityResult::TooDeep;
        }
        const int mode = attribute ? 1 : 0;
        if (entity.known[mode])
        {
            // The stored height stands in for walking the levels again, so the limit holds for a
            // copy as it does for a first expansion: height 3 used at depth 2 reaches level 5.
            if (depth + entity.height > maxDepth)
            {
                Stop(reference);
                return QoXMLDataEntityResult::TooDeep;
            }
            reached = std::max(reached, depth + entity.height);
            // Charged at depth + 1, so a copy costs its full length even when the reference stands
            // in the document's own text.
            if (!Take(depth + 1, entity.expanded[mode].size()))
            {
                Stop(reference);
                return QoXMLDataEntityResult::TooLarge;
            }
            out += entity.expanded[mode];
            replaced = true;
            return QoXMLDataEntityResult::Done;
        }
        entity.active = true;
        std::u16string expansion;
        // The outer maximum is set aside so that reached measures this entity alone; the height is
        // the difference to depth, and afterwards the larger of the two is put back.
        const uint32_t outer = reached;
        reached = depth + 1;
        const QoXMLDataEntityResult r = Expand(entity.replacement, attribute, depth + 1, expansion);
        // Reset before the result is looked at, so a failure does not leave the entity marked in a
        // table that is used again.
        entity.active = false;
        entity.height = reached - depth;
        reached = std::max(outer, reached);
        if (r != QoXMLDataEntityResult::Done)
        {
            // The reference in the value itself is the one to name.
            Stop(reference);
            return r;
        }
        // Not charged again, since the inner Expand already took these units from the budget.
        out += expansion;
        entity.expanded[mode] = std::move(expansion);
        entity.known[mode] = true;
        replaced = true;
        return QoXMLDataEntityResult::Done;
    }

    // Each enclosing Reference overwrites the name as a failure unwinds, so the outermost one
    // remains.
    void Stop(std::u16string_view name) { stoppedAt = QoString(std::u16string(name).c_str()); }

    EntityTable& table;
    uint32_t maxDepth;
    uint32_t reached = 0; // the deepest level of references the current expansion went to
    uint64_t remaining;
};

} // namespace QoXMLDataEntityExpansionDetail

using QoXMLDataEntityExpansionDetail::EntityTable;
using QoXMLDataEntityExpansionDetail::Expander;
using QoXMLDataEntityExpansionDetail::IsSpecial;

struct QoXMLDataEntityExpander::Table
{
    EntityTable entities;
};

QoXMLDataEntityExpander::QoXMLDataEntityExpander(const QoXMLDataEntityLimits& limits)
    : table(std::make_unique<Table>()), limits(limits)
{
}

// Defined here because destroying the pointer needs the complete Table.
QoXMLDataEntityExpander::~QoXMLDataEntityExpander() = default;

// Can be called for several nodes, the first declaration of a name holding across them. Collect
// before expanding: an expansion already stored is not remade when a declaration is added later.
void QoXMLDataEntityExpander::CollectDeclarations(QoXMLData* node)
{
    if (node != nullptr)
        CollectEntities(node, table->entities);
}

// A quick test that may say yes for a text that ends up unchanged, such as one with a lone '&'.
bool QoXMLDataEntityExpander::NeedsExpansion(std::u16string_view text, bool attribute)
{
    for (char16_t ch : text)
        if (IsSpecial(ch, attribute))
            return true;
    return false;
}

QoXMLDataEntityResult QoXMLDataEntityExpander::Expand(std::u16string_view text, bool attribute,
                                                      std::u16string& out, QoString* stoppedAt)
{
    // Each call gets a fresh budget. With a floor of 1000 and an amplification of 10, a text of 50
    // units may produce 1000 and one of 200 units may produce 2000.
    const uint64_t budget = std::max(limits.floorUnits, limits.amplification * text.size());
    Expander expander(table->entities, limits, budget);
    // The expansion is appended to what out holds, and after a failure the part made so far
    // remains in it.
    const QoXMLDataEntityResult r = expander.Expand(text, attribute, 0, out);
    if (r != QoXMLDataEntityResult::Done && stoppedAt != nullptr)
        *stoppedAt = expander.stoppedAt;
    return r;
}

// Works in two passes, first listing the values and their total length, then replacing them,
// because the budget depends on the length of the whole document. On failure the values before the
// reported node have already been replaced.
QoXMLDataEntityResult QoXMLDataExpandEntities(QoXMLData* document, const QoXMLDataEntityLimits& limits,
                                              QoXMLDataEntityError* error)
{
    if (document == nullptr)
        return QoXMLDataEntityResult::Done;
    EntityTable entities;
    CollectEntities(document, entities);

    // The texts and values to expand, and the length of all of them as written.
    std::vector<QoXMLData*> values;
    uint64_t written = 0;
    std::vector<QoXMLData*> pending{document};
    while (!pending.empty())
    {
        QoXMLData* n = pending.back();
        pending.pop_back();
        const int32_t kind = n->GetKind();
        // The declarations themselves keep their text as written.
        if (kind == QoXMLDataKind::Doctype)
            continue;
        // An element whose content is one text keeps it as its own text.
        if (kind == QoXMLDataKind::Element && n->GetText() != nullptr && *n->GetText() != 0)
        {
            const std::u16string_view view(n->GetText());
            written += view.size();
            if (QoXMLDataEntityExpander::NeedsExpansion(view, false))
                values.push_back(n);
        }
        // A CDATA section matches neither test, so an '&' in it stays literal.
        if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::Attribute)
        {
            const char16_t* text = n->GetText();
            const std::u16string_view view(text != nullptr ? text : u"");
            written += view.size();
            if (QoXMLDataEntityExpander::NeedsExpansion(view, kind == QoXMLDataKind::Attribute))
                values.push_back(n);
            continue;
        }
        std::vector<QoXMLData*> children;
        for (QoXMLDataChildPos pos = n->BeginChildren(); !n->IsEnd(pos); pos = pos->next)
            children.push_back(pos->node);
        // Document order: the first child is taken first.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }

    const uint64_t budget = std::max(limits.floorUnits, limits.amplification * written);
    Expander expander(entities, limits, budget);
    std::u16string out;
    for (QoXMLData* n : values)
    {
        out.clear();
        const bool attribute = n->GetKind() == QoXMLDataKind::Attribute;
        // The text cannot be null here, since only values with at least one special character were
        // listed.
        const QoXMLDataEntityResult r = expander.Expand(std::u16string_view(n->GetText()), attribute, 0, out);
        if (r != QoXMLDataEntityResult::Done)
        {
            if (error != nullptr)
            {
                error->result = r;
                error->entityName = expander.stoppedAt;
                error->node = n;
            }
            return r;
        }
        // An unchanged value keeps its pointer and nothing is interned for it.
        if (out != std::u16string_view(n->GetText()))
            static_cast<QoXMLDataVarText*>(n)->SetValuePointer(
                n->GetStore()->InternOrCopyText(out.c_str(), static_cast<long long>(out.size())));
    }
    return QoXMLDataEntityResult::Done;
}
