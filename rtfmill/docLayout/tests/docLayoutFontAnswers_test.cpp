// fontconfig's answers kept between runs: read back as they were kept, and
// only while the environment and every file they were made from stay the
// same.
#include "docLayout/docLayoutFontAnswers.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(DocLayoutFontAnswers, KeptWhileTheEnvironmentAndSourcesStayTheSame)
{
    testfolder::TempFolder dir;
    const std::string config = (dir / "fonts.conf").string();
    const std::string fonts = (dir / "fonts").string();
    // Named as a source when the answers are written but not there yet, so its absence is part of
    // what they depend on.
    const std::string later = (dir / "later.conf").string();
    // The test doesn't make the "cache" folder; write has to.
    const std::string kept = (dir / "cache" / "answers").string();
    const DocFontAnswer song = {{"/fonts/song.ttf", 0, 1}, {"/fonts/hei.ttc", 2, 0}};
    const struct
    {
        const char* what;
        // Gets the environment by reference, since one case changes that and not a file. It runs
        // between write and read.
        std::function<void(std::string& environment)> change;
        bool kept;
    } cases[] = {
        {"nothing changed", [](std::string&) {}, true},
        {"another environment", [](std::string& e) { e += "LANG=zh_CN.UTF-8\n"; }, false},
        {"a configuration file changed", [&](std::string&) { testfolder::WriteFile(config, "<fontconfig/>\n"); },
         false},
        {"a font folder gone", [&](std::string&) { fs::remove_all(fonts); }, false},
        {"a configuration file that was not there", [&](std::string&) { testfolder::WriteFile(later, "x"); },
         false},
        {"the kept file cut short",
         [&](std::string&)
         {
             // Three bytes short, most of the file is still there, but read must refuse it whole
             // rather than give the answers before the cut.
             const std::string bytes = testfolder::ReadBytes(kept);
             testfolder::WriteFile(kept, bytes.substr(0, bytes.size() - 3));
         },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Undoes what the case before changed: the configuration's text, the later file, the font
        // folder. This has to come before write, which takes the sources as they are then.
        testfolder::WriteFile(config, "<fontconfig></fontconfig>\n");
        fs::remove(later);
        fs::create_directories(fonts);
        DocFontAnswers written;
        written.keep("sort :lang=zh-cn", song);
        // An empty answer is an answer too: fontconfig was asked and found nothing.
        written.keep("postscriptname Nothing", {});
        std::string environment = "HOME=/home/someone\n";
        ASSERT_EQ(written.write(kept, environment, {config, fonts, later}), 0);

        c.change(environment);
        DocFontAnswers read;
        EXPECT_EQ(read.read(kept, environment), c.kept);
        // A refused file must also leave nothing behind that find could return.
        const DocFontAnswer* answer = read.find("sort :lang=zh-cn");
        ASSERT_EQ(answer != nullptr, c.kept);
        if (answer)
        {
            ASSERT_EQ(answer->size(), song.size());
            for (size_t i = 0; i < song.size(); i++)
            {
                EXPECT_EQ((*answer)[i].file, song[i].file);
                EXPECT_EQ((*answer)[i].index, song[i].index);
                EXPECT_EQ((*answer)[i].flags, song[i].flags);
            }
            // A kept empty answer comes back as a pointer to an empty list, an unknown question as
            // null. Mixing them up would mean asking again for each font that isn't installed.
            ASSERT_NE(read.find("postscriptname Nothing"), nullptr);
            EXPECT_TRUE(read.find("postscriptname Nothing")->empty());
            EXPECT_EQ(read.find("postscriptname Other"), nullptr);
        }
    }
}

TEST(DocLayoutFontAnswers, AQuestionIsAskedOncePerRun)
{
    // The answers go to a cache folder of the test's own.
    testfolder::TempFolder cache;
    // Has to come before the first question.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1), 0);
    int asked = 0;
    auto ask = [&asked](DocFontAnswer* answer)
    {
        asked++;
        answer->push_back({"/fonts/a.ttf", 0, 0});
    };
    // The process number sets the question apart from those of other runs.
    const std::string question = "test question " + std::to_string(::getpid());
    for (int i = 0; i < 2; i++)
    {
        DocFontAnswer answer = docFontconfigAnswer(question, ask);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].file, "/fonts/a.ttf");
    }
    // The second call gives the same answer without calling ask again.
    EXPECT_EQ(asked, 1);
}

// A document naming thousands of fonts must not leave thousands of answers
// for every later run to read: the kept ones are bounded, and the answers a
// run used stay before the others.
TEST(DocLayoutFontAnswers, ABoundedNumberIsKeptTheRunsOwnFirst)
{
    testfolder::TempFolder dir;
    const std::string kept = (dir / "answers").string();
    const std::string environment = "HOME=/home/someone\n";
    const int most = static_cast<int>(DOC_FONT_ANSWERS_MOST_KEPT);
    DocFontAnswers earlier;
    // Ten more than the bound; the size must stop at the bound, not pass it.
    for (int i = 0; i < most + 10; i++)
        earlier.keep("old " + std::to_string(i), {{"/fonts/old.ttf", i, 0}});
    EXPECT_EQ(earlier.size(), DOC_FONT_ANSWERS_MOST_KEPT);
    ASSERT_EQ(earlier.write(kept, environment, {}), 0);

    DocFontAnswers run;
    ASSERT_TRUE(run.read(kept, environment));
    EXPECT_EQ(run.size(), DOC_FONT_ANSWERS_MOST_KEPT);
    // The run uses one old answer and finds 500 new ones.
    const std::string used = "old " + std::to_string(most / 2);
    // This find does more than check: it marks the answer as used by this run, which is what keeps
    // it when new ones need room. Taken from the middle, it isn't among the first or last ten,
    // which the bound may have dropped.
    ASSERT_NE(run.find(used), nullptr);
    // The set is already full, so each new answer has to push out an old one that this run didn't
    // use.
    for (int i = 0; i < 500; i++)
        run.keep("new " + std::to_string(i), {});
    EXPECT_EQ(run.size(), DOC_FONT_ANSWERS_MOST_KEPT);
    ASSERT_EQ(run.write(kept, environment, {}), 0);

    DocFontAnswers later;
    ASSERT_TRUE(later.read(kept, environment));
    EXPECT_EQ(later.size(), DOC_FONT_ANSWERS_MOST_KEPT);
    // The used answer and the 500 new ones must all survive the second write, so the bound has to
    // be at least 501 for this test.
    EXPECT_NE(later.find(used), nullptr);
    for (int i = 0; i < 500; i++)
        ASSERT_NE(later.find("new " + std::to_string(i)), nullptr) << i;
}
