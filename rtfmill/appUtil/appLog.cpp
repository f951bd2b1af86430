/*
 * Turns the arguments of the logging macros into one line on standard error. The templates in the
 * header pick an append function by value type and take each value's name from the stringified
 * argument list, moving one shared cursor through it; the finished pairs then go out in a single
 * call.
 */
#include "appUtil/appLog.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

int appLog(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vfprintf(stderr, format, ap);
    va_end(ap);
    fflush(stderr);
    return n;
}

namespace applog_detail
{
void appendValue(std::string& out, long value)
{
    out += std::to_string(value);
}

void appendValue(std::string& out, unsigned long value)
{
    out += std::to_string(value);
}

void appendValue(std::string& out, double value)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%g", value);
    out += buf;
}

void appendValue(std::string& out, const char* value)
{
    if (!value)
    {
        out += "0x0";
        return;
    }
    out += '"';
    out += value;
    out += '"';
}

void appendPointer(std::string& out, const void* value)
{
    char buf[32];
    snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(value)));
    out += buf;
}

// Takes the byte as 0 to 255, since isprint is undefined for other negative values. 'A' gives
// "0x41=A"; a newline gives "0x0a" and a blank, so the log entry stays on one line.
void appendCharacter(std::string& out, int value)
{
    char buf[16];
    bool printable = value >= 0 && value < 128 && isprint(value);
    snprintf(buf, sizeof buf, "0x%02x=%c", static_cast<unsigned>(value) & 0xffu,
             printable ? value : ' ');
    out += buf;
}

// Leaves the cursor on the comma that ended the name; the next call skips it. From "f(a, b), c"
// the first call takes "f(a, b)", as the inner comma is at depth 1, and the second "c".
std::string nextName(const char*& names)
{
    while (*names == ' ' || *names == ',')
        names++;
    const char* start = names;
    int depth = 0;
    bool quoted = false;
    for (; *names; names++)
    {
        char c = *names;
        if (quoted)
        {
            // Steps over an escaped character, so that \" does not end the literal.
            if (c == '\\' && names[1])
                names++;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '(' || c == '[' || c == '{')
            depth++;
        else if (c == ')' || c == ']' || c == '}')
            depth--;
        else if (c == ',' && depth == 0)
            break;
    }
    const char* end = names;
    while (end > start && end[-1] == ' ')
        end--;
    return std::string(start, end);
}

// The source path as the module's folder and file name, so that a line says
// which module failed without the build machine's folders.
static const char* shortPath(const char* file)
{
    // "/src/appUtil/appLog.cpp" becomes "appUtil/appLog.cpp". The result points into the given
    // path, and a path without a slash is returned whole.
    const char* last = strrchr(file, '/');
    if (!last)
        return file;
    const char* p = last;
    while (p > file && p[-1] != '/')
        p--;
    return p;
}

void writeLine(const char* file, int line, const std::string& pairs)
{
    appLog("%s(%3d) %s\n", shortPath(file), line, pairs.c_str());
}
} // namespace applog_detail
