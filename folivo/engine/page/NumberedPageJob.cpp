/*
 * Turns a job number with two loose texts and one integer into the typed job that CHtmlPage::Run
 * takes; nothing is loaded or checked here, and an argument the number has no use for is dropped.
 */
#include "folivo/engine/page/NumberedPageJob.h"

AnyPageJob NumberedPageJob(PageJobMode mode, const std::wstring& path, const std::wstring& text1,
                           const std::wstring& text2, int value)
{
    using namespace pagejob;
    // The editing jobs take the search text first and the replacement second.
    auto edit = [&](PageEdit kind) { return Edit{path, kind, text1, text2}; };
    // The texts change their meaning with the number: a search reads text1, while a font job reads
    // text2 and ignores text1.
    switch (mode)
    {
    case kJobCutUpToMarker:
        return edit(PageEdit::CutUpToMarker);
    case kJobCutFromMarker:
        return edit(PageEdit::CutFromMarker);
    case kJobReplaceText:
        return edit(PageEdit::ReplaceText);
    case kJobIndentParagraphs:
        return edit(PageEdit::IndentParagraphs);
    case kJobDropBlankLines:
        return edit(PageEdit::DropBlankLines);
    case kJobPlainText:
        return PlainText{path};
    case kJobHtmlArchivePage:
        return WritePage{path, PageTarget::HtmlArchive()};
    case kJobChmPage:
        return WritePage{path, PageTarget::Chm(value, text2)};
    case kJobProjectPage:
        return WritePage{path, PageTarget::Project()};
    case kJobListLinks:
        return ListLinks{path};
    case kJobSearch:
        return Search{path, text1};
    case kJobTextLength:
        return TextLength{path};
    case kJobDataFolderPage:
        return WritePage{path, PageTarget::DataFolder()};
    case kJobApplyFont:
        return ApplyFont{path, text2};
    case kJobWordChapterPage:
        return WritePage{path, PageTarget::WordChapter()};
    case kJobBlogPage:
        // Only the exact text "1" sets the flag; an empty text or "true" gives false.
        return WritePage{path, PageTarget::Blog(value, text2, text1 == L"1")};
    case kJobChmImportPage:
        return WritePage{path, PageTarget::ChmImport(text1)};
    // Breaks instead of returning, so that this number and a value without a case both reach the
    // Resave edit below.
    case kJobNone:
        break;
    }
    return edit(PageEdit::Resave);
}
