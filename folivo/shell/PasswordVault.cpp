/*
 * Seals a password under a key held in a file and opens it again. Protect and Unprotect both get
 * the key from LoadKey, but only Protect lets it create or replace the file, so opening a stored
 * value never changes the disk. The sealed bytes are laid out as nonce, MAC and ciphertext before
 * Base64. Failures in both directions come back as an empty text.
 */
#include "folivo/shell/PasswordVault.h"

#include "platform/codepage/CodePage.h"
#include "platform/text/Base64.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivo
{

namespace
{
// One lock for all vaults in the process. It is held from the first open to the finished write, so
// two threads cannot both find the file missing and make different keys.
std::mutex g_keyLock;

bool ReadExactly(int fd, unsigned char* buf, size_t n)
{
    size_t got = 0;
    while (got < n)
    {
        // read may deliver fewer bytes than asked or be interrupted by a signal, hence the loop; 0
        // before n bytes means the file is too short.
        ssize_t k = read(fd, buf + got, n - got);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        got += static_cast<size_t>(k);
    }
    // A longer file is not one of our key files.
    unsigned char extra;
    return read(fd, &extra, 1) == 0;
}
} // namespace

std::filesystem::path DefaultPasswordKeyFile()
{
    std::filesystem::path base;
    const char* config = getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, as if the variable were unset.
    if (config && *config == '/')
        base = config;
    else if (const char* home = getenv("HOME"))
        base = std::filesystem::path(home) / ".config";
    else
        base = "/nonexistent";
    return base / "Folivo" / "password.key";
}

CPasswordVault::CPasswordVault(std::filesystem::path keyFile) : m_keyFile(std::move(keyFile))
{
    // sodium_init returns 1 when it has already run, so only a negative result is a failure and
    // further vaults can be constructed.
    if (sodium_init() < 0)
        abort(); // no safe random source: nothing can be protected
}

// key must have room for crypto_secretbox_KEYBYTES bytes and is usable only when the result is
// true.
bool CPasswordVault::LoadKey(unsigned char* key, bool create) const
{
    std::lock_guard<std::mutex> lock(g_keyLock);
    int fd = open(m_keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Saved at once, since later calls may overwrite errno.
    const int openError = errno;
    if (fd >= 0)
    {
        struct stat st;
        // The checks use the open descriptor, so the file examined is the one read. Mode 0600
        // passes; 0640 fails because 0640 & 077 is 040.
        bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
                  (st.st_mode & 077) == 0 && ReadExactly(fd, key, crypto_secretbox_KEYBYTES);
        close(fd);
        if (ok || !create)
            return ok;
        // A key file of the wrong size, mode or owner is no key of ours (and
        // one that others could read is no secret): it is replaced, so the
        // password sealed under it reads as empty and is asked for again,
        // rather than nothing ever being remembered.
        sodium_memzero(key, crypto_secretbox_KEYBYTES);
        if (unlink(m_keyFile.c_str()) != 0)
            return false;
    }
    else if (!create)
        return false;
    else if (openError == ELOOP)
    {
        // A link in place of the key file: replaced, never followed.
        if (unlink(m_keyFile.c_str()) != 0)
            return false;
    }
    else if (openError != ENOENT)
        return false;

    std::error_code ec;
    std::filesystem::create_directories(m_keyFile.parent_path(), ec);
    chmod(m_keyFile.parent_path().c_str(), 0700);
    // O_EXCL makes this fail if another process has created the file meanwhile, so its key is not
    // overwritten.
    fd = open(m_keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    crypto_secretbox_keygen(key);
    // The key counts only once it is wholly written and synced; otherwise a password could be
    // sealed under a key that is lost. A partial file is removed.
    bool ok = write(fd, key, crypto_secretbox_KEYBYTES) ==
                  static_cast<ssize_t>(crypto_secretbox_KEYBYTES) &&
              fsync(fd) == 0;
    close(fd);
    if (!ok)
        unlink(m_keyFile.c_str());
    return ok;
}

std::wstring CPasswordVault::Protect(const std::wstring& password) const
{
    if (password.empty())
        return std::wstring();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, true))
        return std::wstring();
    const std::string clear = plat::WideToUtf8(password);
    // Eight ASCII characters give 24 + 16 + 8 = 48 bytes, which become 64 Base64 characters.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   clear.size());
    // A fresh nonce for each call, as one must not repeat under the same key; the same password
    // therefore gives a different text each time.
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(),
                          box.data(), key);
    sodium_memzero(key, sizeof key);

    return plat::Utf8ToWide(
        plat::Base64Encode(std::string_view(reinterpret_cast<const char*>(box.data()), box.size())));
}

std::wstring CPasswordVault::Unprotect(const std::wstring& stored) const
{
    if (stored.empty())
        return std::wstring();
    const std::optional<std::string> decoded = plat::Base64Decode(plat::WideToUtf8(stored));
    // Without this check the two size subtractions below could wrap around.
    if (!decoded || decoded->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::wstring();
    const std::vector<unsigned char> box(decoded->begin(), decoded->end());
    const size_t boxLen = box.size();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, false))
        return std::wstring();
    const size_t sealedLen = boxLen - crypto_secretbox_NONCEBYTES;
    std::vector<unsigned char> clear(sealedLen - crypto_secretbox_MACBYTES);
    // The MAC is verified here, so changed bytes or another key give a non-zero result.
    int rc = crypto_secretbox_open_easy(clear.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                        sealedLen, box.data(), key);
    sodium_memzero(key, sizeof key);
    if (rc != 0)
        return std::wstring();
    std::string utf8(clear.begin(), clear.end());
    sodium_memzero(clear.data(), clear.size());
    return plat::Utf8ToWide(utf8);
}

} // namespace folivo
