// The help project as hhc reads and completes it.
#include <gtest/gtest.h>

#include "folivo/tools/hhc/HelpProject.h"

namespace
{

TEST(HelpProject, CompletedProjectTable)
{
    struct Case
    {
        const char* project;
        const char* completed;
    } cases[] = {
        // No language, no files: both are added.
        {"[OPTIONS]\r\nCompiled file=a.chm\r\n",
         "[OPTIONS]\r\nLanguage=0x804 Chinese (PRC)\r\nCompiled file=a.chm\r\n\r\n[FILES]\r\n"
         "0.htm\r\nimages\\p.gif\r\n"},
        // A language of its own and a file list stay as they are.
        {"[OPTIONS]\r\nLanguage=0x409\r\n[FILES]\r\nx.htm\r\n",
         "[OPTIONS]\r\nLanguage=0x409\r\n[FILES]\r\nx.htm\r\n"},
        // Lower-case section, no final line end.
        {"[options]\nlanguage=0x404",
         "[options]\nlanguage=0x404\r\n\r\n[FILES]\r\n0.htm\r\nimages\\p.gif\r\n"},
    };
    for (const Case& c : cases)
    {
        hhc::HelpProject project;
        project.text = c.project;
        // The flags are set by hand because ReadProject does not run here. Leaving out the first
        // letter lets one search find both "Language=" and "language=".
        project.hasLanguage = project.text.find("anguage=") != std::string::npos;
        project.hasFiles = project.text.find("[FILES]") != std::string::npos;
        // The picture is passed with "/" and expected with "\". The project text is printed on
        // failure to show which row it was.
        EXPECT_EQ(hhc::CompletedProject(project, {"0.htm", "images/p.gif"}), c.completed)
            << c.project;
    }
}

TEST(HelpProject, ContentsPagesInOrder)
{
    // Besides plain entries this holds an empty value, blanks and line ends inside a tag, a
    // missing blank before "value", a doubled "<" and a value without its closing quote.
    const std::string contents =
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"a\" />"
        "<param name=\"Local\" value=\"0.htm\" /></OBJECT>"
        "<LI><OBJECT><PARAM NAME=\"Local\" VALUE=\"/sub\\b&amp;c.htm#top\">"
        "<param name=\"Name\" value=\"Local\" /></OBJECT>"
        "<LI><OBJECT><param name=\"Local\" value=\"\" /></OBJECT>"
        "<param\tname =\r\n\"LOCAL\"\nvalue= \"x.htm\">"
        "<param name=\"Local\"value=\"no-blank.htm\"><<param name=\"Local\" value=\"y.htm\">"
        "</UL><param name=\"Local\" value=\"unended.htm";
    // Seven "Local" parameters give four pages: the empty one, "no-blank.htm" and "unended.htm"
    // drop out. The second loses "#top" and its leading slash, and its "\" becomes "/".
    EXPECT_EQ(hhc::ContentsPages(contents),
              (std::vector<std::string>{"0.htm", "sub/b&c.htm", "x.htm", "y.htm"}));
}

} // namespace
