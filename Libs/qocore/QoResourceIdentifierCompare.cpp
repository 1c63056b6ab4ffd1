/*
 * Decides whether two identifiers are equal, which sorts first, and whether one lies inside the
 * archive that the other names. Equality and ordering settle null and invalid identifiers first,
 * then compare part by part through the same helpers, which return -1, 0 or 1. State flags decide
 * whether a part exists, because a cleared flag can leave old text behind. The ancestry test
 * compares the outer locations through the inequality operator and then matches the archive paths
 * itself.
 */
#include "Libs/qocore/QoResourceIdentifier.h"

#include <algorithm>
#include <string_view>

#include "Libs/qocore/QoCharCase.h"
#include "Libs/qocore/QoResourceIdentifierParts.h"

using namespace QoURIParts;
using Impl = QoResourceIdentifierImpl;

// Locations compare as the platform compares them: the scheme and the host ignoring case,
// everything else (user information, port, path, query, fragment, archive paths) exactly. The
// ordering agrees with equality, so that ordered maps find what equality finds.

namespace
{
int CompareExact(std::u16string_view a, std::u16string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t x = QoCharToLower(a[i]);
        const char16_t y = QoCharToLower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareAuthorities(std::u16string_view a, std::u16string_view b)
{
    const AuthorityParts x = SplitAuthority(a);
    const AuthorityParts y = SplitAuthority(b);
    if (x.hasUserInfo != y.hasUserInfo)
        return x.hasUserInfo ? 1 : -1;
    if (const int c = CompareExact(x.userInfo, y.userInfo))
        return c;
    if (const int c = CompareIgnoringCase(x.host, y.host))
        return c;
    if (x.hasPort != y.hasPort)
        return x.hasPort ? 1 : -1;
    // Ports compare as text: "443" sorts before "80", and "080" differs from "80". An empty port,
    // as in "//h:", already differed from none above.
    return CompareExact(x.port, y.port);
}

// An absent part sorts before a present one; two absent parts are equal.
template <class Compare>
int ComparePart(const Impl& a, const Impl& b, uint8_t flag, const QoString Impl::*part, Compare compare)
{
    const bool x = a.Has(flag);
    const bool y = b.Has(flag);
    if (x != y)
        return x ? 1 : -1;
    // With both parts absent the texts are not read, as they may be leftovers.
    return x ? compare((a.*part).View(), (b.*part).View()) : 0;
}

// Tells which identifiers equal a null one; one parsed from an empty text does.
bool IsEmptyLocation(const Impl& impl)
{
    constexpr uint16_t parts = Impl::StateHasScheme | Impl::StateHasAuthority | Impl::StateHasQuery |
                               Impl::StateHasFragment | Impl::StateArchiveMode;
    return impl.Has(Impl::StateValid) && (impl.stateFlags & parts) == 0 && impl.normalisedPath.IsEmpty();
}

// The archive paths that count for ancestry: none without archive mode, and no trailing empty one.
size_t CountedArchivePaths(const Impl& impl)
{
    if (!impl.Has(Impl::StateArchiveMode))
        return 0;
    size_t n = impl.archivePaths.size();
    // "set.zip|zip" counts 0 paths like plain "set.zip", and "set.zip|zip/a.xml" counts 1.
    if (n > 0 && impl.archivePaths.back().IsEmpty())
        --n;
    return n;
}
} // namespace

int QoResourceIdentifierImpl::CompareArchivePaths(const qovector<QoString>& a, const qovector<QoString>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (const int c = CompareExact(a[i].View(), b[i].View()))
            return c;
    // A list that is the start of the other sorts first. A trailing empty path counts here, unlike
    // in the ancestry test.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool QoResourceIdentifier::operator==(const QoResourceIdentifier& other) const
{
    const Impl* a = ptr;
    const Impl* b = other.ptr;
    if (a == b)
        return true;
    // Two null pointers were equal above, so exactly one is null here.
    if (a == nullptr || b == nullptr)
        return IsEmptyLocation(a ? *a : *b);
    const bool validA = a->Has(Impl::StateValid);
    const bool validB = b->Has(Impl::StateValid);
    if (!validA && !validB)
        return a->rawText == b->rawText;
    constexpr uint16_t presence = Impl::StateValid | Impl::StateHasScheme | Impl::StateHasAuthority |
                                  Impl::StateHasQuery | Impl::StateHasFragment | Impl::StateArchiveMode;
    if ((a->stateFlags & presence) != (b->stateFlags & presence))
        return false;
    if (a->Has(Impl::StateHasScheme) && CompareIgnoringCase(a->scheme.View(), b->scheme.View()) != 0)
        return false;
    if (a->Has(Impl::StateHasAuthority) && CompareAuthorities(a->authority.View(), b->authority.View()) != 0)
        return false;
    if (a->Has(Impl::StateHasQuery) && a->query != b->query)
        return false;
    if (a->Has(Impl::StateHasFragment) && a->fragment != b->fragment)
        return false;
    if (a->Has(Impl::StateArchiveMode) && Impl::CompareArchivePaths(a->archivePaths, b->archivePaths) != 0)
        return false;
    // The normalised path makes "/a/../b" equal to "/b".
    return a->normalisedPath == b->normalisedPath;
}

bool QoResourceIdentifier::operator!=(const char16_t* text) const
{
    if (ptr == nullptr)
        return text != nullptr && text[0] != 0;
    // The text becomes an identifier first, so a different spelling of the same location does not
    // count as a difference.
    return *this != QoResourceIdentifier(text);
}

bool QoResourceIdentifier::operator<(const QoResourceIdentifier& other) const
{
    const Impl* a = ptr;
    const Impl* b = other.ptr;
    if (b == nullptr)
        return false;
    if (a == nullptr)
        return true;
    const bool validA = a->Has(Impl::StateValid);
    const bool validB = b->Has(Impl::StateValid);
    if (!validA || !validB)
    {
        if (!validA && !validB)
            return CompareExact(a->rawText.View(), b->rawText.View()) < 0;
        // Exactly one is invalid here, and it sorts before the valid one.
        return !validA;
    }
    if (const int c = ComparePart(*a, *b, Impl::StateHasScheme, &Impl::scheme, CompareIgnoringCase))
        return c < 0;
    if (const int c = ComparePart(*a, *b, Impl::StateHasAuthority, &Impl::authority, CompareAuthorities))
        return c < 0;
    // The path comes before the query, so within one scheme and authority, identifiers of one path
    // sort together.
    if (const int c = CompareExact(a->normalisedPath.View(), b->normalisedPath.View()))
        return c < 0;
    if (const int c = ComparePart(*a, *b, Impl::StateHasQuery, &Impl::query, CompareExact))
        return c < 0;
    if (const int c = ComparePart(*a, *b, Impl::StateHasFragment, &Impl::fragment, CompareExact))
        return c < 0;
    const bool archiveA = a->Has(Impl::StateArchiveMode);
    const bool archiveB = b->Has(Impl::StateArchiveMode);
    // A location without archive mode sorts before the same one with it.
    if (archiveA != archiveB)
        return archiveB;
    return archiveA && Impl::CompareArchivePaths(a->archivePaths, b->archivePaths) < 0;
}

bool QoResourceIdentifier::IsArchiveAncestorOf(const QoResourceIdentifier& other, bool directOnly) const
{
    if (ptr == nullptr || other.ptr == nullptr || ptr->Has(Impl::StateHasFragment))
        return false;
    auto plain = [](const QoResourceIdentifier& id)
    {
        QoResourceIdentifier copy(id);
        Impl* impl = copy.MakeUnique();
        // Without archive mode and fragment, the comparison below covers just the outer location,
        // its query included. The changes go to the copy, so the originals still have their
        // archive paths for counting.
        impl->Set(Impl::StateArchiveMode, false);
        impl->Set(Impl::StateHasFragment, false);
        impl->ClassifyScheme();
        return copy;
    };
    if (plain(*this) != plain(other))
        return false;
    const size_t c = CountedArchivePaths(*ptr);
    const size_t d = CountedArchivePaths(*other.ptr);
    // An identifier is never its own ancestor. With c = 1 and d = 3 it is an ancestor but not a
    // direct one, which needs d = 2.
    if (directOnly ? d != c + 1 : c >= d)
        return false;
    // The check above ensures c < d, so the index stays inside both lists.
    for (size_t i = 0; i < c; ++i)
        if (ptr->archivePaths[i] != other.ptr->archivePaths[i])
            return false;
    return true;
}
