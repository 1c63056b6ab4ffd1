/*
 * Guesses a document's encoding from its first bytes and judges whether a named encoding fits the
 * guess. DetectEncoding compares the first four bytes with a table of patterns, and only if no
 * enabled row hits can it go on to count zero bytes over the whole given length. The result is a
 * family, a byte order and a mark flag in a QoIOEncodingSpec; GetEncodingFamilyName turns that
 * into a name, and IsCompatibleEncoding checks a declared or configured name against it.
 */
#include "io/resolver/QoIOEncodingDetection.h"

#include <cstring>

#include "io/resolver/QoIOEncodingNames.h"
#include "io/resolver/QoIORecoderOptions.h"

namespace
{
enum : int
{
    // Lies outside 0 to 255, so it cannot equal a real byte; this is why the pattern bytes are
    // ints.
    AnyByte = -1,
};

struct Pattern
{
    uint64_t flag; // the detect flag that enables the test
    int bytes[4];
    int32_t family;
    int32_t byteOrder;
    bool mark;
};

const uint64_t kMarks = QoIODecoderOptions::DetectByteOrderMarks;
const uint64_t kShapes = QoIODecoderOptions::DetectFirstByteShapes;

// Tested in this order; the first hit decides.
const Pattern kPatterns[] = {
    {kShapes, {0x00, 0x00, 0x00, 0x3C}, 2, 2, false},
    {kMarks, {0x00, 0x00, 0xFE, 0xFF}, 2, 2, true},
    {kShapes, {0x3C, 0x00, 0x00, 0x00}, 2, 1, false},
    {kMarks, {0xFF, 0xFE, 0x00, 0x00}, 2, 1, true},
    {kShapes, {0x00, 0x00, 0x3C, 0x00}, 2, 4, false},
    {kMarks, {0x00, 0x00, 0xFF, 0xFE}, 2, 4, true},
    {kShapes, {0x00, 0x3C, 0x00, 0x00}, 2, 3, false},
    {kMarks, {0xFE, 0xFF, 0x00, 0x00}, 2, 3, true},
    {kMarks, {0xFE, 0xFF, AnyByte, AnyByte}, 1, 2, true},
    {kMarks, {0xFF, 0xFE, AnyByte, AnyByte}, 1, 1, true},
    {kShapes, {0x00, 0x3C, 0x00, 0x3F}, 1, 2, false},
    {kShapes, {0x3C, 0x00, 0x3F, 0x00}, 1, 1, false},
    {kMarks, {0xEF, 0xBB, 0xBF, AnyByte}, 0, 0, true},
    {kShapes, {0x4C, 0x6F, 0xA7, 0x94}, 3, 0, false},
};

// Reads four bytes without a length check; DetectEncoding turns shorter input away first.
bool Matches(const Pattern& p, const uint8_t* b)
{
    for (int i = 0; i < 4; ++i)
        if (p.bytes[i] != AnyByte && p.bytes[i] != b[i])
            return false;
    return true;
}

void SetResult(QoIOEncodingSpec& spec, int32_t family, int32_t byteOrder, bool mark)
{
    spec.family = family;
    spec.byteOrder = byteOrder;
    spec.hasBOM = mark ? 1 : 0;
}

// Runs of zero bytes in 16- and 32-bit groups; four aligned groups in a row decide the width and
// order, an all-zero 32-bit group means binary content.
// Every counter stands at zero up to the first zero byte, so the scan starts at the group holding
// it: a text without any (most single-byte text) is passed over in one memchr.
void ScanZeroBytes(const uint8_t* b, uint64_t length, QoIOEncodingSpec& spec)
{
    uint64_t zeros = 0;
    int be32 = 0, le32 = 0, be16 = 0, le16 = 0;
    const void* firstZero = std::memchr(b, 0, length);
    // Rounded down to a multiple of 4 so that the groups stay aligned to the start of the text: a
    // first zero at offset 5 starts the scan at 4. Without a zero the loop does not run.
    const uint64_t start = firstZero ? uint64_t(static_cast<const uint8_t*>(firstZero) - b) & ~uint64_t(3) : length;
    for (uint64_t i = start; i + 4 <= length; ++i)
    {
        if (b[i] == 0)
            ++zeros;
        if (i % 4 == 0)
        {
            const bool z0 = b[i] == 0, z1 = b[i + 1] == 0, z2 = b[i + 2] == 0, z3 = b[i + 3] == 0;
            if (z0 && z1 && z2 && z3)
            {
                SetResult(spec, QoIOEncodingSpec::FamilyBinary, 0, false);
                return;
            }
            // The fourth byte is not zero here, since an all-zero group has returned above. A
            // group in one order ends the run in the other.
            if (z0 && z1 && z2)
            {
                le32 = 0;
                if (++be32 == 4)
                {
                    SetResult(spec, QoIOEncodingSpec::FamilyUTF32, 2, false);
                    return;
                }
            }
            else if (z1 && z2 && z3)
            {
                be32 = 0;
                if (++le32 == 4)
                {
                    SetResult(spec, QoIOEncodingSpec::FamilyUTF32, 1, false);
                    return;
                }
            }
            else
                be32 = le32 = 0;
        }
        // Offsets divisible by 4 are tested both as a 32-bit and as a 16-bit group. A group such
        // as 61 00 00 00 cannot build up a 16-bit run: its second pair is all zero and resets both
        // counters.
        if (i % 2 == 0)
        {
            const bool z0 = b[i] == 0, z1 = b[i + 1] == 0;
            if (z0 && !z1)
            {
                le16 = 0;
                if (++be16 == 4)
                {
                    SetResult(spec, QoIOEncodingSpec::FamilyUTF16, 2, false);
                    return;
                }
            }
            else if (!z0 && z1)
            {
                be16 = 0;
                // The bytes 61 00 62 00 63 00 64 00 reach 4 at offset 6, which takes two more
                // bytes after them because of the loop's i + 4 bound.
                if (++le16 == 4)
                {
                    SetResult(spec, QoIOEncodingSpec::FamilyUTF16, 1, false);
                    return;
                }
            }
            else
                be16 = le16 = 0;
        }
    }
    // No run was long enough. Up to four stray zero bytes still pass as single-byte text, more
    // count as binary; the last three bytes are not counted.
    if (zeros > 4)
        SetResult(spec, QoIOEncodingSpec::FamilyBinary, 0, false);
    else
        SetResult(spec, QoIOEncodingSpec::FamilySingleByte, 0, false);
}

// "UTF-8" in any case.
bool IsUTF8Spelling(const char16_t* name)
{
    static constexpr char16_t upper[] = u"UTF-8";
    // A shorter name stops at its terminating zero, which differs from the expected character, so
    // nothing past its end is read.
    for (size_t i = 0; i < 5; ++i)
    {
        const char16_t c = name[i];
        if ((c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c) != upper[i])
            return false;
    }
    return name[5] == 0;
}

bool Is(const char16_t* known, const char16_t* name)
{
    return SameEncodingName(known, name);
}
} // namespace

void DetectEncoding(const uint8_t* bytes, uint64_t length, QoIOEncodingSpec& spec, uint64_t detectFlags)
{
    // Cleared first, so that input that is too short, or flags that enable no matching test, leave
    // the spec undetermined.
    spec.Clear();
    if (length < 4)
        return;
    // Order matters: FF FE 00 00 fits both its own row and the later one with FF FE and two
    // AnyByte entries, and has to meet the longer one first.
    for (const Pattern& p : kPatterns)
        if ((detectFlags & p.flag) && Matches(p, bytes))
        {
            SetResult(spec, p.family, p.byteOrder, p.mark);
            return;
        }
    if (detectFlags & QoIODecoderOptions::DetectZeroBytes)
        ScanZeroBytes(bytes, length, spec);
}

const char16_t* GetEncodingFamilyName(const QoIOEncodingSpec& spec)
{
    switch (spec.family)
    {
    case QoIOEncodingSpec::FamilySingleByte:
        return spec.hasBOM ? u"UTF-8" : u"US-ASCII";
    case QoIOEncodingSpec::FamilyUTF16:
        if (spec.hasBOM)
            return u"UTF-16";
        return spec.byteOrder == 1 ? u"UTF-16LE" : spec.byteOrder == 2 ? u"UTF-16BE" : u"UTF-16";
    case QoIOEncodingSpec::FamilyUTF32:
        if (spec.hasBOM)
            return u"UTF-32";
        return spec.byteOrder == 1 ? u"UTF-32LE" : spec.byteOrder == 2 ? u"UTF-32BE" : u"UTF-32";
    case QoIOEncodingSpec::FamilyEBCDIC:
        return u"ebcdic-cp-us";
    default:
        return nullptr;
    }
}

bool IsCompatibleEncoding(const char16_t* name, const QoIOEncodingSpec& detected)
{
    // The null test is needed here because IsKnownEncodingName accepts null.
    if (name == nullptr || !IsKnownEncodingName(name))
        return false;
    const bool mark = detected.hasBOM != 0;
    switch (detected.family)
    {
    case QoIOEncodingSpec::FamilySingleByte:
        // The usual declaration is answered without a walk through the wide encodings' aliases.
        if (IsUTF8Spelling(name))
            return true;
        for (const char16_t* wide :
             {u"UTF-16", u"UTF-16LE", u"UTF-16BE", u"UTF-32", u"UTF-32LE", u"UTF-32BE"})
            if (Is(wide, name))
                return false;
        return true;
    case QoIOEncodingSpec::FamilyUTF16:
        if (detected.byteOrder == 1)
            return Is(u"UTF-16", name) || Is(u"UTF-16LE", name);
        // The generic name fits big-endian text only if a mark was seen; little-endian text
        // accepts it either way.
        if (detected.byteOrder == 2)
            return Is(u"UTF-16BE", name) || (mark && Is(u"UTF-16", name));
        return false;
    case QoIOEncodingSpec::FamilyUTF32:
        if (detected.byteOrder == 1)
            return Is(u"UTF-32", name) || Is(u"UTF-32LE", name);
        if (detected.byteOrder == 2)
            return Is(u"UTF-32BE", name) || (mark && Is(u"UTF-32", name));
        if (detected.byteOrder == 3 || detected.byteOrder == 4)
            return mark && Is(u"UTF-32", name);
        return false;
    case QoIOEncodingSpec::FamilyEBCDIC:
        return Is(u"ebcdic-cp-us", name);
    case QoIOEncodingSpec::FamilyBinary:
        return false;
    default:
        // Nothing was detected, so a name that ICU knows is enough.
        return true;
    }
}
