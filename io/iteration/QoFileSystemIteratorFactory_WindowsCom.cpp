/*
 * Enumerates one folder at a time with the Win32 find functions and presents each entry as an
 * element. The factory turns a path or a parent element into a folder string, and the iterator
 * fetches its first entry while it is constructed, so it can be read before Next is called. Each
 * entry has its own record, shared by the iterator and the elements made from it. Going deeper is
 * left to the caller, who passes a folder element back to the factory.
 */
#include "io/iteration/QoFileSystemIteratorFactory_WindowsCom.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "platform/win32/LastError.h"
#include "platform/win32/SystemErrors.h"

// For example, "C:\Data\" becomes "C:/Data", and "//" shrinks to "/" because the loop keeps the
// last character.
QoString QoFileSystemIteratorFactory_WindowsCom::FolderOfPath(const QoString& path)
{
    QoString folder(path);
    folder.Replace(u"\\", 1, u"/", 1);
    while (folder.GetLength() > 1 && folder.c_str()[folder.GetLength() - 1] == u'/')
        folder.Truncate(folder.GetLength() - 1);
    if (folder.IsEmpty())
        folder = u"/";
    return folder;
}

QoFileSystemIteratorInternal QoFileSystemIteratorFactory_WindowsCom::CreateIterator(const QoString& path,
                                                                                    bool throwOnFailure)
{
    return QoFileSystemIteratorInternal(
        boost::make_shared<QoFileSystemIteratorImpl_WindowsCom>(FolderOfPath(path)), throwOnFailure);
}

QoFileSystemIteratorInternal
QoFileSystemIteratorFactory_WindowsCom::CreateChildIterator(const QoFileSystemElement& parent,
                                                            bool throwOnFailure)
{
    // An element of another factory has only its path to go by. An empty element leaves the path
    // empty, which leads to "/".
    auto local = boost::dynamic_pointer_cast<QoFileSystemElementImpl_WindowsCom>(parent.GetImpl());
    if (!local)
    {
        QoString path;
        if (!parent.IsEmpty())
            parent.GetPath(path);
        return CreateIterator(path, throwOnFailure);
    }
    // Files and links get an end that has not failed, so a walk simply finds no children here.
    if (!local->IsDirectory() || local->IsLink())
        return CreateEndIterator();
    QoString path;
    local->GetPath(path);
    return QoFileSystemIteratorInternal(boost::make_shared<QoFileSystemIteratorImpl_WindowsCom>(path),
                                        throwOnFailure);
}

QoFileSystemIteratorInternal QoFileSystemIteratorFactory_WindowsCom::CreateEndIterator()
{
    return QoFileSystemIteratorInternal(boost::make_shared<QoFileSystemIteratorImpl_Empty>(false), false);
}

bool QoFileSystemIteratorFactory_WindowsCom::CanIterate(const QoString& path)
{
    if (path.IsEmpty())
        return true;
    if (QoStringBase::StringStartsWith(path.c_str(), u"::{", false))
        return false;
    // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, the directory bit
    // included, so it must be ruled out before the bit test.
    const DWORD attributes = GetFileAttributesW(FolderOfPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ---- elements ----

void QoFileSystemElementImpl_WindowsCom::GetName(QoString& out) const
{
    out = m_data->m_findData.cFileName;
}

void QoFileSystemElementImpl_WindowsCom::GetPath(QoString& out) const
{
    out = m_data->m_folder;
    // The root already ends in the separator: "/" and "etc" give "/etc", while "/etc" and "fonts"
    // need one added.
    if (out.GetLength() != 1 || out.c_str()[0] != u'/')
        out.AppendChar(u'/');
    out.Append(m_data->m_findData.cFileName);
}

uint64_t QoFileSystemElementImpl_WindowsCom::GetSize() const
{
    if (!m_data->m_hasFindData)
        return 0;
    // The high half is widened first because a 32-bit value cannot be shifted by 32; high 1 and
    // low 5 give 4294967301.
    return (static_cast<uint64_t>(m_data->m_findData.nFileSizeHigh) << 32) | m_data->m_findData.nFileSizeLow;
}

void QoFileSystemElementImpl_WindowsCom::GetModificationTime(QoDateTime& out) const
{
    // Set first, so that every early return leaves the value that means no date.
    out = QoDateTime();
    if (!m_data->m_hasFindData)
        return;
    SYSTEMTIME universal;
    SYSTEMTIME local;
    if (!FileTimeToSystemTime(&m_data->m_findData.ftLastWriteTime, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return;
    out = QoDateTime(QoDate(local.wYear, local.wMonth, local.wDay),
                     QoTime(local.wHour % 24, local.wMinute, local.wSecond));
}

void QoFileSystemElementImpl_WindowsCom::GetAttributes(QoFileSystemAttributes& out) const
{
    out = m_data->m_hasFindData
              ? QoFileSystemAttributes::FromAttributeBits(m_data->m_findData.dwFileAttributes)
              : QoFileSystemAttributes();
}

bool QoFileSystemElementImpl_WindowsCom::IsLink() const
{
    return m_data->m_hasFindData && (m_data->m_findData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// ---- the level ----

QoFileSystemIteratorImpl_WindowsCom::QoFileSystemIteratorImpl_WindowsCom(const QoString& folder)
    : m_folder(folder)
{
    m_item = boost::make_shared<QoFileSystemElementImpl_WindowsCom::TWindowsComData>();
    m_item->m_folder = m_folder;
    QoString pattern(m_folder);
    if (pattern.GetLength() != 1 || pattern.c_str()[0] != u'/')
        pattern.AppendChar(u'/');
    pattern.AppendChar(u'*');
    HANDLE find = FindFirstFileW(pattern.c_str(), &m_item->m_findData);
    if (find == INVALID_HANDLE_VALUE)
    {
        // An empty folder is at its end; anything else could not be listed.
        m_failed = GetLastError() != ERROR_FILE_NOT_FOUND;
        m_valid = false;
        return;
    }
    // Owned only after the check above, so FindClose is never given INVALID_HANDLE_VALUE.
    m_enum = boost::shared_ptr<void>(find, [](void* handle) { FindClose(handle); });
    m_item->m_hasFindData = true;
    m_item->m_isFolder = (m_item->m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    m_valid = true;
}

QoFileSystemElement QoFileSystemIteratorImpl_WindowsCom::GetCurrent()
{
    return QoFileSystemElement(boost::make_shared<QoFileSystemElementImpl_WindowsCom>(m_item));
}

void QoFileSystemIteratorImpl_WindowsCom::Next()
{
    // After the end the handle is gone, so a further call must stop here.
    if (!m_valid)
        return;
    // Elements made so far keep the previous entry.
    auto next = boost::make_shared<QoFileSystemElementImpl_WindowsCom::TWindowsComData>();
    next->m_folder = m_folder;
    if (!FindNextFileW(m_enum.get(), &next->m_findData))
    {
        // The error is read before the handle is released, since FindClose may change it. Running
        // out of entries is the normal end; any other code marks the level as failed.
        m_failed = GetLastError() != ERROR_NO_MORE_FILES;
        m_valid = false;
        m_enum.reset();
        return;
    }
    next->m_hasFindData = true;
    next->m_isFolder = (next->m_findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    m_item = next;
}
