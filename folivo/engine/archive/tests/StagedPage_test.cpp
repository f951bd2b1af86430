// Pages of a project save staged as they are: a second name of the page file
// at the top of the staging folder, a copy below it, and nothing for a page
// that needs its job.
#include "folivo/engine/archive/StagedPage.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace engine::archive;
namespace fs = std::filesystem;

namespace
{

void Write(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

ino_t Inode(const fs::path& file)
{
    struct stat info{};
    return ::lstat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// "final" pages go as they are; anything else needs its job.
bool Final(std::string_view bytes)
{
    return bytes.rfind("final", 0) == 0;
}

// `count` page files in dir/current_data ("job <i>" when `job(i)`, else
// "final <i>"), and a fresh staging folder dir/fvb to stage them in.
struct PageFiles
{
    fs::path staging;
    std::vector<std::string> sources, targets;
};

PageFiles MakePages(const fs::path& dir, int count, bool (*job)(int))
{
    PageFiles files{dir / "fvb", {}, {}};
    fs::create_directories(files.staging);
    for (int i = 0; i < count; ++i)
    {
        files.sources.push_back(dir / "current_data" / (std::to_string(i) + ".htm"));
        files.targets.push_back(files.staging / (std::to_string(i) + ".htm"));
        Write(files.sources.back(), (job(i) ? "job " : "final ") + std::to_string(i));
    }
    return files;
}

} // namespace

TEST(StagedPage, PagesAsTheyAreAndPagesForTheirJob)
{
    const fs::path dir = testfolder::FreshTestDir("staged-cases");
    const fs::path project = dir / "current_data";
    const fs::path staging = dir / "fvb";
    fs::create_directories(staging);
    Write(project / "1.htm", "final page one");
    Write(project / "2.htm", "needs its job <img>");
    Write(project / "big.htm", "final " + std::string(100, 'x'));
    fs::create_directories(project / "folder.htm");
    ASSERT_EQ(::mkfifo((project / "pipe.htm").c_str(), 0600), 0);

    struct Case
    {
        const char* name;
        fs::path source;
        fs::path target;
        PageStaging expected;
        bool linked;
    };
    const Case cases[] = {
        {"final page at the top: the same file", project / "1.htm", staging / "1.htm",
         PageStaging::Staged, true},
        {"final page below the top: a copy", project / "1.htm", staging / "help" / "1.htm",
         PageStaging::Staged, false},
        {"a page for its job", project / "2.htm", staging / "2.htm", PageStaging::NotAsItIs,
         false},
        {"larger than the limit", project / "big.htm", staging / "big.htm",
         PageStaging::NotAsItIs, false},
        {"missing", project / "none.htm", staging / "none.htm", PageStaging::NotAsItIs, false},
        {"in a missing folder", project / "none" / "1.htm", staging / "none1.htm",
         PageStaging::NotAsItIs, false},
        {"a folder", project / "folder.htm", staging / "folder.htm", PageStaging::NotAsItIs,
         false},
        {"a pipe (no wait for a writer)", project / "pipe.htm", staging / "pipe.htm",
         PageStaging::NotAsItIs, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StagePageAsItIs(c.source, c.target, staging, 64, Final), c.expected);
        if (c.expected == PageStaging::NotAsItIs)
        {
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.target)));
            continue;
        }
        EXPECT_EQ(Read(c.target), Read(c.source));
        EXPECT_EQ(Inode(c.target) == Inode(c.source), c.linked);
    }
}

// With `inPlace`, only a final page at the top, under its own name, that a
// list file can name and that nothing staged has the name of, stays where it
// is; any other is staged as without it. The same holds for one page at a
// time and for a stager, which takes the pages from one folder and another.
TEST(StagedPage, OnlyPagesAListCanNameStayInPlace)
{
    const fs::path dir = testfolder::FreshTestDir("staged-in-place");
    const fs::path project = dir / "current_data";
    const fs::path staging = dir / "fvb";
    for (const char* name : {"1.htm", "2.htm", "a*b.htm", "sub/4.htm"})
        Write(project / name, "final page");
    Write(project / "3.htm", "needs its job <img>");
    struct Case
    {
        const char* source;
        fs::path target;
        PageStaging expected;
    };
    const Case cases[] = {
        {"1.htm", staging / "1.htm", PageStaging::InPlace},
        {"1.htm", staging / "help" / "1.htm", PageStaging::Staged},
        {"1.htm", staging / "other.htm", PageStaging::Staged},
        {"a*b.htm", staging / "a*b.htm", PageStaging::Staged},
        {"sub/4.htm", staging / "4.htm", PageStaging::InPlace},
        {"2.htm", staging / "2.htm", PageStaging::Staged},
        {"3.htm", staging / "3.htm", PageStaging::NotAsItIs},
    };
    std::vector<std::string> sources, targets;
    for (const Case& c : cases)
    {
        sources.push_back(project / c.source);
        targets.push_back(c.target);
    }
    for (bool stager : {false, true})
    {
        SCOPED_TRACE(stager ? "stager" : "one at a time");
        fs::remove_all(staging);
        Write(staging / "2.htm", "staged before");
        std::vector<PageStaging> outcomes;
        if (stager)
        {
            CPageStager pages(staging, 64, Final, 2, true);
            for (size_t i = 0; i < sources.size(); ++i)
                pages.Add({&sources[i], &targets[i]});
            outcomes = pages.Finish();
        }
        else
        {
            for (size_t i = 0; i < sources.size(); ++i)
                outcomes.push_back(
                    StagePageAsItIs(sources[i], targets[i], staging, 64, Final, true));
        }
        ASSERT_EQ(outcomes.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(targets[i]);
            EXPECT_EQ(outcomes[i], cases[i].expected);
            EXPECT_EQ(fs::exists(targets[i]), cases[i].expected == PageStaging::Staged);
        }
    }
}

// A name already there below the top is replaced, never written through: it
// may be another name of a file outside the staging folder.
TEST(StagedPage, ReplacesWhatHadTheNameBelowTheTop)
{
    const fs::path dir = testfolder::FreshTestDir("staged-replace");
    const fs::path staging = dir / "fvb";
    Write(dir / "current_data" / "1.htm", "final page");
    Write(dir / "outside.htm", "keep me");
    fs::create_directories(staging / "help");
    ASSERT_EQ(::link((dir / "outside.htm").c_str(), (staging / "help" / "1.htm").c_str()), 0);

    EXPECT_EQ(StagePageAsItIs(dir / "current_data" / "1.htm", staging / "help" / "1.htm", staging,
                              1024, Final),
              PageStaging::Staged);
    EXPECT_EQ(Read(staging / "help" / "1.htm"), "final page");
    EXPECT_EQ(Read(dir / "outside.htm"), "keep me");
}

TEST(StagedPage, ManyPagesOnSeveralThreadsKeepTheirOrder)
{
    const PageFiles files = MakePages(testfolder::FreshTestDir("staged-many"), 200, [](int i) { return i % 3 == 0; });
    const fs::path& staging = files.staging;
    const std::vector<std::string>& sources = files.sources;
    const std::vector<std::string>& targets = files.targets;
    for (unsigned threads : {1u, 4u})
    {
        SCOPED_TRACE(threads);
        fs::remove_all(staging);
        fs::create_directories(staging);
        CPageStager stager(staging, 1024, Final, threads);
        for (size_t i = 0; i < sources.size(); ++i)
            stager.Add({&sources[i], &targets[i]});
        const std::vector<PageStaging> outcomes = stager.Finish();
        ASSERT_EQ(outcomes.size(), sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
        {
            const bool final = i % 3 != 0;
            EXPECT_EQ(outcomes[i], final ? PageStaging::Staged : PageStaging::NotAsItIs) << i;
            EXPECT_EQ(fs::exists(targets[i]), final) << i;
            if (final)
            {
                EXPECT_EQ(Read(targets[i]), Read(sources[i])) << i;
            }
        }
    }
}

// The helpers stage a page as soon as it is added, before the walk that finds
// the pages is over; a stager left without Finish still ends its threads.
TEST(StagedPage, StagerBeginsWithTheFirstPageAdded)
{
    const PageFiles files = MakePages(testfolder::FreshTestDir("staged-stager"), 3, [](int i) { return i == 1; });
    const fs::path& staging = files.staging;
    const std::vector<std::string>& sources = files.sources;
    const std::vector<std::string>& targets = files.targets;
    {
        CPageStager stager(staging, 1024, Final, 3);
        for (size_t i = 0; i < sources.size(); ++i)
        {
            stager.Add({&sources[i], &targets[i]});
            if (i != 1)
            {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!fs::exists(targets[i]) && std::chrono::steady_clock::now() < end)
                    std::this_thread::yield();
                EXPECT_TRUE(fs::exists(targets[i])) << i << " staged before Finish";
            }
        }
        EXPECT_EQ(stager.Finish(), (std::vector<PageStaging>{PageStaging::Staged, PageStaging::NotAsItIs,
                                                             PageStaging::Staged}));
        EXPECT_EQ(stager.Finish().size(), 3u) << "a second Finish gives the same";
    }
    {
        CPageStager unfinished(staging, 1024, Final, 4);
    }
    EXPECT_EQ(Read(targets[2]), "final 2");
}
