#pragma once

// The source of local folders: lists a folder with the platform's folder listing, hidden entries
// included, in the order the file system gives them. The empty path is the root folder; '\' in a
// path given as text separates folders like '/'. Symbolic links are listed as themselves (their
// own size and time); a link that leads to a folder counts as a folder but is never entered, so
// that link loops end. Shell paths ("::{...}") name nothing here.

#include "io/iteration/QoFileSystemIteration.h"
#include "platform/win32/FindFiles.h"

class QoFileSystemIteratorFactory_WindowsCom : public QoAbstractFileSystemIteratorFactory
{
public:
    QoFileSystemIteratorInternal CreateChildIterator(const QoFileSystemElement& parent,
                                                     bool throwOnFailure) override;
    QoFileSystemIteratorInternal CreateIterator(const QoString& path, bool throwOnFailure) override;
    QoFileSystemIteratorInternal CreateEndIterator() override;
    bool CanIterate(const QoString& path) override;

    // The folder a path names: '\' turned into '/', trailing separators dropped, "/" for the empty path.
    static QoString FolderOfPath(const QoString& path);
};

class QoFileSystemElementImpl_WindowsCom : public QoAbstractFileSystemElementImpl
{
public:
    // One listed entry; shared by the elements made for it.
    struct TWindowsComData
    {
        QoString m_folder; // the parent folder, "/" for the root
        WIN32_FIND_DATAW m_findData;
        bool m_hasFindData = false;
        bool m_isFolder = false;
    };

    explicit QoFileSystemElementImpl_WindowsCom(boost::shared_ptr<const TWindowsComData> data)
        : m_data(std::move(data))
    {
    }

    void GetName(QoString& out) const override;
    void GetDisplayName(QoString& out) const override { GetName(out); }
    void GetPath(QoString& out) const override;
    uint64_t GetSize() const override;
    bool IsDirectory() const override { return !m_data->m_hasFindData || m_data->m_isFolder; }
    void GetModificationTime(QoDateTime& out) const override;
    void GetAttributes(QoFileSystemAttributes& out) const override;

    // A link: listed, not entered.
    bool IsLink() const;
    const TWindowsComData& GetData() const { return *m_data; }

private:
    boost::shared_ptr<const TWindowsComData> m_data;
};

class QoFileSystemIteratorImpl_WindowsCom : public QoAbstractFileSystemIteratorImpl
{
public:
    // Opens the listing of the folder.
    explicit QoFileSystemIteratorImpl_WindowsCom(const QoString& folder);

    QoFileSystemElement GetCurrent() override;
    void Next() override;
    bool IsValid() const override { return m_valid; }
    bool HasFailed() const override { return m_failed; }

private:
    QoString m_folder;
    boost::shared_ptr<void> m_enum; // the listing handle, closed with the last owner
    boost::shared_ptr<QoFileSystemElementImpl_WindowsCom::TWindowsComData> m_item;
    bool m_failed = false;
    bool m_valid = false;
};
