#include "kiln/ShellCtrl.h"

#include "platform/codepage/CodePage.h"

#include <vector>

namespace
{

// Longest command text, in UTF-16 units, that the command-line buffer holds.
constexpr size_t kMaxCommandUnits = 259;

// The texts that show that a transfer tool's progress output has begun.
const wchar_t* const kStartMarks[] = {L"connect", L"%", L"Left  Speed", L"Total"};

// Length of the part of `bytes` that ends on a whole UTF-8 character; an
// incomplete sequence at the end is left for the next chunk.
size_t CompleteUtf8Prefix(std::string_view bytes)
{
    size_t n = bytes.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back)
    {
        unsigned char c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? n - back : n;
    }
    return n;
}

} // namespace

CShellCtrl::CShellCtrl() = default;

CShellCtrl::CShellCtrl(const CShellCtrl& other) : m_command(other.m_command), m_style(other.m_style)
{
}

CShellCtrl& CShellCtrl::operator=(const CShellCtrl& other)
{
    if (this != &other)
    {
        m_command = other.m_command;
        m_style = other.m_style;
    }
    return *this;
}

CShellCtrl::~CShellCtrl()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_readerMutex);
        m_readerStopped = true;
    }
    m_runner.Stop();
    m_runner.Wait();
}

void CShellCtrl::OnText(wchar_t*, int) {}

void CShellCtrl::OnDestroy(int)
{
    std::lock_guard<std::recursive_mutex> lock(m_readerMutex);
    m_runner.Stop(); // no-op once the child has been reaped
    m_readerStopped = true;
    m_runner.CloseInput();
}

int CShellCtrl::setCmd(const CStringBase<wchar_t>& command)
{
    m_command = command;
    return 1;
}

CStringBase<wchar_t> CShellCtrl::getStyle() const
{
    return m_style;
}

int CShellCtrl::setStyle(CStringBase<wchar_t> style)
{
    m_style = style;
    return 1;
}

int CShellCtrl::CreateShellRedirect()
{
    if (m_runner.IsRunning())
        return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_readerMutex);
        m_passing = false;
        m_readerStopped = false;
        m_pendingBytes.clear();
    }
    unsigned long processId = 0;
    if (!CreateChildProcess(processId))
    {
        std::lock_guard<std::recursive_mutex> lock(m_readerMutex);
        m_readerStopped = true;
        return 0;
    }
    return 1;
}

int CShellCtrl::CreateChildProcess(unsigned long& processId)
{
    std::wstring command = m_command.Std();
    if (plat::Utf16Length(command) > kMaxCommandUnits)
        return 0;
    plat::ProcessSpec spec = plat::ProcessSpec::FromCommandLine(command);
    if (spec.program.empty())
        return 0;
    spec.pipeInput = true;
    spec.errorOutput = plat::ErrorOutput::Merge;

    plat::ConsoleHandlers handlers;
    handlers.onChunk = [this](plat::OutputStream, std::string_view chunk)
    { ReadPipeThreadProc(this, chunk); };
    // The end of the output is reported once the child has been reaped, just before
    // its exit: a child closes its output a moment before it ends, and stopping it
    // in that moment would replace its own exit code with the signal.
    handlers.onExit = [this](const plat::ExitStatus& status)
    {
        OnDestroy(7);
        waitTerminateThreadProc(this, status);
    };
    if (!m_runner.Start(spec, std::move(handlers)))
        return 0;
    m_processId = m_runner.ProcessId();
    processId = static_cast<unsigned long>(m_processId);
    return 1;
}

int CShellCtrl::ReadPipeThreadProc(CShellCtrl* self, std::string_view chunk)
{
    std::lock_guard<std::recursive_mutex> lock(self->m_readerMutex);
    if (self->m_readerStopped)
        return 1;
    std::string bytes = std::move(self->m_pendingBytes);
    bytes.append(chunk);
    size_t whole = CompleteUtf8Prefix(bytes);
    self->m_pendingBytes = bytes.substr(whole);
    std::wstring text = plat::Utf8ToWide(std::string_view(bytes).substr(0, whole));
    if (text.empty())
        return 1;

    if (!self->m_passing)
    {
        for (const wchar_t* mark : kStartMarks)
        {
            if (text.find(mark) != std::wstring::npos)
            {
                self->m_passing = true;
                break;
            }
        }
        if (!self->m_passing)
            return 1;
    }
    // A fresh zero-terminated block for the receiver, freed when it returns.
    std::vector<wchar_t> block(text.begin(), text.end());
    block.push_back(0);
    self->OnText(block.data(), static_cast<int>(text.size()));
    return 1;
}

int CShellCtrl::waitTerminateThreadProc(CShellCtrl* self, const plat::ExitStatus& status)
{
    int code = 0; // a child whose end we could not learn counts as ended with 0
    if (status.kind == plat::ExitStatus::Exited && status.error == 0)
        code = status.code;
    else if (status.kind == plat::ExitStatus::Signalled)
        code = 128 + status.code;
    self->OnDestroy(code);
    return 1;
}

void CShellCtrl::WriteToPipe(const wchar_t* text)
{
    if (!text)
        return;
    m_runner.WriteInput(plat::WideToUtf16Bytes(text));
}

int CShellCtrl::closeWaitThr()
{
    m_runner.Stop();
    m_runner.Wait();
    return 1;
}
