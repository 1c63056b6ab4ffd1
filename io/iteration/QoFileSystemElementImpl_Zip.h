#pragma once

// The zip-archive source of file-system iteration: lists an archive's entry tree level by level,
// folders first, so that a walk enters archives like folders. The archive is read by a reader given
// to the factory; an optional recognizer decides which paths are archives. Paths of members are
// the reader's base path, then the member's folders and name separated by '\'.

#include <map>
#include <set>

#include "io/iteration/QoFileSystemIteration.h"
#include "io/zip/QoZip.h"

// Fills the entry tree of an archive.
class QoZipArchiveReader
{
public:
    // Fills the empty tree with the archive at path and sets basePath to the text before the name of
    // every element of its top level; false (or a thrown QoIOError) when it cannot be read.
    virtual bool LoadZipInfo(QoZip::ZipInfo* tree, const char16_t* path, QoString* basePath) = 0;
    virtual bool IsZipArchive(const char16_t* path) = 0;
    virtual ~QoZipArchiveReader() = default;
};

class QoZipArchiveRecognizer
{
public:
    virtual bool IsZipArchive(const QoString& path) = 0;
    virtual ~QoZipArchiveRecognizer() = default;
};

class QoFileSystemElementImpl_Zip : public QoAbstractFileSystemElementImpl
{
public:
    // A position in an entry tree: the subfolder at m_folderPos while that is not at its end, else
    // the file at m_filePos.
    struct Td
    {
        using FolderPos =
            std::map<QoString, std::unique_ptr<QoZip::ZipFolder>, QoZip::ZipFolder::KeyLess>::const_iterator;
        using FilePos = std::multiset<QoZip::ZipFile, QoZip::ZipFileKeyLess>::const_iterator;

        // Lists folder from its beginning.
        void ListFolder(const QoZip::ZipFolder* folder);
        bool AtEnd() const { return m_folderPos == m_folderEnd && m_filePos == m_fileEnd; }
        bool OnFolder() const { return m_folderPos != m_folderEnd; }

        boost::shared_ptr<QoZip::ZipInfo> m_root;
        QoString m_basePath;
        const QoZip::ZipFolder* m_folder = nullptr;
        FolderPos m_folderPos{};
        FolderPos m_folderEnd{};
        const std::multiset<QoZip::ZipFile, QoZip::ZipFileKeyLess>* m_files = nullptr;
        FilePos m_filePos{};
        FilePos m_fileEnd{};
        QoString m_pathPrefix;
    };

    explicit QoFileSystemElementImpl_Zip(boost::shared_ptr<Td> position) : m_position(std::move(position)) {}

    void GetName(QoString& out) const override;
    void GetDisplayName(QoString& out) const override { GetName(out); }
    void GetPath(QoString& out) const override;
    uint64_t GetSize() const override;
    bool IsDirectory() const override { return m_position->OnFolder(); }
    void GetModificationTime(QoDateTime& out) const override;

    const boost::shared_ptr<Td>& GetPosition() const { return m_position; }

private:
    boost::shared_ptr<Td> m_position;
};

class QoFileSystemIteratorImpl_Zip : public QoAbstractFileSystemIteratorImpl
{
public:
    QoFileSystemIteratorImpl_Zip(boost::shared_ptr<QoFileSystemElementImpl_Zip::Td> position, bool valid,
                                 bool failed)
        : m_element(std::move(position)), m_valid(valid), m_failed(failed)
    {
    }
    QoFileSystemElement GetCurrent() override;
    void Next() override;
    bool IsValid() const override { return m_valid; }
    bool HasFailed() const override { return m_failed; }

private:
    QoFileSystemElementImpl_Zip m_element;
    bool m_valid;
    bool m_failed;
};

class QoFileSystemIteratorFactory_Zip : public QoAbstractFileSystemIteratorFactory
{
public:
    // The recognizer may be null.
    QoFileSystemIteratorFactory_Zip(boost::shared_ptr<QoZipArchiveRecognizer> recognizer,
                                    boost::shared_ptr<QoZipArchiveReader> reader)
        : m_recognizer(std::move(recognizer)), m_reader(std::move(reader))
    {
    }

    QoFileSystemIteratorInternal CreateChildIterator(const QoFileSystemElement& parent,
                                                     bool throwOnFailure) override;
    QoFileSystemIteratorInternal CreateIterator(const QoString& path, bool throwOnFailure) override;
    QoFileSystemIteratorInternal CreateEndIterator() override { return CreateIterator(QoString(), false); }
    bool CanIterate(const QoString& path) override;

private:
    boost::shared_ptr<QoZipArchiveRecognizer> m_recognizer;
    boost::shared_ptr<QoZipArchiveReader> m_reader;
};
