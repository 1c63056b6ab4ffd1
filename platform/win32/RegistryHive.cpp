/*
 * Turns a hive's key tree into text and back, and keeps the tree in step with a file that several
 * processes may replace. A read goes through Hive::Root, which loads the file or reloads it when
 * its stamp has changed. A write goes through Hive::Change, which applies the change to the tree
 * and queues it in pending, and Hive::Flush later replays the queue on the file's current content.
 * Apply serves both the live tree and the replay, so a change means the same in each. The altered
 * flag and deletedEmptyKeys let Flush skip work when the changes cancelled out.
 */
#include "platform/win32/RegistryHive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/win32/HexText.h"
#include "platform/win32/PathText.h"
#include "platform/win32/Registry.h"
#include "platform/win32/SystemErrors.h"

namespace QoRegistryDetail
{
namespace
{
// Both marks must be present for ReadHiveText to accept a file; the closing one shows that the
// text was not cut short.
constexpr std::string_view HiveHeader = "; Morvane registry 1";
constexpr std::string_view HiveEnd = "; end";

// Folds one UTF-16 unit to upper case and yields exactly one unit, so folding cannot change a
// name's length; NamesEqual relies on that.
char16_t FoldUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    // Half of a surrogate pair has no case by itself, so letters beyond U+FFFF are compared
    // exactly.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    const UChar32 upper = u_toupper(c);
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

// ---- text form ----

void AppendHex4(std::string& out, char prefix, unsigned unit)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%c%04X", prefix, unit & 0xFFFF);
    out += buffer;
}

// Tells whether the unit at i lacks its partner. In D83D DE00 each half finds the other and both
// give false; D83D alone at the end of the text gives true.
bool IsLoneSurrogate(std::u16string_view text, size_t i)
{
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF)
        return i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF;
    if (c >= 0xDC00 && c <= 0xDFFF)
        return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
    return false;
}

// Key path components: '%', ']' and what UTF-8 cannot carry become %XXXX.
void AppendKeyName(std::string& out, std::u16string_view name)
{
    size_t plain = 0;
    // The loop runs one step past the last unit so that the plain run at the end is written too.
    // Runs are converted whole, which keeps surrogate pairs together: a%b comes out as a%0025b.
    for (size_t i = 0; i <= name.size(); ++i)
    {
        const bool escape = i < name.size() && (name[i] < 0x20 || name[i] == u'%' || name[i] == u']' ||
                                                IsLoneSurrogate(name, i));
        if (i == name.size() || escape)
        {
            out += QoUTF16ToUTF8(name.substr(plain, i - plain));
            if (escape)
                AppendHex4(out, '%', name[i]);
            plain = i + 1;
        }
    }
}

// Quoted texts: '"', '\' and what UTF-8 cannot carry are escaped.
void AppendQuoted(std::string& out, std::u16string_view text)
{
    out += '"';
    size_t plain = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        // Line feeds must be escaped because ReadHiveText splits the file at them before it looks
        // at quotes.
        const bool escape = i < text.size() && (text[i] < 0x20 || text[i] == u'"' || text[i] == u'\\' ||
                                                IsLoneSurrogate(text, i));
        if (i == text.size() || escape)
        {
            out += QoUTF16ToUTF8(text.substr(plain, i - plain));
            if (escape)
            {
                if (text[i] == u'"' || text[i] == u'\\')
                    (out += '\\') += static_cast<char>(text[i]);
                else
                    AppendHex4(out += '\\', 'u', text[i]);
            }
            plain = i + 1;
        }
    }
    out += '"';
}

// A REG_SZ or REG_EXPAND_SZ whose data is one text with its single terminator.
bool IsPlainText(const Value& value, std::u16string& text)
{
    // At least one whole unit is required here, which makes the back() below valid.
    if ((value.type != REG_SZ && value.type != REG_EXPAND_SZ) || value.data.size() < 2 ||
        value.data.size() % 2 != 0)
        return false;
    text.clear();
    for (size_t i = 0; i + 1 < value.data.size(); i += 2)
        text += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
    if (text.back() != 0)
        return false;
    text.pop_back();
    // Text with an inner terminator goes out as hex, as does data with an odd size or no
    // terminator, so the bytes come back exactly. The bytes 41 00 00 00 pass as the text A.
    return text.find(u'\0') == std::u16string::npos;
}

// Writes a key before its sub-keys, and gives even a key without values its own line so that it
// survives a reload. The path holds the already escaped names and is shared by the whole
// recursion; each level cuts it back to its former length. The root has an empty path and is
// written as [].
void WriteKey(std::string& out, const Key& key, std::string& path)
{
    out += '[';
    out += path;
    out += "]\n";
    std::u16string text;
    for (const Value& value : key.values)
    {
        if (value.name.empty())
            out += '@';
        else
            AppendQuoted(out, value.name);
        out += '=';
        // A REG_DWORD of any other size falls through to the hex form, since the dword form can
        // hold just four bytes.
        if (value.type == REG_DWORD && value.data.size() == 4)
        {
            char buffer[20];
            // The data is little-endian: 78 56 34 12 is written as dword:12345678. The top byte is
            // made unsigned before the shift, as it could otherwise reach the sign bit of an int.
            std::snprintf(buffer, sizeof buffer, "dword:%08X",
                          value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                              static_cast<unsigned>(value.data[3]) << 24);
            out += buffer;
        }
        else if (IsPlainText(value, text))
        {
            out += value.type == REG_SZ ? "sz:" : "expand_sz:";
            AppendQuoted(out, text);
        }
        else
        {
            char buffer[24];
            // The type number is in hex too, so a REG_QWORD (11) starts with hex(B): and empty
            // data leaves nothing after the colon.
            std::snprintf(buffer, sizeof buffer, "hex(%X):", static_cast<unsigned>(value.type));
            out += buffer;
            // Two digits a byte without a format call each: a value may hold kilobytes.
            static constexpr char digits[] = "0123456789ABCDEF";
            for (size_t i = 0; i < value.data.size(); ++i)
            {
                if (i != 0)
                    out += ',';
                out += digits[value.data[i] >> 4];
                out += digits[value.data[i] & 0xF];
            }
        }
        out += '\n';
    }
    for (const auto& sub : key.subKeys)
    {
        const size_t mark = path.size();
        if (!path.empty())
            path += '\\';
        AppendKeyName(path, sub->name);
        WriteKey(out, *sub, path);
        path.resize(mark);
    }
}

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
bool IsStrictUTF8(std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        // The lead byte fixes the length. C0 and C1 could only start overlong forms, and F5 and
        // above would exceed U+10FFFF, so they are refused at once.
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int extra;
        char32_t c;
        if (b < 0x80)
            extra = 0, c = b;
        else if (b >= 0xC2 && b <= 0xDF)
            extra = 1, c = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            extra = 2, c = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3, c = b & 0x07;
        else
            return false;
        // The last continuation byte sits at i + extra and must lie inside the text: a three-byte
        // form at index 5 of a 7-byte text is cut off.
        if (i + extra >= text.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0, below
        // 0x800, and ED A0 80 to the surrogate D800.
        if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
            (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

// Expects pos at the opening quote and leaves it just after the closing one, so that the caller
// can check what follows. On failure out may hold part of the text.
bool ReadQuoted(std::u16string_view line, size_t& pos, std::u16string& out)
{
    out.clear();
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    for (++pos; pos < line.size(); ++pos)
    {
        const char16_t c = line[pos];
        if (c == u'"')
        {
            ++pos;
            return true;
        }
        if (c != u'\\')
        {
            out += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        if (line[pos] == u'"' || line[pos] == u'\\')
            out += line[pos];
        else if (line[pos] == u'u')
        {
            uint64_t unit;
            ++pos;
            if (!QoReadHexDigits(line, pos, 4, unit))
                return false;
            out += static_cast<char16_t>(unit);
            // Steps back onto the last digit, because the loop's own increment moves on from
            // there.
            --pos;
        }
        else
            return false;
    }
    return false;
}

// Splits at backslashes first and decodes escapes within each name, so an escaped unit is not
// taken for a separator. An empty path means the root and gives no names; an empty name between
// two separators is refused.
bool ReadKeyPath(std::u16string_view path, std::vector<std::u16string>& names)
{
    names.clear();
    if (path.empty())
        return true;
    names.emplace_back();
    for (size_t pos = 0; pos < path.size(); ++pos)
    {
        if (path[pos] == u'\\')
            names.emplace_back();
        else if (path[pos] == u'%')
        {
            uint64_t unit;
            ++pos;
            if (!QoReadHexDigits(path, pos, 4, unit))
                return false;
            names.back() += static_cast<char16_t>(unit);
            --pos;
        }
        else
            names.back() += path[pos];
    }
    return std::none_of(names.begin(), names.end(), [](const std::u16string& n) { return n.empty(); });
}

bool ReadValueLine(std::u16string_view line, Value& value)
{
    size_t pos = 0;
    value = {};
    // The unnamed value is spelt @ and a quoted empty name is refused, so it has a single
    // spelling.
    if (!line.empty() && line[0] == u'@')
        pos = 1;
    else if (!ReadQuoted(line, pos, value.name) || value.name.empty())
        return false;
    if (pos >= line.size() || line[pos++] != u'=')
        return false;
    const std::u16string_view rest = line.substr(pos);
    auto startsWith = [&](std::u16string_view prefix) { return rest.substr(0, prefix.size()) == prefix; };
    if (startsWith(u"dword:"))
    {
        pos += 6;
        uint64_t number;
        // Requiring the end of the line here refuses anything after the eight digits.
        if (!QoReadHexDigits(line, pos, 8, number) || pos != line.size())
            return false;
        value.type = REG_DWORD;
        value.data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                      static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)};
        return true;
    }
    if (startsWith(u"sz:") || startsWith(u"expand_sz:"))
    {
        value.type = startsWith(u"sz:") ? REG_SZ : REG_EXPAND_SZ;
        pos += value.type == REG_SZ ? 3 : 10;
        std::u16string text;
        if (!ReadQuoted(line, pos, text) || pos != line.size())
            return false;
        // Puts back the terminator that IsPlainText took off before writing.
        text += u'\0';
        for (char16_t unit : text)
            value.data.insert(value.data.end(), {static_cast<BYTE>(unit), static_cast<BYTE>(unit >> 8)});
        return true;
    }
    if (startsWith(u"hex("))
    {
        pos += 4;
        unsigned type = 0;
        size_t digits = 0;
        // Eight digits at most, so the type fits in 32 bits without overflow.
        for (; pos < line.size() && QoHexDigitValue(line[pos]) >= 0 && digits < 8; ++pos, ++digits)
            type = type << 4 | static_cast<unsigned>(QoHexDigitValue(line[pos]));
        // The middle test amounts to pos >= line.size() and keeps the substr call within range.
        if (digits == 0 || pos + 1 >= line.size() + 1 || line.substr(pos, 2) != u"):")
            return false;
        pos += 2;
        value.type = type;
        while (pos < line.size())
        {
            // A comma is required before each byte but the first, which is recognised by the data
            // still being empty: hex(3):01,0A gives the bytes 01 and 0A.
            if (!value.data.empty() && line[pos++] != u',')
                return false;
            uint64_t byte;
            if (!QoReadHexDigits(line, pos, 2, byte))
                return false;
            value.data.push_back(static_cast<BYTE>(byte));
        }
        return true;
    }
    return false;
}

std::string FolderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    // Keeps at least one character, so that /user.reg gives the folder / and not an empty string;
    // a name without a slash gives the current folder.
    return slash == std::string::npos ? std::string(".") : file.substr(0, std::max<size_t>(slash, 1));
}

// An exclusive lock on the hive's lock file for the time of one read or write.
class HiveLock
{
public:
    // The lock is on a separate file because Flush replaces the hive by rename: a lock on the hive
    // itself would stay with the old file, and a process opening the new one would not wait for
    // it.
    explicit HiveLock(const std::string& file)
    {
        descriptor = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor >= 0)
            while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~HiveLock()
    {
        // Closing the descriptor releases the lock.
        if (descriptor >= 0)
            ::close(descriptor);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

private:
    int descriptor = -1;
};

// A missing file is a success with exists set to false, which the caller takes as an empty hive.
// Other failures to open or read give false.
bool ReadWholeFile(const std::string& file, std::string& bytes, bool& exists)
{
    bytes.clear();
    exists = false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    exists = true;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ::close(fd);
            return got == 0;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// Goes on after partial writes and interruptions; a write of zero bytes counts as a failure, as
// retrying it might loop forever.
bool WriteAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();)
    {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Moves a file that cannot be read to a name of its own, never over an earlier one.
void KeepUnreadableFile(const std::string& file)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    for (int n = 0; n < 1000; ++n)
    {
        std::string kept = file + ".unreadable-" + stamp;
        if (n > 0)
        {
            kept += '-';
            kept += std::to_string(n);
        }
        // A hard link fails with EEXIST when the name is taken, where rename would replace the
        // earlier file; the next number is tried then. The old name is removed once the new one
        // exists.
        if (::link(file.c_str(), kept.c_str()) == 0)
        {
            ::unlink(file.c_str());
            std::fprintf(stderr,
                         "Warning: the settings file %s could not be read; it is kept as %s and the "
                         "defaults are used.\n",
                         file.c_str(), kept.c_str());
            return;
        }
        // Other errors would not go away with another number, so the file stays where it is.
        if (errno != EEXIST)
            break;
    }
    std::fprintf(stderr, "Warning: the settings file %s could not be read; the defaults are used.\n",
                 file.c_str());
}
} // namespace

bool NamesEqual(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldUnit(a[i]) != FoldUnit(b[i]))
            return false;
    return true;
}

// Orders names by their folded units, a shorter one before its extensions: App, apple, Banana. Two
// names of which neither is less are exactly those NamesEqual accepts, and the binary searches in
// subKeys depend on this agreement.
bool NameLess(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t x = FoldUnit(a[i]), y = FoldUnit(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

Key* Key::FindSubKey(std::u16string_view wanted) const
{
    auto it = std::lower_bound(subKeys.begin(), subKeys.end(), wanted,
                               [](const std::unique_ptr<Key>& k, std::u16string_view w)
                               { return NameLess(k->name, w); });
    // The search gives the first name not less than the wanted one, which may be a different name,
    // hence the comparison.
    return it != subKeys.end() && NamesEqual((*it)->name, wanted) ? it->get() : nullptr;
}

// Returns an existing key with the spelling it already has. A new one goes in at the position
// found, which keeps subKeys sorted for the binary searches.
Key* Key::CreateSubKey(std::u16string_view wanted)
{
    auto it = std::lower_bound(subKeys.begin(), subKeys.end(), wanted,
                               [](const std::unique_ptr<Key>& k, std::u16string_view w)
                               { return NameLess(k->name, w); });
    if (it != subKeys.end() && NamesEqual((*it)->name, wanted))
        return it->get();
    auto key = std::make_unique<Key>();
    key->name = wanted;
    return subKeys.insert(it, std::move(key))->get();
}

// Removes the whole subtree with the key; Apply makes sure beforehand that there are no sub-keys.
bool Key::RemoveSubKey(std::u16string_view wanted)
{
    for (auto it = subKeys.begin(); it != subKeys.end(); ++it)
        if (NamesEqual((*it)->name, wanted))
        {
            subKeys.erase(it);
            return true;
        }
    return false;
}

// A plain search, since values stay in the order they were set. The pointer holds until the list
// of values is changed.
Value* Key::FindValue(std::u16string_view wanted)
{
    for (Value& value : values)
        if (NamesEqual(value.name, wanted))
            return &value;
    return nullptr;
}

Key* Key::Find(const std::vector<std::u16string>& path)
{
    Key* key = this;
    for (const auto& name : path)
        if ((key = key->FindSubKey(name)) == nullptr)
            return nullptr;
    return key;
}

// Makes one change on a tree and returns false when its target is not there, leaving the tree
// alone. Setting a value does not create the key: on replay, a value for a key that another
// process has deleted is dropped.
bool Apply(Key& root, const Change& change)
{
    if (change.kind == Change::CreateKey)
    {
        Key* key = &root;
        for (const auto& name : change.path)
            key = key->CreateSubKey(name);
        return true;
    }
    if (change.kind == Change::DeleteKey)
    {
        Key* parent = root.Find(change.path);
        Key* victim = parent ? parent->FindSubKey(change.name) : nullptr;
        return victim && victim->subKeys.empty() && parent->RemoveSubKey(change.name);
    }
    Key* key = root.Find(change.path);
    if (key == nullptr)
        return false;
    Value* value = key->FindValue(change.name);
    if (change.kind == Change::DeleteValue)
    {
        if (value == nullptr)
            return false;
        // The pointer's distance from the start of the array is the index to erase.
        key->values.erase(key->values.begin() + (value - key->values.data()));
        return true;
    }
    if (value == nullptr)
    {
        key->values.push_back({change.name, 0, {}});
        // Taken anew after push_back, which may have moved the array.
        value = &key->values.back();
    }
    value->type = change.type;
    value->data = change.data;
    return true;
}

// The same tree gives the same text, byte for byte; Flush counts on this when it compares the
// result with the file.
std::string WriteHiveText(const Key& root)
{
    std::string out(HiveHeader);
    out += '\n';
    std::string path;
    WriteKey(out, root, path);
    out += HiveEnd;
    out += '\n';
    return out;
}

// One bad line refuses the whole file. The root may then hold the keys read so far, so the caller
// has to clear it.
bool ReadHiveText(std::string_view text, Key& root)
{
    root = Key();
    if (!IsStrictUTF8(text))
        return false;
    const std::string tail = std::string(HiveEnd) + "\n";
    if (text.size() < tail.size() || text.substr(text.size() - tail.size()) != tail)
        return false;
    text.remove_suffix(tail.size());
    const std::string head = std::string(HiveHeader) + "\n";
    if (text.substr(0, head.size()) != head)
        return false;
    text.remove_prefix(head.size());
    Key* current = nullptr;
    std::vector<std::u16string> path;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return false;
        const std::u16string line = QoUTF8ToUTF16(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (!line.empty() && line.front() == u'[')
        {
            // A line with just the opening bracket fails the first test, so size() - 2 cannot wrap
            // below zero.
            if (line.back() != u']' ||
                !ReadKeyPath(std::u16string_view(line).substr(1, line.size() - 2), path))
                return false;
            // Walks from the root and creates what is missing, so a key line needs no earlier line
            // for its parents.
            current = &root;
            for (const auto& name : path)
                current = current->CreateSubKey(name);
            continue;
        }
        Value value;
        // Refuses a value before the first key line and a second value of the same name, ignoring
        // case.
        if (current == nullptr || !ReadValueLine(line, value) || current->FindValue(value.name))
            return false;
        current->values.push_back(std::move(value));
    }
    return true;
}

// Identifies one state of the file by device, inode, size and modification time in nanoseconds. A
// missing file gives the empty stamp, so appearing and vanishing count as changes too.
FileStamp StampOf(const std::string& file)
{
    struct stat status;
    if (::stat(file.c_str(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size,
            static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

namespace
{
std::atomic<unsigned> turn{0};
}

unsigned CurrentTurn()
{
    return turn.load(std::memory_order_relaxed);
}

void NextTurn()
{
    // 0 stays the mark of a program that counts no turns.
    if (turn.fetch_add(1, std::memory_order_relaxed) + 1 == 0)
        turn.fetch_add(1, std::memory_order_relaxed);
}

void StopCountingTurns()
{
    // Back at 0, Root compares the stamp on every call again.
    turn.store(0, std::memory_order_relaxed);
}

// A reload replaces the tree, so pointers to keys taken from an earlier call must not be used
// after a new one.
Key& Hive::Root()
{
    if (!loaded)
        Reload(true);
    else if (const unsigned now = CurrentTurn(); now == 0 || now != checkedTurn)
    {
        checkedTurn = now;
        if (StampOf(file) != stamp)
            Reload(false);
    }
    return root;
}

void Hive::ReadFileInto(Key& tree, std::string* text)
{
    std::string bytes;
    bool exists;
    // Taken before reading: if the file is replaced in between, the stamp is too old and the next
    // look reloads. Taken afterwards, it could hide the replacement.
    stamp = StampOf(file);
    checkedTurn = CurrentTurn();
    if (!ReadWholeFile(file, bytes, exists) || (exists && !ReadHiveText(bytes, tree)))
    {
        // A failed parse may have left keys in the tree.
        tree = Key();
        if (writable)
            KeepUnreadableFile(file);
        // The file has normally been moved away by now, and the old stamp would cause a needless
        // reload.
        stamp = StampOf(file);
    }
    else if (!exists)
        tree = Key();
    else if (text != nullptr)
        *text = std::move(bytes);
    // Every hive has its "Software" key, as callers that only open it expect.
    tree.CreateSubKey(u"Software");
}

// Reads the file anew without losing changes not yet written. Must not be called while a HiveLock
// on this file is held: the second lock would wait for the first without end.
void Hive::Reload(bool removeTemporaries)
{
    Key fresh;
    if (writable)
    {
        HiveLock lock(file);
        if (removeTemporaries)
        {
            // Temporaries are only ever open under this lock: whatever is left belongs to a crash.
            const std::string prefix = std::filesystem::path(file).filename().string() + ".tmp-";
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(FolderOf(file), ignored))
                if (entry.path().filename().string().rfind(prefix, 0) == 0)
                    std::filesystem::remove(entry.path(), ignored);
        }
        ReadFileInto(fresh);
    }
    else
        ReadFileInto(fresh);
    // Results are ignored: a change that no longer finds its target in the new content has no
    // effect.
    for (const auto& change : pending)
        Apply(fresh, change);
    // Changes replayed on another process's content may alter it where they left this one's alone.
    altered = !pending.empty();
    root = std::move(fresh);
    loaded = true;
}

namespace
{
// An empty key's place: its parents' names folded, then its own name as it is spelt.
std::u16string PlaceOf(const std::vector<std::u16string>& parents, std::u16string_view name)
{
    // For the parents Software and App and the name Tmp this gives SOFTWARE\APP\Tmp. Making the
    // key again as TMP does not match, since its spelling in the file would differ.
    std::u16string place;
    for (const auto& parent : parents)
    {
        for (const char16_t c : parent)
            place += FoldUnit(c);
        place += u'\\';
    }
    return place += name;
}
} // namespace

// Tells whether a change leaves the tree as it is, or belongs to a deletion and re-creation of an
// empty key that cancel out. It has to see the tree before Apply does, and it updates
// deletedEmptyKeys as it goes.
bool Hive::Keeps(const struct Change& change)
{
    switch (change.kind)
    {
    case Change::SetValue:
    {
        Key* key = root.Find(change.path);
        const Value* value = key != nullptr ? key->FindValue(change.name) : nullptr;
        return value != nullptr && value->type == change.type && value->data == change.data;
    }
    case Change::CreateKey:
    {
        const Key* key = &root;
        for (size_t i = 0; i < change.path.size(); ++i)
        {
            const Key* sub = key->FindSubKey(change.path[i]);
            if (sub == nullptr)
            {
                // Only an empty key this process deleted, made again under the same name, comes back.
                if (i + 1 != change.path.size())
                    return false;
                const std::vector<std::u16string> parents(change.path.begin(), change.path.end() - 1);
                // Erasing the entry completes the pair: the tree is as it was before the deletion.
                return deletedEmptyKeys.erase(PlaceOf(parents, change.path[i])) != 0;
            }
            key = sub;
        }
        return true;
    }
    case Change::DeleteKey:
    {
        Key* parent = root.Find(change.path);
        const Key* victim = parent != nullptr ? parent->FindSubKey(change.name) : nullptr;
        // A key with values would lose them, so making it again could not restore the tree.
        if (victim == nullptr || !victim->values.empty() || !victim->subKeys.empty())
            return false;
        // The tree differs until the key is made again.
        deletedEmptyKeys.insert(PlaceOf(change.path, victim->name));
        return true;
    }
    default:
        // Deleting a value counts as altering, even if it is set again later: it would then come
        // last in the order.
        return false;
    }
}

LONG Hive::Change(const struct Change& change)
{
    if (!writable)
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Root();
    // Must come before Apply, which changes the very state it compares with.
    const bool keeps = Keeps(change);
    if (!Apply(root, change))
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    altered = altered || !keeps;
    // Queued only once it has worked on the live tree, so a failed call leaves nothing to replay.
    pending.push_back(change);
    return 0;
}

LONG Hive::Flush()
{
    if (pending.empty())
        return 0;
    std::error_code made;
    // Comes before the lock, because the lock file lives in the same folder.
    std::filesystem::create_directories(FolderOf(file), made);
    HiveLock lock(file);
    // Changes that each left the tree as they found it, on the file as it was read or written
    // (writers replace it under this lock only), leave its content as it is: no text to make.
    if (!altered && deletedEmptyKeys.empty() && stamp.exists && StampOf(file) == stamp)
    {
        pending.clear();
        return 0;
    }
    // Another process may have replaced the file since it was read: its content wins, then this
    // process's own changes go on top of it.
    Key fresh;
    std::string onDisk;
    // Reload would not do here, as it takes the lock itself. If the file is missing or unreadable,
    // onDisk stays empty and so differs from the new text.
    ReadFileInto(fresh, &onDisk);
    for (const auto& change : pending)
        Apply(fresh, change);
    root = std::move(fresh);
    const std::string text = WriteHiveText(root);
    // Changes that leave the file as it is (a key created again, values set back, a key deleted and
    // written anew) need neither a new file nor a wait for the disk.
    if (text == onDisk)
    {
        Written();
        return 0;
    }
    std::random_device seed;
    const std::string temporary = file + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(seed());
    // In the same folder as the hive, so that the rename stays within one file system and replaces
    // the file in one step.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return static_cast<LONG>(QoSetLastErrorFromErrno(errno));
    // The content must be on disk before the rename, or a crash could leave the hive's name on an
    // incomplete file.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once, since close may overwrite errno.
    const int writeError = errno;
    ::close(fd);
    // On failure the old file stays in place and pending is kept, so a later Flush tries again.
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0)
    {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return static_cast<LONG>(QoSetLastErrorFromErrno(error));
    }
    // Syncing the folder makes the rename itself last through a crash. Its result is not checked,
    // as the new file is already in place.
    const int folder = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    // Taken while the lock is still held, so that Root does not take this process's own write for
    // a foreign one.
    stamp = StampOf(file);
    checkedTurn = CurrentTurn();
    Written();
    return 0;
}

// Resets all three together, since altered and deletedEmptyKeys describe the pending changes just
// settled.
void Hive::Written()
{
    pending.clear();
    altered = false;
    deletedEmptyKeys.clear();
}
} // namespace QoRegistryDetail
