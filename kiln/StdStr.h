// CStdStr<T>: the standard string with the few members Kiln's callers use
// (the HTTP client keeps its status and header texts in it). A narrow string
// can also be made from a string id, given where a text would be: a "text"
// whose address is at most 0xFFFF is the id, and the string is the id's text
// from the string table (StringTable.h) in the ANSI code page.
#pragma once

#include "kiln/StringConvert.h"
#include "kiln/StringTable.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

template <class T>
class CStdStr : public std::basic_string<T>
{
    using Base = std::basic_string<T>;

public:
    CStdStr() = default;
    CStdStr(const CStdStr&) = default;
    CStdStr(const Base& s) : Base(s) {}
    CStdStr(const T* text)
    {
        if constexpr (std::is_same_v<T, char>)
        {
            const uintptr_t value = reinterpret_cast<uintptr_t>(text);
            if (value <= 0xFFFF)
            {
                if (value != 0)
                    LoadString(static_cast<unsigned int>(value));
                return;
            }
        }
        if (text)
            Base::assign(text);
    }
    CStdStr(const T* text, size_t n) : Base(text, n) {}

    CStdStr& operator=(const CStdStr& s)
    {
        if (Base::data() != s.data())
            Base::assign(s);
        return *this;
    }
    CStdStr& operator=(const Base& s)
    {
        if (Base::data() != s.data())
            Base::assign(s);
        return *this;
    }
    CStdStr& operator=(const T* text)
    {
        if (!text)
            Base::clear();
        else if (text >= Base::data() && text < Base::data() + Base::size())
            Base::assign(Base(text)); // a text inside our own characters
        else
            Base::assign(text);
        return *this;
    }
    CStdStr& operator+=(const T* text)
    {
        if (text)
            Base::append(Base(text)); // a copy also covers a text inside ourselves
        return *this;
    }
    CStdStr& operator+=(T c)
    {
        Base::push_back(c);
        return *this;
    }
    CStdStr& operator+=(const Base& s)
    {
        Base::append(s);
        return *this;
    }

    void Empty() { Base::clear(); }
    int Find(const T* text) const
    {
        auto pos = Base::find(text);
        return pos == Base::npos ? -1 : static_cast<int>(pos);
    }
    CStdStr Left(int n) const { return Mid(0, n); }
    CStdStr Mid(int first, int count) const
    {
        if (first < 0)
            first = 0;
        if (count < 0)
            count = 0;
        int size = static_cast<int>(Base::size());
        if (first >= size)
            return CStdStr();
        if (first + count > size)
            count = size - first;
        return CStdStr(Base::substr(first, count));
    }
    CStdStr Mid(int first) const { return Mid(first, static_cast<int>(Base::size()) - first); }
    T* GetBuffer(int n)
    {
        if (static_cast<int>(Base::size()) < n)
            Base::resize(n);
        return Base::data();
    }
    // Narrow only: the text of string id `id`, in the ANSI code page. False
    // (the string unchanged) when the table has no text for the id.
    bool LoadString(unsigned int id)
    {
        static_assert(std::is_same_v<T, char>, "string ids load narrow strings");
        CStringBase<wchar_t> text;
        if (!LoadStringTableText(id, text) || text.Length() == 0)
            return false;
        const CStringBase<char> narrow = ConvertUnicodeToMultiByte(text, 0);
        Base::assign(narrow.Ptr(), static_cast<size_t>(narrow.Length()));
        return true;
    }
    void ReleaseBuffer(int n = -1)
    {
        if (n == -1)
        {
            n = 0;
            while (n < static_cast<int>(Base::size()) && Base::data()[n] != 0)
                n++;
        }
        Base::resize(n);
    }
};
