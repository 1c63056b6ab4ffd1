/*
 * Iterates over the entries of a zip archive from a tree held in memory, one folder level per
 * iterator. The factory has the reader load the tree once for a path, and iterators for subfolders
 * then share that tree and only start at another folder. Each position holds plain pointers and
 * iterators into the tree, which stay usable because the position also shares ownership of the
 * root. Elements carry their own position, from which they work out names, paths, sizes and times.
 */
#include "io/iteration/QoFileSystemElementImpl_Zip.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "Libs/xmldata/src/QoIOError.h"

// The folder must be filled before this call, since its begin and end are captured here, and it
// must belong to the tree that m_root keeps alive.
void QoFileSystemElementImpl_Zip::Td::ListFolder(const QoZip::ZipFolder* folder)
{
    m_folder = folder;
    m_folderPos = folder->subfolders.begin();
    m_folderEnd = folder->subfolders.end();
    m_files = &folder->files;
    m_filePos = folder->files.begin();
    m_fileEnd = folder->files.end();
}

void QoFileSystemElementImpl_Zip::GetName(QoString& out) const
{
    // The position must not be at its end, because m_filePos is dereferenced once no subfolder is
    // left.
    out = m_position->OnFolder() ? m_position->m_folderPos->second->name : m_position->m_filePos->name;
}

void QoFileSystemElementImpl_Zip::GetPath(QoString& out) const
{
    QoString name;
    GetName(name);
    out = m_position->m_pathPrefix;
    out.Append(name);
}

uint64_t QoFileSystemElementImpl_Zip::GetSize() const
{
    return m_position->OnFolder() ? 0 : m_position->m_filePos->uncompressedSize;
}

void QoFileSystemElementImpl_Zip::GetModificationTime(QoDateTime& out) const
{
    // Folders report a default-constructed time.
    out = QoDateTime();
    if (m_position->OnFolder())
        return;
    const QoZip::ZipFile& file = *m_position->m_filePos;
    // The remainder keeps the hour within 0 to 23, so a stored 25 becomes 1.
    out =
        QoDateTime(QoDate(file.year, file.month, file.day), QoTime(file.hour % 24, file.minute, file.second));
}

QoFileSystemElement QoFileSystemIteratorImpl_Zip::GetCurrent()
{
    // The element keeps its own copy of the position while the iterator moves on.
    return QoFileSystemElement(boost::make_shared<QoFileSystemElementImpl_Zip>(
        boost::make_shared<QoFileSystemElementImpl_Zip::Td>(*m_element.GetPosition())));
}

void QoFileSystemIteratorImpl_Zip::Next()
{
    if (!m_valid)
        return;
    QoFileSystemElementImpl_Zip::Td& position = *m_element.GetPosition();
    // The file position waits until the subfolders are used up. With two subfolders and one file,
    // the third call reaches the end.
    if (position.m_folderPos != position.m_folderEnd)
        ++position.m_folderPos;
    else if (position.m_filePos != position.m_fileEnd)
        ++position.m_filePos;
    m_valid = !position.AtEnd();
}

QoFileSystemIteratorInternal QoFileSystemIteratorFactory_Zip::CreateIterator(const QoString& path,
                                                                             bool throwOnFailure)
{
    auto position = boost::make_shared<QoFileSystemElementImpl_Zip::Td>();
    // An empty path gives an iterator that is at its end without having failed, which
    // CreateEndIterator relies on; a path without a reader counts as a failure.
    if (path.IsEmpty() || !m_reader)
        return QoFileSystemIteratorInternal(
            boost::make_shared<QoFileSystemIteratorImpl_Zip>(position, false, !path.IsEmpty()),
            throwOnFailure);
    position->m_root = boost::make_shared<QoZip::ZipInfo>();
    bool loaded = false;
    try
    {
        loaded = m_reader->LoadZipInfo(position->m_root.get(), path.c_str(), &position->m_basePath);
    }
    catch (const QoIOError&)
    {
        loaded = false;
    }
    if (!loaded)
        return QoFileSystemIteratorInternal(
            boost::make_shared<QoFileSystemIteratorImpl_Zip>(position, false, true), throwOnFailure);
    position->ListFolder(position->m_root.get());
    position->m_pathPrefix = position->m_basePath;
    return QoFileSystemIteratorInternal(
        boost::make_shared<QoFileSystemIteratorImpl_Zip>(position, !position->AtEnd(), false),
        throwOnFailure);
}

QoFileSystemIteratorInternal
QoFileSystemIteratorFactory_Zip::CreateChildIterator(const QoFileSystemElement& parent, bool throwOnFailure)
{
    auto member = boost::dynamic_pointer_cast<QoFileSystemElementImpl_Zip>(parent.GetImpl());
    if (!member)
    {
        QoString path;
        if (!parent.IsEmpty())
            parent.GetPath(path);
        return CreateIterator(path, throwOnFailure);
    }
    const QoFileSystemElementImpl_Zip::Td& from = *member->GetPosition();
    auto position = boost::make_shared<QoFileSystemElementImpl_Zip::Td>();
    // A file inside the archive has no children here: the result is at its end but not failed.
    if (!from.OnFolder())
        return QoFileSystemIteratorInternal(
            boost::make_shared<QoFileSystemIteratorImpl_Zip>(position, false, false), throwOnFailure);
    position->m_root = from.m_root;
    position->m_basePath = from.m_basePath;
    position->ListFolder(from.m_folderPos->second.get());
    // The folder's own path plus a separator becomes the prefix for its members, so "docs" under
    // "a.zip|zip\" lists "x.txt" as "a.zip|zip\docs\x.txt".
    member->GetPath(position->m_pathPrefix);
    position->m_pathPrefix.AppendChar(u'\\');
    return QoFileSystemIteratorInternal(
        boost::make_shared<QoFileSystemIteratorImpl_Zip>(position, !position->AtEnd(), false),
        throwOnFailure);
}

bool QoFileSystemIteratorFactory_Zip::CanIterate(const QoString& path)
{
    if (path.IsEmpty())
        return true;
    // A recognizer, when given, decides alone; the reader is asked only without one.
    if (m_recognizer)
        return m_recognizer->IsZipArchive(path);
    return m_reader && m_reader->IsZipArchive(path.c_str());
}
