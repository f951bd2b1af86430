// Helpers of the converter's tests: RTF text through the reader and the HTML
// writer, running the Rtfmill program in a folder, and the text of a page.
#pragma once

#include "Scrivel/docHtmlWrite.h"
#include "Scrivel/docRtfReader.h"
#include "appUtil/sioMemory.h"
#include "testsupport/TempFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace scriveltest
{
// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller. Binary mode keeps the bytes as stored, which the picture comparisons
// rely on.
inline std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held, which lets a test change html_doc.rtf between two runs in the
// same folder.
inline void writeFile(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Without FOLIVO_TESTDATA the name is taken relative to the current directory.
inline std::filesystem::path testData(const char* name)
{
    const char* dir = getenv("FOLIVO_TESTDATA");
    return std::filesystem::path(dir ? dir : ".") / name;
}

// Reads RTF text; NULL when the reader refuses it.
inline DocBuffer* readRtf(const std::string& rtf, const RtfWideTextHook* wideText = nullptr)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(rtf.data()),
                    static_cast<int>(rtf.size()));
    // The stream is made over mb, so it is closed before mb is cleaned.
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    DocBuffer* bd = docRtfReadFile(sis, 0, wideText);
    sioInputClose(sis);
    memoryBufferClean(&mb);
    return bd;
}

// The page of a document; pictures go to <folder>/imgs.
inline std::string writeHtml(DocBuffer* bd, const std::filesystem::path& folder, int* result)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    std::string name = (folder / "test.html").string();
    *result = docHtmlWriteDocument(sos, bd, name.c_str());
    sioOutputClose(sos);
    // A std::string may not be built from a null pointer, so a buffer that never received bytes
    // gives "" with its size. The string is a copy and outlives the cleaning of mb.
    std::string page(reinterpret_cast<char*>(mb.mbBytes ? mb.mbBytes : (unsigned char*)""),
                     mb.mbSize);
    memoryBufferClean(&mb);
    return page;
}

// RTF to HTML; the page is empty when the reader refused the RTF.
inline std::string rtfToHtml(const std::string& rtf, int* result = nullptr,
                             const std::string& folderName = "page")
{
    // Stays -1 when the reader refuses the RTF, since nothing is then written.
    int res = -1;
    std::string page;
    DocBuffer* bd = readRtf(rtf);
    if (bd)
    {
        page = writeHtml(bd, testfolder::FreshTestDir(folderName), &res);
        docDocumentFree(bd);
    }
    if (result)
        *result = bd ? res : -1;
    return page;
}

// An exitCode of -1 means that the program did not end by itself: fork failed, or a signal or the
// time limit stopped it. 127 also stands for a folder, output file or program that could not be
// opened or started.
struct RunResult
{
    int exitCode;
    std::string out, err;
};

// Runs a program with its arguments in a folder, without a shell, in a
// process group of its own that is ended when it overruns the time limit.
inline RunResult runProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                            int timeLimitSeconds = 120)
{
    RunResult r{-1, {}, {}};
    // Output goes to files, not pipes, so a program that prints a lot cannot block while the
    // parent only polls for its end. Both files are removed at the end, before callers look at the
    // folder.
    std::filesystem::path outFile = cwd / ".stdout", errFile = cwd / ".stderr";
    pid_t pid = fork();
    if (pid == 0)
    {
        // Parent and child both set the group, so it exists whichever runs first; otherwise an
        // early kill(-pid) could find no such group.
        setpgid(0, 0);
        if (chdir(cwd.c_str()))
            _exit(127);
        FILE* o = freopen(outFile.c_str(), "wb", stdout);
        FILE* e = freopen(errFile.c_str(), "wb", stderr);
        if (!o || !e)
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream flushing that
        // the child inherited from the test process.
        _exit(127);
    }
    if (pid < 0)
        return r;
    setpgid(pid, pid);
    int status = 0;
    for (int waited = 0;; waited++)
    {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        // Each round sleeps 50 ms, so 20 rounds make about a second: the default limit of 120
        // gives 2400 rounds.
        if (waited >= timeLimitSeconds * 20)
        {
            // The negative pid addresses the whole group, so helper processes the program started
            // in it end too. The waitpid after it reaps the child, and its status then yields -1.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(50000);
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return r;
}

inline std::string decode(const std::string& bytes, const char* codepage)
{
    iconv_t cd = iconv_open("UTF-8", codepage);
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    // Four bytes is the longest UTF-8 form of a character, so the output of a single-byte code
    // page such as CP1252 always fits.
    std::vector<char> buf(bytes.size() * 4 + 16);
    char* o = buf.data();
    size_t oLeft = buf.size();
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &o, &oLeft) == static_cast<size_t>(-1))
    {
        // iconv stops at the byte it cannot convert, with everything before it already written;
        // that byte is dropped and conversion resumes after it.
        in++;
        inLeft--;
    }
    iconv_close(cd);
    return std::string(buf.data(), o);
}

inline void appendUtf8(std::string& out, unsigned c)
{
    // For example 20013 (0x4E2D) takes the three-byte branch: 0xE0|4, 0x80|0x38 and 0x80|0x2D give
    // E4 B8 AD.
    if (c < 0x80)
        out.push_back(static_cast<char>(c));
    else if (c < 0x800)
        out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    else
        out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

// The text of a page's body as UTF-8: tags dropped, references decoded.
inline std::string pageText(const std::string& page, const char* codepage)
{
    std::string utf8 = decode(page, codepage);
    // Starting at the body keeps the style rules of the head out of the text. A fragment without
    // the tag, such as the notes after the rule, is read whole.
    size_t body = utf8.find("<BODY");
    if (body != std::string::npos)
        utf8 = utf8.substr(body);
    std::string text;
    for (size_t i = 0; i < utf8.size();)
    {
        if (utf8[i] == '<')
        {
            size_t e = utf8.find('>', i);
            // A tag that is never closed ends the text.
            i = e == std::string::npos ? utf8.size() : e + 1;
            continue;
        }
        if (utf8[i] == '&')
        {
            size_t e = utf8.find(';', i);
            // The name without & and ;, so "&#20013;" gives "#20013", whose digits are read as
            // decimal. A name not listed here adds nothing.
            std::string ent = utf8.substr(i + 1, e - i - 1);
            if (ent == "amp") text += '&';
            else if (ent == "lt") text += '<';
            else if (ent == "gt") text += '>';
            else if (ent == "quot") text += '"';
            else if (ent == "nbsp") text += ' ';
            else if (!ent.empty() && ent[0] == '#')
                appendUtf8(text, static_cast<unsigned>(strtoul(ent.c_str() + 1, nullptr, 10)));
            i = e + 1;
            continue;
        }
        text += utf8[i++];
    }
    return text;
}

// Text without any blank, line end or byte-order mark.
inline std::string withoutBlanks(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++)
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // The UTF-8 form of a no-break space. Both bytes are tested together because 0xA0 alone
        // can be part of another character; the extra step skips the second one.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0)
        {
            i++;
            continue;
        }
        if (c == 0xEF && s.compare(i, 3, "\xEF\xBB\xBF") == 0)
        {
            i += 2;
            continue;
        }
        out += s[i];
    }
    return out;
}

// The search resumes one byte after each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
inline int count(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        n++;
    return n;
}
} // namespace scriveltest
