#pragma once

// What the grammar of a text allows at its caret, for the XML text view's completion lists: the
// elements that may come next, the attributes not yet written, an attribute's values, the values of
// an element's text, the entities, and what an element's mandatory attributes and content are.
//
// The caret context is read from the text before the caret: the chain of open elements with the
// attributes of their start tags and the elements that came before the caret at its own level. A
// small data tree made from it is what the grammar is asked about. The grammar is the one the text's
// document type declaration names or, without one, the XML Schema that the root's start tag names by
// its schema locations; loaded through the catalogs once and kept while the text before the root
// element and, for a schema, the root's start tag stay the same.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"

class QoXMLCatalog;
class QoXMLData;
class QoXMLFileStorage;
class QoXMLValidator;
class QoXMLValidatorInfoImpl;

// A start tag as written: its name and attributes (values as they stand, references unexpanded).
struct QoTextTag
{
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
};

struct QoTextCaretContext
{
    // 0 nothing (budget spent), 1 before the first element or after the root element's end, 3 the
    // open elements found, 4 those and elements before the caret at its level.
    int result = 0;
    // Outermost first.
    std::vector<QoTextTag> ancestors;
    // The innermost open element's children before the caret, in order.
    std::vector<QoTextTag> before;
};

// Reads the context of the end of the text (the caret, or the "<" of the tag being typed). Comments,
// instructions, CDATA sections and the document type declaration are passed over. False when the
// deadline passed first (the context's result is then 0).
bool QoReadCaretContext(std::u16string_view text, QoTextCaretContext& context,
                        std::chrono::steady_clock::time_point deadline);

// The tag being typed at the end of the text: from its "<" on, its name and the attributes whose value
// is closed. False when the text does not end inside a start tag.
bool QoReadOpenTag(std::u16string_view tagText, QoTextTag& tag);

// The names an XSLT stylesheet defines, for the elements of the prefix ("xsl:"): kind 1 the named
// templates, 2 the modes of its templates, 3 the parameters of the template named templateName.
// Each once, in document order.
std::vector<QoString> QoCollectXSLTNames(std::u16string_view text, std::u16string_view prefix, int kind,
                                         std::u16string_view templateName);

// An attribute value written between double quotes: '"', '&' and '<' as references.
std::u16string QoEscapeAttributeValue(std::u16string_view value);

class QoTextCompletionGrammar
{
public:
    QoTextCompletionGrammar();
    ~QoTextCompletionGrammar();
    QoTextCompletionGrammar(const QoTextCompletionGrammar&) = delete;
    QoTextCompletionGrammar& operator=(const QoTextCompletionGrammar&) = delete;

    // Loads the grammar that the text's document type declaration or root schema locations name
    // (relative identifiers from the location's folder), unless it is the one loaded last. False when
    // the text has no grammar or it cannot be read.
    bool Prepare(std::u16string_view text, const QoString& location);
    bool HasGrammar() const { return info != nullptr; }
    // Whether the grammar read last is that of the text at the location.
    bool IsLoadedFor(std::u16string_view text, const QoString& location) const;
    // The reason the last load failed; empty after a success or without a declaration.
    const QoString& GetLoadError() const { return loadError; }

    // The elements that may come next at the caret, sorted without case, with their descriptions.
    std::vector<QoString> ElementNames(const QoTextCaretContext& context, std::vector<QoString>* second);
    // The attributes of the tag (inside the context's innermost element) not yet written in it.
    std::vector<QoString> AttributeNames(const QoTextCaretContext& context, const QoTextTag& tag,
                                         std::vector<QoString>* second);
    // The values an attribute of the tag may take (its enumeration or fixed value).
    std::vector<QoString> AttributeValues(const QoTextCaretContext& context, const QoTextTag& tag,
                                          const std::u16string& attribute);
    // The values the innermost element's text may take.
    std::vector<QoString> ContentValues(const QoTextCaretContext& context);
    // The general entities (or, with parameter, the parameter entities without their "%").
    std::vector<QoString> EntityNames(bool parameter);
    // The element's mandatory attributes as written in a start tag: ' name="value"' each, the values
    // escaped; with nonMandatory the optional ones as well; nonAbstract lets the generator use a
    // non-abstract type for an abstract one.
    QoString MandatoryAttributesText(const QoTextCaretContext& context, const std::u16string& name,
                                     bool nonMandatory, bool nonAbstract = true);
    // The mandatory content of a new element of the name in the context, written as it stands between
    // its start and end tags: each child on its own line, indented below the indentation of the
    // element's line by one unit. Empty when it needs none.
    QoString SampleContent(const QoTextCaretContext& context, const std::u16string& name,
                           const std::u16string& lineIndentation, const std::u16string& unit);

private:
    // The context as a small tree below the grammar's document; the innermost element, null when the
    // context has none.
    QoXMLData* BuildContext(const QoTextCaretContext& context);
    // A new element of the name in the context, with the given attributes.
    QoXMLData* AddElement(QoXMLData* parent, const QoTextTag& tag, bool emptyValues);
    // A new element of the name filled with sample content; null without grammar.
    QoXMLData* Sample(const QoTextCaretContext& context, const std::u16string& name, bool nonMandatory,
                      bool nonAbstract);

    std::unique_ptr<QoXMLCatalog> catalog;
    std::unique_ptr<QoXMLFileStorage> storage;
    std::unique_ptr<QoXMLValidator> facade;
    QoXMLData* document = nullptr;
    QoXMLValidatorInfoImpl* info = nullptr;
    // The grammar document's text read last.
    std::u16string loadedSource;
    QoString loadedLocation;
    QoString loadError;
    int loads = 0;
};
