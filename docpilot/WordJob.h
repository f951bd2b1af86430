// Docpilot's jobs and its entry: the import of a Word document as chapter
// files, the Word book or PDF book built from Folivo's catalogue, and the
// printing of a document to the print file.
//
// The jobs work through the office layer (office/Office.h) only, so the tests
// run them over a fake office. They answer 1 for success and 0 for failure, and
// tell the user why through `report`. A job succeeds only when the file it has
// to leave exists and is not empty.
//
// Thread rules: one job per process, on the main thread.
#pragma once

#include "docpilot/office/Office.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace docpilot
{

struct JobEnv
{
    std::filesystem::path programDir; // where the exchange files and results live
    std::filesystem::path printFile;  // the print file; empty when it is not safe to use
    // Starts the office; throws office::OfficeError when it cannot.
    std::function<std::unique_ptr<office::Office>()> startOffice;
    // Tells the user why a job failed (UTF-8).
    std::function<void(const std::string&)> report;
};

class CWordJob
{
public:
    explicit CWordJob(JobEnv env) : m_env(std::move(env)) {}

    std::wstring m_strResult;
    int m_nJobMode = 1;
    std::wstring m_strTitle;

    const std::filesystem::path& GetProgramDir() const { return m_env.programDir; }

    // Import: item 1 is the document. Chapter files go to <program
    // folder>/word_temp, numbered from `firstNumber`; their lines go to
    // m_strResult.
    int ConvertFromWord(const std::vector<std::wstring>& items, int firstNumber);
    // Book: kind 2 saves <program folder>/temp.doc, any other kind prints.
    int MakeWordBook(const std::vector<std::wstring>& items, int kind);
    // Prints an existing document.
    int PrintDocument(const std::filesystem::path& document);

private:
    void PrintTo(office::Document& document);
    void RemovePrintFile();
    void Report(const std::string& message) const;

    JobEnv m_env;
};

// The whole run for the arguments after the program name: answers the exit
// code and sets `out` to what goes to standard output.
int RunDocpilot(const std::vector<std::string>& args, const JobEnv& env, std::string& out);

} // namespace docpilot
