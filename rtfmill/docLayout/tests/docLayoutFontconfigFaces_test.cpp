// The installed faces of a document's font names, as fontconfig finds them:
// the named family, else the family made to its measures, else none (the
// catalog's PostScript faces print it). The fonts are the ones
// scripts/install-deps installs.
#include "docLayout/docLayoutFontconfigFaces.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(DocLayoutFontconfigFaces, TheNamedFamilyElseItsMetricAliasElseNone)
{
    const struct
    {
        const char* name;
        const char* regular; // the regular face's file name; NULL: no faces
    } cases[] = {
        {"DejaVu Serif", "DejaVuSerif.ttf"},
        {"Times New Roman", "LiberationSerif-Regular.ttf"},
        {"Arial", "LiberationSans-Regular.ttf"},
        {"Courier New", "LiberationMono-Regular.ttf"},
        {"Calibri", "Carlito-Regular.ttf"},
        {"Cambria", "Caladea-Regular.ttf"},
        // Not installed, and nothing made to its measures: fontconfig's
        // generic serif or sans serif stands in, which is not the font.
        {"Nonexistent Foo", nullptr},
        {"Georgia", nullptr},
        // The URW faces have no TrueType outlines; Chinese fonts print
        // through the CJK fonts.
        {"Times", nullptr},
        {"Nimbus Roman", nullptr},
        {"AR PL SungtiL GB", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocFontAnswer faces = docLayoutInstalledFaces(c.name);
        if (!c.regular)
        {
            EXPECT_TRUE(faces.empty()) << faces.front().file;
            continue;
        }
        ASSERT_EQ(faces.size(), 4u);
        const std::string& file = faces[0].file;
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.regular);
        EXPECT_EQ(faces[0].flags, 0);
        // Bold, italic and bold italic are faces of their own in the family.
        std::set<int> styles;
        std::set<std::string> files;
        for (const DocFontChoice& f : faces)
        {
            styles.insert(f.flags);
            files.insert(f.file);
            EXPECT_EQ(f.file.substr(0, f.file.rfind('/')), file.substr(0, file.rfind('/')));
        }
        EXPECT_EQ(styles, (std::set<int>{0, FACE_FLAG_BOLD, FACE_FLAG_ITALIC,
                                         FACE_FLAG_BOLD | FACE_FLAG_ITALIC}));
        EXPECT_EQ(files.size(), 4u);
    }
}
