// Rtfmill: reads "html_doc.rtf" from the working folder and prints it as one
// HTML page on standard output, with its pictures written under "imgs".
#include "Scrivel/appMain.h"

#include "Scrivel/appDocument.h"

#include "Scrivel/docHtmlWrite.h"
#include "Scrivel/docRtfReader.h"
#include "appUtil/appLog.h"
#include "appUtil/sioFileio.h"

#include <cstdio>
#include <cstring>
#include <random>

AppPostScriptCommand appPostScriptCommand = nullptr;

int appTextAttributeBase()
{
    // Pages of different runs end up in one editor page: the class numbers of
    // a run lie in a block of 65536 numbers of their own, chosen at random
    // (the store never numbers more attributes than that).
    std::random_device rd;
    return static_cast<int>((rd() % 16383u) + 1) << 16;
}

int convertToHtml(const char* argument, SioOutputStream* out)
{
    if (argument && !strcmp(argument, "getps"))
    {
        if (!appPostScriptCommand)
        {
            fprintf(stderr, "Rtfmill: the PostScript output is not part of this build\n");
            return -1;
        }
        appDescriptor.adLeaveDocumentToExit = 1;
        return appPostScriptCommand(&appDescriptor, "html_doc.rtf", "ps.ps", nullptr) ? -1 : 0;
    }
    textAttributeNumberOffset = appTextAttributeBase();
    DocBuffer* bd = nullptr;
    int format = -1;
    if (appDocumentReadFile(&appDescriptor, &format, &bd, "html_doc.rtf", nullptr))
        return -1;
    // The page goes out as it is written, not held whole beside the
    // document: what was written is printed even when the page is not complete.
    int res = docHtmlWriteDocument(out, bd, "test.html");
    sioOutputPutCharacter('\n', out);
    if (sioOutputFlush(out))
        res = -1;
    docDocumentFree(bd);
    return res;
}

// What the program does and how it is started, for "--help".
static const char usage[] =
    "Usage: Rtfmill [getps]\n"
    "Reads html_doc.rtf in the working folder.\n"
    "  (no argument)  prints the document as one HTML page on standard output;\n"
    "                 its pictures go to the folder imgs\n"
    "  getps          prints the document as PostScript into ps.ps\n"
    "  --help         prints this text\n";

int appMain(int argc, char** argv)
{
    SioOutputStream* out = sioStdoutCreate();
    if (!out)
        return 1;
    if (argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")))
    {
        sioOutputPutString(usage, out);
        return sioOutputClose(out) ? 1 : 0;
    }
    const char* argument = nullptr;
    if (argc >= 2)
    {
        argument = argv[1];
        sioOutputPutString(argument, out);
        sioOutputPutCharacter('\n', out);
        sioOutputFlush(out);
    }
    int res = convertToHtml(argument, out);
    if (sioOutputClose(out))
        res = -1;
    return res ? 1 : 0;
}
