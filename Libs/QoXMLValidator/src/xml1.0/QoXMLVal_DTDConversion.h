#pragma once

// A loaded DTD written out again: as one DTD document, or as XML Schema documents (one per namespace
// prefix of the declared names), and saved to files. The DOCTYPE component drives both conversions;
// each declaration writes itself.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLVal_doctypedeclImpl;

// The caller's choice, handed unchanged to every declaration writer: the kind asked for (4 DTD, bit
// 0x10 XML Schema) and the writers' mode (101: element declarations write named complex types).
struct QoXMLVal_DTDConversionContext
{
    int32_t kind = 4;
    int32_t mode = 0;
};

// Namespace prefix ("" for unprefixed names) to the top-level schema elements written for it.
using QoXMLVal_SchemaGroups = std::map<std::u16string, std::vector<QoXMLData*>>;

// The components of the set, in the order their declarations were met.
void CollectInDeclarationOrder(const QoSymbol& set, std::vector<QoSymbol>& out);
// One set of declarations written into the schema groups; the elements are made on the store.
void WriteSchemaDeclarations(QoXMLVal_doctypedeclImpl& doctype, const QoSymbol& set,
                             QoXMLVal_SchemaGroups& groups, QoXMLDataStore* store,
                             const QoXMLVal_DTDConversionContext* context, std::set<std::u16string>& names);
// A new schema document holding the group's elements (moved into it).
QoXMLData* BuildSchemaDocument(const std::vector<QoXMLData*>& group);

// The documents generated and saved under the path: the first under the path with its extension in
// lower case, the next ones with 1, 2 ... after the base name. The comment, when given, follows the
// XML declaration. Nothing is saved when generation fails; a failed save ends with false, the names
// saved before it staying in written. A null handle or one of another class answers false.
bool SaveGeneratedDTD(const QoSymbol& doctype, const char16_t* path, const char16_t* comment,
                      const QoXMLVal_DTDConversionContext* context, std::vector<QoString>& written);
bool SaveGeneratedXMLSchema(const QoSymbol& doctype, const char16_t* path, const char16_t* comment,
                            const QoXMLVal_DTDConversionContext* context, std::vector<QoString>& written);
// The name of document i saved under the path.
QoString MakeGeneratedFileName(const QoString& path, size_t index);
