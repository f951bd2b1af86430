// The kinds of book, as the catalogue XML ("book_format"), the transfer
// records and the site's requests number them, and their names. The engine,
// the site client and the shell all compare these names, never the numbers.
#pragma once

#include <string>

enum BookKind
{
    BOOK_BLOG = 1,
    BOOK_JAR = 2,
    BOOK_UMD = 3,
    BOOK_CHM = 4,
    BOOK_PDF = 5,
    BOOK_HTML = 6,
    BOOK_WORD = 7,
    BOOK_TXT = 8,
    BOOK_DIRECT_UPLOAD = 9,
    BOOK_OTHER_UPLOAD = 20,
    BOOK_NONE = 21,
};

// True for the kinds a book can be made as (BOOK_BLOG .. BOOK_DIRECT_UPLOAD).
inline bool IsMadeBookKind(int kind)
{
    return kind >= BOOK_BLOG && kind <= BOOK_DIRECT_UPLOAD;
}

// The windows list the made kinds in this order, BOOK_BLOG first (the
// wizard's kind radios and format list): a kind's place in such a list, -1
// for a kind that is not in it.
inline int BookKindIndex(int kind)
{
    return IsMadeBookKind(kind) ? kind - BOOK_BLOG : -1;
}

// The kind at a place in that list; 0 for no place (-1: nothing chosen).
inline int BookKindAt(int index)
{
    return index >= 0 && index <= BOOK_DIRECT_UPLOAD - BOOK_BLOG ? BOOK_BLOG + index : 0;
}

// The name a transfer record and the upload list carry ("Blog", "JAR", ...,
// "直接上传"); empty for any other number.
inline std::wstring BookKindName(int kind)
{
    static const wchar_t* const kNames[] = {L"Blog", L"JAR",  L"UMD", L"CHM",     L"PDF",
                                            L"HTML", L"Word", L"TXT", L"直接上传"};
    return IsMadeBookKind(kind) ? kNames[BookKindIndex(kind)] : L"";
}

// The kind a record's name stands for; 0 for a name that is none of them.
inline int BookKindOfName(const std::wstring& name)
{
    for (int kind = BOOK_BLOG; kind <= BOOK_DIRECT_UPLOAD; ++kind)
        if (name == BookKindName(kind))
            return kind;
    return 0;
}

// The name the windows show ("BLOG", "JAR", ..., "直接上传"); empty for any
// other number.
inline std::wstring BookKindLabel(int kind)
{
    return kind == BOOK_BLOG ? std::wstring(L"BLOG") : BookKindName(kind);
}

// The extension of a book of this kind made as one file ("jar", "umd", ...;
// the Blog and HTML books are archives, "zip"); "" for the direct upload and
// any other number.
inline std::wstring BookKindExtension(int kind)
{
    static const wchar_t* const kExtensions[] = {L"zip", L"jar", L"umd", L"chm", L"pdf",
                                                 L"zip", L"doc", L"txt", L""};
    return IsMadeBookKind(kind) ? kExtensions[BookKindIndex(kind)] : L"";
}

// The kind an uploaded file is by its extension (lower case): the kind whose
// own extension it is, and an HTML book for "htm" and "html"; 0 for any other,
// "zip" among them (a Blog and an HTML book alike).
inline int BookKindOfExtension(const std::wstring& ext)
{
    if (ext == L"htm" || ext == L"html")
        return BOOK_HTML;
    for (int kind = BOOK_BLOG; kind <= BOOK_DIRECT_UPLOAD; ++kind)
        if (!ext.empty() && ext != L"zip" && ext == BookKindExtension(kind))
            return kind;
    return 0;
}
