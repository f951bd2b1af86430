// The office layer over LibreOffice, through C++ UNO.
//
// Constructing a LibreOfficeSuite starts a private soffice (SofficeProcess.h)
// and connects to it over its pipe; the destructor asks it to end, kills it
// when it does not, and removes its profile. A watchdog kills the process when
// one run takes longer than the job time-out, so that a hanging office turns
// into an OfficeError instead of a hanging Docpilot.
//
// Thread rules: as Office.h; the watchdog thread only ever kills the process.
#pragma once

#include "docpilot/office/Office.h"

#include <filesystem>
#include <memory>

namespace office
{

struct LibreOfficeOptions
{
    std::filesystem::path program;     // empty: SofficeProgram()
    std::filesystem::path runParent;   // the private run folder is made in here
    int startTimeoutSeconds = 90;      // until the office answers on its pipe
    int jobTimeoutSeconds = 600;       // the whole run, start included
    // An existing user profile to run with (kept afterwards); empty: a fresh
    // private one in the run folder.
    std::filesystem::path profile;
};

class LibreOfficeSuite : public Office
{
public:
    // Throws OfficeError when the office is missing, does not start or does
    // not answer in time; nothing is left running then.
    explicit LibreOfficeSuite(const LibreOfficeOptions& options);
    ~LibreOfficeSuite() override;

    std::unique_ptr<Document> Open(const std::filesystem::path& file) override;
    // Loads the document model alone, with no window and no layout.
    std::unique_ptr<Document> OpenToConvert(const std::filesystem::path& file) override;
    std::unique_ptr<Document> NewDocument() override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace office
