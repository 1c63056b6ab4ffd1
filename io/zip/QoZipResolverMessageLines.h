#pragma once

// The message lines of the zip layer. Each keeps the file path of the archive; the lines about one
// member also keep the member's name. Both are quoted in the text.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "io/resolver/QoIOMessageLines.h"

class QoXMLFileIOZipMsgLineBase : public QoIOMessageLineBase
{
public:
    explicit QoXMLFileIOZipMsgLineBase(const QoString& archivePath) : archivePath(archivePath) {}
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

    const QoString& GetArchivePath() const { return archivePath; }

private:
    QoString archivePath;
};

// Lines about one member: the member is %1, the archive %2.
class QoXMLFileIOZipMemberMsgLine : public QoXMLFileIOZipMsgLineBase
{
public:
    QoXMLFileIOZipMemberMsgLine(const QoString& archivePath, const QoString& member)
        : QoXMLFileIOZipMsgLineBase(archivePath), member(member)
    {
    }
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

    const QoString& GetMember() const { return member; }

private:
    QoString member;
};

template <uint32_t Id> class QoXMLFileIOZipArchiveLine : public QoXMLFileIOZipMsgLineBase
{
public:
    using QoXMLFileIOZipMsgLineBase::QoXMLFileIOZipMsgLineBase;
    uint32_t GetMessageId(int /*level*/) const override { return Id; }
};

template <uint32_t Id> class QoXMLFileIOZipMemberLine : public QoXMLFileIOZipMemberMsgLine
{
public:
    using QoXMLFileIOZipMemberMsgLine::QoXMLFileIOZipMemberMsgLine;
    uint32_t GetMessageId(int /*level*/) const override { return Id; }
};

using QoXMLFileIOZipMsgLine_BadZip = QoXMLFileIOZipArchiveLine<IDS_IO_ZIP_BAD_ZIP>;
using QoXMLFileIOZipMsgLine_BadZipDirectory = QoXMLFileIOZipArchiveLine<IDS_IO_ZIP_BAD_DIRECTORY>;
using QoXMLFileIOZipMsgLine_MemberNotFound = QoXMLFileIOZipMemberLine<IDS_IO_ZIP_MEMBER_NOT_FOUND>;
using QoXMLFileIOZipMsgLine_MemberWriteError = QoXMLFileIOZipMemberLine<IDS_IO_ZIP_MEMBER_WRITE_ERROR>;
using QoXMLFileIOZipMsgLine_InternalFileError = QoXMLFileIOZipArchiveLine<IDS_IO_ZIP_INTERNAL_FILE_ERROR>;
using QoXMLFileIOZipMsgLine_ReadSharingError = QoXMLFileIOZipArchiveLine<IDS_IO_ZIP_READ_SHARING_ERROR>;
using QoXMLFileIOZipMsgLine_WriteSharingError = QoXMLFileIOZipArchiveLine<IDS_IO_ZIP_WRITE_SHARING_ERROR>;

// A member that could not be read, with its own text for encrypted members.
class QoXMLFileIOZipMsgLine_MemberReadError : public QoXMLFileIOZipMemberMsgLine
{
public:
    QoXMLFileIOZipMsgLine_MemberReadError(const QoString& archivePath, const QoString& member, bool encrypted)
        : QoXMLFileIOZipMemberMsgLine(archivePath, member), encrypted(encrypted)
    {
    }
    uint32_t GetMessageId(int level) const override;
    bool IsEncrypted() const { return encrypted; }

private:
    bool encrypted;
};
