// The makers that the dispatcher hands the JAR, UMD, PDF and Word kinds to.
// Those makers live in modules of their own, which put themselves into this
// table when the engine is made; tests put fakes here, so each kind can be
// tried alone. A hook left empty makes its kind fail with a message saying
// that the kind cannot be made yet.
//
// Thread rules: the UI thread, like the dispatcher.
#pragma once

#include <functional>
#include <list>
#include <string>

class CTransferRecord;

struct CKindMakers
{
    // makers::CJarBook::Make: the JAR book with its own publish offer.
    std::function<bool()> makeJar;
    // CUmdHelper::PackUmdVolumes (made file, book name, author, pages, cover).
    std::function<bool(const std::wstring&, const std::wstring&, const std::wstring&,
                       std::list<std::wstring>&, const std::wstring&)>
        packUmd;
    // CWordBookJob::Run (pages, 1 PDF / 2 Word).
    std::function<bool(std::list<std::wstring>&, int)> writeWordCatalogue;
    // CBookEngine::ConvertPsToPdf, the record's file_path being the made file.
    std::function<bool(CTransferRecord&)> convertPsToPdf;
};
