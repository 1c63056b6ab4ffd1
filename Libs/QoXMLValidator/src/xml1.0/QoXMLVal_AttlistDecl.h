#pragma once

// One attribute definition of an attribute-list declaration: its type, its default and, for
// NOTATION and enumerated types, the allowed names. It checks its own declaration when loaded and
// the values of the attribute in documents.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLVal_XMLValidator_1_0;

class QoXMLVal_AttlistDeclImpl final : public QoXMLVal_DTDComponentImpl
{
public:
    // Default kinds.
    enum : int32_t
    {
        DefaultNone = 0,
        DefaultRequired = 14,
        DefaultImplied = 15,
        DefaultFixed = 16,
        DefaultValue = 17,
    };

    using QoXMLVal_DTDComponentImpl::QoXMLVal_DTDComponentImpl;

    const QoSymbolImplClass* GetClass() const override { return GetAttlistDeclClass(); }
    // Reads the definition from the node (the declaring node when null) and checks it.
    bool Load(QoXMLData* declaration) override;
    // The attribute node's name and value, with registration of IDs and IDREFs.
    QoXMLData* Validate(QoXMLData* attribute) override;
    bool ValidateWith(QoXMLData* attribute, QoXMLVal_XMLValidator_1_0* validator);
    // A null validator means the component's own.
    bool ValidateValue(const QoSymbol& value, QoXMLVal_XMLValidator_1_0* validator, QoXMLData* node,
                       bool enter);
    // The default as the value of an element that lacks the attribute, with registration of IDREFs.
    bool ValidateDefault(QoXMLVal_XMLValidator_1_0* validator, QoXMLData* element);
    bool RegisterID(QoXMLVal_XMLValidator_1_0* validator, const QoSymbol& value, QoXMLData* node);
    void AddEnumerationValue(const QoSymbol& token, QoXMLData* node);
    // Appends the name, type and default parts to the attribute-list node; false without a default kind.
    bool WriteDTDNode(QoXMLData*& attlist, QoXMLDataStore* store,
                      const QoXMLVal_DTDConversionContext* context) override;
    // An "xs:attribute".
    bool WriteXMLSchema(QoXMLData*& node, QoXMLDataStore* store, const QoXMLVal_DTDConversionContext* context,
                        std::set<std::u16string>& names, int32_t depth) override;

    int32_t GetType() const { return type; }
    int32_t GetDefaultKind() const { return defaultKind; }
    // The default normalised once, as the value an instance would have.
    const QoSymbol& GetDefaultValue() const { return defaultValue; }
    // The units of the default as the declaration writes it, references unexpanded.
    uint64_t GetDefaultWrittenUnits() const { return defaultWrittenUnits; }
    const QoSymbol& GetEnumeration() const { return enumeration; }
    // The same tokens in the order of the declaration.
    const std::vector<QoSymbol>& GetEnumerationInOrder() const { return enumerationInOrder; }
    int32_t GetSourceStart() const { return sourceStart; }
    int32_t GetSourceLength() const { return sourceLength; }

    static const QoSymbolImplClass* GetAttlistDeclClass();

private:
    void SetType(int32_t code)
    {
        if (type == 0)
            type = code;
    }
    void SetDefaultKind(int32_t kind)
    {
        if (defaultKind == DefaultNone)
            defaultKind = kind;
    }
    void CheckDefaultValue(QoXMLVal_XMLValidator_1_0* validator);
    // The checks of a value already normalised by the type.
    bool CheckNormalizedValue(const QoSymbol& normalized, QoXMLVal_XMLValidator_1_0* dtd, QoXMLData* at,
                              bool enter);
    [[noreturn]] void Raise(QoXMLVal_XMLValidator_1_0* validator, int32_t kind, int32_t line,
                            const char16_t* clause, const QoSymbol& value, uint64_t number = 0);

    int32_t type = 0;
    int32_t defaultKind = DefaultNone;
    QoSymbol defaultValue;
    uint64_t defaultWrittenUnits = 0;
    QoSymbol enumeration;
    std::vector<QoSymbol> enumerationInOrder;
    int32_t sourceStart = -1;
    int32_t sourceLength = -1;
};

void CreateAttlistDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node,
                       QoXMLVal_XMLValidator_1_0* validator);
// Null for an empty handle or another class.
QoXMLVal_AttlistDeclImpl* GetAttlistDecl(const QoSymbol& handle);
int32_t GetAttlistDeclType(const QoSymbol& handle);
int32_t GetAttlistDeclDefaultKind(const QoSymbol& handle);
QoSymbol GetAttlistDeclDefaultValue(const QoSymbol& handle);
bool IsAttlistDeclExternal(const QoSymbol& handle);
// The value checked by the definition's own validator, without registration; false for no handle.
bool CheckAttributeValue(const QoSymbol& handle, const QoSymbol& value, QoXMLData* node);
// The value checked with registration; false for no handle.
bool ValidateAttlistValue(const QoSymbol& handle, const QoSymbol& value, QoXMLVal_XMLValidator_1_0* validator,
                          QoXMLData* node);
// The default checked for an element that lacks the attribute, with registration; false for no handle.
bool ValidateAttlistDefault(const QoSymbol& handle, QoXMLVal_XMLValidator_1_0* validator, QoXMLData* element);
