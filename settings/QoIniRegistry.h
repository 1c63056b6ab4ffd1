/*
 * Splits the work between a tree that knows names and a root that knows the store. Callers get a
 * section from the root and a key from the section; the key then calls the root's virtual read and
 * write methods with the section's full path and its own value name. Sections and keys point back
 * with plain pointers, so they may be used only while the root and the section they came from
 * exist. QoIniRegistry fills in the virtual methods for the registry, and another store would need
 * only a root class of its own.
 */
#pragma once

// An ini-style tree over a store of named values: a root holds sections, a section holds
// sub-sections and keys, a key reads and writes one value of its section. The tree only caches
// handles; values are read from and written to the store at once. The store here is the registry.

#include "Libs/qocore/QOCOLL.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "platform/win32/Registry.h"

class QoIniSection;

// The interface to a store. The section paths passed to the virtual methods are complete, from the
// top level down, and joined with GetSeparator; GetSection is shared by the derived roots and
// relies on that separator alone.
class QoIniRoot : public QoObject
{
public:
    ~QoIniRoot() override = default;

    virtual char16_t GetSeparator() const = 0;
    // Stands in for a separator inside a single sub-section name, so that the name cannot open a
    // further level.
    virtual char16_t GetSeparatorReplacement() const = 0;
    virtual void EnumSectionNames(qovector<QoString>& names) = 0;
    virtual bool IsFileBased() const = 0;
    virtual void EnumValueNames(const char16_t* sectionPath, qovector<QoString>& names) = 0;
    virtual bool DeleteValue(const char16_t* sectionPath, const char16_t* valueName) = 0;
    virtual bool IsCached() const = 0;
    virtual bool NeedsFlush() const = 0;
    virtual bool IsAvailable() const = 0;
    // The default is what the caller gets when the value cannot be read; a failed read is not
    // reported separately.
    virtual QoString ReadString(const char16_t* sectionPath, const char16_t* valueName,
                                const char16_t* defaultText) = 0;
    virtual QoString ReadStringRaw(const char16_t* sectionPath, const char16_t* valueName,
                                   const char16_t* defaultText) = 0;
    virtual int32_t ReadInt(const char16_t* sectionPath, const char16_t* valueName, int32_t defaultValue) = 0;
    virtual uint32_t ReadUInt(const char16_t* sectionPath, const char16_t* valueName,
                              uint32_t defaultValue) = 0;
    virtual double ReadDouble(const char16_t* sectionPath, const char16_t* valueName,
                              double defaultValue) = 0;
    virtual bool ReadBool(const char16_t* sectionPath, const char16_t* valueName, bool defaultValue) = 0;
    virtual QoString ReadOther() = 0;
    virtual int32_t ReadOtherNumber() = 0;
    virtual int32_t ReadOtherNumber2() = 0;
    virtual bool WriteString(const char16_t* sectionPath, const char16_t* valueName,
                             const char16_t* text) = 0;
    virtual bool WriteStringRaw(const char16_t* sectionPath, const char16_t* valueName,
                                const char16_t* text) = 0;
    virtual bool WriteInt(const char16_t* sectionPath, const char16_t* valueName, int32_t value) = 0;
    virtual bool WriteUInt(const char16_t* sectionPath, const char16_t* valueName, uint32_t value) = 0;
    virtual bool WriteDouble(const char16_t* sectionPath, const char16_t* valueName, double value) = 0;
    virtual bool WriteBool(const char16_t* sectionPath, const char16_t* valueName, bool value) = 0;
    virtual bool WriteOther() = 0;
    virtual bool WriteOther2() = 0;

    // Never null: the section is created on first use and kept.
    QoIniSection* GetSection(const char16_t* path);

private:
    // Top-level sections only; deeper ones are in the list of the section above them.
    QoObjlist sections;
};

class QoIniKey;

// One node of the tree. It stores no values, only its full path, the child objects made so far and
// a cached list of value names.
class QoIniSection : public QoObject
{
public:
    QoIniSection(const QoString& name, QoIniRoot* root, QoIniSection* parent)
        : name(name), root(root), parent(parent)
    {
    }

    // The name is one level below this section. For a path of several levels use
    // QoIniRoot::GetSection, since separators in the name are replaced here.
    QoIniSection* GetSection(const char16_t* subName);
    QoIniKey* GetKey(const char16_t* keyName);
    // The whole path from the top level, such as "A\B", not just the last component; the root's
    // methods expect it in this form.
    const QoString& GetPath() const { return name; }
    void GetValueNames(qovector<QoString>& names);
    bool DeleteValue(const char16_t* valueName);
    QoIniRoot* GetRoot() const { return root; }
    // Has to be called before a write that may add a value; otherwise GetValueNames would go on
    // returning the old list.
    void ForgetValueNames() { valueNames.clear(); }

private:
    QoString name;
    QoIniRoot* root;
    QoIniSection* parent;
    QoObjlist subSections;
    QoObjlist keys;
    // Filled by GetValueNames at first need; empty also stands for "not read".
    qovector<QoString> valueNames;
};

// Names a value, or a numbered row of values, in one section. It holds no content, so two reads in
// a row both go to the store and may differ.
class QoIniKey : public QoObject
{
public:
    QoIniKey(const QoString& name, QoIniSection* section) : name(name), section(section) {}

    const QoString& GetName() const { return name; }
    // The key's name, followed by the index when it is not 0.
    QoString GetValueName(int32_t index) const;
    QoString GetString(const char16_t* defaultText, int32_t index = 0) const;
    int32_t GetInt(int32_t defaultValue, int32_t index = 0) const;
    uint32_t GetUInt(uint32_t defaultValue, int32_t index = 0) const;
    bool GetBool(bool defaultValue, int32_t index = 0) const;
    // The index has no default here, since a call with the text alone would then fit this form and
    // the chaining one equally well.
    bool SetString(const char16_t* text, int32_t index);
    bool SetInt(int32_t value, int32_t index);
    QoIniKey& SetString(const char16_t* text);
    QoIniKey& SetInt(int32_t value);
    QoIniKey& SetUInt(uint32_t value);
    QoIniKey& SetBool(bool value);

private:
    QoString name;
    QoIniSection* section;
};

// The registry as a store, where a section is a registry key and its values are the key's values.
// Reads and writes open the keys they need and close them again, so the object holds no open
// handle of its own.
class QoIniRegistry : public QoIniRoot
{
public:
    // The running application's key under HKEY_CURRENT_USER\software\company.
    explicit QoIniRegistry(const char16_t* company);
    // The path to the application key is basePath, company, application below rootKey. With an
    // empty company the base key itself is used and the application name is ignored.
    QoIniRegistry(const char16_t* company, const char16_t* application, HKEY rootKey,
                  const char16_t* basePath, bool writable, int32_t view);
    // Section paths are taken from the root key itself.
    QoIniRegistry(HKEY rootKey, bool writable, int32_t view);

    // The same character the registry uses between keys, which lets a section path go to the
    // registry functions unchanged.
    char16_t GetSeparator() const override { return u'\\'; }
    char16_t GetSeparatorReplacement() const override { return u'_'; }
    void EnumSectionNames(qovector<QoString>& names) override;
    bool IsFileBased() const override { return false; }
    void EnumValueNames(const char16_t* sectionPath, qovector<QoString>& names) override;
    bool DeleteValue(const char16_t* sectionPath, const char16_t* valueName) override;
    bool IsCached() const override { return false; }
    bool NeedsFlush() const override { return false; }
    bool IsAvailable() const override { return true; }
    QoString ReadString(const char16_t* sectionPath, const char16_t* valueName,
                        const char16_t* defaultText) override;
    QoString ReadStringRaw(const char16_t* sectionPath, const char16_t* valueName,
                           const char16_t* defaultText) override
    {
        return ReadString(sectionPath, valueName, defaultText);
    }
    int32_t ReadInt(const char16_t* sectionPath, const char16_t* valueName, int32_t defaultValue) override;
    uint32_t ReadUInt(const char16_t* sectionPath, const char16_t* valueName, uint32_t defaultValue) override
    {
        // The casts keep the bits both ways: a default of 0xFFFFFFFF travels as -1 and comes back
        // as 0xFFFFFFFF.
        return static_cast<uint32_t>(ReadInt(sectionPath, valueName, static_cast<int32_t>(defaultValue)));
    }
    // Doubles are not kept in the registry: a read gives the default back and WriteDouble reports
    // failure.
    double ReadDouble(const char16_t*, const char16_t*, double defaultValue) override { return defaultValue; }
    bool ReadBool(const char16_t* sectionPath, const char16_t* valueName, bool defaultValue) override
    {
        // A stored number other than 0 reads as true; WriteBool stores 1 or 0.
        return ReadInt(sectionPath, valueName, defaultValue ? 1 : 0) != 0;
    }
    QoString ReadOther() override { return QoString(); }
    int32_t ReadOtherNumber() override { return 0; }
    int32_t ReadOtherNumber2() override { return 0; }
    bool WriteString(const char16_t* sectionPath, const char16_t* valueName, const char16_t* text) override;
    bool WriteStringRaw(const char16_t* sectionPath, const char16_t* valueName, const char16_t* text) override
    {
        return WriteString(sectionPath, valueName, text);
    }
    bool WriteInt(const char16_t* sectionPath, const char16_t* valueName, int32_t value) override;
    bool WriteUInt(const char16_t* sectionPath, const char16_t* valueName, uint32_t value) override
    {
        return WriteInt(sectionPath, valueName, static_cast<int32_t>(value));
    }
    bool WriteDouble(const char16_t*, const char16_t*, double) override { return false; }
    bool WriteBool(const char16_t* sectionPath, const char16_t* valueName, bool value) override
    {
        return WriteInt(sectionPath, valueName, value ? 1 : 0);
    }
    bool WriteOther() override { return true; }
    bool WriteOther2() override { return true; }

private:
    REGSAM Access() const;
    // The application key, or null; the caller closes it.
    HKEY OpenApplicationKey() const;
    // The section's key under the application key (created for writing), or null.
    HKEY OpenSectionKey(const char16_t* sectionPath, bool create) const;
    void EnumInto(HKEY key, bool subKeys, qovector<QoString>& names) const;

    QoString company;
    QoString application;
    // Borrowed; the opened keys below it are closed, this one is not.
    HKEY rootKey;
    QoString basePath;
    // Decides both the access rights and whether missing company and application keys are created.
    bool writable;
    // 1 for the 32-bit view, 2 for the 64-bit view, otherwise the system's choice.
    int32_t view;
};
