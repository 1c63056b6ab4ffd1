#pragma once

// The ready-made folder search: assembles the sources (local folders, zip archives, one more of the
// caller's choice) under a depth-first walk and filters it with a filter settings group and two
// extension lists. Set the options, call Find, and loop until the iterator equals End.

#include <boost/shared_ptr.hpp>

#include "io/iteration/QoFileFilterConstraints.h"
#include "io/iteration/QoFileSystemElementImpl_Zip.h"
#include "io/iteration/QoFileSystemIteration.h"
#include "io/iteration/QoFileSystemMatch.h"

class QoFileSystemSearch
{
public:
    QoFileSystemSearch() = default;
    ~QoFileSystemSearch() = default;
    QoFileSystemSearch(const QoFileSystemSearch&) = delete;
    QoFileSystemSearch& operator=(const QoFileSystemSearch&) = delete;

    QoFileSystemIterator Find(const QoString& path) { return Find(path, nullptr, 1); }
    // An iterator on the first accepted element, or at its end. The callback may cancel.
    QoFileSystemIterator Find(const QoString& path, QoProgressCallBack* callback, int step);
    // Equals every exhausted or cancelled iterator.
    QoFileSystemIterator End() const { return QoFileSystemIterator(); }

    // Options, read when the sources are first assembled (the first Find).
    bool m_useShellNamespace = true;
    bool m_searchArchives = false;
    // A further source; the search owns it once the sources are assembled.
    QoAbstractFileSystemIteratorFactory* m_extraFactory = nullptr;
    bool m_recursive = true;
    // A root that cannot be listed throws QoFileSystemIteratorInternal::TException.
    bool m_throwOnFailure = false;
    QoFileFilterConstraints m_constraints;
    bool m_useConstraints = false;
    QoString m_includeExtensions;
    QoString m_ignoreExtensions;
    bool m_keepSkipped = false;
    // The archive source's collaborators; without a reader, archives are read from local files.
    boost::shared_ptr<QoZipArchiveRecognizer> m_archiveRecognizer;
    boost::shared_ptr<QoZipArchiveReader> m_archiveReader;

    // The filter of a constraints group.
    static QoMatchWindowsFileFilterConstraints MakeConstraints(const QoFileFilterConstraints& constraints);

private:
    void BuildFactory();

    QoFileSystemIteratorFactory_Recursive m_factory;
    bool m_factoryBuilt = false;
};
