#include "platform/process/LineSplitter.h"

namespace plat
{

void LineSplitter::Flush(const LineFn& emit)
{
    if (!m_line.empty())
    {
        std::string line;
        line.swap(m_line);
        emit(std::move(line));
    }
}

void LineSplitter::Feed(std::string_view bytes, const LineFn& emit)
{
    for (char c : bytes)
    {
        if (m_pendingCr)
        {
            m_pendingCr = false;
            if (c == '\n')
            {
                m_line.push_back('\n');
                Flush(emit);
                continue;
            }
            // A lone CR: the line ends before it and the CR opens the next one.
            m_line.pop_back();
            Flush(emit);
            m_line.push_back('\r');
        }
        if (c == '\r')
        {
            m_line.push_back('\r');
            m_pendingCr = true;
        }
        else if (c == '\n')
        {
            m_line.push_back('\n');
            Flush(emit);
        }
        else
        {
            m_line.push_back(c);
        }
    }
}

void LineSplitter::Finish(const LineFn& emit)
{
    if (m_pendingCr)
    {
        // The output ended on a lone CR: it opens a last, otherwise empty line.
        m_pendingCr = false;
        m_line.pop_back();
        Flush(emit);
        m_line.push_back('\r');
    }
    Flush(emit);
}

} // namespace plat
