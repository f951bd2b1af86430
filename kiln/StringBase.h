// CStringBase<T>: the string template that Kiln and Folivo pass between each
// other (CStringBase<wchar_t> for wide text, CStringBase<char> for bytes), with
// growth rules that keep appending linear and assignment exact.
//
// Wide strings hold one code point per element (wchar_t is 32-bit here).
// The buffer always ends with a zero after `length` characters; a string may
// hold zero characters inside its length, and the character searches, the
// comparison and the trims stop at the first one.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <type_traits>

// Each object owns its own buffer and shares it with no other. After construction m_chars is not
// null, which lets the methods read m_chars[0] without a check.
template <class T>
class CStringBase
{
    static_assert(std::is_same_v<T, char> || std::is_same_v<T, wchar_t>);

public:
    CStringBase() { ResizeBuffer(15); }
    // Null counts as an empty text. The buffer fits exactly, so the first append after this has to
    // grow it.
    CStringBase(const T* text)
    {
        int len = TextLength(text);
        ResizeBuffer(len);
        CopyChars(m_chars, text, len);
        m_length = len;
        m_chars[len] = 0;
    }
    // Takes the length as given and does not look for a terminator, so zero characters inside the
    // text are kept.
    CStringBase(const T* text, int len)
    {
        ResizeBuffer(len);
        CopyChars(m_chars, text, len);
        m_length = len;
        m_chars[len] = 0;
    }
    CStringBase(const std::basic_string<T>& s) : CStringBase(s.data(), static_cast<int>(s.size())) {}
    CStringBase(const CStringBase& s)
    {
        ResizeBuffer(s.m_length);
        CopyChars(m_chars, s.m_chars, s.m_length + 1);
        m_length = s.m_length;
    }
    CStringBase(CStringBase&& s) noexcept : m_chars(s.m_chars), m_length(s.m_length), m_capacity(s.m_capacity)
    {
        s.m_chars = nullptr;
        s.m_length = 0;
        s.m_capacity = 0;
        // Gives the source a one-element buffer with just the terminator, so it remains a usable
        // empty string.
        s.ResizeBuffer(0);
    }
    ~CStringBase() { delete[] m_chars; }

    CStringBase& operator=(const T* text)
    {
        int len = TextLength(text);
        // A text inside our own buffer is copied out first, because emptying and resizing would
        // destroy it before the copy.
        if (text >= m_chars && text < m_chars + m_capacity)
            return *this = CStringBase(text, len); // assigning a piece of ourselves
        // ResizeBuffer carries over m_length + 1 characters. Emptying first cuts that to the
        // terminator, which fits even when the new buffer is smaller than the old text.
        Empty();
        ResizeBuffer(len);
        CopyChars(m_chars, text, len);
        m_length = len;
        m_chars[len] = 0;
        return *this;
    }
    CStringBase& operator=(const CStringBase& s)
    {
        if (&s == this)
            return *this;
        Empty();
        ResizeBuffer(s.m_length);
        CopyChars(m_chars, s.m_chars, s.m_length + 1);
        m_length = s.m_length;
        return *this;
    }
    CStringBase& operator=(CStringBase&& s) noexcept
    {
        if (&s != this)
        {
            // The old buffer passes to s, whose destructor frees it; s holds our former text until
            // then.
            std::swap(m_chars, s.m_chars);
            std::swap(m_length, s.m_length);
            std::swap(m_capacity, s.m_capacity);
        }
        return *this;
    }

    int Length() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    // Counts elements with the one for the terminator: a default string reports 16 and has room
    // for 15 characters.
    int Capacity() const { return m_capacity; }
    void Empty()
    {
        m_length = 0;
        m_chars[0] = 0;
    }

    // The pointer lasts only until a change that replaces the buffer, such as an append that grows
    // it or an assignment of another length.
    operator const T*() const { return m_chars; }
    const T* Ptr() const { return m_chars; }
    T operator[](int index) const { return m_chars[index]; }
    T& operator[](int index) { return m_chars[index]; }
    std::basic_string<T> Std() const { return std::basic_string<T>(m_chars, m_length); }

    // Room for n characters and the terminator.
    T* GetBuffer(int n)
    {
        if (n >= m_capacity)
            ResizeBuffer(n + 1);
        return m_chars;
    }
    // Ends a direct write into the buffer from GetBuffer. n must be below the capacity, since the
    // terminator is written at m_chars[n].
    void ReleaseBuffer(int n)
    {
        m_chars[n] = 0;
        m_length = n;
    }
    // Takes the length up to the first zero character.
    void ReleaseBuffer() { ReleaseBuffer(TextLength(m_chars)); }

    CStringBase& operator+=(T c)
    {
        GrowBuffer(1);
        m_chars[m_length] = c;
        m_length++;
        m_chars[m_length] = 0;
        return *this;
    }
    CStringBase& operator+=(const T* text) { return Append(text, TextLength(text)); }
    CStringBase& operator+=(const CStringBase& s) { return Append(s.m_chars, s.m_length); }

    int Compare(const CStringBase& s) const { return CompareTexts(m_chars, s.m_chars); }
    int Compare(const T* text) const { return CompareTexts(m_chars, text); }

    // start must lie within 0 to the length. A search for the zero character itself gives -1, as
    // the loop ends on it.
    int Find(T c, int start = 0) const
    {
        for (const T* p = m_chars + start; *p != 0; ++p)
            if (*p == c)
                return static_cast<int>(p - m_chars);
        return -1;
    }
    int Find(const CStringBase& s, int start = 0) const { return Find(s.m_chars, s.m_length, start); }
    int Find(const T* text, int start = 0) const { return Find(text, TextLength(text), start); }
    int ReverseFind(T c) const
    {
        if (m_length == 0)
            return -1;
        int last = -1;
        for (const T* p = m_chars; *p != 0; ++p)
            if (*p == c)
                last = static_cast<int>(p - m_chars);
        return last;
    }

    // start must not exceed the length. A count that runs over is cut: on 5 characters, Mid(3, 10)
    // takes 2.
    CStringBase Mid(int start, int count) const
    {
        if (start + count > m_length)
            count = m_length - start;
        if (start == 0 && count == m_length)
            return *this;
        return CStringBase(m_chars + start, count);
    }
    CStringBase Mid(int start) const { return Mid(start, m_length - start); }
    CStringBase Left(int count) const { return Mid(0, count); }
    CStringBase Right(int count) const
    {
        if (count > m_length)
            count = m_length;
        return Mid(m_length - count, count);
    }

    int Delete(int index, int count = 1)
    {
        if (index + count > m_length)
            count = m_length - index;
        if (count > 0)
        {
            // The extra 1 moves the terminator along. Deleting 2 at index 1 of "abcdef" moves 4
            // elements, "def" and the zero, and leaves "adef".
            MoveChars(m_chars + index, m_chars + index + count, m_length - index - count + 1);
            m_length -= count;
        }
        return m_length;
    }

    // An index past the end appends. Returns the new length.
    int Insert(int index, const CStringBase& s)
    {
        if (index > m_length)
            index = m_length;
        int n = s.m_length;
        if (n == 0)
            return m_length;
        // Inserting a string into itself needs a copy, because opening the gap may free the source
        // buffer and shifts its characters.
        if (&s == this)
            return Insert(index, CStringBase(s));
        OpenGap(index, n);
        CopyChars(m_chars + index, s.m_chars, n);
        m_length += n;
        return m_length;
    }
    int Insert(int index, T c) { return Insert(index, CStringBase(&c, 1)); }

    int Replace(const CStringBase& oldText, const CStringBase& newText)
    {
        // An empty oldText would match at every position, so it is refused here. Returns the
        // number of replacements.
        if (oldText.IsEmpty() || oldText.Compare(newText) == 0 || IsEmpty())
            return 0;
        int pos = 0;
        int count = 0;
        do
        {
            int i = Find(oldText, pos);
            if (i < 0)
                break;
            Delete(i, oldText.Length());
            Insert(i, newText);
            // Continues behind the inserted text, so a newText that contains oldText is not
            // matched again. Replacing "-" by "--" in "a-b-" sets pos to 3, then 6, and ends with
            // "a--b--" and a count of 2.
            pos = i + newText.Length();
            count++;
        } while (pos < m_length);
        return count;
    }
    int Replace(T oldChar, T newChar)
    {
        if (oldChar == newChar)
            return 0;
        int count = 0;
        for (int i = 0; i < m_length; i++)
            if (m_chars[i] == oldChar)
            {
                m_chars[i] = newChar;
                count++;
            }
        return count;
    }

    void TrimLeft(const CStringBase& set)
    {
        int p = 0;
        while (p < m_length && m_chars[p] != 0 && set.Find(m_chars[p]) >= 0)
            p++;
        if (p >= 1)
            Delete(0, p);
    }
    // Scans forward once, with runStart at the beginning of the current unbroken run of set
    // characters. In "a b  " it is 1, is reset at b, then becomes 3, and the last 2 characters go.
    void TrimRight(const CStringBase& set)
    {
        int runStart = -1;
        int i = 0;
        for (; i < m_length && m_chars[i] != 0; i++)
        {
            if (set.Find(m_chars[i]) >= 0)
            {
                if (runStart < 0)
                    runStart = i;
            }
            else
                runStart = -1;
        }
        if (runStart >= 0)
            Delete(runStart, m_length - runStart);
    }
    void TrimLeft() { TrimLeft(DefaultTrimSet()); }
    void TrimRight() { TrimRight(DefaultTrimSet()); }
    // Trimming the right end first leaves fewer characters for TrimLeft to shift.
    void Trim()
    {
        TrimRight();
        TrimLeft();
    }

    void MakeUpper()
    {
        for (int i = 0; i < m_length; i++)
            m_chars[i] = ToUpper(m_chars[i]);
    }
    void MakeLower()
    {
        for (int i = 0; i < m_length; i++)
            m_chars[i] = ToLower(m_chars[i]);
    }

    static int TextLength(const T* text)
    {
        if (!text)
            return 0;
        const T* p = text;
        while (*p)
            ++p;
        return static_cast<int>(p - text);
    }

private:
    // Holds blank, line feed and tab but no carriage return, so a text ending in CR LF loses only
    // the LF.
    static CStringBase DefaultTrimSet()
    {
        const T set[] = {T(' '), T('\n'), T('\t'), T(0)};
        return CStringBase(set);
    }
    // Wide characters follow the C locale through towupper. Narrow ones change only for a to z, so
    // the bytes of multi-byte UTF-8 characters pass unaltered. ToLower works the same way.
    static T ToUpper(T c)
    {
        if constexpr (std::is_same_v<T, wchar_t>)
            return static_cast<wchar_t>(std::towupper(c));
        else
            return (c >= 'a' && c <= 'z') ? T(c - 'a' + 'A') : c;
    }
    static T ToLower(T c)
    {
        if constexpr (std::is_same_v<T, wchar_t>)
            return static_cast<wchar_t>(std::towlower(c));
        else
            return (c >= 'A' && c <= 'Z') ? T(c - 'A' + 'a') : c;
    }
    using Unsigned = std::make_unsigned_t<T>;
    // Compares as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed. A
    // text that is a prefix of the other sorts first, since its zero is the smaller value.
    static int CompareTexts(const T* a, const T* b)
    {
        for (;; ++a, ++b)
        {
            if (*a != *b)
                return static_cast<Unsigned>(*a) < static_cast<Unsigned>(*b) ? -1 : 1;
            if (*a == 0)
                return 0;
        }
    }
    // The ranges must not overlap; MoveChars is for shifts within one buffer. The test on n also
    // keeps a null source of length 0 away from memcpy.
    static void CopyChars(T* dst, const T* src, int n)
    {
        if (n > 0)
            std::memcpy(dst, src, n * sizeof(T));
    }
    static void MoveChars(T* dst, const T* src, int n)
    {
        if (n > 0)
            std::memmove(dst, src, n * sizeof(T));
    }

    // Bounded by m_length instead of a zero, so it also finds matches behind a zero character in
    // the text. An empty pattern matches at start.
    int Find(const T* pattern, int patternLength, int start) const
    {
        if (patternLength == 0)
            return start;
        for (int a = start; a < m_length; a++)
        {
            int k = 0;
            while (k < patternLength && a + k < m_length && m_chars[a + k] == pattern[k])
                k++;
            if (k == patternLength)
                return a;
        }
        return -1;
    }

    CStringBase& Append(const T* text, int n)
    {
        // GrowBuffer may free the block that text points into, so a piece of our own buffer is
        // copied first. This is what makes s += s work.
        if (text >= m_chars && text < m_chars + m_capacity)
            return Append(CStringBase(text, n)); // appending a piece of ourselves
        GrowBuffer(n);
        CopyChars(m_chars + m_length, text, n);
        m_length += n;
        m_chars[m_length] = 0;
        return *this;
    }
    CStringBase& Append(const CStringBase& s) { return Append(s.m_chars, s.m_length); }

    // Allocation of c + 1 elements keeping the text.
    void ResizeBuffer(int c)
    {
        // c must be at least m_length when a buffer exists, because the whole text and its
        // terminator are copied into the new block. A smaller c that still fits shrinks the
        // buffer.
        int wanted = c + 1;
        if (wanted == m_capacity)
            return;
        T* block = new T[wanted];
        if (m_chars)
        {
            CopyChars(block, m_chars, m_length + 1);
            delete[] m_chars;
        }
        else
            block[0] = 0;
        m_chars = block;
        m_capacity = wanted;
    }
    void GrowBuffer(int n)
    {
        int freeSpace = m_capacity - m_length - 1;
        if (n <= freeSpace)
            return;
        // Grows by a step that rises with the size, or by more if the text needs it. With capacity
        // 16 and length 10, 5 elements are free; appending 40 raises delta from 16 to 35, and
        // ResizeBuffer(51) allocates 52.
        int delta = m_capacity > 64 ? m_capacity / 2 : (m_capacity > 8 ? 16 : 4);
        if (freeSpace + delta < n)
            delta = n - freeSpace;
        ResizeBuffer(m_capacity + delta);
    }
    // Moves the tail and its terminator up by n. The gap still has old characters and m_length is
    // unchanged, so Insert must fill the one and raise the other.
    void OpenGap(int index, int n)
    {
        GrowBuffer(n);
        MoveChars(m_chars + index + n, m_chars + index, m_length - index + 1);
    }

    T* m_chars = nullptr;
    int32_t m_length = 0;
    // Allocated elements, terminator included, so m_length is at most m_capacity - 1.
    int32_t m_capacity = 0;
};

template <class T>
CStringBase<T> operator+(const CStringBase<T>& a, const CStringBase<T>& b)
{
    CStringBase<T> r(a);
    r += b;
    return r;
}
// A null a counts as empty, through the constructor from a pointer.
template <class T>
CStringBase<T> operator+(const T* a, const CStringBase<T>& b)
{
    CStringBase<T> r(a);
    r += b;
    return r;
}
template <class T>
CStringBase<T> operator+(const CStringBase<T>& a, const T* b)
{
    CStringBase<T> r(a);
    r += b;
    return r;
}
template <class T>
CStringBase<T> operator+(const CStringBase<T>& a, T c)
{
    CStringBase<T> r(a);
    r += c;
    return r;
}
// Equality follows Compare, which ends at the first zero: two strings that differ only behind an
// embedded zero are equal, even with different lengths.
template <class T>
bool operator==(const CStringBase<T>& a, const CStringBase<T>& b) { return a.Compare(b) == 0; }
template <class T>
bool operator==(const CStringBase<T>& a, const T* b) { return a.Compare(b) == 0; }
template <class T>
bool operator!=(const CStringBase<T>& a, const CStringBase<T>& b) { return a.Compare(b) != 0; }
template <class T>
bool operator!=(const CStringBase<T>& a, const T* b) { return a.Compare(b) != 0; }
template <class T>
bool operator<(const CStringBase<T>& a, const CStringBase<T>& b) { return a.Compare(b) < 0; }

using AString = CStringBase<char>;
using UString = CStringBase<wchar_t>;
