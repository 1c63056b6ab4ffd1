/*
 * Runs a filtered walk over a path. The first Find joins the chosen sources into one factory,
 * which later calls reuse, so source options changed after it have no effect. Each call then makes
 * a begin and an end iterator from that factory, turns the current filter options into fresh
 * conditions, and moves the result on to the first match before handing it out.
 */
#include "io/iteration/QoFileSystemSearch.h"

#include <boost/make_shared.hpp>

#include "io/iteration/QoFileSystemElementImpl_ZipReader.h"
#include "io/iteration/QoFileSystemIteratorFactory_WindowsCom.h"

void QoFileSystemSearch::BuildFactory()
{
    if (m_factoryBuilt)
        return;
    std::vector<QoAbstractFileSystemIteratorFactory*> sources;
    if (m_useShellNamespace)
        sources.push_back(new QoFileSystemIteratorFactory_WindowsCom());
    if (m_searchArchives)
    {
        if (!m_archiveReader)
            m_archiveReader = boost::make_shared<QoZipArchiveReaderLocal>();
        sources.push_back(new QoFileSystemIteratorFactory_Zip(m_archiveRecognizer, m_archiveReader));
    }
    if (m_extraFactory)
        sources.push_back(m_extraFactory);
    // Ownership has gone to the sources, so the pointer is cleared and no longer refers to an
    // object the factory will delete.
    m_extraFactory = nullptr;
    // A lone source is used directly; with several, or none, the pluggable factory takes them in
    // the order shell, archives, extra.
    if (sources.size() == 1)
        m_factory.SetFactory(QoFileSystemIteratorFactoryPtr(sources.front()));
    else
    {
        auto chain = boost::make_shared<QoFileSystemIteratorFactory_Pluggable>();
        for (QoAbstractFileSystemIteratorFactory* source : sources)
            chain->AddFactory(source);
        m_factory.SetFactory(chain);
    }
    m_factoryBuilt = true;
}

QoMatchWindowsFileFilterConstraints
QoFileSystemSearch::MakeConstraints(const QoFileFilterConstraints& constraints)
{
    QoMatchWindowsFileFilterConstraints result;
    QoMatchWindowsFileFilterConstraints::TData& data = result.GetData();

    const QoString& includeFiles = constraints.m_includeFiles;
    // An empty include list, or exactly *.*, becomes *, which also takes names without a dot; a
    // list such as *.*;*.txt is passed on unchanged.
    data.m_files.GetMatch().SetInclude(
        includeFiles.IsEmpty() || includeFiles == u"*.*" ? QoString(u"*") : includeFiles, u';');
    data.m_files.GetMatch().SetIgnore(constraints.m_ignoreFiles, u';');
    data.m_dirs.GetMatch().SetInclude(
        constraints.m_includeDirs.IsEmpty() ? QoString(u"*") : constraints.m_includeDirs, u';');
    data.m_dirs.GetMatch().SetIgnore(constraints.m_ignoreDirs, u';');

    QoMatchWindowsFileSystemAttributes files(constraints.m_fileAttributes);
    if (constraints.m_dateFrom.m_use && constraints.m_dateFrom.m_value.IsValid())
        files.SetFrom(constraints.m_dateFrom.m_value);
    if (constraints.m_dateTill.m_use && constraints.m_dateTill.m_value.IsValid())
        files.SetTill(constraints.m_dateTill.m_value);
    const QoFileFilterConstraints::TSize& from = constraints.m_sizeFrom;
    // A limit counts only when switched on and not left empty. It is multiplied by its unit's
    // factor: 2 with a factor of 1024 gives 2048.
    if (from.m_use && !from.m_empty)
        files.SetMinSize(from.m_value * QoFileFilterConstraints::UnitFactor(from.m_unit));
    const QoFileFilterConstraints::TSize& till = constraints.m_sizeTill;
    if (till.m_use && !till.m_empty)
        files.SetMaxSize(till.m_value * QoFileFilterConstraints::UnitFactor(till.m_unit));
    // Only files get the date and size limits; directories get an attribute match without them.
    data.m_fileAttributes.GetMatch() = files;
    data.m_dirAttributes.GetMatch() = QoMatchWindowsFileSystemAttributes(constraints.m_dirAttributes);
    return result;
}

QoFileSystemIterator QoFileSystemSearch::Find(const QoString& path, QoProgressCallBack* callback, int step)
{
    BuildFactory();
    QoFileSystemIteratorInternal_Recursive begin = m_factory.CreateIteratorRecursive(path, m_throwOnFailure);
    QoFileSystemIteratorInternal_Recursive end = m_factory.CreateEndIteratorRecursive();
    begin.SetRecursive(m_recursive);
    begin.SetKeepSkipped(m_keepSkipped);

    QoFileSystemIteratorConditions conditions;
    if (m_useConstraints)
        conditions.m_constraints =
            boost::make_shared<QoMatchWindowsFileFilterConstraints>(MakeConstraints(m_constraints));
    if (!m_includeExtensions.IsEmpty() || !m_ignoreExtensions.IsEmpty())
    {
        conditions.m_extensions = boost::make_shared<QoMatch_IncludeIgnore<QoMatchExtension>>();
        conditions.m_extensions->SetInclude(m_includeExtensions, u';');
        conditions.m_extensions->SetIgnore(m_ignoreExtensions, u';');
    }
    if (callback)
    {
        conditions.m_progress = boost::make_shared<QoProgressCallBackWrapper<QoProgressCallBack>>(callback);
        conditions.m_progressStep = step;
    }
    QoFileSystemIterator result(begin, end,
                                QoMatch_TrueFalseCounter<QoFileSystemIteratorConditions>(conditions));
    try
    {
        result.SkipToMatch();
    }
    catch (const QoProgressCallBack::TProgressException&)
    {
        // A cancel during this first skip looks to the caller like a search without matches. Later
        // advances made by the caller are outside this catch.
        return End();
    }
    return result;
}
