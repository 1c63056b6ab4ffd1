#pragma once

// The stored text of a password in the XML and flat-text forms: each 4-byte block of the password's
// bytes as six characters of a private alphabet, blocks joined by "-"; the last byte of the last
// block carries the length. It hides a password from a glance, nothing more.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"

class QoPasswordTextCodec
{
public:
    QoString EncodeStoredPassword(const uint8_t* bytes, size_t length) const;
    // False when the text is not a stored password.
    bool DecodeStoredPassword(const char16_t* text, std::vector<uint8_t>& bytes) const;
};

// False, with nothing written, when the password holds a character above U+00FF.
bool EncodePasswordText(const QoString& password, QoString& encoded);
// 0, or 12 with the member untouched when the text cannot be decoded.
int DecodePasswordText(QoString& member, const char16_t* stored);

// The flat-text form lives only in memory and must tell every two passwords apart: a password the
// stored text cannot carry is encoded from its UTF-16 units, two bytes each, behind a '*'.
QoString EncodeFlatPasswordText(const QoString& password);
// As DecodePasswordText, for both texts EncodeFlatPasswordText makes.
int DecodeFlatPasswordText(QoString& member, const char16_t* stored);
