// The JAR book: one volume is the phone reader template ebook.jar with the
// volume's chapter files (jar/0, jar/1, ...), their index and a MIDlet
// manifest added, and on request a JAD descriptor beside it. Several volumes
// go with a readme into one zip. The make ends with the publish offer and,
// when the share wizard was finished, the share step.
//
// Thread rules: the UI thread, like the page jobs it runs and the share
// wizard and dialog.
#pragma once

#include <filesystem>
#include <functional>
#include <list>
#include <string>

#include "folivo/engine/TransferRecord.h"

struct CAppState;
class CCatalogue;
class IPageJobs;
class IShellServices;
class ISiteServices;

namespace makers
{

// What the JAR make asks of the engine when the book stands.
struct JarPublishSteps
{
    // A question that the user may switch off as tip `tip`: true for Yes.
    std::function<bool(int tip, const std::wstring& question)> askTip;
    // Makes the online-read package; its file name, or empty when it was not
    // made.
    std::function<std::wstring()> makeOnlinePackage;
};

class CJarBook
{
public:
    // `programDir`: the program folder, where ebook.jar, jar, jar_temp and the
    // temporary files are. The book settings, the volume settings and the
    // share state come from `app`, which the publish steps update.
    CJarBook(std::wstring programDir, CAppState& app, IPageJobs& pages, IShellServices& shell,
             ISiteServices& site, JarPublishSteps publish);

    // The JAR book of the catalogue's pages, then the publish offer and the
    // share step. true when the book was made (an empty catalogue makes none).
    bool Make(const CCatalogue& catalogue);
    // The make over a chapter list that starts with its head record (book
    // name, save folder, remark, author), then the publish offer. true when
    // the book was made.
    bool PackForUpload(std::list<CTransferRecord>& chapters);

private:
    // One volume's JAR (and JAD) from the template; `volume` advances. false,
    // with a message, when the volume was not made.
    bool BuildVolume(std::list<CTransferRecord>& chapters, int* volume, std::wstring* carry,
                     CTransferRecord* book);
    // The chapters of one volume from the front of `chapters` (records taken
    // off as used): chapter files and their index entries appended to `index`.
    // false when the make stops (index too long, or the size warning answered
    // Yes).
    bool WriteVolumeChapters(std::list<CTransferRecord>& chapters, std::string* index,
                             int* chapterCount, std::wstring& carry);
    // After a finished share wizard with the share mode 0: the friends and the
    // share dialog.
    void ShareMadeBook();
    std::filesystem::path Resolve(const std::wstring& path) const;
    // The web site's home address: the information.ini setting "site_home",
    // with the site's own address when it is not set.
    std::wstring SiteHome() const;

    std::wstring m_programDir;
    CAppState& m_app;
    IPageJobs& m_pages;
    IShellServices& m_shell;
    ISiteServices& m_site;
    JarPublishSteps m_publish;
};

} // namespace makers
