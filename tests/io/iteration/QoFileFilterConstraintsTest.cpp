/*
 * Checks the filter settings of a file search from two sides: how the group's fields are stored
 * and read back, and which elements the filter made from the group accepts. Where a case needs
 * particular stored values, FlatValues builds the text and ReadFlat lets a group read it, without
 * going through the settings file. Accepts then converts the group and matches a single SizedFile,
 * so the filter is tested without a folder walk.
 */
#include "io/iteration/QoFileFilterConstraints.h"

#include <gtest/gtest.h>

#include "io/iteration/QoFileSystemSearch.h"
#include "tests/settings/SettingsTestSupport.h"

namespace
{
using morvane::serialize::Serializer;
using morvane::serialize::ToInternalStringFormatT;

// The flat text of values given in the order the group serialises them.
QoString FlatValues(std::initializer_list<std::pair<const char16_t*, const char16_t*>> values)
{
    // Each pair becomes \x01, the name, \x02 and the value, with nothing after the last one.
    // {SizeFromUse, 1} therefore takes 1 + 11 + 1 + 1 = 14 characters.
    QoString text;
    for (const auto& [name, value] : values)
    {
        text.AppendChar(u'\x01');
        text.Append(name);
        text.AppendChar(u'\x02');
        text.Append(value);
    }
    return text;
}

// The serialiser works on the text through a pointer, so the function takes a copy of its own that
// lives until the reading is done.
void ReadFlat(QoFileFilterConstraints& group, QoString text)
{
    ToInternalStringFormatT<Serializer> flat(0);
    flat.SetTarget(&text, 0);
    group.Serialize(flat);
}

// A file element of a name, size and attributes, for the converted filter.
class SizedFile : public QoAbstractFileSystemElementImpl
{
public:
    SizedFile(uint64_t size, bool hidden, bool folder = false) : size(size), hidden(hidden), folder(folder) {}
    // The name has no dot and no extension. The "*.*" test depends on that, and a pattern such as
    // "*.rdf" refuses this element whatever its size.
    void GetName(QoString& out) const override { out = u"f"; }
    void GetDisplayName(QoString& out) const override { out = u"f"; }
    void GetPath(QoString& out) const override { out = u"/d/f"; }
    uint64_t GetSize() const override { return size; }
    bool IsDirectory() const override { return folder; }
    void GetModificationTime(QoDateTime& out) const override
    {
        // The fixed date lies between the limits used in this file: after the stored 2023-02-03,
        // so that limit lets the file pass, and before 2025-01-01, so that one refuses it.
        out = QoDateTime(QoDate(2024, 1, 1), QoTime(0, 0, 0));
    }
    void GetAttributes(QoFileSystemAttributes& out) const override
    {
        // A hidden folder gets 0x2 | 0x10 = 0x12, and a plain visible file gets 0.
        out = QoFileSystemAttributes::FromAttributeBits((hidden ? 0x2 : 0) | (folder ? 0x10 : 0));
    }
    uint64_t size;
    bool hidden;
    bool folder;
};

// The constraints are made anew on each call, so a change to the group counts from the next call
// on.
bool Accepts(const QoFileFilterConstraints& group, uint64_t size, bool hidden = false, bool folder = false)
{
    return QoFileSystemSearch::MakeConstraints(group).Match(
        QoFileSystemElement(boost::make_shared<SizedFile>(size, hidden, folder)));
}

class FileFilterConstraintsTest : public ::testing::Test
{
protected:
    SettingsSandbox sandbox;
};

TEST_F(FileFilterConstraintsTest, AGroupPersistsThroughTheSettingsStore)
{
    auto* group = QoSettings::Instance().AddGroup(new QoFileFilterConstraints);
    group->m_includeFiles = u"*.rdf;*.owl";
    group->m_ignoreDirs = u".git";
    group->m_fileAttributes.SetField(QoFileSystemAttributes::Hidden, QoFileSystemAttributes::Unknown);
    group->m_dateFrom = {true, QoDateTime(QoDate(2023, 2, 3), QoTime(4, 5, 6))};
    // The values are use, empty, number and unit: a limit in use, not empty, of 12 Mb.
    group->m_sizeTill = {true, false, 12, QoFileSizeMb};
    QoSettings::Instance().SaveSetting(group);
    const std::string file = TempFolder::Read(sandbox.UserFile());
    EXPECT_NE(file.find("\"DateFromValue\"=sz:\"2023-02-03T04:05:06\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"SizeTillUnit\"=sz:\"Mb\""), std::string::npos) << file;

    // Copied out now because the restart destroys the group that holds it.
    const QoDateTime from = group->m_dateFrom.m_value;
    SettingsSandbox::Restart(); // destroys the group
    auto* again = QoSettings::Instance().AddGroup(new QoFileFilterConstraints);
    EXPECT_EQ(Utf8(again->m_includeFiles), "*.rdf;*.owl");
    EXPECT_EQ(Utf8(again->m_ignoreDirs), ".git");
    EXPECT_TRUE(again->m_dateFrom.m_use);
    // Neither smaller nor greater means equal, so the pair of checks proves that the date came
    // back unchanged to the second.
    EXPECT_FALSE(again->m_dateFrom.m_value < from);
    EXPECT_FALSE(again->m_dateFrom.m_value > from);
    EXPECT_TRUE(again->m_sizeTill.m_use);
    EXPECT_EQ(again->m_sizeTill.m_value, 12u);
    EXPECT_EQ(again->m_sizeTill.m_unit, QoFileSizeMb);
    EXPECT_FALSE(again->m_sizeFrom.m_use);
    EXPECT_TRUE(again->m_sizeFrom.m_empty);
    using A = QoFileSystemAttributes;
    EXPECT_EQ(again->m_fileAttributes.GetField(A::Hidden), A::Unknown);
    // Stored as not included: the attribute must be clear.
    EXPECT_EQ(again->m_fileAttributes.GetField(A::System), A::Clear);
    EXPECT_EQ(again->m_dirAttributes.GetField(A::Directory), A::Set);
    // The element is called "f", which neither "*.rdf" nor "*.owl" matches, so the patterns must
    // go before the size alone can decide. 12 Mb is 12 * 1000 * 1000 = 12000000 bytes; that size
    // still passes and one byte more does not.
    again->m_includeFiles.Clear();
    EXPECT_TRUE(Accepts(*again, 12000000));
    EXPECT_FALSE(Accepts(*again, 12000001)) << "units are powers of ten";
}

TEST_F(FileFilterConstraintsTest, StoredValuesTurnIntoFilters)
{
    // The two Kb cases stand on either side of 2 * 1000 = 2000 bytes: 1999 is refused and the
    // limit itself accepted. " 4999xyz" must be read as 4999 despite the space and the letters,
    // and without a unit it counts bytes, so 5000 is too large. Month 13 makes the date invalid,
    // and its limit must then be dropped although the use flag is set.
    struct Case
    {
        const char* name;
        // When empty, nothing is read and the group keeps what its constructor set, which lets a
        // hidden file through.
        QoString text;
        uint64_t size;
        bool hidden;
        bool folder;
        bool accepted;
    } cases[] = {
        {"constructed group", QoString(), 0, true, false, true},
        {"two Kb from",
         FlatValues({{u"SizeFromValue", u"2"}, {u"SizeFromUnit", u"Kb"}, {u"SizeFromUse", u"1"}}), 1999,
         false, false, false},
        {"two Kb from, at the limit",
         FlatValues({{u"SizeFromValue", u"2"}, {u"SizeFromUnit", u"Kb"}, {u"SizeFromUse", u"1"}}), 2000,
         false, false, true},
        {"an empty till value turns the limit off",
         FlatValues({{u"SizeTillValue", u""}, {u"SizeTillUnit", u"Bytes"}, {u"SizeTillUse", u"1"}}), 5000,
         false, false, true},
        {"a till value", FlatValues({{u"SizeTillValue", u" 4999xyz"}, {u"SizeTillUse", u"true"}}), 5000,
         false, false, false},
        {"hidden files refused", FlatValues({{u"AttrFileHidden", u"0"}}), 1, true, false, false},
        {"hidden folders kept", FlatValues({{u"AttrFileHidden", u"0"}, {u"AttrDirHidden", u"1"}}), 1, true,
         true, true},
        {"hidden files refused while folders are kept",
         FlatValues({{u"AttrFileHidden", u"0"}, {u"AttrDirHidden", u"1"}}), 1, true, false, false},
        {"hidden folders refused", FlatValues({{u"AttrDirHidden", u"0"}}), 1, true, true, false},
        {"sizes do not limit folders", FlatValues({{u"SizeFromValue", u"9"}, {u"SizeFromUse", u"1"}}), 1,
         false, true, true},
        {"a date limit applies to files",
         FlatValues({{u"DateFromValue", u"2025-01-01T00:00:00"}, {u"DateFromUse", u"1"}}), 1, false, false,
         false},
        {"and not to folders",
         FlatValues({{u"DateFromValue", u"2025-01-01T00:00:00"}, {u"DateFromUse", u"1"}}), 1, false, true,
         true},
        {"a date that is no date is not used",
         FlatValues({{u"DateFromValue", u"2025-13-01T00:00:00"}, {u"DateFromUse", u"1"}}), 1, false, false,
         true},
    };
    for (Case& c : cases)
    {
        // A new group for each case, so no value read for one row reaches the next.
        QoFileFilterConstraints group;
        if (!c.text.IsEmpty())
        {
            // A reset group reads every missing value as its default: the attributes become required
            // clear, so the attribute cases start from every attribute open again.
            ReadFlat(group, c.text);
            // Hidden is left as it was read, because the attribute cases are about that field.
            for (auto field : {QoFileSystemAttributes::Archive, QoFileSystemAttributes::ReadOnly,
                               QoFileSystemAttributes::System})
            {
                group.m_fileAttributes.SetField(field, QoFileSystemAttributes::Unknown);
                group.m_dirAttributes.SetField(field, QoFileSystemAttributes::Unknown);
            }
        }
        EXPECT_EQ(Accepts(group, c.size, c.hidden, c.folder), c.accepted) << c.name;
    }
}

TEST_F(FileFilterConstraintsTest, IncludeAllFilesAlsoIncludesNamesWithoutADot)
{
    QoFileFilterConstraints group;
    group.m_includeFiles = u"*.*";
    QoMatchWindowsFileFilterConstraints filter = QoFileSystemSearch::MakeConstraints(group);
    EXPECT_TRUE(filter.Match(QoFileSystemElement(boost::make_shared<SizedFile>(1, false))));
    // The counterpart to "*.*": an ordinary pattern must still refuse the name without a dot.
    group.m_includeFiles = u"*.x";
    EXPECT_FALSE(QoFileSystemSearch::MakeConstraints(group).Match(
        QoFileSystemElement(boost::make_shared<SizedFile>(1, false))));
}

TEST_F(FileFilterConstraintsTest, WritingStoresOnlyUsableLimits)
{
    QoFileFilterConstraints group;
    // The limit is marked as in use, but a default-constructed date is not valid, so no use entry
    // may be written for it.
    group.m_dateTill = {true, QoDateTime()};
    group.m_sizeFrom = {true, true, 5, QoFileSizeGb};
    const std::string text = Utf8(FlatText(group));
    EXPECT_EQ(text.find("DateTillUse"), std::string::npos) << "an invalid date is not used";
    EXPECT_EQ(text.find("SizeFromUse"), std::string::npos) << "an empty size is not used";
    // The unit is kept even though the limit is not used; only the use entry is left out.
    EXPECT_NE(text.find("SizeFromUnit\x02Gb"), std::string::npos);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x021"
    // would be one character, 0x21. "\x02Gb" above needs no split, since G is no hex digit.
    EXPECT_NE(text.find("AttrFileHidden\x02"
                        "1"),
              std::string::npos)
        << "an open attribute is stored as included";
}
} // namespace
