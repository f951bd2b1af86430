// The converter's failure log: one line on standard error per failure, naming
// the source file, the line and the values concerned as name=value pairs.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

// Writes the formatted text to standard error and flushes it; the number of
// characters written.
int appLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace applog_detail
{
void appendValue(std::string& out, long value);
void appendValue(std::string& out, unsigned long value);
void appendValue(std::string& out, double value);
void appendValue(std::string& out, const char* value);
void appendPointer(std::string& out, const void* value);
void appendCharacter(std::string& out, int value);

template <typename T> void appendAny(std::string& out, const T& value)
{
    if constexpr (std::is_same_v<T, char>)
        appendCharacter(out, static_cast<unsigned char>(value));
    else if constexpr (std::is_same_v<T, bool>)
        appendValue(out, static_cast<long>(value));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        appendValue(out, static_cast<long>(value));
    else if constexpr (std::is_integral_v<T>)
        appendValue(out, static_cast<unsigned long>(value));
    else if constexpr (std::is_enum_v<T>)
        appendValue(out, static_cast<long>(value));
    else if constexpr (std::is_floating_point_v<T>)
        appendValue(out, static_cast<double>(value));
    else if constexpr (std::is_convertible_v<T, const char*>)
        appendValue(out, static_cast<const char*>(value));
    else
        appendPointer(out, static_cast<const void*>(value));
}

// Splits the stringified argument list at its top-level commas.
std::string nextName(const char*& names);
void writeLine(const char* file, int line, const std::string& pairs);

inline void appendPairs(std::string&, const char*) {}

template <typename T, typename... Rest>
void appendPairs(std::string& out, const char* names, const T& value, const Rest&... rest)
{
    if (!out.empty())
        out += ' ';
    out += nextName(names);
    out += '=';
    appendAny(out, value);
    appendPairs(out, names, rest...);
}

template <typename... Values>
void logValues(const char* file, int line, const char* names, const Values&... values)
{
    std::string pairs;
    appendPairs(pairs, names, values...);
    writeLine(file, line, pairs);
}
} // namespace applog_detail

// APP_LOG(a, b, ...) logs "file(line) a=<a> b=<b>"; integers print as %ld,
// pointers as 0x%lx, strings quoted (NULL as 0x0), chars as 0x%02x=c, reals as %g.
#define APP_LOG(...) applog_detail::logValues(__FILE__, __LINE__, #__VA_ARGS__, __VA_ARGS__)
// A failure with no value to show.
#define APP_LOG_FAIL() applog_detail::writeLine(__FILE__, __LINE__, "1=1")
// A character logged with its code and, when printable, itself.
#define APP_LOG_CHAR(c)                                                                            \
    applog_detail::logValues(__FILE__, __LINE__, #c, static_cast<char>(c))
