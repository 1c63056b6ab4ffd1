/*
 * Fills the lists of element names that may be inserted at the caret. RefreshElementCandidates
 * picks the query that fits the caret context and writes the answers into the current page; the
 * adapter class passes each query to the validator's information object. A missing information
 * object yields a count of zero, and so does a validator exception, so neither reaches the caller
 * as an error.
 */
#include "app/shell/QoTextCompletionEntryHelper.h"

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"

namespace
{
// The positional query runs only below this many child candidates.
constexpr size_t PositionalQueryLimit = 1000;

// Runs one query and turns a validator exception into "no candidates". Both lists are cleared
// because the query may have filled them partly before it threw; other exceptions pass through.
template <class Query>
size_t Guarded(std::vector<QoString>& names, std::vector<QoString>& second, Query query)
{
    try
    {
        return query();
    }
    catch (const QoXMLValidatorException&)
    {
        names.clear();
        second.clear();
        return 0;
    }
}
} // namespace

size_t QoValidatorElementCandidateSource::GlobalElements(std::vector<QoString>& names,
                                                         std::vector<QoString>& second)
{
    if (info == nullptr)
        return 0;
    return Guarded(names, second, [&] { return info->GetGlobalElementNames(&names, false, &second); });
}

size_t QoValidatorElementCandidateSource::AllElements(std::vector<QoString>& names,
                                                      std::vector<QoString>& second)
{
    if (info == nullptr)
        return 0;
    return Guarded(names, second, [&] { return info->GetElementNames(&names, &second); });
}

size_t QoValidatorElementCandidateSource::ChildElements(QoXMLData* element, std::vector<QoString>& names,
                                                        std::vector<QoString>& second)
{
    if (info == nullptr)
        return 0;
    return Guarded(names, second, [&] { return info->GetChildElementNamesOfNode(element, &names, &second); });
}

size_t QoValidatorElementCandidateSource::ElementsAtPosition(QoXMLData* element, const QoString&,
                                                             std::vector<QoString>& positions,
                                                             std::vector<QoString>& names,
                                                             std::vector<QoString>& second)
{
    positions.clear();
    if (info == nullptr)
        return 0;
    std::vector<uint8_t> flags;
    const size_t count =
        Guarded(names, second,
                [&] { return info->GetExpectedElementNames(element, nullptr, 2, &flags, &names, &second); });
    // The flags become the strings "1" and "0", in the order in which the validator gave them.
    for (const uint8_t flag : flags)
        positions.push_back(QoString(flag != 0 ? u"1" : u"0"));
    return count;
}

bool QoValidatorElementCandidateSource::HasError()
{
    return validator != nullptr && validator->HasError();
}

void RefreshElementCandidates(QoElementEntryHelper& helper)
{
    if (helper.frozen)
        return;
    QoEntryHelperCaretContext* context = helper.caretContext.get();
    // The index must fit both vectors: with three pages and two element entries, index 2 counts as
    // out of range and the refresh does nothing.
    const bool inRange = helper.currentIndex >= 0 &&
                         static_cast<size_t>(helper.currentIndex) < helper.pages.size() &&
                         static_cast<size_t>(helper.currentIndex) < helper.elementEntries.size();
    if (context == nullptr || !inRange || helper.source == nullptr)
        return;
    QoEntryHelperPage& page = helper.pages[static_cast<size_t>(helper.currentIndex)];
    QoElementCandidateSource& source = *helper.source;
    // Without a known element there is no declaration to ask. Outside any element the global
    // elements are offered; inside one whose node is missing, all declared elements are.
    if (!context->insideElement || context->contextNode == nullptr || context->elementNode == nullptr)
    {
        page.candidates.clear();
        page.second.clear();
        if (!context->insideElement)
            source.GlobalElements(page.candidates, page.second);
        else
            source.AllElements(page.candidates, page.second);
        page.results = page.candidates;
        return;
    }
    helper.locations.clear();
    // With no name at the caret the page keeps its former lists, but the locations are already
    // emptied.
    if (context->name.View().empty())
        return;
    page.candidates.clear();
    page.second.clear();
    const size_t count = source.ChildElements(context->elementNode, page.candidates, page.second);
    // The child list is copied now because the positional query below is handed the same
    // candidates vector.
    page.children = page.candidates;
    if (count != 0 && context->contextNode != context->elementNode)
        helper.locations.push_back(context->contextNode);
    // With 999 children the positional query still runs; with 1000 the plain child list is used. A
    // count of zero runs it too. The error state is read only on this path.
    if (context->kind == 4 && count < PositionalQueryLimit)
    {
        source.ElementsAtPosition(context->elementNode, context->name, page.positions, page.candidates,
                                  page.second);
        page.results = page.candidates;
        helper.hasError = source.HasError();
        return;
    }
    page.results = page.children;
}
