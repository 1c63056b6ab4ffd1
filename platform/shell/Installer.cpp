/*
 * Answers two questions about installed programs: which codes a shortcut carries, and where a
 * component lies. For the first, the descriptor read from the shortcut file is split and its
 * packed codes are decoded from base 85, and the results are copied out only after all of it has
 * parsed. For the second, the two codes form a registry key whose values give the path and the
 * state. The two queries share no state, so they can be called in any order.
 */
#include "platform/shell/Installer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/LastError.h"
#include "platform/shell/ShellLinkFile.h"
#include "platform/win32/PathText.h"
#include "platform/win32/Registry.h"

namespace
{
// The position of a character is its digit value: '!' is 0, '$' is 1, '%' is 2. Neither '<' nor
// '>' occurs, so QoParseDarwinDescriptor can use them as markers. The 86 below counts the
// terminator, which DigitOf leaves out by stopping at 85.
constexpr char16_t Alphabet[] = u"!$%&'()*+,-.0123456789=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{}~";
static_assert(sizeof Alphabet / sizeof Alphabet[0] == 86);

int DigitOf(char16_t c)
{
    for (int i = 0; i < 85; ++i)
        if (Alphabet[i] == c)
            return i;
    return -1;
}

// The fields go least significant byte first whatever the byte order of the machine, and Data4 is
// taken as it stands. QoDecodePackedGuid puts them back in the same order.
void Bytes(const GUID& guid, unsigned char bytes[16])
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(guid.Data1 >> (8 * i));
    bytes[4] = static_cast<unsigned char>(guid.Data2);
    bytes[5] = static_cast<unsigned char>(guid.Data2 >> 8);
    bytes[6] = static_cast<unsigned char>(guid.Data3);
    bytes[7] = static_cast<unsigned char>(guid.Data3 >> 8);
    std::memcpy(bytes + 8, guid.Data4, 8);
}

// A null buffer counts as success, which is what makes the feature and component optional. A code
// that does not fit with its terminator is not written at all.
bool CopyCode(const std::u16string& code, LPWSTR buffer, DWORD units)
{
    if (buffer == nullptr)
        return true;
    if (code.size() + 1 > units)
        return false;
    std::memcpy(buffer, code.c_str(), (code.size() + 1) * sizeof(char16_t));
    return true;
}

// A value of the key: a text (REG_SZ) or a DWORD; false when absent or of another type.
bool ReadText(HKEY key, const char16_t* name, std::u16string& text)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // size is in bytes. The extra zero unit ends the text even when the stored value has no
    // terminator, and the resize below then cuts at the first zero.
    std::u16string buffer(size / sizeof(char16_t) + 1, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return false;
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    text = buffer;
    return true;
}

bool ReadNumber(HKEY key, const char16_t* name, DWORD& value)
{
    DWORD type = 0, size = sizeof value;
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof value;
}

// The length and the brace are tested first because CLSIDFromString also accepts program
// identifiers. 38 is 32 hex digits, four hyphens and two braces.
bool IsBracedGuid(LPCWSTR text)
{
    GUID guid{};
    return text != nullptr && std::char_traits<char16_t>::length(text) == 38 && text[0] == u'{' &&
           SUCCEEDED(CLSIDFromString(text, &guid));
}
} // namespace

bool QoDecodePackedGuid(std::u16string_view packed, GUID& guid)
{
    if (packed.size() != 20)
        return false;
    unsigned char bytes[16];
    for (int word = 0; word < 4; ++word)
    {
        uint64_t value = 0;
        // Runs from the last character down because the first is the least significant: "$%!!!"
        // gives 2 * 85 + 1 = 171.
        for (int i = 4; i >= 0; --i)
        {
            const int digit = DigitOf(packed[size_t(word * 5 + i)]);
            if (digit < 0)
                return false;
            value = value * 85 + uint64_t(digit);
        }
        // Five digits reach 85^5 - 1 = 4437053124, more than 32 bits hold, so the sum is kept in
        // 64 bits and larger values are refused. guid is still untouched at this point.
        if (value > 0xFFFFFFFFu)
            return false;
        for (int i = 0; i < 4; ++i)
            bytes[word * 4 + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    guid.Data1 = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    guid.Data2 = uint16_t(bytes[4] | bytes[5] << 8);
    guid.Data3 = uint16_t(bytes[6] | bytes[7] << 8);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return true;
}

std::u16string QoEncodePackedGuid(const GUID& guid)
{
    unsigned char bytes[16];
    Bytes(guid, bytes);
    std::u16string packed;
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = uint32_t(bytes[word * 4]) | uint32_t(bytes[word * 4 + 1]) << 8 |
                         uint32_t(bytes[word * 4 + 2]) << 16 | uint32_t(bytes[word * 4 + 3]) << 24;
        // Five digits are written even for small values, since the decoder counts on a fixed
        // width: 171 gives '$', then '%', then three times '!'.
        for (int i = 0; i < 5; ++i)
        {
            packed += Alphabet[value % 85];
            value /= 85;
        }
    }
    return packed;
}

bool QoParseDarwinDescriptor(std::u16string_view descriptor, std::u16string& productCode, std::u16string& featureId,
                             std::u16string& componentCode)
{
    GUID product{}, component{};
    if (descriptor.size() < 20 || !QoDecodePackedGuid(descriptor.substr(0, 20), product))
        return false;
    // With the feature "Main" the marker is at 24, and the descriptor must be exactly 24 + 1 + 20
    // = 45 characters long.
    const size_t marker = descriptor.find_first_of(u"<>", 20);
    if (marker == std::u16string_view::npos || descriptor[marker] != u'>' ||
        descriptor.size() != marker + 1 + 20 || !QoDecodePackedGuid(descriptor.substr(marker + 1), component))
        return false;
    productCode = QoGuidText(product);
    featureId = std::u16string(descriptor.substr(20, marker - 20));
    componentCode = QoGuidText(component);
    // The outputs are already filled when a feature is refused for its length, so they count only
    // when the result is true.
    return featureId.size() <= MAX_FEATURE_CHARS;
}

UINT MsiGetShortcutTargetW(LPCWSTR shortcut, LPWSTR productCode, LPWSTR featureId, LPWSTR componentCode)
{
    if (shortcut == nullptr || shortcut[0] == 0 || productCode == nullptr)
        return ERROR_INVALID_PARAMETER;
    QoShellLinkFile link;
    std::u16string product, feature, component;
    if (!QoReadShellLinkFile(shortcut, link) || !link.hasDarwinBlock ||
        !QoParseDarwinDescriptor(link.darwinDescriptor, product, feature, component))
        return ERROR_FUNCTION_FAILED;
    if (!CopyCode(product, productCode, MAX_GUID_CHARS + 1) || !CopyCode(feature, featureId, MAX_FEATURE_CHARS + 1) ||
        !CopyCode(component, componentCode, MAX_GUID_CHARS + 1))
        return ERROR_FUNCTION_FAILED;
    return ERROR_SUCCESS;
}

INSTALLSTATE MsiGetComponentPathW(LPCWSTR productCode, LPCWSTR componentCode, LPWSTR path, DWORD* size)
{
    if (!IsBracedGuid(productCode) || !IsBracedGuid(componentCode) || (path != nullptr && size == nullptr))
        return INSTALLSTATE_INVALIDARG;
    const std::u16string keyName =
        u"Software\\Installer\\Components\\" + std::u16string(componentCode) + u"\\" + std::u16string(productCode);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return INSTALLSTATE_UNKNOWN;
    std::u16string installed;
    DWORD stateValue = 0;
    const bool hasPath = ReadText(key, u"Path", installed);
    const bool hasState = ReadNumber(key, u"State", stateValue);
    RegCloseKey(key);
    if (!hasPath)
        return INSTALLSTATE_UNKNOWN;
    // The signed cast brings back negative states: a stored 0xFFFFFFFF becomes -1,
    // INSTALLSTATE_UNKNOWN.
    INSTALLSTATE state = static_cast<INSTALLSTATE>(static_cast<int32_t>(stateValue));
    if (!hasState)
    {
        struct stat status{};
        state = ::stat(QoPathToUTF8(installed.c_str()).c_str(), &status) == 0 && S_ISREG(status.st_mode)
                    ? INSTALLSTATE_LOCAL
                    : INSTALLSTATE_ABSENT;
    }
    if (size != nullptr)
    {
        // The buffer size must be saved before *size is overwritten with the full length. A path
        // of 10 units with room for 5 gives 4 units and a terminator, *size = 10 and
        // INSTALLSTATE_MOREDATA.
        const DWORD room = *size;
        *size = static_cast<DWORD>(installed.size());
        if (path != nullptr && room > 0)
        {
            const size_t count = std::min<size_t>(installed.size(), room - 1);
            std::memcpy(path, installed.data(), count * sizeof(char16_t));
            path[count] = 0;
        }
        // A negative state from the table is returned as it is, even when the path was cut.
        if (path != nullptr && installed.size() + 1 > room && state >= 0)
            return INSTALLSTATE_MOREDATA;
    }
    return state;
}
