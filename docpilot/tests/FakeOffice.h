// An office for the job tests: records each call, writes small output files,
// and fails where a test asks it to.
#pragma once

#include "platform/codepage/CodePage.h"

#include "docpilot/office/Office.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace docpilot::test
{

// Replaces the office by objects that log what they are asked as lines of text in one
// FakeOfficeState, which the test owns and which must outlive them, as they hold it by reference.
// FakeOffice hands out the documents, and a document's methods go through Call, which logs the
// line and only then throws if failAt asks for it. Methods that store a file go on to Write. As
// the list is shared, it shows the order of calls across the office and its documents.
struct FakeOfficeState
{
    std::vector<std::string> calls;
    std::string failAt;         // a call of this name throws OfficeError
    bool emptyOutput = false;   // stores write empty files
    // Nothing in the fakes acts on this; it is for the start function a test supplies, which runs
    // before there is an office.
    bool startFails = false;    // the office cannot be started
};

class FakeDocument : public office::Document
{
public:
    FakeDocument(FakeOfficeState& state, std::string content) : m_state(state), m_content(std::move(content)) {}

    // Gives back the bytes Open read, so a test chooses the exported HTML by what it writes into
    // the "document".
    void ExportHtml(const std::filesystem::path& file) override { Write("ExportHtml", file, m_content); }
    void SaveAs(const std::filesystem::path& file, office::SaveFormat format) override
    {
        // The format's number becomes part of the name, as in "SaveAs0", so a test can tell the
        // formats apart.
        Write("SaveAs" + std::to_string(static_cast<int>(format)), file, "fake document");
    }
    void ExportPdf(const std::filesystem::path& file) override { Write("ExportPdf", file, "%PDF-fake"); }
    std::vector<office::Heading> Headings() override
    {
        Call("Headings");
        return {};
    }
    void SetPageMargins(const office::Margins& m) override
    {
        Call("SetPageMargins " + Num(m.left) + " " + Num(m.right) + " " + Num(m.top) + " " + Num(m.bottom));
    }
    void AppendHeading(int level, const std::wstring& text) override
    {
        Call("AppendHeading " + std::to_string(level) + " " + Narrow(text));
    }
    void InsertFile(const std::filesystem::path& file) override
    {
        // Logged before the file is looked for, so a failed insert is in the list too.
        Call("InsertFile " + file.string());
        if (!std::filesystem::exists(file))
            throw office::OfficeError("找不到章节文件：" + file.string());
    }
    void SetAsianLanguage(const std::string& language) override { Call("SetAsianLanguage " + language); }
    void SetHeaderRule(double points) override { Call("SetHeaderRule " + Num(points)); }
    void SetPageNumberFooter() override { Call("SetPageNumberFooter"); }
    void InsertTitle(const std::wstring& title, double points) override
    {
        Call("InsertTitle " + Narrow(title) + " " + Num(points));
    }
    void InsertTableOfContents(int from, int to) override
    {
        Call("InsertTableOfContents " + std::to_string(from) + " " + std::to_string(to));
    }
    void UpdateIndexes() override { Call("UpdateIndexes"); }
    void Dispatch(const std::string& url) override { Call("Dispatch " + url); }
    void Close() override { Call("Close"); }

private:
    static std::string Num(double v)
    {
        // std::to_string gives six decimals: 2.25 comes as "2.250000" and ends as "2.25"; 60 comes
        // as "60.000000", is cut to "60." and then to "60". The point stops the cut before it
        // reaches the zero of 60.
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        return s;
    }
    // UTF-8, so that a test sees every character the office was handed.
    static std::string Narrow(const std::wstring& text) { return plat::WideToUtf8(text); }
    void Call(const std::string& call)
    {
        m_state.calls.push_back(call);
        // Matches the start of the line, so "InsertFile" fails whatever the path. An empty failAt
        // would match every line and is ruled out first. Open and NewDocument log directly and are
        // not covered.
        if (!m_state.failAt.empty() && call.rfind(m_state.failAt, 0) == 0)
            throw office::OfficeError("fake failure in " + call);
    }
    void Write(const std::string& call, const std::filesystem::path& file, const std::string& bytes)
    {
        Call(call);
        // With emptyOutput the file still comes into being, with length zero, which differs from a
        // file never written.
        std::ofstream(file, std::ios::binary) << (m_state.emptyOutput ? std::string() : bytes);
    }

    FakeOfficeState& m_state;
    std::string m_content;
};

// Open() reads the "document" as the HTML its export gives.
class FakeOffice : public office::Office
{
public:
    explicit FakeOffice(FakeOfficeState& state) : m_state(state) {}

    std::unique_ptr<office::Document> Open(const std::filesystem::path& file) override
    {
        m_state.calls.push_back("Open " + file.string());
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw office::OfficeError("找不到文档：" + file.string());
        return std::make_unique<FakeDocument>(
            m_state, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::unique_ptr<office::Document> NewDocument() override
    {
        m_state.calls.push_back("NewDocument");
        return std::make_unique<FakeDocument>(m_state, std::string());
    }

private:
    FakeOfficeState& m_state;
};

} // namespace docpilot::test
