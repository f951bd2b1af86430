// The password vault's key file: whatever stands in its place that is not a
// private key of the right size is replaced by a new key, so the password is
// asked for again instead of silently never being remembered.
#include "folivo/shell/PasswordVault.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

TEST(PasswordVault, ABadKeyFileIsReplacedAndTheOldValueReadsAsEmpty)
{
    const std::filesystem::path dir = FreshTestDir("vault");
    const std::filesystem::path key = dir / "config" / "password.key";
    struct Case
    {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"missing", [&] { std::filesystem::remove(key); }},
        {"too short", [&] { std::filesystem::resize_file(key, 16); }},
        {"too long", [&] { std::filesystem::resize_file(key, 33); }},
        {"empty", [&] { std::filesystem::resize_file(key, 0); }},
        {"readable by others", [&] { chmod(key.c_str(), 0644); }},
        {"a link to another file",
         [&]
         {
             WriteFile(dir / "other", std::string(32, 'k'));
             chmod((dir / "other").c_str(), 0600);
             std::filesystem::remove(key);
             std::filesystem::create_symlink(dir / "other", key);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        folivo::CPasswordVault vault(key);
        const std::wstring old = vault.Protect(L"旧密码");
        ASSERT_FALSE(old.empty());
        ASSERT_EQ(vault.Unprotect(old), L"旧密码");

        c.damage();
        EXPECT_EQ(vault.Unprotect(old), L"") << "a damaged key opens nothing";
        const std::wstring fresh = vault.Protect(L"新密码");
        ASSERT_FALSE(fresh.empty()) << "a new key is made";
        EXPECT_EQ(vault.Unprotect(fresh), L"新密码");
        EXPECT_EQ(vault.Unprotect(old), L"");

        struct stat st;
        ASSERT_EQ(lstat(key.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 32);
    }
    // The file a link pointed at is left alone.
    EXPECT_EQ(std::filesystem::file_size(dir / "other"), 32u);
}

} // namespace
