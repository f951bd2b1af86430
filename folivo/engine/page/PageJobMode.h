// The numbers of the page jobs at the engine's entry (CBookEngine::RunPageJob,
// NumberedPageJob.h).
// The numbers are those the callers have always passed (the search-and-replace
// page passes its job index as the mode), so they stay as they are.
#pragma once

enum PageJobMode
{
    kJobNone = -1,            // no job: the pages as they are (page lists)
    // The editing jobs of the search-and-replace page.
    kJobCutUpToMarker = 0,    // drop the text up to and with the marker
    kJobCutFromMarker = 1,    // drop the text from the marker on
    kJobReplaceText = 2,      // replace every occurrence of a text
    kJobIndentParagraphs = 3, // two ideographic spaces after each DIV and BR
    kJobDropBlankLines = 4,   // collapse empty paragraphs and doubled breaks
    // Jobs of the makers, importers and the engine.
    kJobPlainText = 5,        // the page's plain text as the result
    kJobHtmlArchivePage = 6,  // page of the HTML archive
    kJobChmPage = 7,          // page of the compiled help book
    kJobProjectPage = 8,      // page of the project folder
    kJobListLinks = 9,        // the page's links, one per line
    kJobSearch = 10,          // search the page text
    kJobTextLength = 11,      // the length of the page text as the result
    kJobDataFolderPage = 13,  // local page rewritten in the data folder
    kJobApplyFont = 14,       // wrap the body in a font tag
    kJobWordChapterPage = 15, // chapter page of a Word import
    kJobBlogPage = 16,        // chapter appended to a blog page
    kJobChmImportPage = 17,   // page of an imported help file
};
