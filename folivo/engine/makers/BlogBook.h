// The blog book and the online-read package. Both are the pages rewritten in
// the staging folder blog (pictures in blog/images) and packed into blog.zip
// with 7za; every step is checked, and a package that was not made is never
// handed on.
//
// Thread rules: the UI thread, like the page jobs it runs.
#pragma once

#include <functional>
#include <list>
#include <string>

class IPageJobs;
class IUserMessages;

namespace makers
{

class CBlogBook
{
public:
    // `programDir`: the program folder, where blog, blog.zip and online_temp are.
    CBlogBook(std::wstring programDir, IPageJobs& pages, IUserMessages& messages);

    // The blog book (pages not numbered) from the "title|page|..." lines of
    // `pages` (consumed), delivered at `target`. false when it was not made.
    bool MakeBook(std::list<std::wstring>& pages, const std::wstring& target);
    // The online-read archive blog.zip in the program folder: the pages
    // numbered, with the catalogue that `writeCatalogue` writes into blog.
    // false when it was not made.
    bool MakeOnlineArchive(std::list<std::wstring>& pages,
                           const std::function<void()>& writeCatalogue);
    // The online-read package of every entry's page in online_temp; `name`
    // gets its file name. true when the package was written.
    bool MakeOnlineReadPackage(std::wstring& name, const std::function<void()>& writeCatalogue);

private:
    // The pages into blog and packed as blog.zip; false (no blog.zip left)
    // when a page or the archive was not written.
    bool Pack(std::list<std::wstring>& pages, bool numbered,
              const std::function<void()>& writeCatalogue);

    std::wstring m_programDir;
    IPageJobs& m_pages;
    IUserMessages& m_messages;
};

} // namespace makers
