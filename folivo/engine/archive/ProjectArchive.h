// The file work of the project archive (".fvb"): a 7-Zip archive, made with the
// console archiver 7za, of the staging folder `fvb` of the program folder; opening
// one unpacks it into `current_data`, the open project.
//
// Saving
//   1. A file name whose last "." stands at its start, or that has none, refuses
//      the save before anything is touched (SaveProject returns a failure with an
//      empty message: there is nothing to tell the user beyond the refusal).
//   2. steps.saveEditedPage (the page being edited goes into its page file).
//   3. When steps.stage: `fvb` is emptied (moved aside for steps.discard when
//      given) and made again with images/ and styles/;
//      every folder below current_data (all levels) whose name begins with
//      "chm_temp" or "styles" is copied into fvb under its name, merged with what
//      is there; steps.writeProjectPages writes the cover and the pages (a
//      message from it fails the save), then steps.saveCatalogueXml writes
//      fvb/dic_info.xml, last, so that nothing else can take its place;
//      html/style.css of the program folder is copied to fvb/styles/style.css.
//      Only plain files and folders are copied. Without staging, fvb is packed
//      as it is.
//      Pages that go in as they are may instead be packed from where they
//      are (SetPagesInPlace): a list beside fvb names them until the next
//      staging.
//   4. 7za packs what fvb holds (the archive's root holds fvb's content), and
//      each page of the list under its file name at the root, into a
//      new file under a private temporary folder beside the destination (in the
//      program folder when the destination's folder takes no new folder), and
//      the archive is checked: 7za must end with status 0 and leave the file.
//   5. The new archive is renamed onto the destination (across file systems:
//      copied to a temporary file beside it, then renamed), so the destination
//      is either the old file or the complete new one, never a mixture; an older
//      archive of that name is replaced, not added to.
//
// Opening
//   1. The archive is copied into a private temporary folder beside
//      current_data, so that what is checked is what is unpacked.
//   2. The copy is listed: a 7z archive from its header, in-process
//      (SevenZipHeader.h), any other (or a 7z header of a form not read there)
//      by 7za. The archive is refused when the listing fails or names an
//      absolute path, a ".." segment, a link, a device (ArchiveListing.h), or
//      when what it would unpack is larger than the free space or the limits
//      (OpenLimits): nothing is unpacked then.
//   3. 7za unpacks the copy into the temporary folder; it must end with status
//      0, make something when entries were listed, make nothing beside its
//      target folder, nothing that the listing did not name, nothing but plain
//      files and folders, and files of no more bytes than the listing gave.
//   4. steps.checkProject looks at the unpacked project (the engine reads its
//      catalogue); a message from it refuses the archive.
//   5. current_data/images is made when missing; then the old current_data is
//      renamed away, the new folder renamed to current_data, the program folder
//      synced, and the old one deleted with the temporary folder (these two
//      after the open returns when steps.finish takes them). Should the program
//      end between the two renames, the next start finds the old folder in the
//      temporary folder and puts it back (RecoverProjectFolder).
//   On any failure the temporary folder is deleted and current_data is as it
//   was.
//
// Paths are wide text as the engine keeps them ("\" and "/" both separate; UTF-8
// on disk); a relative path is taken against the program folder. Every name
// reaches 7za as a UTF-8 argument of its own, after "--", and 7za runs with
// the program folder's subfolders as working folders, never through a shell.
//
// Thread rules: the functions block until 7za has ended; call them from one
// thread at a time per program folder (the engine calls them on the UI thread).
#pragma once

#include "folivo/engine/archive/ArchiveUnpack.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace engine::archive
{

// The outcome of a save or an open: ok, or a message for the user (Chinese).
struct ArchiveResult
{
    bool ok = false;
    std::wstring message;

    explicit operator bool() const { return ok; }
    static ArchiveResult Success() { return {true, {}}; }
    static ArchiveResult Failure(std::wstring text) { return {false, std::move(text)}; }
};

// What the engine does while a project is saved. Every callback may be empty.
struct SaveSteps
{
    // Saves the page being edited into its page file (first, after the name check).
    std::function<void()> saveEditedPage;
    // False when the catalogue pane is closed: fvb is packed with what it holds.
    bool stage = true;
    // Writes <program folder>/fvb/dic_info.xml (the catalogue XML, empty mode);
    // returns why it could not (a full disk), or no error.
    std::function<std::error_code()> saveCatalogueXml;
    // Writes the cover and the page of every entry into <program folder>/fvb;
    // returns why it could not (for the user), or "" when every page is there.
    std::function<std::wstring()> writeProjectPages;
    // When given, takes the last save's staging folder, moved into a temporary
    // folder of its own (`folder`), at the end of the save, to delete it
    // later, so that the save does not wait for that. Without it the staging
    // folder is emptied in place.
    std::function<void(std::filesystem::path folder)> discard;
};

// How much an opened archive may unpack (the defaults of UnpackLimits).
using OpenLimits = UnpackLimits;

// What the engine does while a project is opened. Every callback may be empty.
struct OpenSteps
{
    // Looks at the unpacked project folder before it replaces current_data; a
    // message (for the user) refuses the archive.
    std::function<std::optional<std::wstring>(const std::filesystem::path& folder)> checkProject;
    // Progress: begin with the number of steps, then the steps done so far.
    std::function<void(int steps)> begin;
    std::function<void(int done)> progress;
    OpenLimits limits;
    // When given, takes over the end of an open that succeeded, so that the
    // open returns without waiting for the disk: syncing `synced` (the program
    // folder), then deleting the open's temporary folder `folder` (with the
    // replaced project in it). Without it, and after a failure, OpenProject
    // ends before it returns.
    std::function<void(std::filesystem::path folder, std::filesystem::path synced)> finish;
};

// The number of progress steps OpenProject reports.
constexpr int kOpenProgressSteps = 100;

// True when the last "." of `fileName` stands after its first character.
bool HasArchiveExtension(std::wstring_view fileName);

// Whether 7za can be given `page` in a list file and packs it, from where it
// is, under its file name: an absolute path whose file name has no wildcard,
// no line break, no backslash and no space at either end. `page` is the file
// system's text of the path.
bool CanPackInPlace(const std::string& page);

// Names the pages (each one CanPackInPlace takes, none named like anything in
// fvb) that the next pack takes from where they are, in place of the last
// such list; a staging forgets the list. An error when it could not be written.
std::error_code SetPagesInPlace(const std::wstring& programDir,
                                const std::vector<std::string>& pages);

// Saves the project as `destinationPath`; `fileName` is its file-name part, whose
// extension chooses 7za's format (an unknown one, such as ".fvb", gives 7z).
ArchiveResult SaveProject(const std::wstring& programDir, const std::wstring& destinationPath,
                          const std::wstring& fileName, const SaveSteps& steps);

// Stage 3 of a save alone: empties and fills <programDir>/fvb.
ArchiveResult StageProject(const std::wstring& programDir, const SaveSteps& steps);

// Stages 4 and 5 of a save alone: packs <programDir>/fvb into `destinationPath`.
ArchiveResult PackProject(const std::wstring& programDir, const std::wstring& destinationPath,
                          const std::wstring& fileName);

// Unpacks the archive `path` as the new <programDir>/current_data. After success
// the caller loads current_data/dic_info.xml into the catalogue.
ArchiveResult OpenProject(const std::wstring& programDir, const std::wstring& path,
                          const OpenSteps& steps = {});

// At start-up, before the catalogue is loaded: when an earlier run ended in the
// middle of an open's swap and current_data is missing, the old project folder
// is put back; then the temporary folders of earlier opens and saves in the
// program folder (".folivo-open-*", ".folivo-save-*") and the folders left to
// delete (".folivo-gone-*", CFolderRemover) are deleted. True when
// current_data was put back.
bool RecoverProjectFolder(const std::wstring& programDir);

} // namespace engine::archive
