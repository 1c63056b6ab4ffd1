#pragma once

// An archive's listing as an XML document: the root Entry folder with an Info summary, then one
// Entry per folder and file, and the reading back of the names that a written listing keeps.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "io/zip/QoZip.h"

class QoXMLData;
class QoXMLDataElement;

// A new document listing the archive open in zip (mode 0), or null when its directory cannot be
// read. archiveFileName is the name shown in Info/URI.
QoXMLData* BuildZipListingDocument(QoZip& zip, const char16_t* archiveFileName);

// Appends an Entry element to parent. Texts are element texts as written (already escaped).
QoXMLDataElement* MakeZipListingEntry(QoXMLData* parent, const char16_t* name, const char16_t* date,
                                      uint32_t size, bool encrypted, bool isFolder);
// Appends the Info element to parent.
QoXMLDataElement* MakeZipListingInfo(QoXMLData* parent, const char16_t* uri, const char16_t* comment,
                                     uint32_t files, uint32_t compressedTotal, uint32_t uncompressedTotal,
                                     uint32_t ratio, bool containsEncrypted);
void AppendZipListingFolders(QoXMLData* element, const QoZip::ZipFolder& folder);
void AppendZipListingFiles(QoXMLData* element, const QoZip::ZipFolder& folder);
// The date text of a file entry, or empty when the stored date cannot be a real one.
QoString FormatZipListingDate(const QoZip::ZipFile& file);

// Adds to names the paths that the Entry element lists: files by their paths inside the archive,
// empty folders with a trailing '/'. Start with an empty prefix on the document element.
void CollectZipListingNames(const QoString& prefix, const QoXMLData* element, QoZip::NameSet& names);

// Whether a written document is a listing at all: its document element is an Entry with a Name.
bool IsZipListingDocument(const QoXMLData* document);
