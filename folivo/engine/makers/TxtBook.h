// The TXT book: every entry's page as plain text, after a head with the
// book's information and the site's notice, in the chosen encoding. The book
// is written in the staging folder txt_temp and put at the target only when
// it is whole.
//
// Thread rules: the UI thread, like the page jobs it runs.
#pragma once

#include <list>
#include <string>

class IPageJobs;
class IUserMessages;

namespace makers
{

struct TxtBookHead
{
    std::wstring bookName;
    std::wstring author;
    std::wstring uploader; // empty: the default uploader
    std::wstring remark;
    std::wstring siteAddress; // the site the book's notice names
};

class CTxtBook
{
public:
    // `programDir`: the program folder, where txt_temp is.
    CTxtBook(std::wstring programDir, IPageJobs& pages, IUserMessages& messages);

    // The book at `target` from the "title|page|..." lines of `pages` (the
    // list is consumed); encoding index 0 ANSI, 1 UTF-8, 2 Unicode; with
    // `titles` each chapter's title goes before its text. false, with the
    // previous file kept and a message, when it could not be written.
    bool Make(std::list<std::wstring>& pages, const TxtBookHead& head, const std::wstring& target,
              int encoding, bool titles);

private:
    std::wstring m_programDir;
    IPageJobs& m_pages;
    IUserMessages& m_messages;
};

} // namespace makers
