/*
 * Keeps one command and turns its console output into wide lines for a caller's list. The command
 * is held as a process spec, which both ways of running use; text given to setCmd is also kept for
 * getCmd. Each run gets handlers built from the list and lock set at that moment.
 */
#include "folivo/engine/Redirect.h"

#include "platform/codepage/CodePage.h"

void CRedirect::SetCommand(const plat::ProcessSpec& spec)
{
    m_spec = spec;
    m_commandLine.clear();
}

bool CRedirect::setCmd(const std::wstring& commandLine)
{
    m_spec = plat::ProcessSpec::FromCommandLine(commandLine);
    m_commandLine = commandLine;
    return !m_spec.program.empty();
}

void CRedirect::setResultList(std::list<std::wstring>* lines, std::mutex* lock)
{
    m_lines = lines;
    m_lock = lock;
}

plat::ConsoleHandlers CRedirect::Handlers()
{
    plat::ConsoleHandlers handlers;
    // Copied into the handler, so a later setResultList leaves a started run alone; list and lock
    // must outlive that run.
    std::list<std::wstring>* lines = m_lines;
    std::mutex* lock = m_lock;
    if (lines)
        handlers.onLine = [lines, lock](plat::OutputStream, std::string&& line)
        {
            std::wstring text = plat::ConsoleTextToWide(line);
            if (lock)
            {
                std::lock_guard<std::mutex> guard(*lock);
                lines->push_back(std::move(text));
            }
            else
                lines->push_back(std::move(text));
        };
    return handlers;
}

plat::ExitStatus CRedirect::RunNoThread()
{
    return m_runner.Run(m_spec, Handlers());
}

bool CRedirect::Run()
{
    return m_runner.Start(m_spec, Handlers());
}

bool CRedirect::Stop()
{
    return m_runner.Stop();
}

std::wstring CRedirect::getCmd() const
{
    if (!m_commandLine.empty())
        return m_commandLine;
    // Joined without quoting: an argument "a b" reads as two words.
    std::wstring line = plat::Utf8ToWide(m_spec.program);
    for (const std::string& arg : m_spec.args)
        line += L" " + plat::Utf8ToWide(arg);
    return line;
}
