#pragma once

// QoString: the program's UTF-16 text value. The object is one pointer to the first character;
// length, capacity and flags live in a packed header right in front of the characters. All empty
// strings that own nothing share one static all-zero record.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "Libs/qocore/QoStringPos.h"
#include "Libs/qocore/qocontainers.h"

class QoString;
class QoStringConcat;
class QoStringCharSet;

// Shared constant texts of the core.
extern const char16_t psz_CRLF[];
extern const char16_t psz_CR[];
extern const char16_t psz_LF[];
extern const char16_t psz_PathSeparators[];
extern const char16_t psz_WhiteSpace[];
extern const char16_t psz_WhiteSpaceNbsp[];

// Layout of decimal number text.
struct QoNumberFormat
{
    signed char minDigits; // minimum width including a minus sign; <= 0: none
    char16_t fill;         // written in front of the digits to reach minDigits
};

// Layout of hexadecimal number text.
struct QoHexNumberFormat
{
    bool upperCase;
    const char16_t* prefix; // may be null
    QoNumberFormat digits;  // minDigits counts the prefix as well
};

// Options of text-to-number parsing.
struct QoNumberParseOptions
{
    bool skipBlanks;
    signed char defaultMode;
    long long defaultValue;
    bool allowHex;
};

extern const QoNumberFormat DefaultNumberFormat;             // {0, 0}: never padded
extern const QoHexNumberFormat URIEscapeFormat;              // {true, "%", {3, '0'}}
extern const QoNumberParseOptions DefaultNumberParseOptions; // {false, 0, 0, true}

// Predicate of FindFirstOf: receives the result of looking a character up in the set.
using QoStringFindPredicate = bool (*)(const char16_t* found);

// Static helpers shared by the string classes, and the path hook.
class QoStringBase
{
public:
    // The path hook: lets another subsystem decide about file locations, extensions and aliases.
    class TExtendedFilePathProcessing
    {
    public:
        virtual bool IsFileLocation(const char16_t* path) = 0;
        virtual bool QueryExtension(const char16_t* path, QoString& extension) = 0;
        virtual void ResolvePath(QoString& path) = 0;

    protected:
        ~TExtendedFilePathProcessing() = default;
    };

    static void SetExtendedFilePathProcessing(TExtendedFilePathProcessing* hook);
    static TExtendedFilePathProcessing* GetExtendedFilePathProcessing();

    // --- search helpers ---
    static bool InSet(const char16_t* found) { return found != nullptr; }
    static bool NotInSet(const char16_t* found) { return found == nullptr; }
    static bool StringStartsWith(const char16_t* text, const char16_t* prefix, bool ignoreCase);
    static long long CollapseRuns(char16_t* text, const char16_t* runChars, char16_t replacement,
                                  const char16_t* quoteChars, bool trimEnds);
    static void SplitAtChars(const char16_t* text, qovector<QoString>& pieces,
                             const QoStringCharSet& delimiters, bool trim, bool skipEmpty, bool append);

    // --- conversions ---
    static bool EscapeXMLText(const char16_t* source, QoString& out, bool quotes, const char16_t* extraChars);
    static void ParseInt32(const char16_t* text, int* value,
                           const QoNumberParseOptions& options = DefaultNumberParseOptions);
    static void ParseUInt32(const char16_t* text, unsigned* value,
                            const QoNumberParseOptions& options = DefaultNumberParseOptions);
    static void ParseUInt16(const char16_t* text, unsigned short* value,
                            const QoNumberParseOptions& options = DefaultNumberParseOptions);
    static int ParseIntAdvance(const char16_t** cursor, char16_t skipChar = 0);
    // The writers return 0 after writing, or the size needed (text + terminator) when the buffer
    // is null or too small, in which case nothing is written.
    static size_t WriteUInt16(char16_t* buffer, size_t size, unsigned short value);
    static size_t WriteUInt32(char16_t* buffer, size_t size, unsigned value);
    static size_t WriteUInt64(char16_t* buffer, size_t size, unsigned long long magnitude,
                              const QoNumberFormat& format = DefaultNumberFormat, bool negative = false);
    static size_t WriteInt32(char16_t* buffer, size_t size, unsigned magnitude,
                             const QoNumberFormat& format = DefaultNumberFormat, bool negative = false);
    static size_t WriteHex(char16_t* buffer, size_t size, unsigned long long value, int byteWidth,
                           const QoHexNumberFormat& format);

    // --- paths ---
    static bool IsRelativePath(const char16_t* path, bool rejectRooted);
    static bool ArePathsEqual(const char16_t* a, const char16_t* b, bool full);
    static long long NormalizePathSegments(char16_t* path, bool removeDot, bool removeDotDot);
    static void ResolveRelativePath(QoString& out, const QoString& relative, const char16_t* base,
                                    const char16_t* baseFolder, bool removeDot, bool removeDotDot);
    static QoString ResolveRelativePath(const QoString& relative, const char16_t* base,
                                        const char16_t* baseFolder, bool removeDot, bool removeDotDot);
    // The "." that starts the extension of a text of the given length, or null.
    static const char16_t* FindExtensionOf(const char16_t* text, long long length);
    static QoString PathToFileURL(const char16_t* path);
    static QoString FileURLToPath(const char16_t* url);
};

class QoString : public QoStringBase
{
public:
    // Header flags.
    enum : uint16_t
    {
        FlagHasInlineBuffer = 1,
        FlagNotOwned = 2,
    };
    // Options of _Reserve.
    enum : unsigned
    {
        ReserveExact = 1,
        ReserveTerminate = 2,
        ReserveKeep = 4,
    };
    static constexpr int32_t UnknownLength = INT32_MIN;
    static constexpr long long ShortHeaderUnits = 5; // 10 bytes
    static constexpr long long LongHeaderUnits = 9;  // 18 bytes

    // The shared empty string: a short header (all zero) followed by one zero character.
    struct TNullRecord
    {
        unsigned char header[10];
        char16_t terminator;
    };
    static TNullRecord TNullData;
    static const char16_t* NullChars() noexcept { return &TNullData.terminator; }

    // --- construction and destruction ---
    QoString() noexcept : chars(const_cast<char16_t*>(NullChars())) {}
    QoString(const char16_t* text);
    QoString(const char16_t* text, long long count);
    QoString(const char16_t* text, const QoStringPos& count);
    QoString(const QoStringPos& capacity, bool zeroFill);
    QoString(const QoString& other);
    // Takes over a heap block; a string with an inline buffer is copied instead, which allocates and
    // may throw the out-of-memory error.
    QoString(QoString&& other);
    QoString(const QoStringConcat& e);
    ~QoString();

    // --- storage primitives ---
    void _AllocateStorage(long long n);
    void _SetStringEnd(long long n);
    long long GetLength() const;
    long long GetCapacity() const;
    void _Reserve(long long n, unsigned options = 0);
    void PrepareBuffer(const QoStringPos& n);
    void Resize(const QoStringPos& n);
    void SetCapacity(const QoStringPos& n);
    void FreeExtra();
    char16_t* GetBuffer();
    const char16_t* CharPtrAt(long long index) const;
    // Writing form: marks the length unknown, since the caller is about to store a character.
    char16_t* CharPtrAtForWrite(long long index);
    void SetCharAt(long long index, char16_t ch) { *CharPtrAtForWrite(index) = ch; }
    void MarkLengthUnknown();
    void Clear();
    bool IsEmpty() const { return chars[0] == 0; }
    bool IsNullData() const { return chars == NullChars(); }
    uint16_t GetFlags() const;

    // --- assignment, appending, comparison ---
    void Assign(const char16_t* text, long long count);
    void Assign(const char16_t* text, const QoStringPos& count);
    QoString& operator=(const QoString& other);
    QoString& operator=(const char16_t* text);
    QoString& operator=(QoString&& other);
    QoString& operator=(const QoStringConcat& e);
    void MoveAssign(QoString& other);
    void AssignChar(char16_t ch);
    void Append(const char16_t* text, long long count);
    void Append(const char16_t* text);
    void Append(const QoString& other);
    void AppendChar(char16_t ch);
    QoString& operator+=(const QoStringConcat& e);
    QoString& operator+=(const QoString& other)
    {
        Append(other);
        return *this;
    }
    QoString& operator+=(const char16_t* text)
    {
        Append(text);
        return *this;
    }
    QoString& operator+=(char16_t ch)
    {
        AppendChar(ch);
        return *this;
    }
    bool operator==(const QoString& other) const;
    bool operator==(const char16_t* text) const;
    operator const char16_t*() const noexcept { return chars; }
    const char16_t* c_str() const noexcept { return chars; }
    std::u16string_view View() const { return std::u16string_view(chars, static_cast<size_t>(GetLength())); }

    // --- search (no operation changes the string) ---
    const char16_t* FindChar(char16_t ch, const QoStringPos& pos = 0) const;
    const char16_t* Find(const char16_t* text, const QoStringPos& pos = 0) const;
    const char16_t* ReverseFind(const char16_t* text, long long count, const QoStringPos& pos) const;
    const char16_t* ReverseFindChar(char16_t ch, const QoStringPos& pos) const;
    const char16_t* FindFirstOf(const char16_t* set, const QoStringPos& pos,
                                QoStringFindPredicate predicate) const;
    long long FindWord(const char16_t* word, const QoStringPos& pos, bool backwards) const;
    long long CountChar(char16_t ch, const QoStringPos& pos = 0) const;
    bool EndsWith(const char16_t* text, long long count) const;
    bool StartsWithNoCase(const char16_t* prefix) const;
    bool FindLineEnd(long long lineIndex, long long maxLength, QoStringPos& result) const;

    // --- substrings as new strings ---
    QoString Left(long long count) const;
    QoString Right(long long count) const;
    QoString Mid(long long start, long long count) const;
    QoString Mid(long long start) const;
    QoString BeforeFirst(char16_t ch, const char16_t* fallback = nullptr) const;
    QoString BeforeFirstText(const char16_t* pattern, const char16_t* fallback = nullptr) const;
    QoString BeforeLast(char16_t ch, const char16_t* fallback = nullptr) const;
    QoString AfterFirst(char16_t ch, const char16_t* fallback = nullptr) const;
    QoString AfterLast(char16_t ch, const char16_t* fallback = nullptr) const;
    QoString BeforeColon() const;
    QoString AfterColon() const;

    // --- in-place cuts ---
    void Truncate(long long pos);
    void KeepRight(long long count);
    void KeepMid(long long start, long long count);
    void RemoveHead(long long pos);
    void EraseBefore(const char16_t* p);

    // --- trimming ---
    void TrimLeft();
    void TrimRight();
    void TrimLeftChars(const char16_t* set);
    void TrimRightChars(const char16_t* set);
    void TrimLeftChar(char16_t ch);
    void TrimRightChar(char16_t ch);

    // --- case and order ---
    void MakeUpper(bool asciiOnly);
    void MakeLower(bool asciiOnly);
    void Reverse(long long count);

    // --- editing ---
    void Insert(const char16_t* text, long long count, const QoStringPos& pos);
    void InsertChar(char16_t ch, const QoStringPos& pos);
    void SetRun(char16_t ch, long long count, const QoStringPos& pos);
    void ReplaceAt(const QoStringPos& pos, long long count, const char16_t* text, long long textCount);
    void ReplaceTail(const QoStringPos& pos, const char16_t* text);
    void Replace(const char16_t* find, long long findCount, const char16_t* with, long long withCount,
                 long long maxCount = 0);
    void RemoveChars(const QoStringCharSet& set);
    void RemoveChar(char16_t ch);
    void InsertEvery(long long count, const char16_t* text, bool atEnd);
    void ConvertLineEnds(const char16_t* source, const char16_t* lineEnd);
    const char16_t* ConvertLineEndsTo(const char16_t* source, const char16_t* lineEnd);

    // --- conversions ---
    void ToUTF8Units();
    void ConvertFromUTF8String(const char* utf8);
    void EscapeXML(bool quotes, const char16_t* extraChars = nullptr);
    void UnescapeEntities(bool numeric, bool named);
    void EscapeURI(int mode);
    void UnescapeURI();
    void SetUInt16(unsigned short value);
    void SetUInt32(unsigned value);
    void SetInt32(int value, const QoNumberFormat& format = DefaultNumberFormat);
    void SetUInt64(unsigned long long value);
    void AppendInt(int value);
    void SetDouble(double x, int decimals, double epsilon);
    void Format(const char16_t* format, ...);
    void FormatV(const char16_t* format, va_list args);
    // Linux boundary: UTF-8 bytes of the text (lone surrogates become U+FFFD).
    std::string ToUTF8String() const;
    static QoString FromUTF8(std::string_view utf8);

    // --- paths ---
    const char16_t* FindLastSeparator(bool after) const;
    const char16_t* FindExtension() const;
    QoString GetExtension(bool lowerCase) const;
    QoString WithoutExtension() const;
    QoString GetFileName() const;
    QoString GetFolder(bool withSeparator) const;
    QoString GetParentFolder(bool withSeparator, int levels = 1) const;
    void AppendSeparator();
    QoString WithTrailingSeparator() const;
    void NormalizePath(bool full);

    // --- location texts ---
    void AssignPercentDecoded(const char16_t* text, size_t length);

    // --- string resources ---
    bool LoadString(unsigned id);
    bool LoadStringOrClear(unsigned id);
    void AppendResourceString(unsigned id);
    void FormatResource(unsigned id, ...);

protected:
    // The inline characters of the QoStringBuffer this object is part of (flag 1 only).
    char16_t* _InlineChars() const;

    char16_t* chars;

private:
    void _FreeBlock() noexcept;
    void _SetLength(long long n);
    void _WriteConcat(char16_t* dest, const QoStringConcat& e) const;
    friend class QoStringConcat;
    friend class QoStringRef;
};

static_assert(sizeof(QoString) == sizeof(void*), "a QoString is exactly one pointer");

// A string with an inline buffer of N characters that is used before any heap block.
template <int N> class QoStringBuffer : public QoString
{
    static_assert(N > 0, "inline capacity must be positive");

public:
    QoStringBuffer() noexcept { chars = _Init(); }
    QoStringBuffer(const char16_t* text) : QoStringBuffer() { *this = text; }
    QoStringBuffer(const QoString& other) : QoStringBuffer() { Assign(other.c_str(), other.GetLength()); }
    QoStringBuffer(const QoStringBuffer& other) : QoStringBuffer()
    {
        Assign(other.c_str(), other.GetLength());
    }
    QoStringBuffer& operator=(const QoStringBuffer& other)
    {
        QoString::operator=(other);
        return *this;
    }
    using QoString::operator=;

private:
    char16_t* _Init() noexcept
    {
        int32_t length = 0;
        int32_t capacity = N;
        uint16_t flags = FlagHasInlineBuffer | FlagNotOwned;
        __builtin_memcpy(storage, &length, 4);
        __builtin_memcpy(storage + 4, &capacity, 4);
        __builtin_memcpy(storage + 8, &flags, 2);
        storage[10] = 0;
        storage[11] = 0;
        return reinterpret_cast<char16_t*>(storage + 10);
    }
    // Header (10 bytes) followed by N + 1 characters; it directly follows the pointer.
    alignas(2) unsigned char storage[10 + 2 * (N + 1)];
};

// Test seam: on the calling thread, the string classes' allocation fails (with their out-of-memory
// error) once allocationsBeforeFailure more allocations have succeeded; a negative count switches
// it off.
void QoSetStringAllocationFault(long long allocationsBeforeFailure);

// Writes the UTF-8 form of the text; used by test output and the std streams at the boundary.
std::ostream& operator<<(std::ostream& os, const QoString& s);

// The 8-bit twin: only its empty record and the start-up check are used by the program.
class QoStringA
{
public:
    struct TNullRecord
    {
        unsigned char header[10];
        char terminator;
    };
    static TNullRecord TNullData;
};

// Lazy concatenation (operator+) lives in its own header but is part of the string's interface.
#include "Libs/qocore/QoStringConcat.h"
