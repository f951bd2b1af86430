// Per-user protection of the remembered login password.
//
// The password is sealed with libsodium's secretbox (XSalsa20-Poly1305) under
// a random key kept in a per-user key file of mode 0600, and stored as Base64
// text of nonce and sealed bytes. A value that does not open (written in the
// clear by someone else, tampered with, or sealed under another key) reads as
// empty. The clear text is never stored. A key file of the wrong size, mode
// or owner (or a link in its place) is replaced by a new key when a password
// is next protected: the old value then reads as empty and the user is asked
// again.
//
// Thread rules: any thread; calls on one key file are serialised.
#pragma once

#include <filesystem>
#include <string>

namespace folivo
{

// $XDG_CONFIG_HOME/Folivo/password.key (~/.config when the variable is unset).
std::filesystem::path DefaultPasswordKeyFile();

class CPasswordVault
{
public:
    explicit CPasswordVault(std::filesystem::path keyFile = DefaultPasswordKeyFile());

    // The Base64 text to store, or an empty text when no key can be made (then
    // nothing is remembered). An empty password gives an empty text.
    std::wstring Protect(const std::wstring& password) const;
    // The password, or an empty text when the value does not open.
    std::wstring Unprotect(const std::wstring& stored) const;

private:
    bool LoadKey(unsigned char* key, bool create) const;

    std::filesystem::path m_keyFile;
};

} // namespace folivo
