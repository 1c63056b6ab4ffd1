/*
 * Works out the XPath and the element() XPointer of the element whose name lies in a given range
 * of an XML text. ComputeXPathAndXPointer scans the text with a SAX handler that keeps one record
 * per started element in document order, each with the index of its parent. After a match the scan
 * goes on, so that later siblings are known. Both paths are then built by climbing from the
 * matched record to the root. EndParse has to deliver the scan's result before EndDocument, which
 * builds nothing without it.
 */
#include "Libs/xmldata/src/QoXMLDataXPathXPointer.h"

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

namespace QoXMLDataXPathXPointerDetail
{
// The type code of identifiers.
constexpr int32_t IdentifierType = 29;

struct TElementRecord
{
    // The qualified name as written; siblings are namesakes when their expanded names (namespace and
    // local name) agree, as XPath compares them, whatever prefixes they were written with.
    std::u16string name;
    std::u16string uri;
    std::u16string localName;
    // Character data directly inside an element of type ID.
    QoString text;
    std::u16string identifier;
    bool hasIdentifier = false;
    // Index into the handler's records. The root holds 0, its own index, so climbing loops must
    // stop at index 0 themselves.
    size_t parent = 0;
    // False when the identifier came from the attributes' second type code.
    bool identifierSource = true;
    bool isIdentifierElement = false;
};

std::u16string Unquoted(std::u16string_view value)
{
    // The size test keeps a lone quote character, which is its own front and back, from making
    // size - 2 wrap around. 'a1' in quotes becomes a1; unequal quotes stay.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::u16string(value);
}

class TXPathXPointerHandler : public QoXMLSAX2DefaultHandler
{
public:
    TXPathXPointerHandler(QoString* xpathOut, QoString* xpointerOut, uint64_t start, uint64_t end,
                          uint64_t at)
        : xpath(xpathOut), xpointer(xpointerOut), rangeStart(start), rangeEnd(end), caret(at)
    {
    }

    void StartElement(const QoXMLSAX2Text& uri, const QoXMLSAX2Text& localName,
                      const QoXMLSAX2Text& qualifiedName, const QoXMLSAX2Attributes& attributes) override
    {
        // The element's text is known by its '<': the name follows it.
        const uint64_t nameStart = qualifiedName.start + 1;
        const uint64_t nameEnd = qualifiedName.end;
        // With nothing found by now no later element can match, so the scan is cut short. Once an
        // element is found it must continue, because later namesakes decide whether the XPath step
        // needs a number.
        if (nameStart > rangeEnd && found < 0)
            throw QoXMLScannerError(u"Libs/xmldata/src/QoXMLDataXPathXPointer", __LINE__, nameStart, 0,
                                    QoXMLScannerError::KindStoppedByHandler, nullptr, nullptr);
        TElementRecord record;
        record.name = std::u16string(qualifiedName.View());
        record.uri = std::u16string(uri.View());
        record.localName = std::u16string(localName.View());
        const long long count = attributes.GetLength();
        for (long long i = 0; i < count && !record.hasIdentifier; ++i)
        {
            if (attributes.GetSecondCode(i) == IdentifierType)
            {
                record.identifier = Unquoted(attributes.GetValue(i).View());
                record.hasIdentifier = true;
                record.identifierSource = false;
            }
        }
        // Runs only if no second type code marked an identifier. identifierSource stays true here,
        // which lets BuildXPointer prefer a child element of type ID over this attribute.
        for (long long i = 0; i < count && !record.hasIdentifier; ++i)
        {
            if (attributes.GetFirstCode(i) == IdentifierType)
            {
                record.identifier = Unquoted(attributes.GetValue(i).View());
                record.hasIdentifier = true;
            }
        }
        record.isIdentifierElement = GetElementTypeCode() == IdentifierType;
        record.parent = records.empty() ? 0 : current;
        records.push_back(std::move(record));
        current = records.size() - 1;
        // A later element whose name also lies wholly in the range replaces the earlier one, so
        // the last in document order wins.
        if (nameStart >= rangeStart && nameEnd <= rangeEnd)
        {
            if (caret > nameEnd && caret < rangeEnd)
            {
                for (long long i = 0; i < count; ++i)
                {
                    // Both ends count: with a name starting at 10 and a value ending at 18, carets
                    // 10 to 18 select the attribute.
                    if (attributes.GetQName(i).start <= caret && attributes.GetValue(i).end >= caret)
                    {
                        attributeName = std::u16string(attributes.GetQName(i).View());
                        break;
                    }
                }
            }
            found = static_cast<long long>(current);
        }
    }

    void EndElement(const QoXMLSAX2Text& /*uri*/, const QoXMLSAX2Text& /*localName*/,
                    const QoXMLSAX2Text& /*qualifiedName*/) override
    {
        // Closing the root leaves current at 0, since the root is its own parent, so the index
        // stays valid.
        if (!records.empty())
            current = records[current].parent;
    }

    void Characters(const QoXMLSAX2Text& text) override
    {
        // Text is appended because a parser may deliver one run of characters in several pieces.
        // current is the innermost open element, so text of nested elements is not mixed in.
        if (!records.empty() && records[current].isIdentifierElement)
            records[current].text.Append(text.chars, static_cast<long long>(text.length));
    }

    void EndParse(bool result) override { scanned = result; }

    // A scan that failed part-way cannot tell whether later namesakes exist: nothing is built.
    void EndDocument() override
    {
        if (found < 0 || !scanned)
            return;
        BuildXPath();
        BuildXPointer();
    }

private:
    // Same-named siblings before and after a record. The records between a parent and its child
    // all lie in the parent's subtree; the subtree ends at the first record whose parent comes
    // before the child's parent.
    size_t EarlierSiblings(size_t index, bool sameNameOnly) const
    {
        const size_t parent = records[index].parent;
        size_t count = 0;
        // The parent's own record is no sibling, not even the root's, whose parent index is itself.
        for (size_t j = index; j-- > parent + 1;)
        {
            // For <a><b/><c><b/></c><b/></a> the parents are 0, 0, 0, 2, 0. The last b, index 4,
            // has one earlier namesake and two earlier siblings in all, giving /a/b[2] and
            // element(/1/3).
            if (records[j].parent == parent && (!sameNameOnly || SameName(records[j], records[index])))
                ++count;
        }
        return count;
    }

    static bool SameName(const TElementRecord& a, const TElementRecord& b)
    {
        return a.localName == b.localName && a.uri == b.uri;
    }

    bool HasLaterNamesake(size_t index) const
    {
        const size_t parent = records[index].parent;
        // In the same example the inner b, index 3, has parent 2; record 4 has parent 0, which
        // ends the search, so that step gets no number.
        for (size_t j = index + 1; j < records.size() && records[j].parent >= parent; ++j)
        {
            if (records[j].parent == parent && SameName(records[j], records[index]))
                return true;
        }
        return false;
    }

    void BuildXPath()
    {
        // The path is made from scratch: a text the caller reuses must not end up behind the steps.
        std::u16string path;
        if (!attributeName.empty())
            path = u"/@" + attributeName;
        // Climbs from the found element and puts each step in front, so the attribute step stays
        // last. The root is left out here and added afterwards without a number, as a document has
        // just one.
        for (size_t index = static_cast<size_t>(found); index != 0; index = records[index].parent)
        {
            std::u16string step = records[index].name;
            const size_t earlier = EarlierSiblings(index, true);
            if (earlier != 0 || HasLaterNamesake(index))
                step += u"[" + Decimal(earlier + 1) + u"]";
            path.insert(0, step).insert(0, 1, u'/');
        }
        path = u"/" + records[0].name + path;
        xpath->Assign(path.c_str(), static_cast<long long>(path.size()));
    }

    void BuildXPointer()
    {
        std::u16string path;
        for (size_t index = static_cast<size_t>(found);; index = records[index].parent)
        {
            const TElementRecord& record = records[index];
            if (record.identifierSource)
            {
                // An element of type ID among the direct children names this one.
                bool named = false;
                // Records from index + 1 on belong to this element's subtree as long as their
                // parent is not before index; deeper ones are passed over by the parent test
                // below.
                for (size_t j = index + 1; j < records.size() && records[j].parent >= index; ++j)
                {
                    if (records[j].parent != index || !records[j].isIdentifierElement)
                        continue;
                    QoString trimmed = records[j].text;
                    trimmed.TrimLeft();
                    trimmed.TrimRight();
                    if (!trimmed.IsEmpty())
                    {
                        // An identifier replaces all steps above it and takes no slash: sec1 in
                        // front of /2 gives element(sec1/2).
                        path = std::u16string(trimmed.View()) + path;
                        named = true;
                    }
                    // Only the first direct child of type ID is considered. If its text is blank,
                    // the element's own identifier or its number is used instead.
                    break;
                }
                if (named)
                    break;
            }
            if (record.hasIdentifier)
            {
                path = record.identifier + path;
                break;
            }
            // Unlike XPath steps, these numbers count sibling elements of every name, starting at
            // 1.
            const size_t number = index == 0 ? 1 : 1 + EarlierSiblings(index, false);
            path.insert(0, Decimal(number)).insert(0, 1, u'/');
            if (index == 0)
                break;
        }
        const std::u16string out = u"element(" + path + u")";
        xpointer->Assign(out.c_str(), static_cast<long long>(out.size()));
    }

    static std::u16string Decimal(size_t n)
    {
        // The digits are plain ASCII, so widening each char gives the right UTF-16 unit.
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }

    // In document order and never shortened during the scan. Records refer to each other by index,
    // which stays valid when the vector grows.
    std::vector<TElementRecord> records;
    std::u16string attributeName;
    QoString* xpath;
    QoString* xpointer;
    uint64_t rangeStart;
    uint64_t rangeEnd;
    uint64_t caret;
    // Index of the matched record, or -1 while there is none.
    long long found = -1;
    size_t current = 0;
    bool scanned = false;
};
} // namespace QoXMLDataXPathXPointerDetail

bool ComputeXPathAndXPointer(const char16_t* text, QoXMLSAX2EntityResolver* resolver,
                             QoXMLSAX2ResolverContext* context, uint64_t rangeStart, uint64_t rangeEnd,
                             uint64_t caret, QoString* xpath, QoString* xpointer)
{
    // The handler writes through the two string pointers only when an element was found and the
    // scan succeeded; otherwise both keep their former content. The return value comes from the
    // driver and does not tell whether an element was found.
    QoXMLDataXPathXPointerDetail::TXPathXPointerHandler handler(xpath, xpointer, rangeStart, rangeEnd, caret);
    QoXMLScannerDriver driver(false);
    if (resolver != nullptr)
        return driver.ParseStringResolving(&handler, text, resolver, context, true, false);
    return driver.ParseStringSAX2(&handler, text, QoXMLScannerDriver::ProductionDocument, false, false);
}
