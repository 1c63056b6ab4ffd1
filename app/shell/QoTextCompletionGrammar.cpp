/*
 * Works out what may be written at a caret in XML text: element names, attribute names and values,
 * content values, entity names and sample content. Text scanners turn the text up to the caret
 * into open ancestors and earlier siblings, and cope with unfinished markup. The class reduces the
 * text to its prolog and an empty root, loads that through the validator facade, and keeps the
 * grammar in info with a small document beside it. Questions about a position rebuild their
 * surroundings as elements of that one document, so Prepare must have succeeded before, and nodes
 * of one question are gone at the next.
 */
#include "app/shell/QoTextCompletionGrammar.h"

#include <algorithm>
#include <filesystem>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"

namespace
{
// The run that installs the document's grammar information in the facade.
constexpr uint32_t GrammarInstallingRun = 0x6500180;
// Schema location hints are read where the document has them, not required.
constexpr uint32_t GrammarSchemaHints = 0x1000000;

bool GrammarIsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Wider than XML's own name rules: every code unit from 0xC0 up passes, surrogate halves included,
// so a name outside the basic plane is read whole although the text is walked in 16-bit units.
bool GrammarIsNameStart(char16_t c)
{
    return c == u'_' || c == u':' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0;
}

// 0xB7 is the middle dot, which XML allows inside a name but not at its start.
bool GrammarIsNameChar(char16_t c)
{
    return GrammarIsNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7;
}

// Orders by code unit after folding A to Z alone: "Ab" and "aB" give 0, "ab" comes before "abc",
// while "É" and "é" stay different.
int GrammarCompareNoCase(std::u16string_view a, std::u16string_view b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        const char16_t p = a[i] >= u'A' && a[i] <= u'Z' ? char16_t(a[i] + 32) : a[i];
        const char16_t q = b[i] >= u'A' && b[i] <= u'Z' ? char16_t(b[i] + 32) : b[i];
        if (p != q)
            return p < q ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The end of the markup that starts at i with "<!" or "<?": after its closing delimiter, or npos
// when the text ends first. A document type declaration ends after its internal subset.
size_t GrammarSkipMarkup(std::u16string_view text, size_t i)
{
    const std::u16string_view rest = text.substr(i);
    // The search starts after the "<!" or "<?", and the result is the position behind the
    // delimiter: for "<?a?>" at 0 it finds "?>" at 3 and gives 5.
    auto after = [&](std::u16string_view close) -> size_t
    {
        const size_t at = text.find(close, i + 2);
        return at == std::u16string_view::npos ? at : at + close.size();
    };
    if (rest.substr(0, 4) == u"<!--")
        return after(u"-->");
    if (rest.substr(0, 9) == u"<![CDATA[")
        return after(u"]]>");
    if (rest.substr(0, 2) == u"<?")
        return after(u"?>");
    // A declaration: quoted texts and an internal subset in brackets, then ">".
    char16_t quote = 0;
    // A ">" ends the declaration only outside quotes and with no bracket open. In '<!DOCTYPE a
    // [<!ENTITY b "c>">]>' the first ">" is quoted, the second stands inside the bracket, and the
    // third ends it.
    int brackets = 0;
    for (size_t j = i + 2; j < text.size(); ++j)
    {
        const char16_t c = text[j];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'[')
            ++brackets;
        else if (c == u']')
            --brackets;
        else if (brackets > 0 && c == u'<' && text.substr(j, 4) == u"<!--")
        {
            // A comment in the internal subset is jumped over whole, since an apostrophe or
            // bracket in its words would otherwise open a quoted text or upset the count.
            const size_t end = text.find(u"-->", j + 4);
            if (end == std::u16string_view::npos)
                return end;
            // Lands on the comment's ">"; the loop's own step moves past it, so it is not taken
            // for the end of the declaration.
            j = end + 2;
        }
        else if (c == u'>' && brackets <= 0)
            return j + 1;
    }
    return std::u16string_view::npos;
}

// Reads the tag at i ("<" then a name): its name, attributes and whether it closes itself; the
// position after its ">", npos when it does not end in the text.
size_t GrammarReadStartTag(std::u16string_view text, size_t i, QoTextTag& tag, bool& selfClosing)
{
    size_t j = i + 1;
    while (j < text.size() && GrammarIsNameChar(text[j]))
        ++j;
    tag.name.assign(text.substr(i + 1, j - i - 1));
    tag.attributes.clear();
    selfClosing = false;
    // Each pass moves j forward whatever it finds, so malformed text cannot hold the loop. Only
    // quoted values become attributes: "<a b=c d='1'>" yields just d, since b has no quote after
    // its "=" and c has no "=".
    while (j < text.size())
    {
        while (j < text.size() && GrammarIsSpace(text[j]))
            ++j;
        if (j >= text.size())
            break;
        if (text[j] == u'>')
            return j + 1;
        if (text[j] == u'/')
        {
            // A "/" closes the tag only with ">" directly behind it; a lone one is stepped over
            // and reading goes on.
            if (j + 1 < text.size() && text[j + 1] == u'>')
            {
                selfClosing = true;
                return j + 2;
            }
            ++j;
            continue;
        }
        const size_t nameStart = j;
        while (j < text.size() && !GrammarIsSpace(text[j]) && text[j] != u'=' && text[j] != u'>' &&
               text[j] != u'/' && text[j] != u'"' && text[j] != u'\'')
            ++j;
        std::u16string name(text.substr(nameStart, j - nameStart));
        while (j < text.size() && GrammarIsSpace(text[j]))
            ++j;
        if (j < text.size() && text[j] == u'=')
        {
            ++j;
            while (j < text.size() && GrammarIsSpace(text[j]))
                ++j;
            if (j < text.size() && (text[j] == u'"' || text[j] == u'\''))
            {
                const char16_t quote = text[j];
                // The search looks for the same quote and nothing else, so a value may hold ">" or
                // the other quote. If that quote is missing the tag counts as unfinished.
                const size_t close = text.find(quote, j + 1);
                if (close == std::u16string_view::npos)
                    return std::u16string_view::npos;
                // The value is stored as written, with its references unresolved. Attributes keep
                // their order, and a repeated name is stored again.
                if (!name.empty())
                    tag.attributes.emplace_back(name, std::u16string(text.substr(j + 1, close - j - 1)));
                j = close + 1;
                continue;
            }
        }
        if (name.empty() && j < text.size() && (text[j] == u'"' || text[j] == u'\''))
        {
            // A stray quoted text: passed over.
            const size_t close = text.find(text[j], j + 1);
            if (close == std::u16string_view::npos)
                return std::u16string_view::npos;
            j = close + 1;
        }
        else if (name.empty())
            ++j;
    }
    return std::u16string_view::npos;
}

// The text before the root element (its declaration, comments and document type declaration) and
// the name the document type declaration gives the root; empty name without one.
std::u16string_view GrammarPrologOf(std::u16string_view text, std::u16string& doctypeName)
{
    doctypeName.clear();
    size_t i = 0;
    while (i < text.size())
    {
        const size_t open = text.find(u'<', i);
        // Without a further tag the whole text is prolog. A name already read from a document type
        // declaration is kept, so a text whose root is not written yet can still have a grammar.
        if (open == std::u16string_view::npos || open + 1 >= text.size())
            return text;
        const char16_t next = text[open + 1];
        if (next == u'!' || next == u'?')
        {
            // The name is read before the end of the declaration is known. If that end turns out
            // to be missing the name is cleared again, so half a declaration is not used as a
            // grammar.
            if (text.substr(open, 9) == u"<!DOCTYPE")
            {
                size_t n = open + 9;
                while (n < text.size() && GrammarIsSpace(text[n]))
                    ++n;
                const size_t start = n;
                while (n < text.size() && GrammarIsNameChar(text[n]))
                    ++n;
                doctypeName.assign(text.substr(start, n - start));
            }
            const size_t end = GrammarSkipMarkup(text, open);
            if (end == std::u16string_view::npos)
            {
                doctypeName.clear();
                return text.substr(0, open);
            }
            i = end;
            continue;
        }
        // Any other "<" ends the prolog, that of an end tag too; GrammarSourceOf checks that a
        // name follows it.
        return text.substr(0, open);
    }
    return text;
}

constexpr std::u16string_view GrammarSchemaInstanceNamespace = u"http://www.w3.org/2001/XMLSchema-instance";

// Whether the start tag names an XML Schema: a schemaLocation or noNamespaceSchemaLocation attribute
// of a prefix that the tag itself binds to the schema instance namespace.
bool GrammarHasSchemaHint(const QoTextTag& tag)
{
    for (const auto& [name, value] : tag.attributes)
    {
        // An attribute without a prefix cannot be in the schema instance namespace, because a
        // default namespace does not apply to attributes.
        const size_t colon = name.find(u':');
        if (colon == std::u16string::npos || colon == 0)
            continue;
        const std::u16string_view prefix = std::u16string_view(name).substr(0, colon);
        const std::u16string_view local = std::u16string_view(name).substr(colon + 1);
        if (prefix == u"xmlns" || (local != u"schemaLocation" && local != u"noNamespaceSchemaLocation"))
            continue;
        // The prefix may be any word, so its binding is looked up among all attributes of the same
        // tag, before or after the hint: "p:schemaLocation" needs an "xmlns:p" whose value is
        // exactly the instance namespace.
        const std::u16string binding = u"xmlns:" + std::u16string(prefix);
        for (const auto& [other, uri] : tag.attributes)
            if (other == binding && uri == GrammarSchemaInstanceNamespace)
                return true;
    }
    return false;
}

// What the grammar of the text is read from: the text before the root element with an empty root
// element. The root is the document type declaration's name, or, without a declaration, the root's
// start tag as written when it names an XML Schema. Empty when the text names no grammar.
std::u16string GrammarSourceOf(std::u16string_view text)
{
    std::u16string doctypeName;
    const std::u16string_view prolog = GrammarPrologOf(text, doctypeName);
    std::u16string source(prolog);
    if (!doctypeName.empty())
    {
        // The real root's attributes and content stay out, so typing in the body leaves the source
        // unchanged and the loaded grammar in use. "<!DOCTYPE note SYSTEM 'n.dtd'><note
        // lang='en'>" gives the declaration followed by "<note/>".
        source += u"<" + doctypeName + u"/>";
        return source;
    }
    const size_t open = prolog.size();
    if (open + 1 >= text.size() || text[open] != u'<' || !GrammarIsNameStart(text[open + 1]))
        return std::u16string();
    QoTextTag tag;
    bool selfClosing = false;
    const size_t end = GrammarReadStartTag(text, open, tag, selfClosing);
    // A root tag whose end is not in the text yet names no grammar.
    if (end == std::u16string_view::npos || !GrammarHasSchemaHint(tag))
        return std::u16string();
    // Cuts off the tag's own ending, two characters for "/>" or one for ">", and lets "/>" take
    // its place. Both spellings of the same root therefore give the same source and cause no
    // second load.
    std::u16string_view written = text.substr(open, end - open - (selfClosing ? 2 : 1));
    source += written;
    source += u"/>";
    return source;
}

// Gives empty text for a null pointer, from which a std::u16string must not be built.
std::u16string GrammarU16(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// Escapes every "&", unlike QoEscapeAttributeValue: "&lt;" becomes "&amp;lt;" here. CDATA passes
// through it as well and so comes out as ordinary escaped text.
std::u16string GrammarEscapeText(std::u16string_view text)
{
    std::u16string out;
    for (const char16_t c : text)
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else
            out += c;
    return out;
}

// Each attribute gets a leading space, so the result can follow a tag name directly. Attributes
// stand in the same child list as the content and are picked out by kind.
void GrammarAttributesText(QoXMLData* element, std::u16string& out)
{
    for (QoXMLDataChildPos pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
        if (pos->node->IsAttribute())
        {
            out += u' ';
            out += GrammarU16(pos->node->GetName());
            out += u"=\"";
            out += QoEscapeAttributeValue(GrammarU16(pos->node->GetValue()));
            out += u'"';
        }
}

// Attributes do not count as content. elementsOnly is also true for an element with no content, so
// callers look at the result first. A child of a kind that GrammarWriteContent does not write
// still makes it false.
bool GrammarHasContent(QoXMLData* element, bool& elementsOnly)
{
    elementsOnly = true;
    bool any = false;
    for (QoXMLDataChildPos pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->IsAttribute())
            continue;
        any = true;
        if (!pos->node->IsElement())
            elementsOnly = false;
    }
    return any;
}

// Declared ahead because writing an element and writing its content call each other, one level
// deeper each time.
void GrammarWriteElement(QoXMLData* element, const std::u16string& indentation, const std::u16string& unit,
                         std::u16string& out);

// What stands between the element's tags at the indentation: children that are all elements go on
// lines of their own one unit further in; text stays on the element's line.
void GrammarWriteContent(QoXMLData* element, const std::u16string& indentation, const std::u16string& unit,
                         std::u16string& out)
{
    bool elementsOnly = true;
    if (!GrammarHasContent(element, elementsOnly))
        return;
    for (QoXMLDataChildPos pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (child->IsAttribute())
            continue;
        if (child->IsElement())
        {
            // Line breaks are added only if nothing but elements stands here, as white space put
            // into mixed content would become part of that content.
            if (elementsOnly)
                out += u"\n" + indentation + unit;
            // With an indentation of two spaces and a unit of two, the children start at four and
            // their own children at six.
            GrammarWriteElement(child, indentation + unit, unit, out);
        }
        else if (child->GetKind() == QoXMLDataKind::Text || child->GetKind() == QoXMLDataKind::CData)
            out += GrammarEscapeText(GrammarU16(child->GetText()));
    }
    // Brings the end tag, which the caller puts behind this text, back to the element's own
    // indentation.
    if (elementsOnly)
        out += u"\n" + indentation;
}

void GrammarWriteElement(QoXMLData* element, const std::u16string& indentation, const std::u16string& unit,
                         std::u16string& out)
{
    out += u'<';
    out += GrammarU16(element->GetName());
    GrammarAttributesText(element, out);
    bool elementsOnly = true;
    // Asked before the ">" is written, since an element without content closes itself.
    if (!GrammarHasContent(element, elementsOnly))
    {
        out += u"/>";
        return;
    }
    out += u'>';
    GrammarWriteContent(element, indentation, unit, out);
    out += u"</";
    out += GrammarU16(element->GetName());
    out += u'>';
}

// Names that differ only in case are equal for the sort and keep their incoming order, while the
// second comparison is exact, so "Name" and "name" both stay. std::unique compares neighbours,
// hence the sort before it.
std::vector<QoString> GrammarSortedUnique(std::vector<QoString> names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QoString& a, const QoString& b)
                     { return GrammarCompareNoCase(a.View(), b.View()) < 0; });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QoString& a, const QoString& b) { return a.View() == b.View(); }),
                names.end());
    return names;
}
} // namespace

// Walks the text, whose end counts as the caret, with a stack of open elements that each collect
// their finished children. False means the deadline has passed, and the context is then merely
// reset. Result 1 says that no element is open, 3 that the innermost open one has no earlier child
// element, 4 that it has. The ancestors run from the root inwards and include that innermost
// element.
bool QoReadCaretContext(std::u16string_view text, QoTextCaretContext& context,
                        std::chrono::steady_clock::time_point deadline)
{
    context = QoTextCaretContext();
    struct Level
    {
        QoTextTag tag;
        std::vector<QoTextTag> children;
    };
    std::vector<Level> open;
    bool rootSeen = false;
    bool rootClosed = false;
    size_t i = 0;
    size_t checked = 0;
    if (std::chrono::steady_clock::now() > deadline)
        return false;
    while (i < text.size())
    {
        // The clock is read after at least 1024 characters of progress instead of at each tag. A
        // single long comment or tag is read to its end before the next look.
        if (i - checked >= 1024)
        {
            checked = i;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
        }
        const size_t at = text.find(u'<', i);
        if (at == std::u16string_view::npos || at + 1 >= text.size())
            break;
        const char16_t next = text[at + 1];
        if (next == u'!' || next == u'?')
        {
            const size_t end = GrammarSkipMarkup(text, at);
            // Markup without an end in the text has the caret inside it, so the elements open
            // before it are the answer. The same holds for the unfinished end and start tags
            // below.
            if (end == std::u16string_view::npos)
                break;
            i = end;
            continue;
        }
        if (next == u'/')
        {
            const size_t close = text.find(u'>', at);
            if (close == std::u16string_view::npos)
                break;
            // White space may stand between the name and the ">": "</a >" closes a.
            std::u16string_view name = text.substr(at + 2, close - at - 2);
            while (!name.empty() && GrammarIsSpace(name.back()))
                name.remove_suffix(1);
            // The innermost element of the name closes, with what it left open.
            for (size_t k = open.size(); k-- > 0;)
                if (open[k].tag.name == name)
                {
                    // Copied because resize destroys the level. In "<a><b><c></b>" the search
                    // finds b at index 1, resize drops b and c, and b joins the children of a,
                    // while c is recorded nowhere. An end tag that matches no open element changes
                    // nothing.
                    QoTextTag closed = open[k].tag;
                    open.resize(k);
                    if (open.empty())
                        rootClosed = true;
                    else
                        open.back().children.push_back(std::move(closed));
                    break;
                }
            i = close + 1;
            continue;
        }
        // A "<" with no name behind it, common while typing, is passed over like text.
        if (!GrammarIsNameStart(next))
        {
            i = at + 1;
            continue;
        }
        QoTextTag tag;
        bool selfClosing = false;
        const size_t end = GrammarReadStartTag(text, at, tag, selfClosing);
        if (end == std::u16string_view::npos)
            break;
        // The stack stays empty here, so elements inside such a second root are passed over in the
        // same way and their end tags find no match.
        if (open.empty() && rootSeen && rootClosed)
        {
            // Another element after the root's end: nothing may stand there.
            i = end;
            continue;
        }
        rootSeen = true;
        // A self-closing tag is finished at once: as the root it ends the element part of the
        // document, elsewhere it becomes an earlier sibling of what follows.
        if (selfClosing)
        {
            if (open.empty())
                rootClosed = true;
            else
                open.back().children.push_back(std::move(tag));
        }
        else
            open.push_back({std::move(tag), {}});
        i = end;
    }
    if (open.empty())
    {
        context.result = 1;
        return true;
    }
    for (Level& level : open)
        context.ancestors.push_back(level.tag);
    context.before = std::move(open.back().children);
    context.result = context.before.empty() ? 3 : 4;
    return true;
}

// Expects a tag that runs up to the caret. Gives false if no name follows the "<" or if a ">"
// stands outside quotes, which means the tag has already ended. For '<a b="x" c="y' the result
// holds b alone.
bool QoReadOpenTag(std::u16string_view tagText, QoTextTag& tag)
{
    if (tagText.size() < 2 || tagText[0] != u'<' || !GrammarIsNameStart(tagText[1]))
        return false;
    bool selfClosing = false;
    // An unfinished tag ends the text: read it as if it were closed there, without its open value.
    std::u16string closed(tagText);
    char16_t quote = 0;
    for (const char16_t c : tagText)
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'>')
            return false;
    // The value is still open, so the last quote of this kind is the one that opened it. Cutting
    // from there leaves 'c=', which GrammarReadStartTag drops for want of a quoted value.
    if (quote != 0)
        closed.erase(closed.rfind(quote));
    closed += u'>';
    return GrammarReadStartTag(closed, 0, tag, selfClosing) != std::u16string_view::npos;
}

// Scans a stylesheet as text, with no grammar needed, and stops at the first markup that does not
// end. Kind 1 collects the names of templates, 2 their modes, 3 the parameters of the template
// called templateName. Tags are compared as prefix plus local name, so prefix has to bring its
// colon, as in "xsl:". A name is listed once, in order of first appearance.
std::vector<QoString> QoCollectXSLTNames(std::u16string_view text, std::u16string_view prefix, int kind,
                                         std::u16string_view templateName)
{
    std::vector<std::u16string> found;
    const auto add = [&](std::u16string_view name)
    {
        if (!name.empty() && std::find(found.begin(), found.end(), name) == found.end())
            found.emplace_back(name);
    };
    const std::u16string templateTag = std::u16string(prefix) + u"template";
    const std::u16string paramTag = std::u16string(prefix) + u"param";
    const auto attribute = [](const QoTextTag& tag, std::u16string_view name) -> const std::u16string*
    {
        for (const auto& [key, value] : tag.attributes)
            if (key == name)
                return &value;
        return nullptr;
    };
    // The template being read (for kind 3): its depth, -1 outside the one named.
    int depth = 0;
    int inside = -1;
    size_t i = 0;
    while (i < text.size())
    {
        const size_t at = text.find(u'<', i);
        if (at == std::u16string_view::npos || at + 1 >= text.size())
            break;
        const char16_t next = text[at + 1];
        if (next == u'!' || next == u'?')
        {
            const size_t end = GrammarSkipMarkup(text, at);
            if (end == std::u16string_view::npos)
                break;
            i = end;
            continue;
        }
        if (next == u'/')
        {
            // depth counts the open elements. Falling below inside means that the end tag just met
            // is that of the named template.
            --depth;
            if (inside >= 0 && depth < inside)
                inside = -1;
            const size_t close = text.find(u'>', at);
            if (close == std::u16string_view::npos)
                break;
            i = close + 1;
            continue;
        }
        QoTextTag tag;
        bool selfClosing = false;
        const size_t end = GrammarReadStartTag(text, at, tag, selfClosing);
        if (end == std::u16string_view::npos)
            break;
        i = end;
        if (tag.name == templateTag)
        {
            if (kind == 1)
                if (const std::u16string* name = attribute(tag, u"name"))
                    add(*name);
            if (kind == 2)
                if (const std::u16string* modes = attribute(tag, u"mode"))
                {
                    // A list of modes, each a token.
                    std::u16string_view rest(*modes);
                    while (!rest.empty())
                    {
                        const size_t start = rest.find_first_not_of(u" \t\r\n");
                        if (start == std::u16string_view::npos)
                            break;
                        rest.remove_prefix(start);
                        // For the last token find_first_of gives npos, which min turns into the
                        // remaining length: "a b" yields a, then b.
                        const size_t stop = std::min(rest.find_first_of(u" \t\r\n"), rest.size());
                        // These two are keywords of the mode attribute, not names of modes.
                        if (rest.substr(0, stop) != u"#default" && rest.substr(0, stop) != u"#all")
                            add(rest.substr(0, stop));
                        rest.remove_prefix(stop);
                    }
                }
            // A self-closing template has no parameters and no end tag that would reset inside.
            if (kind == 3 && !selfClosing)
            {
                const std::u16string* name = attribute(tag, u"name");
                // depth does not count the template itself yet. For a template directly in the
                // root it is 1, so inside becomes 2, the depth at which the template's children
                // are met. Parameters count at exactly that depth, so those in nested elements are
                // left out; the template's end tag takes depth back to 1 and ends the reading.
                if (name != nullptr && *name == templateName)
                    inside = depth + 1;
            }
        }
        else if (kind == 3 && tag.name == paramTag && inside >= 0 && depth == inside)
            if (const std::u16string* name = attribute(tag, u"name"))
                add(*name);
        if (!selfClosing)
            ++depth;
    }
    std::vector<QoString> names;
    for (const std::u16string& name : found)
        names.push_back(QoString(name.c_str()));
    return names;
}

// Made for values in double quotes, so an apostrophe and ">" stay. "a & b" becomes "a &amp; b",
// "&lt;" is kept, and "&#;" becomes "&amp;#;" because no digit follows the "#".
std::u16string QoEscapeAttributeValue(std::u16string_view value)
{
    // Values are held as written: a reference stays, an "&" that starts none is escaped.
    const auto isReference = [&](size_t at)
    {
        // Tests the form alone, "&name;", "&#12;" or "&#x1F;", and does not ask whether such an
        // entity exists. The "x" must be lower case, as XML has it.
        size_t j = at + 1;
        if (j < value.size() && value[j] == u'#')
        {
            ++j;
            const bool hex = j < value.size() && value[j] == u'x';
            if (hex)
                ++j;
            const size_t digits = j;
            while (j < value.size() && ((value[j] >= u'0' && value[j] <= u'9') ||
                                        (hex && ((value[j] >= u'a' && value[j] <= u'f') ||
                                                 (value[j] >= u'A' && value[j] <= u'F')))))
                ++j;
            return j > digits && j < value.size() && value[j] == u';';
        }
        if (j >= value.size() || !GrammarIsNameStart(value[j]))
            return false;
        while (j < value.size() && GrammarIsNameChar(value[j]))
            ++j;
        return j < value.size() && value[j] == u';';
    };
    std::u16string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i)
    {
        const char16_t c = value[i];
        if (c == u'"')
            out += u"&quot;";
        else if (c == u'&' && !isReference(i))
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else
            out += c;
    }
    return out;
}

// --- the grammar ---

QoTextCompletionGrammar::QoTextCompletionGrammar() = default;

// Takes things down in the reverse of the order in which Prepare builds them: the facade was given
// a pointer to the storage, and the storage one to the catalog, so the holder of a pointer goes
// first.
QoTextCompletionGrammar::~QoTextCompletionGrammar()
{
    info = nullptr;
    document = nullptr;
    facade.reset();
    storage.reset();
    catalog.reset();
}

// Compares the reduced source instead of the text, so edits in the body do not count as a change.
// The location takes part because relative identifiers lead elsewhere from another place. After a
// failed load info is null and the answer is false.
bool QoTextCompletionGrammar::IsLoadedFor(std::u16string_view text, const QoString& location) const
{
    return info != nullptr && !loadedSource.empty() && GrammarSourceOf(text) == loadedSource &&
           location.View() == loadedLocation.View();
}

// Must give true before the questions below have answers. The same source at the same location is
// not loaded twice, but a failed load leaves info null, so the next call tries again. A text that
// names no grammar gives false with loadError reset, whereas a failed load puts a message there.
bool QoTextCompletionGrammar::Prepare(std::u16string_view text, const QoString& location)
{
    std::u16string source = GrammarSourceOf(text);
    if (source.empty())
    {
        // Dropping these two pointers is enough to leave the questions without answers; facade and
        // storage stay until the next load replaces them.
        info = nullptr;
        document = nullptr;
        loadedSource.clear();
        loadError = QoString();
        return false;
    }
    if (info != nullptr && source == loadedSource && location.View() == loadedLocation.View())
        return true;
    info = nullptr;
    document = nullptr;
    facade.reset();
    storage.reset();
    loadedSource = std::move(source);
    loadedLocation = location;
    loadError = QoString();
    // The catalog is made once and serves later loads too, while storage and facade are built anew
    // for each.
    if (!catalog)
        catalog = std::make_unique<QoXMLCatalog>(nullptr, true);
    storage = std::make_unique<QoXMLFileStorage>(catalog.get(), nullptr, nullptr,
                                                 &QoIODefaultEventHandler::Instance());
    facade = std::make_unique<QoXMLValidator>(storage.get(), 52);
    // Schema locations are read only where the pool lends an XML Schema validator.
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    // A factory is set only where the pool lends no schema validator yet, so one already in place
    // stays.
    if (pool != nullptr && !pool->LendsValidator(QoXMLVal_EntityPool::CodeSchemaValidator))
        pool->SetValidatorFactory(MakeXMLSchemaValidator);
    // The grammar's document: the text before the root element and an empty root (with the start
    // tag's namespace declarations and schema locations where it names a schema). It stands where the
    // text's own document does, so that relative identifiers lead where they lead for it.
    std::u16string where(location.View());
    // A text without a location is placed in the current directory under a made-up name, which
    // gives its relative identifiers a base.
    if (where.empty())
        where = (std::filesystem::current_path() / "untitled.xml").u16string();
    // Refers to the member, not to a local, so the characters handed to the record's buffer
    // outlast this call.
    const std::u16string& grammarText = loadedSource;
    bool created = false;
    QoXMLFileStorageRecord* record = storage->OpenRecord(where.c_str(), nullptr, nullptr, &created);
    if (record == nullptr)
    {
        loadError = QoString(u"no record");
        return false;
    }
    record->SetDocument(nullptr);
    record->SetTextBuffer(QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(
        grammarText.data(), static_cast<long long>(grammarText.size()), true)));
    QoSymbol error;
    // An exception alone does not decide the outcome, as the grammar may have been installed
    // before it was thrown. The test after the block decides: without an installed, non-default
    // info and a document there is no grammar.
    try
    {
        document = facade->LoadDocument(nullptr, where.c_str(), 1, error, false, nullptr);
        if (document == nullptr)
        {
            loadError = QoString(error.c_str() != nullptr ? error.c_str() : u"not loaded");
            return false;
        }
        facade->PrepareValidation(document, GrammarInstallingRun | GrammarSchemaHints);
    }
    catch (const QoXMLValidatorException&)
    {
    }
    // Records left over from the run are dropped here, and the questions that hand the validator
    // an element do the same after their calls, so none pile up.
    facade->GetPendingRecords().clear();
    QoXMLValidatorInfoImpl* installed = AsInfoImpl(facade->GetInfo().GetPointer());
    if (installed == nullptr || installed->IsDefault() || document == nullptr)
    {
        loadError = QoString(u"no grammar");
        document = nullptr;
        return false;
    }
    info = installed;
    // Counts successful loads; a call answered by the grammar already loaded does not add to it.
    ++loads;
    return true;
}

// Takes the names as written, prefixes included. With emptyValues false, attributes whose value is
// empty are left out. Gives null when the element could not be made.
QoXMLData* QoTextCompletionGrammar::AddElement(QoXMLData* parent, const QoTextTag& tag, bool emptyValues)
{
    QoXMLData* element = parent->AppendNewElement(tag.name.c_str(), nullptr);
    if (element == nullptr)
        return nullptr;
    for (const auto& [name, value] : tag.attributes)
        if (emptyValues || !value.empty())
            element->AppendNewAttribute(name.c_str(), value.c_str());
    return element;
}

// Rebuilds the surroundings of the caret and gives the innermost open element. For "<a><b><c/>"
// the ancestors are a and b and the earlier child is c, so c is appended to b and b is returned.
// Without a grammar or an open element it gives null and leaves the document as it was; it also
// gives null if an ancestor could not be made.
QoXMLData* QoTextCompletionGrammar::BuildContext(const QoTextCaretContext& context)
{
    if (info == nullptr || document == nullptr || context.ancestors.empty())
        return nullptr;
    // The elements of the last question go.
    for (QoXMLDataChildPos pos = document->BeginChildren(); pos && !document->IsEnd(pos);)
        pos = pos->node->IsElement() ? document->EraseChild(pos) : pos->next;
    // The prolog's nodes are still in the document, as only elements were removed. The root goes
    // in beside them and each further ancestor into the one before it.
    QoXMLData* parent = document;
    for (const QoTextTag& tag : context.ancestors)
    {
        parent = AddElement(parent, tag, true);
        if (parent == nullptr)
            return nullptr;
    }
    // What a content model allows next depends on what already stands there, so the finished
    // children go in before the question is asked. One that cannot be added is passed over.
    for (const QoTextTag& tag : context.before)
        AddElement(parent, tag, false);
    return parent;
}

// Judges from the innermost open element and its earlier children; with no element open the list
// is empty. second, where given, gets one description for each name, at the same index.
std::vector<QoString> QoTextCompletionGrammar::ElementNames(const QoTextCaretContext& context,
                                                            std::vector<QoString>* second)
{
    std::vector<QoString> names;
    std::vector<QoString> annotations;
    if (second != nullptr)
        second->clear();
    QoXMLData* element = BuildContext(context);
    if (element == nullptr)
        return names;
    try
    {
        info->GetExpectedElementNames(element, nullptr, 0, nullptr, &names, &annotations);
    }
    catch (const QoXMLValidatorException&)
    {
        names.clear();
        annotations.clear();
    }
    facade->GetPendingRecords().clear();
    // Sorted without case, each name once, its description beside it.
    std::vector<std::pair<QoString, QoString>> rows;
    // Name and description are joined before the sort so that they move together. A name with no
    // description at its index gets an empty one.
    for (size_t i = 0; i < names.size(); ++i)
        rows.emplace_back(names[i], i < annotations.size() ? annotations[i] : QoString());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b)
                     { return GrammarCompareNoCase(a.first.View(), b.first.View()) < 0; });
    // Of equal neighbours the first stays, with its description.
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const auto& a, const auto& b) { return a.first.View() == b.first.View(); }),
               rows.end());
    names.clear();
    for (auto& [name, annotation] : rows)
    {
        names.push_back(name);
        if (second != nullptr)
            second->push_back(annotation);
    }
    return names;
}

// Offers the grammar's attributes for the tag less those it already carries, in the order the
// validator gives them. The tag is appended as a new element behind the earlier children, and
// second runs parallel to the result.
std::vector<QoString> QoTextCompletionGrammar::AttributeNames(const QoTextCaretContext& context,
                                                              const QoTextTag& tag,
                                                              std::vector<QoString>* second)
{
    std::vector<QoString> result;
    if (second != nullptr)
        second->clear();
    QoXMLData* parent = BuildContext(context);
    // Lets through the case of the root's own tag, which has no ancestors and goes directly into
    // the document. If BuildContext failed over an ancestor, the list stays empty.
    if (parent == nullptr && info != nullptr && document != nullptr && context.ancestors.empty())
    {
        // BuildContext returned before its own clearing, so the last question's elements are
        // removed here. EraseChild gives the position to go on from, since the erased one must not
        // be followed any more.
        for (QoXMLDataChildPos pos = document->BeginChildren(); pos && !document->IsEnd(pos);)
            pos = pos->node->IsElement() ? document->EraseChild(pos) : pos->next;
        parent = document;
    }
    if (parent == nullptr)
        return result;
    // The tag's namespace declarations stay: its name (and a root's) is read through them.
    QoTextTag bare{tag.name, {}};
    // The remaining attributes are not put on the element; they are compared with the answer
    // below.
    for (const auto& attribute : tag.attributes)
        if (attribute.first == u"xmlns" || attribute.first.rfind(u"xmlns:", 0) == 0)
            bare.attributes.push_back(attribute);
    QoXMLData* element = AddElement(parent, bare, true);
    if (element == nullptr)
        return result;
    std::vector<QoString> names;
    std::vector<QoString> annotations;
    try
    {
        info->GetAttributeNamesOfNode(element, &names, nullptr, &annotations);
    }
    catch (const QoXMLValidatorException&)
    {
        names.clear();
    }
    facade->GetPendingRecords().clear();
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::u16string_view name = names[i].View();
        const bool present = std::any_of(tag.attributes.begin(), tag.attributes.end(),
                                         [&](const auto& attribute) { return attribute.first == name; });
        if (present)
            continue;
        result.push_back(names[i]);
        if (second != nullptr)
            second->push_back(i < annotations.size() ? annotations[i] : QoString());
    }
    return result;
}

// Unlike AttributeNames, this puts the whole tag in place, attributes with empty values included,
// before it asks for the candidates of the one attribute.
std::vector<QoString> QoTextCompletionGrammar::AttributeValues(const QoTextCaretContext& context,
                                                               const QoTextTag& tag,
                                                               const std::u16string& attribute)
{
    std::vector<QoString> values;
    QoXMLData* parent = BuildContext(context);
    if (parent == nullptr && info != nullptr && document != nullptr && context.ancestors.empty())
    {
        // The root's own tag again: with no ancestors BuildContext leaves the old elements in
        // place, so they are cleared here.
        for (QoXMLDataChildPos pos = document->BeginChildren(); pos && !document->IsEnd(pos);)
            pos = pos->node->IsElement() ? document->EraseChild(pos) : pos->next;
        parent = document;
    }
    if (parent == nullptr)
        return values;
    QoXMLData* element = AddElement(parent, tag, true);
    if (element == nullptr)
        return values;
    try
    {
        info->GetAttributeValueCandidates(element, attribute.c_str(), 64, nullptr, &values);
    }
    catch (const QoXMLValidatorException&)
    {
        values.clear();
    }
    facade->GetPendingRecords().clear();
    return GrammarSortedUnique(std::move(values));
}

// Asks for the text values of the innermost open element, with its earlier children in place. With
// no element open the list is empty.
std::vector<QoString> QoTextCompletionGrammar::ContentValues(const QoTextCaretContext& context)
{
    std::vector<QoString> values;
    QoXMLData* element = BuildContext(context);
    if (element == nullptr)
        return values;
    try
    {
        info->GetElementValueCandidates(element, nullptr, &values);
    }
    catch (const QoXMLValidatorException&)
    {
        values.clear();
    }
    facade->GetPendingRecords().clear();
    return GrammarSortedUnique(std::move(values));
}

// Needs info but no document, because entity names do not depend on the caret's position.
std::vector<QoString> QoTextCompletionGrammar::EntityNames(bool parameter)
{
    std::vector<QoString> names;
    if (info == nullptr)
        return names;
    info->GetEntityNames(parameter ? 1024 : 512, &names, nullptr);
    std::vector<QoString> out;
    for (const QoString& name : names)
    {
        std::u16string text(name.View());
        if (parameter)
        {
            // Brings "% name", "%name" and "name" to the same bare name, so that the spellings
            // fall together in the final sort.
            if (text.rfind(u"% ", 0) == 0)
                text.erase(0, 2);
            if (!text.empty() && text[0] == u'%')
                text.erase(0, 1);
        }
        // The five that every document has are not the grammar's.
        const bool predefined = !parameter && (text == u"amp" || text == u"lt" || text == u"gt" ||
                                               text == u"apos" || text == u"quot");
        if (!text.empty() && !predefined)
            out.push_back(QoString(text.c_str()));
    }
    return GrammarSortedUnique(std::move(out));
}

// Puts an empty element of the name at the caret and lets the validator fill it. The result lives
// in the grammar's document, so callers must write it out before the next question clears it. Null
// means no grammar, an empty name or an element that could not be made.
QoXMLData* QoTextCompletionGrammar::Sample(const QoTextCaretContext& context, const std::u16string& name,
                                           bool nonMandatory, bool nonAbstract)
{
    if (info == nullptr || document == nullptr || name.empty())
        return nullptr;
    QoXMLData* parent = BuildContext(context);
    // The grammar is known to be there, so null means that no element is open or that an ancestor
    // could not be made. In both cases the sample is built as the root, and the clearing also
    // removes ancestors that were already placed.
    if (parent == nullptr)
    {
        for (QoXMLDataChildPos pos = document->BeginChildren(); pos && !document->IsEnd(pos);)
            pos = pos->node->IsElement() ? document->EraseChild(pos) : pos->next;
        parent = document;
    }
    QoXMLData* element = AddElement(parent, QoTextTag{name, {}}, true);
    if (element == nullptr)
        return nullptr;
    QoXMLValidatorSampleXMLSettings settings;
    settings.optimization = 1;
    settings.schemaAssignment = 2;
    settings.generateNonMandatoryAttributes = nonMandatory;
    settings.tryNonAbstractTypes = nonAbstract;
    // These two limits bound the work for grammars whose elements can contain themselves.
    settings.maxGeneratedElements = 10000;
    settings.maxTrialVisits = 100000;
    // An exception does not discard the element: it is returned with whatever it holds by then.
    try
    {
        info->GenerateSampleContent(element, &settings);
    }
    catch (const QoXMLValidatorException&)
    {
    }
    facade->GetPendingRecords().clear();
    return element;
}

// Gives the sample's attributes alone, each with a leading space, such as ' id="" kind="a"', so
// the text fits right behind the tag name. With nonMandatory true the generator is asked for
// optional attributes as well.
QoString QoTextCompletionGrammar::MandatoryAttributesText(const QoTextCaretContext& context,
                                                          const std::u16string& name, bool nonMandatory,
                                                          bool nonAbstract)
{
    QoXMLData* element = Sample(context, name, nonMandatory, nonAbstract);
    if (element == nullptr)
        return QoString();
    std::u16string out;
    GrammarAttributesText(element, out);
    return QoString(out.c_str());
}

// Gives what goes between the tags, without the tags or the element's own attributes.
// lineIndentation is that of the line with the start tag: if it is empty and unit is a tab, a
// single empty child b gives a line break, a tab, "<b/>" and a line break, ready for the end tag.
QoString QoTextCompletionGrammar::SampleContent(const QoTextCaretContext& context, const std::u16string& name,
                                                const std::u16string& lineIndentation,
                                                const std::u16string& unit)
{
    QoXMLData* element = Sample(context, name, false, true);
    if (element == nullptr)
        return QoString();
    std::u16string written;
    GrammarWriteContent(element, lineIndentation, unit, written);
    return QoString(written.c_str());
}
