/*
 * Edits the archive paths that an identifier carries, or moves the identifier from one base
 * location to another. Changes start in BeginChange, and those that alter the mode or the paths
 * end in ClassifyScheme, because the kind flags are derived from the scheme, authority and archive
 * paths and would go stale. An empty last path stands for the archive itself, as in "set.zip|zip".
 */
#include "Libs/qocore/QoResourceIdentifier.h"

#include <algorithm>

using Impl = QoResourceIdentifierImpl;

namespace
{
// Every change after parsing makes the raw text a thing of the past.
Impl* BeginChange(QoResourceIdentifier& id)
{
    Impl* impl = id.MakeUnique();
    // While this flag is set, Resolve parses a reference's raw text again, which would lose the
    // change.
    impl->Set(Impl::StateSlashText, false);
    return impl;
}

// A copy that names the archive itself loses its trailing empty archive path.
QoResourceIdentifier WithoutArchiveItself(const QoResourceIdentifier& id)
{
    QoResourceIdentifier copy(id);
    if (copy.IsArchive())
    {
        Impl* impl = copy.MakeUnique();
        impl->archivePaths.pop_back();
        impl->ClassifyScheme();
    }
    return copy;
}
} // namespace

void QoResourceIdentifier::SetArchivePathMode(bool on)
{
    Impl* impl = BeginChange(*this);
    // Switching the mode off keeps the stored paths; they count again once it is on.
    impl->Set(Impl::StateArchiveMode, on);
    impl->ClassifyScheme();
}

void QoResourceIdentifier::OpenArchive()
{
    Impl* impl = BeginChange(*this);
    impl->Set(Impl::StateArchiveMode, true);
    // An archive that is already open gets no second empty path.
    if (impl->archivePaths.empty() || !impl->archivePaths.back().IsEmpty())
        impl->archivePaths.emplace_back();
    impl->ClassifyScheme();
}

void QoResourceIdentifier::ClearArchivePaths()
{
    Impl* impl = BeginChange(*this);
    impl->Set(Impl::StateValid, true);
    impl->Set(Impl::StateArchiveMode, false);
    impl->archivePaths.clear();
    impl->ClassifyScheme();
}

void QoResourceIdentifier::RemoveLastArchivePath()
{
    Impl* impl = BeginChange(*this);
    impl->Set(Impl::StateValid, true);
    if (impl->archivePaths.empty())
        return;
    impl->archivePaths.pop_back();
    impl->Set(Impl::StateArchiveMode, impl->Has(Impl::StateArchiveMode) && !impl->archivePaths.empty());
    impl->ClassifyScheme();
}

void QoResourceIdentifier::RebaseArchivePath(const QoResourceIdentifier& from, const QoResourceIdentifier& to)
{
    if (from.IsNull() || to.IsNull())
        return;
    const QoResourceIdentifier oldBase = WithoutArchiveItself(from);
    const QoResourceIdentifier newBase = WithoutArchiveItself(to);
    const Impl& source = *newBase.GetPointer();

    Impl* impl = BeginChange(*this);
    impl->rawText.Clear();
    // Paths stored while the mode was off would otherwise come back, since the mode is set below
    // from whether the list is empty.
    if (!impl->Has(Impl::StateArchiveMode))
        impl->archivePaths.clear();
    constexpr uint16_t taken = Impl::StateValid | Impl::StateHasScheme | Impl::StateHasAuthority |
                               Impl::StateHasQuery | Impl::StateHasFragment | Impl::StateRootPathAdded |
                               Impl::StateEmptyPath;
    impl->stateFlags = static_cast<uint16_t>((impl->stateFlags & ~taken) | (source.stateFlags & taken));
    impl->scheme = source.scheme;
    impl->authority = source.authority;
    impl->path = source.path;
    impl->normalisedPath = source.normalisedPath;
    impl->query = source.query;
    impl->fragment = source.fragment;

    const Impl& old = *oldBase.GetPointer();
    // Only the number of the old base's paths matters here, not their text, so the caller must
    // pass a base that this identifier lies under. With paths "/a.zip", "/b.xml" and an old base
    // holding "/a.zip" and the empty path, k is 1 and "/b.xml" stays.
    const size_t k =
        std::min(old.Has(Impl::StateArchiveMode) ? old.archivePaths.size() : 0, impl->archivePaths.size());
    impl->archivePaths.erase(impl->archivePaths.begin(), impl->archivePaths.begin() + static_cast<long>(k));
    if (source.Has(Impl::StateArchiveMode))
        impl->archivePaths.insert(impl->archivePaths.begin(), source.archivePaths.begin(),
                                  source.archivePaths.end());
    impl->Set(Impl::StateArchiveMode, !impl->archivePaths.empty());
    impl->ClassifyScheme();
}
