#pragma once

// A named set of UI modifications with the two maps that tie the command ids and images the manager
// gives out to those of the description the set came from; the maps live in the registry so that a
// description keeps its ids from one run to the next.

#include <cstdint>
#include <map>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/uimanager/QoUIModification.h"

class CMapTypeBase
{
public:
    explicit CMapTypeBase(const char16_t* name) : name(name) {}
    virtual ~CMapTypeBase() = default;

    // One text per entry in ascending key order; the vector is emptied first.
    virtual void ToStrings(std::vector<QoString>& texts) const = 0;
    // Empties the map, then reads every text "key:value..."; a key already read keeps its first
    // value. The number of texts given.
    virtual size_t FromStrings(const std::vector<QoString>& texts) = 0;

    // The texts as "Value0", "Value1" ... under basePath followed by the map's name; every other
    // value of the key is deleted.
    bool SaveToRegistry(const QoString& basePath) const;
    // Every text value of the key, in the registry's order; a missing or empty key leaves the map.
    bool LoadFromRegistry(const QoString& basePath);

    QoString name;
};

class CMapTypeIDToID : public CMapTypeBase
{
public:
    CMapTypeIDToID() : CMapTypeBase(u"ImageIDMap") {}
    void ToStrings(std::vector<QoString>& texts) const override;
    size_t FromStrings(const std::vector<QoString>& texts) override;
    // False when the key is already there.
    bool Insert(uint32_t key, uint32_t value) { return entries.emplace(key, value).second; }
    bool FindKeyByValue(uint32_t value, uint32_t& key) const;

    std::map<uint32_t, uint32_t> entries;
};

struct CLocalCommand
{
    uint32_t localId = 0;
    QoString name;
};

class CMapTypeIDToLocalCommand : public CMapTypeBase
{
public:
    CMapTypeIDToLocalCommand() : CMapTypeBase(u"IDToLocalCommandMap") {}
    void ToStrings(std::vector<QoString>& texts) const override;
    size_t FromStrings(const std::vector<QoString>& texts) override;
    bool Insert(uint32_t key, const CLocalCommand& command) { return entries.emplace(key, command).second; }
    bool Find(uint32_t key, CLocalCommand& command) const;
    bool FindKeyByLocalId(uint32_t localId, uint32_t& key) const;
    // The largest key, 0 when empty.
    uint32_t MaxKey() const { return entries.empty() ? 0 : entries.rbegin()->first; }

    std::map<uint32_t, CLocalCommand> entries;
};

class QoUIModificationSet
{
public:
    QoUIModificationSet() = default;
    explicit QoUIModificationSet(const QoString& name) : name(name) {}
    virtual ~QoUIModificationSet() = default;

    // False for a missing node, a node that is not an element, one without children or one not
    // named "ModificationSet"; the maps keep their entries.
    virtual bool ReadFromXML(const QoXMLData* node);
    virtual bool ReadChild(const QoXMLData* child);

    QoUIModificationVec modifications;
    QoString name;
    int32_t temporary = 0;
    CMapTypeIDToLocalCommand idToLocalCommand;
    CMapTypeIDToID imageIds;
    // Applied after the main list and taken back when the set is left.
    QoUIModificationVec temporaryModifications;
};
