#pragma once

// The program's printf formatter over char16_t text. Format texts keep the meanings that the wide
// printf family has on Windows, for which they were written:
//   %s %ls %ws    char16_t string            %S %hs    narrow string (UTF-8 bytes)
//   %c %lc %wc    char16_t, passed as int     %C %hc    narrow char (a byte above 0x7F is U+FFFD)
//   %d %i %u %o %x %X with the sizes h, hh, l (32 bits, as on Windows), ll, I32, I64,
//                 I (ptrdiff_t/size_t), j, z, t
//   %f %F %e %E %g %G %a %A   double (l and L mean double too); digits from the C library
//   %p            the address as 16 upper-case hexadecimal digits
//   %%            a percent sign
// Flags - + space # 0; width and precision as digits or '*' (a negative '*' width left-justifies,
// a negative '*' precision counts as none). As on Windows, the 0 flag pads strings and characters
// with zeros too. A null string prints "(null)"; the precision of a narrow string counts its bytes.
// %n is refused as an invalid format: a format text never writes to memory.

#include <cstdarg>
#include <cstddef>

enum class QoFormatStatus
{
    Ok,
    Truncated, // the output is longer than the count
    Invalid,   // the format text is not valid (or the output exceeds what an int can count)
};

struct QoFormatResult
{
    QoFormatStatus status;
    size_t length; // units of the complete output, also when truncated; 0 when invalid
};

// Writes at most count units of the output to buffer, followed by a terminator when the output is
// shorter than count. On an invalid format the buffer is left empty (when count > 0).
QoFormatResult QoFormatBounded(char16_t* buffer, size_t count, const char16_t* format, va_list args);

// _vsnwprintf: the number of units written (count itself when the output exactly fills the buffer,
// and then without a terminator), or -1 when the output did not fit or the format is invalid;
// status, when given, tells the two apart.
int QoVsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args,
                 QoFormatStatus* status = nullptr);
int QoSnwprintf(char16_t* buffer, size_t count, const char16_t* format, ...);
