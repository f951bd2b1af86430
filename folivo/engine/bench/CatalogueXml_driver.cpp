// Bench driver: the catalogue XML of a large book, loaded and saved through the
// engine as the program does it, beside the floors the harness sets them
// against (a libxml2 parse of the same file into a tree, and its streaming
// reader over the file visiting every node and attribute value; the same bytes
// written through the same safe replacement).
//
//   CatalogueXml_driver prepare <dir> <entries>   writes <dir>/fvb/dic_info.xml
//   CatalogueXml_driver load|save|parse|stream|write|idle <dir>
#include "bench/DriverReport.h"
#include "folivo/engine/bench/BenchEngine.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/CatalogueXml.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Chapters of 99 sections each, Chinese titles (one outside the BMP) and web
// sources, as a book gathered from a site has them.
void Fill(CCatalogue& catalogue, int entries)
{
    CTaskFile tasks;
    HTASKITEM chapter = nullptr;
    for (int id = 1; id <= entries; ++id)
    {
        const int c = (id - 1) / 100;
        if ((id - 1) % 100 == 0)
        {
            chapter = tasks.NewTask(L"第" + std::to_wstring(c + 1) + L"章 风雨归来", nullptr, id);
            tasks.SetTaskFileReferencePath(chapter,
                                           L"http://example.org/book/" + std::to_wstring(c));
            continue;
        }
        HTASKITEM section =
            tasks.NewTask(L"第" + std::to_wstring(id) + L"节 \U00020000山", chapter, id);
        tasks.SetTaskFileReferencePath(section, L"http://example.org/book/" + std::to_wstring(c) +
                                                    L"/" + std::to_wstring(id) + L".htm");
    }
    catalogue.SetTasks(tasks);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: CatalogueXml_driver <mode> <dir> [entries]");
    const std::string mode = argv[1];
    const fs::path dir = argv[2];
    const fs::path xml = dir / "fvb" / "dic_info.xml";
    if (mode == "prepare" && argc > 3)
    {
        fs::create_directories(dir / "fvb");
        bench::Engine e(dir);
        Fill(e.engine.Catalogue(), std::atoi(argv[3]));
        return e.engine.SaveCatalogueXml(L"") == kXmlWritten ? 0 : bench::Fail("not written");
    }
    if (mode == "idle")
    {
        bench::Engine e(dir);
        bench::CTimed().Report();
        return 0;
    }
    if (mode == "load")
    {
        bench::Engine e(dir);
        bench::CTimed timed;
        e.engine.LoadCatalogueXml(plat::Utf8ToWide(xml.string()));
        timed.Report();
        bench::Check(std::to_string(e.engine.Catalogue().Count()) + " entries");
        return e.engine.Catalogue().Count() > 0 ? 0 : bench::Fail("nothing loaded");
    }
    if (mode == "save")
    {
        // The catalogue's own save (current_data/dic_info.xml, synced and
        // renamed into place), the one every change waits for: the same job
        // as the floor's.
        bench::Engine e(dir);
        e.engine.LoadCatalogueXml(plat::Utf8ToWide(xml.string()));
        bench::CTimed timed;
        const bool written = e.engine.SaveCurrentCatalogue();
        timed.Report();
        return written ? 0 : bench::Fail("not written");
    }
    if (mode == "parse")
    {
        bench::CTimed timed;
        const std::string text = bench::ReadAll(xml);
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr,
                                      "UTF-8", XML_PARSE_NONET | XML_PARSE_HUGE);
        timed.Report();
        if (!doc)
            return bench::Fail("not parsed");
        xmlFreeDoc(doc);
        return 0;
    }
    if (mode == "stream")
    {
        bench::CTimed timed;
        xmlTextReaderPtr reader =
            xmlReaderForFile(xml.c_str(), "UTF-8", XML_PARSE_NONET | XML_PARSE_HUGE);
        if (!reader)
            return bench::Fail("not opened");
        size_t bytes = 0;
        int status = 0;
        while ((status = xmlTextReaderRead(reader)) == 1)
        {
            while (xmlTextReaderMoveToNextAttribute(reader) == 1)
                if (const xmlChar* value = xmlTextReaderConstValue(reader))
                    bytes += xmlStrlen(value);
        }
        xmlFreeTextReader(reader);
        timed.Report();
        if (status != 0)
            return bench::Fail("not parsed");
        bench::Check(std::to_string(bytes) + " bytes of attribute values");
        return 0;
    }
    if (mode == "write")
    {
        const std::string text = bench::ReadAll(xml);
        fs::create_directories(dir / "floor");
        bench::CTimed timed;
        const bool ok = plat::ReplaceFileWith(dir / "floor" / "dic_info.xml", [&](FILE* out)
                                              { return fwrite(text.data(), 1, text.size(), out) == text.size(); });
        timed.Report();
        return ok ? 0 : bench::Fail("not written");
    }
    return bench::Fail("unknown mode " + mode);
}
