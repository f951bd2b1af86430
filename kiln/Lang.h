// Language files: numbered user-interface texts in UTF-8, and the general
// reader of text-config entries (name = "value") underneath them.
//
// A language file is an optional UTF-8 byte-order mark, the signature
// ";!@Lang@!UTF-8!" at once, the rest of that line (ignored), then entries
//     <hex id> = "<text>"
// separated by blanks, tabs, line ends or zero bytes; `;` starts a comment up to
// the line end. In a text, \" \\ \n and \t are escapes; a backslash before any
// other byte stays as it is.
//
// Thread rules: no locking. Look-ups on one object may run side by side; Open
// and Clear must not run while another thread reads the object.
#pragma once

#include "kiln/MyVector.h"
#include "kiln/StringBase.h"

#include <cstdint>

class CLangPair
{
public:
    CLangPair() = default;
    CLangPair(uint32_t id, const CStringBase<wchar_t>& text) : m_id(id), m_text(text) {}
    CLangPair(const CLangPair&) = default;
    CLangPair& operator=(const CLangPair&) = default;
    ~CLangPair() = default;

    uint32_t m_id = 0;
    CStringBase<wchar_t> m_text;
};

class CTextConfigPair
{
public:
    CTextConfigPair() = default;
    CTextConfigPair(const CTextConfigPair&) = default;
    CTextConfigPair& operator=(const CTextConfigPair&) = default;
    ~CTextConfigPair() = default;

    CStringBase<wchar_t> m_name;
    CStringBase<wchar_t> m_value;
};

class CLang
{
public:
    CLang() = default;
    CLang(const CLang&) = default;
    CLang& operator=(const CLang&) = default;
    virtual ~CLang() = default;

    // Loads the language file at `path`, replacing the pairs. A relative path is
    // taken against the program folder; `\` and `/` both separate. On any
    // failure the object holds no pairs, so callers fall back on their
    // built-in texts.
    bool Open(const wchar_t* path);
    void Clear() { m_pairs.Clear(); }

    // Index of a pair with `id` in m_pairs, or -1. When a file holds an id
    // twice, which of the two is found is not fixed.
    int FindItem(unsigned int id) const;
    // Returns what FindItem returns and leaves `text` alone: read the text from
    // m_pairs[index]. 0 is a valid index; test the result for being negative.
    int GetMessageW(unsigned int id, CStringBase<wchar_t>& text) const;
    // Copies the text of `id` into `text`; false (text unchanged) when missing.
    bool GetMessage_error(unsigned int id, CStringBase<wchar_t>& text) const;

    // Sorted by id, ascending, after a successful Open.
    CObjectVector<CLangPair> m_pairs;
};

// The reader under CLang::Open, on the file's raw bytes: applies the text-mode
// rules of the files' home platform (CR LF reads as LF, a byte 0x1A ends the
// text), checks the mark and the signature and fills `pairs` sorted by id.
// On failure `pairs` is left empty.
bool ParseLangFile(const CStringBase<char>& fileBytes, CObjectVector<CLangPair>& pairs);

// Empties `pairs`, then appends one pair per entry of `text`, in text order.
// False at the first error; the pairs read before it stay.
bool GetTextConfig(const CStringBase<char>& text, CObjectVector<CTextConfigPair>& pairs);
// Index of the first pair named exactly `name` (case-sensitive), or -1.
int FindTextConfigItem(const CObjectVector<CTextConfigPair>& pairs,
                       const CStringBase<wchar_t>& name);
// The value of the first pair named `name`, or an empty string.
CStringBase<wchar_t> GetTextConfigValue(const CObjectVector<CTextConfigPair>& pairs,
                                        const CStringBase<wchar_t>& name);
