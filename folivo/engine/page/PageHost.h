// What the page processor needs of the book engine: the program folder, unique
// numbers for picture names, and the page and text writers. The engine
// implements it; CDefaultPageHost writes the files itself (tests, tools).
//
// Thread rules: a host is called on the processor's thread only.
#pragma once

#include <atomic>
#include <string>

// Encoding codes of the writers: 0 ANSI (GBK), 1 UTF-16LE with byte-order mark,
// 3 UTF-8 (no mark on a write; an append to a new or empty file writes one).
enum PageEncoding
{
    kPageEncodingAnsi = 0,
    kPageEncodingUtf16Le = 1,
    kPageEncodingUtf8 = 3,
};

class CPageHost
{
public:
    virtual ~CPageHost() = default;
    // The program folder: absolute, without a trailing separator.
    virtual std::wstring GetAppDir() = 0;
    // A number never given twice in this process (seconds since 1970 plus a
    // counter).
    virtual long long NextUniqueNumber() = 0;
    // `path` is absolute. The text of an ANSI write holds only characters that
    // GBK can hold (the page writer makes references of the others).
    virtual bool WriteTextFile(const std::wstring& text, const std::wstring& path,
                               int encoding) = 0;
    // mode 1: append at the end (the only mode the page jobs use).
    virtual bool AppendTextFile(const std::wstring& text, const std::wstring& path, int encoding,
                                int mode) = 0;
    // A page that goes on as it is: `bytes` written to `path` (absolute), its
    // folder made when missing.
    virtual bool WriteFileBytes(const std::string& bytes, const std::wstring& path);
};

class CDefaultPageHost : public CPageHost
{
public:
    // An empty `appDir` means plat::ProgramDir().
    explicit CDefaultPageHost(std::wstring appDir = L"");

    std::wstring GetAppDir() override { return m_appDir; }
    long long NextUniqueNumber() override;
    bool WriteTextFile(const std::wstring& text, const std::wstring& path, int encoding) override;
    bool AppendTextFile(const std::wstring& text, const std::wstring& path, int encoding,
                        int mode) override;

private:
    std::wstring m_appDir;
    std::atomic<long long> m_counter{0};
};
