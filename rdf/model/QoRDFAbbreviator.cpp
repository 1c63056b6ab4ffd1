/*
 * Keeps a document's prefix declarations and uses them to shorten URIs to prefixed names and to
 * expand them again. The entries live in a set ordered by prefix, and a second index, ordered by
 * namespace, points into that set, so the two must change together. A recorded addition or
 * deletion leaves its opposite in the undo step, with the flags as they were before the change.
 * Shortening remembers the last namespace and its entry until a generation count shows that the
 * declarations have changed.
 */
#include "rdf/model/QoRDFAbbreviator.h"

#include <cstring>

#include "Libs/qocore/QoFormat.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "rdf/model/QoRDFURI.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"

// Undo of a deletion: declares the entry again.
class QoRDFAbbreviatorAddEntry : public QoRDFUndoAction
{
public:
    // Must be built before the flags change, because it reads the values to restore from the
    // abbreviator. It holds a plain pointer, so the abbreviator has to outlive the undo step.
    QoRDFAbbreviatorAddEntry(const QoRDFPrefixEntry& entry_, QoRDFAbbreviator* abbreviator_)
        : entry(entry_), abbreviator(abbreviator_), changed(abbreviator_->ArePrefixesChanged()),
          rdfTouched(abbreviator_->IsRDFPrefixTouched())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        // AddPrefix records the opposite action with the present flags and then sets
        // prefixesChanged, so the older flags are put back only afterwards. Undoing the first
        // deletion in an unchanged document thus ends with false, and redoing it with true.
        abbreviator->AddPrefix(entry, step);
        abbreviator->SetPrefixesChanged(changed);
        abbreviator->SetRDFPrefixTouched(rdfTouched);
    }

private:
    QoRDFPrefixEntry entry;
    QoRDFAbbreviator* abbreviator;
    bool changed;
    bool rdfTouched;
};

// Undo of an addition: the prefix alone identifies the entry to delete.
class QoRDFAbbreviatorDeleteEntry : public QoRDFUndoAction
{
public:
    QoRDFAbbreviatorDeleteEntry(const QoSymbol& prefix_, QoRDFAbbreviator* abbreviator_)
        : prefix(prefix_), abbreviator(abbreviator_), changed(abbreviator_->ArePrefixesChanged()),
          rdfTouched(abbreviator_->IsRDFPrefixTouched())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        abbreviator->DeletePrefix(prefix, step);
        abbreviator->SetPrefixesChanged(changed);
        abbreviator->SetRDFPrefixTouched(rdfTouched);
    }

private:
    QoSymbol prefix;
    QoRDFAbbreviator* abbreviator;
    bool changed;
    bool rdfTouched;
};

bool QoRDFAbbreviator::NamespaceLess::operator()(const QoRDFPrefixEntry* a, const QoRDFPrefixEntry* b) const
{
    const int c = a->namespaceURI.Compare(b->namespaceURI);
    if (c != 0)
        return c < 0;
    // A probe ties with the whole namespace, so lower_bound stops at its lowest order: with orders
    // 1 and 4 stored, it finds 1.
    if (a->anyPrefix || b->anyPrefix)
        return false;
    return a->order < b->order;
}

QoRDFAbbreviator::QoRDFAbbreviator(const QoRDFAbbreviator& other)
    : prefixSet(other.prefixSet), prefixesChanged(other.prefixesChanged),
      rdfPrefixTouched(other.rdfPrefixTouched), nextOrder(other.nextOrder)
{
    // The index must point at this object's own entries, so it is rebuilt rather than copied. The
    // remembered entry is left at its default for the same reason.
    for (const QoRDFPrefixEntry& entry : prefixSet)
        namespaceIndex.insert(&entry);
}

namespace qordf_detail
{
bool IsRDFNamespace(const QoSymbol& uri)
{
    return uri.EqualsText(QO_RDF_NAMESPACE);
}
} // namespace qordf_detail

const QoRDFPrefixEntry* QoRDFAbbreviator::AddPrefix(const QoRDFPrefixEntry& entry, QoRDFUndoStep* step)
{
    QoRDFPrefixEntry stored = entry;
    // A stored entry with the probe flag would tie with its whole namespace and spoil the index
    // order.
    stored.anyPrefix = false;
    // Zero means not yet numbered. An entry that comes back through undo or ChangePrefix keeps its
    // number and so its rank.
    if (stored.order == 0)
        stored.order = nextOrder++;
    auto [at, inserted] = prefixSet.insert(stored);
    if (!inserted)
        return nullptr;
    // Recorded once the insertion has succeeded but before the flags change, since the action's
    // constructor reads them.
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFAbbreviatorDeleteEntry(entry.prefix, this), step);
    // The address stays valid until this entry is erased, because std::set does not move its
    // elements.
    namespaceIndex.insert(&*at);
    ++prefixGeneration;
    prefixesChanged = true;
    if (qordf_detail::IsRDFNamespace(at->namespaceURI))
        rdfPrefixTouched = true;
    return &*at;
}

bool QoRDFAbbreviator::DeletePrefix(const QoSymbol& prefix, QoRDFUndoStep* step, QoRDFPrefixEntry* deleted)
{
    auto at = prefixSet.find(QoRDFPrefixEntry(prefix, QoSymbol()));
    if (at == prefixSet.end())
        return false;
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFAbbreviatorAddEntry(*at, this), step);
    if (qordf_detail::IsRDFNamespace(at->namespaceURI))
        rdfPrefixTouched = true;
    // The range may hold several entries of equal rank, so the exact one is picked by address.
    // This comes before the erase from prefixSet, as the index comparison reads through the
    // pointers.
    auto [first, last] = namespaceIndex.equal_range(&*at);
    for (auto it = first; it != last; ++it)
    {
        if (*it == &*at)
        {
            namespaceIndex.erase(it);
            break;
        }
    }
    if (deleted)
        *deleted = *at;
    prefixSet.erase(at);
    // Without the new count, Abbreviate could go on using a pointer to the erased entry.
    ++prefixGeneration;
    prefixesChanged = true;
    return true;
}

// A null namespace or a null new prefix keeps the old value. With a step, the deletion and the
// addition are recorded as two actions.
bool QoRDFAbbreviator::ChangePrefix(QoRDFPrefixEntry& entry, const QoSymbol& newPrefix, QoRDFUndoStep* step)
{
    QoRDFPrefixEntry taken;
    if (!DeletePrefix(entry.prefix, step, &taken))
        return false;
    if (!entry.namespaceURI.IsNull())
        taken.namespaceURI = entry.namespaceURI;
    if (!newPrefix.IsNull())
    {
        taken.prefix = newPrefix;
        entry.prefix = newPrefix;
    }
    return AddPrefix(taken, step) != nullptr;
}

const QoRDFPrefixEntry* QoRDFAbbreviator::AddAutomaticPrefix(const QoSymbol& namespaceURI)
{
    for (size_t n = 1;; ++n)
    {
        char16_t name[40];
        QoSnwprintf(name, 40, u"prefix%Iu", n);
        const QoSymbol prefix(name);
        if (!FindPrefixEntry(prefix))
            return AddPrefix(QoRDFPrefixEntry(prefix, namespaceURI, true));
    }
}

const QoRDFPrefixEntry* QoRDFAbbreviator::FindPrefixEntry(const QoSymbol& prefix) const
{
    auto at = prefixSet.find(QoRDFPrefixEntry(prefix, QoSymbol()));
    return at == prefixSet.end() ? nullptr : &*at;
}

const QoRDFPrefixEntry* QoRDFAbbreviator::FindNamespaceEntry(const QoSymbol& namespaceURI) const
{
    // The probe lands on the next namespace when this one has no entry, hence the equality test
    // after it.
    const QoRDFPrefixEntry probe(QoSymbol(), namespaceURI, false, true);
    auto at = namespaceIndex.lower_bound(&probe);
    if (at == namespaceIndex.end() || !((*at)->namespaceURI == namespaceURI))
        return nullptr;
    return *at;
}

size_t QoRDFAbbreviator::NamespaceLength(const char16_t* text) const
{
    if (!text || !text[0])
        return 0;
    const QoXMLCharsAndTokens* chars = QoXMLCharsAndTokens_1_0::GetInstance();
    size_t i = std::char_traits<char16_t>::length(text) - 1;
    if (!chars->IsNameChar(text[i]))
        return 0;
    // Walks back over the trailing name; the colon is tested apart because XML 1.0 counts it as a
    // name character. For "ns#item2" the walk stops at 3, giving "ns#", whereas "ns#2item" is
    // turned down because a name cannot start with a digit.
    while (i > 0 && text[i - 1] != u':' && chars->IsNameChar(text[i - 1]))
        --i;
    if (i == 0)
        return 0;
    const char16_t first = text[i];
    if (!chars->IsNameStartChar(first))
        return 0;
    const std::u16string_view namespaceText(text, i);
    // Compared as bytes, which for equality is the same as unit by unit: this runs for every name
    // a grid shows.
    if (namespaceText.size() != lastNamespace.size() ||
        std::memcmp(namespaceText.data(), lastNamespace.data(), i * sizeof(char16_t)) != 0)
    {
        QoResourceIdentifier identifier = MakeURIFromSymbol(QoSymbol());
        ParseURIFromSymbolLenient(identifier, QoSymbol(text, i));
        lastNamespace = namespaceText;
        lastNamespaceRooted = IsRootedURI(identifier);
        // The generation count starts at 1 and only grows, so 0 forces a new look-up for the new
        // namespace.
        lastNamespaceEntryGeneration = 0;
    }
    return lastNamespaceRooted ? i : 0;
}

QoSymbol QoRDFAbbreviator::SplitNamespace(const QoSymbol& uri) const
{
    const char16_t* text = uri.c_str();
    const size_t length = NamespaceLength(text);
    return length != 0 ? QoSymbol(text, length) : QoSymbol();
}

QoSymbol QoRDFAbbreviator::Abbreviate(const QoSymbol& uri, bool createPrefix)
{
    const char16_t* text = uri.c_str();
    // Has to run before the remembered entry is used, as it makes this URI's namespace the
    // remembered one and drops the entry of another.
    const size_t length = NamespaceLength(text);
    if (length == 0)
        return uri;
    // The names of a document share a few namespaces: the entry found for the last one serves
    // again until a declaration changes.
    const QoRDFPrefixEntry* entry = lastNamespaceEntry;
    if (lastNamespaceEntryGeneration != prefixGeneration)
    {
        entry = FindNamespaceEntry(QoSymbol(text, length));
        // A null result is remembered too, so names of an undeclared namespace don't repeat the
        // search.
        lastNamespaceEntry = entry;
        lastNamespaceEntryGeneration = prefixGeneration;
    }
    if (!entry && createPrefix)
        entry = AddAutomaticPrefix(QoSymbol(text, length));
    if (!entry)
        return uri;
    const char16_t* local = text + length;
    // A null prefix is the default namespace, so the local name stands alone.
    if (entry->prefix.IsNull())
        return QoSymbol(local);
    return QoSymbol(std::u16string(entry->prefix.c_str()) + u":" + local);
}

QoSymbol QoRDFAbbreviator::Expand(const QoSymbol& name) const
{
    const char16_t* text = name.c_str() ? name.c_str() : u"";
    const long long colon = name.FindChar(u':');
    // A name without a colon looks up the default namespace. An undeclared prefix returns the name
    // unchanged, so a full URI whose scheme is no prefix passes through.
    const QoSymbol prefix = colon < 0 ? QoSymbol() : QoSymbol(text, static_cast<size_t>(colon));
    const QoRDFPrefixEntry* entry = FindPrefixEntry(prefix);
    if (!entry)
        return name;
    std::u16string uri = entry->namespaceURI.c_str() ? entry->namespaceURI.c_str() : u"";
    uri += colon < 0 ? text : text + colon + 1;
    return QoSymbol(uri);
}

void QoRDFAbbreviator::ClearPrefixes()
{
    // The index goes first because it points into the set. Nothing is recorded for undo, and
    // nextOrder keeps counting.
    namespaceIndex.clear();
    prefixSet.clear();
    ++prefixGeneration;
    prefixesChanged = false;
}
