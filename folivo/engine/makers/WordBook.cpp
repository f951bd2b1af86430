// The Word book job for Docpilot: the exchange file wordic.txt and the run.
// The exchange file is GB18030, so every character of a title reaches Docpilot.
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/importers/WordImport.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/OffUiThread.h"
#include "platform/codepage/CodePage.h"

#include <mutex>

bool CBookEngine::WriteWordCatalogue(std::list<std::wstring>& pages, int mode)
{
    try
    {
        std::wstring text = L"0 " + std::to_wstring(mode) + L"\n" + m_app.m_book.m_strBookName;
        while (!pages.empty())
        {
            text += L"\n" + pages.front();
            pages.pop_front();
        }
        const std::string file = wordimport::Base64(plat::WideToMultiByte(text, plat::kCodePageGb18030));
        if (!makers::WriteWholeFile(Resolve(L"wordic.txt"), file))
            return false;
        plat::ProcessSpec spec;
        spec.program = "Docpilot";
        spec.workDir = Resolve(L"");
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
