/*
 * Fills in the quoted arguments of the zip layer's message lines and picks the text for a failed
 * member read.
 */
#include "io/zip/QoZipResolverMessageLines.h"

void QoXMLFileIOZipMsgLineBase::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                 QoXMLAppOutputMsgTextParts& parts) const
{
    parts.emplace_back(archivePath.c_str(), true, true);
}

void QoXMLFileIOZipMemberMsgLine::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                   QoXMLAppOutputMsgTextParts& parts) const
{
    // Appending order sets the placeholder numbers, so calling the base version first would make
    // the archive %1.
    parts.emplace_back(member.c_str(), true, true);
    parts.emplace_back(GetArchivePath().c_str(), true, true);
}

uint32_t QoXMLFileIOZipMsgLine_MemberReadError::GetMessageId(int /*level*/) const
{
    return encrypted ? IDS_IO_ZIP_ENCRYPTED_MEMBER_READ_ERROR : IDS_IO_ZIP_MEMBER_READ_ERROR;
}
