#pragma once

// Existence and read-only tests of a location text through the resolver chain, with the
// process-wide default event handler and default access options.

// 0 unknown, 1 exists, 2 does not exist.
int GetIOLocationStatus(const char16_t* text);
bool IOLocationExists(const char16_t* text);
// 0 unknown, 1 read-only, 2 writable.
int GetIOLocationReadOnlyStatus(const char16_t* text);
bool IsIOLocationReadOnly(const char16_t* text);
