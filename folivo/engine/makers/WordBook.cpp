// The Word book job for Docpilot (see WordBook.h).
#include "folivo/engine/makers/WordBook.h"

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/OffUiThread.h"
#include "folivo/engine/Redirect.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/importers/WordImport.h"
#include "folivo/engine/makers/MadeFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/WriteAll.h"

#include <mutex>

namespace makers
{

CWordBookJob::CWordBookJob(std::wstring programDir, IShellServices& shell)
    : m_programDir(std::move(programDir)), m_shell(shell)
{
}

bool CWordBookJob::Run(std::list<std::wstring>& pages, const std::wstring& bookName, int mode)
{
    try
    {
        std::wstring text = L"0 " + std::to_wstring(mode) + L"\n" + bookName;
        while (!pages.empty())
        {
            text += L"\n" + pages.front();
            pages.pop_front();
        }
        const std::string file = wordimport::Base64(plat::WideToMultiByte(text, plat::kCodePageGb18030));
        if (!plat::WriteFileBytes(engine::InDir(m_programDir, L"wordic.txt"), file))
            return false;
        plat::ProcessSpec spec;
        spec.program = "Docpilot";
        spec.workDir = engine::InDir(m_programDir, L"");
        CRedirect runner;
        runner.SetCommand(spec);
        std::list<std::wstring> output;
        std::mutex outputLock;
        runner.setResultList(&output, &outputLock);
        // The office run takes minutes: it runs while the wait window counts
        // and answers, and its 取消 ends Docpilot (its office goes with it).
        return RunCommandOffUiThread(m_shell, runner);
    }
    catch (...)
    {
        return false;
    }
}

} // namespace makers
