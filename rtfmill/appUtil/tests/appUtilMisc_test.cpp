/*
 * Checks the small helpers of appUtil against fixed values: logging, geometry, paper sizes,
 * numbering, date pictures, file names and folders. Most tests are tables or direct calls that
 * need no shared fixture. Where a call is expected to fail, stderr is usually captured around it,
 * which keeps the log lines out of the test output and lets some tests inspect them. Each capture
 * has to be closed by GetCapturedStderr before the next one starts. The folder tests work on real
 * files in temporary folders.
 */
#include "appUtil/appLog.h"
#include "appUtil/appPaper.h"
#include "appUtil/appSystem.h"
#include "appUtil/appUnit.h"
#include "appUtil/utilGeometry.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The log labels each value with the text of its argument, so the literal 2.5 appears as 2.5=2.5.
// A null string is shown as 0x0, and 1L << 40 checks that a long is not cut to 32 bits.
TEST(AppLog, ValueForms)
{
    CaptureStderr();
    const char* name = nullptr;
    const char* other = "x";
    long big = 1L << 40;
    APP_LOG(name, other, big, 2.5);
    APP_LOG_CHAR('q');
    std::string log = GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("tests/appUtilMisc_test.cpp("));
    EXPECT_NE(std::string::npos, log.find("name=0x0 other=\"x\" big=1099511627776 2.5=2.5\n"));
    EXPECT_NE(std::string::npos, log.find("'q'=0x71=q"));
}

TEST(Geometry, RectanglesAndTransforms)
{
    // The edges belong to a rectangle: a and b share only x = 10 and still intersect, in a strip
    // whose two x values are equal. Starting at 11, c misses a, and the result pointer may then be
    // null.
    Rect a = {0, 0, 10, 10}, b = {10, 0, 20, 5}, r;
    EXPECT_EQ(1, rectIntersect(&r, &a, &b));
    EXPECT_EQ(10, r.rectX0);
    EXPECT_EQ(10, r.rectX1);
    Rect c = {11, 0, 20, 5};
    EXPECT_EQ(0, rectIntersect(nullptr, &a, &c));
    Rect flipped = {5, 9, 1, 2};
    rectNormalize(&r, &flipped);
    EXPECT_EQ((std::vector<int>{1, 2, 5, 9}), (std::vector<int>{r.rectX0, r.rectY0, r.rectX1, r.rectY1}));
    rectUnion(&r, &a, &c);
    EXPECT_EQ(20, r.rectX1);

    AffineTransform t, s, ts;
    affineTranslation(&t, 10, 0);
    affineScale(&s, 2, 2);
    // The second operand is applied first: x = 1 is doubled and then moved by 10, giving 12. The
    // other order would give 22.
    affineCompose(&ts, &t, &s);
    EXPECT_DOUBLE_EQ(12, affineX(&ts, 1, 1));
    EXPECT_DOUBLE_EQ(2, affineY(&ts, 1, 1));
    AffineTransform rot;
    affineRotationTowards(&rot, 1, 0);
    EXPECT_NEAR(-1, affineX(&rot, 0, 1), 1e-12);

    // At 1440 twips to the inch, the defaults are a page 8.5 inches wide, a left margin of 1.25
    // inches and a footer position of half an inch.
    PageGeometry dg;
    pageGeometryInit(&dg);
    EXPECT_EQ(12240, dg.dgPageWideTwips);
    EXPECT_EQ(1800, dg.dgLeftMarginTwips);
    EXPECT_EQ(720, dg.dgFooterPositionTwips);
}

TEST(Paper, NamesAndSizeTexts)
{
    // The unit counts only when the text names none: 10 x 20 in points gives 200 by 400 twips, at
    // 20 twips a point. Measured sizes get index -1 and lose their fraction, as 21 cm is 11905.5
    // twips; a4 by name has slightly different table values.
    struct Case
    {
        const char* text;
        int unit;
        int index, wide, high;
    } cases[] = {
        {"a4", UNITtyINCH, 0, 11909, 16834},
        {"A4", UNITtyINCH, 0, 11909, 16834},
        {"Letter", UNITtyINCH, 3, 12240, 15840},
        {"21 x 29.7 cm", UNITtyINCH, -1, 11905, 16837},
        {"8 1/2 x 11 inch", UNITtyCM, -1, 12240, 15840},
        {"10 x 20", UNITtyPOINTS, -1, 200, 400},
        {"8 x 11 1/2 \"", UNITtyCM, -1, 11520, 16560},
        {"210 x 297 mm", UNITtyCM, -1, 11905, 16837},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The index starts at 99, so the -1 of a measured size must have been written by the call.
        int index = 99, wide = 0, high = 0;
        ASSERT_EQ(0, appPaperSizeFromString(&index, &wide, &high, c.unit, c.text));
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.wide, wide);
        EXPECT_EQ(c.high, high);
    }
    int index, wide, high;
    CaptureStderr();
    EXPECT_EQ(-1, appPaperSizeFromString(&index, &wide, &high, UNITtyCM, "10 x 20 furlongs"));
    EXPECT_EQ(-1, appPaperSizeFromString(&index, &wide, &high, UNITtyCM, "huge"));
    EXPECT_DOUBLE_EQ(-1, appUnitToTwips(1, 9));
    std::string log = GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("paperString=\"10 x 20 furlongs\""));
    // The inch mark is accepted as a unit, whereas Cm in mixed case is not.
    EXPECT_EQ(2, appUnitFromString("\""));
    EXPECT_EQ(-1, appUnitFromString("Cm"));
}

TEST(Numbering, LettersAndRoman)
{
    char buf[20];
    // This numbering has no zero digit: 26 is z, 27 is 26 + 1 and so aa, 52 is 26 + 26 and so az,
    // and 702 is the last number with two letters.
    struct
    {
        int n;
        const char* want;
    } letters[] = {{1, "a"}, {13, "m"}, {14, "n"}, {26, "z"}, {27, "aa"}, {52, "az"}, {53, "ba"},
                   {702, "zz"}, {703, "aaa"}};
    for (const auto& c : letters)
    {
        ASSERT_EQ(0, formatBase26(buf, 10, c.n, 0));
        EXPECT_STREQ(c.want, buf) << c.n;
    }
    CaptureStderr();
    // Refused are a text longer than the given size, a zero, and a Roman number above 3500, which
    // itself still works below.
    EXPECT_EQ(-1, formatBase26(buf, 1, 27, 0));
    EXPECT_EQ(-1, formatBase26(buf, 10, 0, 0));
    EXPECT_EQ(-1, formatRoman(buf, 19, 3501, 0));
    EXPECT_EQ(-1, formatRoman(buf, 3, 8, 0));
    GetCapturedStderr();
    ASSERT_EQ(0, formatRoman(buf, 19, 1994, 0));
    EXPECT_STREQ("mcmxciv", buf);
    ASSERT_EQ(0, formatRoman(buf, 19, 4, 1));
    EXPECT_STREQ("IV", buf);
    ASSERT_EQ(0, formatRoman(buf, 19, 3500, 1));
    EXPECT_STREQ("MMMD", buf);
}

TEST(DatePicture, Pictures)
{
    // Months count from 0 and years from 1900, so this is Wednesday 5 March 2008, 14:07.
    struct tm tm = {};
    tm.tm_mday = 5;
    tm.tm_mon = 2;
    tm.tm_year = 108;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_wday = 3;
    // The case of a letter matters: H gives 14 and hh gives 02, M is the month and m the minute.
    // Five d's are read as dddd and d, hence Wednesday5. A null want marks a picture that must be
    // refused.
    struct
    {
        const char* picture;
        const char* want;
    } cases[] = {{"dd.MM.yyyy", "05.03.2008"}, {"d/M/yy", "5/3/08"}, {"'Week' d", "Week 5"},
                 {"H:mm", "14:07"}, {"hh:m", "02:7"}, {"dddd d MMMM", "Wednesday 5 March"},
                 {"ddddd", "Wednesday5"}, {"`x' y", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.picture);
        char out[100];
        CaptureStderr();
        int r = appFormatDateTime(out, 99, &tm, c.picture);
        GetCapturedStderr();
        if (!c.want)
        {
            EXPECT_EQ(-1, r);
            continue;
        }
        ASSERT_EQ(0, r);
        EXPECT_STREQ(c.want, out);
    }
    char small[5];
    CaptureStderr();
    EXPECT_EQ(-1, appFormatDateTime(small, 4, &tm, "dd.MM.yyyy"));
    GetCapturedStderr();
    struct tm empty;
    appEmptyDate(&empty);
    EXPECT_EQ(0, empty.tm_mday);
}

TEST(FileNames, ExtensionsAndAbsoluteNames)
{
    // A dot in a folder name does not count, and of several dots in the file name the last one
    // decides.
    EXPECT_EQ(nullptr, utilFileExtension("/a.b/c"));
    EXPECT_STREQ("gz", utilFileExtension("/a/c.tar.gz"));
    char out[200];
    // With 1 the reference is a file, whose own name is dropped: ../ then leads from /fonts/map to
    // /fonts. With 0 it is itself the folder to start from.
    ASSERT_GT(utilAbsoluteFileName(out, sizeof out, "../x.afm", 1, "/fonts/map/fontmap"), 0);
    EXPECT_STREQ("/fonts/x.afm", out);
    ASSERT_GT(utilAbsoluteFileName(out, sizeof out, "./y", 0, "/fonts"), 0);
    EXPECT_STREQ("/fonts/y", out);
    ASSERT_GT(utilAbsoluteFileName(out, sizeof out, "/abs", 0, nullptr), 0);
    EXPECT_STREQ("/abs", out);
    CaptureStderr();
    EXPECT_EQ(-1, utilAbsoluteFileName(out, 5, "/abcdef", 0, nullptr));
    GetCapturedStderr();
    char cwd[1000];
    int len = appWorkingDirectory(cwd, sizeof cwd);
    ASSERT_GT(len, 0);
    ASSERT_GT(utilAbsoluteFileName(out, sizeof out, "rel", 0, nullptr), 0);
    // The root folder already ends in a slash, so no second one is expected there.
    EXPECT_EQ(std::string(cwd) + (len > 1 ? "/rel" : "rel"), out);
}

// Links are taken for what they lead to: a folder is listed, a file by its
// own name, one that leads nowhere not at all.
TEST(System, ListingFollowsLinks)
{
    testfolder::TempFolder root, other;
    testfolder::WriteFile(root / "a.afm", "x");
    testfolder::WriteFile(other / "d.afm", "x");
    ASSERT_EQ(0, symlink(other.Path().c_str(), (root / "linked").c_str()));
    ASSERT_EQ(0, symlink((root / "a.afm").c_str(), (root / "e.afm").c_str()));
    ASSERT_EQ(0, symlink((root / "missing.afm").c_str(), (root / "gone.afm").c_str()));
    std::set<std::string> names;
    ASSERT_EQ(0, appListDirectory(root.Path().c_str(), "afm", &names,
                                  [](const char* name, void* through)
                                  {
                                      static_cast<std::set<std::string>*>(through)->insert(name);
                                      return 0;
                                  }));
    // The file behind the folder link is reported by its path through the link, not by its place
    // in the other folder.
    EXPECT_EQ((std::set<std::string>{root / "a.afm", root / "linked/d.afm", root / "e.afm"}),
              names);
}

TEST(System, CreateDirectoriesMakesTheMissingOnesOnTheWay)
{
    testfolder::TempFolder root;
    const std::string deep = root / "a/b/c";
    ASSERT_EQ(0, appCreateDirectories(deep.c_str()));
    EXPECT_EQ(0, appDirectoryExists(deep.c_str()));
    // Already there, and with a trailing slash: nothing to do.
    EXPECT_EQ(0, appCreateDirectories(deep.c_str()));
    EXPECT_EQ(0, appCreateDirectories((root / "a/b/").c_str()));
    testfolder::WriteFile(root / "a/file", "x");
    CaptureStderr();
    // A file where a folder should be: refused, and nothing made beneath it.
    EXPECT_EQ(-1, appCreateDirectories((root / "a/file/d").c_str()));
    EXPECT_EQ(-1, appDirectoryExists((root / "a/file/d").c_str()));
    GetCapturedStderr();
}

TEST(System, DirectoriesAndListing)
{
    std::string root = testing::TempDir() + "/appSystemTest";
    std::string sub = root + "/sub";
    // The results go unchecked: the folder has a fixed name and is not removed, so it may be left
    // from an earlier run.
    appCreateDirectory(root.c_str());
    appCreateDirectory(sub.c_str());
    EXPECT_EQ(0, appDirectoryExists(sub.c_str()));
    EXPECT_EQ(-1, appFileExists((root + "/missing").c_str()));
    std::ofstream(root + "/a.afm") << "x";
    std::ofstream(sub + "/b.afm") << "x";
    std::ofstream(sub + "/c.txt") << "x";
    std::set<std::string> names;
    auto collect = [](const char* name, void* through)
    {
        static_cast<std::set<std::string>*>(through)->insert(name);
        return 0;
    };
    // With an extension the listing goes down into sub and reports only matching files. Without
    // one, below, it stays at one level and reports the folder sub itself.
    ASSERT_EQ(0, appListDirectory(root.c_str(), "afm", &names, collect));
    EXPECT_EQ((std::set<std::string>{root + "/a.afm", sub + "/b.afm"}), names);
    names.clear();
    ASSERT_EQ(0, appListDirectory(root.c_str(), nullptr, &names, collect));
    EXPECT_EQ((std::set<std::string>{root + "/a.afm", sub}), names);
    CaptureStderr();
    EXPECT_EQ(-1, appListDirectory((root + "/missing").c_str(), nullptr, &names, collect));
    // A callback that returns nonzero makes the listing fail.
    EXPECT_EQ(-1, appListDirectory(root.c_str(), "afm", &names,
                                   [](const char*, void*) { return 1; }));
    GetCapturedStderr();
    int first = appUniqueNumber();
    int second = appUniqueNumber();
    // Numbers rise from call to call, and one may be skipped.
    EXPECT_TRUE(second == first + 1 || second == first + 2);
}
