/*
 * Finds a name's extension and makes file names absolute. A name that begins with a slash is
 * copied as it stands; others are joined to the base, and a relative base in turn to the working
 * directory. The path is built in a string and reaches the caller's buffer only if it fits with
 * its terminator.
 */
#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"

#include <cstring>
#include <string>

const char* utilFileExtension(const char* fileName)
{
    // Only the part after the last slash counts: a.b/c has no extension, c.tar.gz has gz, and a
    // name ending in a dot has an empty one.
    const char* slash = strrchr(fileName, '/');
    const char* last = slash ? slash + 1 : fileName;
    const char* dot = strrchr(last, '.');
    return dot ? dot + 1 : nullptr;
}

namespace
{
// Appends a relative name, resolving leading "./" and "../" against the text.
void appendRelative(std::string& text, const char* name)
{
    for (;;)
    {
        if (!strncmp(name, "./", 2))
        {
            name += 2;
            continue;
        }
        // The text must end in a slash. For /a/b/ and ../c the search starts before that slash and
        // leaves /a/, giving /a/c.
        if (!strncmp(name, "../", 3) && text.size() > 1)
        {
            size_t slash = text.rfind('/', text.size() - 2);
            if (slash != std::string::npos)
            {
                text.resize(slash + 1);
                name += 3;
                continue;
            }
        }
        break;
    }
    text += name;
}
} // namespace

int utilAbsoluteFileName(char* target, int targetSize, const char* name, int relativeIsFile,
                         const char* base)
{
    std::string result;
    long len = targetSize;
    if (name[0] == '/')
    {
        result = name;
        if (static_cast<long>(result.size()) + 1 > len)
        {
            const char* filename = name;
            APP_LOG(filename, len);
            return -1;
        }
    }
    else
    {
        std::string basePart;
        if (base)
        {
            if (relativeIsFile)
            {
                // Base file docs/a.rtf gives docs/; one without a slash leaves the base empty, so
                // the working directory serves.
                const char* slash = strrchr(base, '/');
                if (slash)
                    basePart.assign(base, slash + 1);
            }
            else
                basePart = std::string(base) + "/";
        }
        if (!basePart.empty() && basePart[0] == '/')
        {
            result = basePart;
            appendRelative(result, name);
        }
        else
        {
            char root[4096];
            int rootLen = appWorkingDirectory(root, sizeof root);
            if (rootLen < 0)
            {
                APP_LOG(rootLen);
                return -1;
            }
            result = root;
            // A working directory of one character is the root, which already ends in a slash.
            if (rootLen > 1)
                result += "/";
            if (!basePart.empty())
                appendRelative(result, basePart.c_str());
            appendRelative(result, name);
        }
        if (static_cast<long>(result.size()) + 1 > len)
        {
            long fileLen = static_cast<long>(strlen(name));
            long relLen = static_cast<long>(basePart.size());
            APP_LOG(relLen, fileLen, len);
            return -1;
        }
    }
    memcpy(target, result.c_str(), result.size() + 1);
    return static_cast<int>(result.size());
}
