#pragma once

// Location texts for showing: a password written into a location ("ftp://user:secret@host/x") must
// never reach a message line or an error text, while the full text still serves the connection.

class QoString;

// The password of the authority is replaced by "***" ("ftp://user:***@host/x"). Texts without an
// authority, without user information or with an empty password stay as they are.
void MaskLocationPassword(QoString& text);

// The text that stands for a masked password.
extern const char16_t psz_MaskedPassword[];
