#pragma once

// The element entry helper's candidate lists: which element names may be inserted at the caret by
// the document's grammar, kept in step while the user types. The grammar is reached through a small
// interface, so that the rules can be checked against any source of answers; the adapter over the
// validator's information object is the one the editor uses.

#include <cstddef>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"

class QoXMLData;
class QoXMLValidator;
class QoXMLValidatorInfoImpl;

// What the helper asks the grammar.
class QoElementCandidateSource
{
public:
    virtual ~QoElementCandidateSource() = default;
    // The global elements (outside any element).
    virtual size_t GlobalElements(std::vector<QoString>& names, std::vector<QoString>& second) = 0;
    // Every element the grammar declares (inside an element that is not known).
    virtual size_t AllElements(std::vector<QoString>& names, std::vector<QoString>& second) = 0;
    // The elements the element's declaration allows as children.
    virtual size_t ChildElements(QoXMLData* element, std::vector<QoString>& names,
                                 std::vector<QoString>& second) = 0;
    // The elements that may stand at the caret's place among the element's children (the name at the
    // caret given); positions are the candidates' flags.
    virtual size_t ElementsAtPosition(QoXMLData* element, const QoString& name,
                                      std::vector<QoString>& positions, std::vector<QoString>& names,
                                      std::vector<QoString>& second) = 0;
    // Whether the document's validator holds an error.
    virtual bool HasError() = 0;
};

// The validator's information object as the source.
class QoValidatorElementCandidateSource : public QoElementCandidateSource
{
public:
    QoValidatorElementCandidateSource(QoXMLValidatorInfoImpl* info, QoXMLValidator* validator)
        : info(info), validator(validator)
    {
    }
    size_t GlobalElements(std::vector<QoString>& names, std::vector<QoString>& second) override;
    size_t AllElements(std::vector<QoString>& names, std::vector<QoString>& second) override;
    size_t ChildElements(QoXMLData* element, std::vector<QoString>& names,
                         std::vector<QoString>& second) override;
    size_t ElementsAtPosition(QoXMLData* element, const QoString& name, std::vector<QoString>& positions,
                              std::vector<QoString>& names, std::vector<QoString>& second) override;
    bool HasError() override;

private:
    QoXMLValidatorInfoImpl* info;
    QoXMLValidator* validator;
};

struct QoEntryHelperCaretContext
{
    bool insideElement = false;
    QoXMLData* contextNode = nullptr;
    QoXMLData* elementNode = nullptr;
    QoString name;
    // 4 asks for the positional query.
    int kind = 0;
};

struct QoEntryHelperPage
{
    std::vector<QoString> results;
    std::vector<QoString> positions;
    std::vector<QoString> children;
    std::vector<QoString> candidates;
    std::vector<QoString> second;
};

struct QoElementEntryHelper
{
    bool frozen = false;
    // The current page and element entry are those of this index; missing when it is out of range.
    int currentIndex = 0;
    std::vector<QoEntryHelperPage> pages;
    std::vector<int> elementEntries;
    std::unique_ptr<QoEntryHelperCaretContext> caretContext;
    QoElementCandidateSource* source = nullptr;
    // The nodes whose places the lists were made for.
    std::vector<QoXMLData*> locations;
    bool hasError = false;
};

// Recomputes the current page's lists from the grammar; nothing while the helper is frozen.
void RefreshElementCandidates(QoElementEntryHelper& helper);
