#pragma once

// What the application answers about files by their type: the file-type entry and view kind of a
// location, its icon, the filter text of the open dialogs, the encodings of opened files, and the
// process-wide settings groups these read (made on first use, registered with QoSettings).

#include <cstdint>

#include "Libs/qocore/QoString.h"

class QoURLParams;
class QoXMLSettingsFileExtensions;
class QoXMLSettingsFileExtGroup;
class QoUtilXMLEncodingSettings;

// The process-wide groups: created, registered, reset and loaded on first use; when QoSettings
// releases one, the next use makes it again.
QoURLParams* GetURLParams();
QoXMLSettingsFileExtensions* GetFileExtensions();
QoUtilXMLEncodingSettings* GetEncodingSettings();

// The entry of a file name's extension, or of an extension given alone ("xml", ".xml"): the user's
// entry first, then the built-in one; never null.
QoXMLSettingsFileExtGroup* GetFileTypeGroup(const QoString& name);

// The view kind that opens the file and whether its content counts as a document (false only for
// non-XML text).
void GetViewKindForFile(const QoString& name, int32_t& kind, bool& documentFlag);

// The icon resource id of a location, by the extension of its path.
int GetFileIconId(const QoString& location);
// The row of the icon table that first has the id; 0 also when none has it.
int GetIconIndex(int iconId);
// The rows of the icon table.
int GetFileIconCount();

// The filter text of an open dialog over the user's file types ("label|patterns|name (*.x)|*.x|..."):
// kind -1 lists all of them, kind 0 or more only those that open with that view kind and document
// flag. bufferSize receives the size the dialog needs for the label and the patterns.
void BuildOpenFilter(QoString& filter, int32_t kind, bool documentFlag, int32_t& bufferSize);

// "xsl" and "xslt" in any case; false for null.
bool IsXSLTExtension(const char16_t* extension);

// The encoding id that opened files are read with when they do not say: "EncodingOpen" for XML,
// "EncodingNonXML" for other files.
int GetEncodingIdForOpen(bool isXML);

// How an encoding is described to the validator.
struct QoXMLEncodingDescription
{
    QoString name;
    int32_t family = 0;    // 0 byte-based, 1 16-bit, 2 32-bit, 3 EBCDIC (id 31), 4 ids from 7000
    int32_t byteOrder = 0; // 1 to 4 for the byte-order flags 1, 2, 4 and 8; 0 for none
    int32_t value = 0;
};
void DescribeEncoding(QoXMLEncodingDescription& record, int32_t value, uint32_t byteOrderFlags,
                      int encodingId);
