// The repository's RTF documents changed at random, but the same way every
// run: numbers set to 0, -1, the largest 32-bit number or more; control words
// dropped, doubled or cut; a brace added or taken away. Both of the program's
// roads take every changed document (the HTML page and the PostScript of
// getps, as the program runs them), and the text before the change stays.
#include "docPs/tests/docPsTestUtil.h"
#include "rtfmill/Scrivel/tests/scrivelTestUtil.h"

#include "Scrivel/appMain.h"
#include "appUtil/sioFileio.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;

// Documents of every test folder, each text once, small ones first; larger
// ones add time but no kind of change the small ones lack.
std::vector<std::pair<std::string, std::string>> fixtures()
{
    std::map<std::string, std::string> byText;
    for (const char* top : {"rtfmill", "kiln"})
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(FOLIVO_SOURCE_DIR) / top))
            if (e.is_regular_file() && e.path().extension() == ".rtf" && e.file_size() <= 64 * 1024)
            {
                std::string text = scriveltest::readFile(e.path());
                if (text.compare(0, 5, "{\\rtf") == 0)
                    byText.emplace(text, fs::relative(e.path(), FOLIVO_SOURCE_DIR).string());
            }
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [text, name] : byText)
        out.emplace_back(name, text);
    std::sort(out.begin(), out.end());
    return out;
}

struct Change
{
    size_t at;     // where the change starts
    size_t length; // bytes replaced
    std::string with;
    std::string what; // for the failure message
};

struct Word
{
    size_t at, letters, end; // the backslash, the letters' count, past the parameter
    bool hasNumber;
};

std::vector<Word> wordsOf(const std::string& rtf, size_t from)
{
    std::vector<Word> words;
    for (size_t i = from; i + 1 < rtf.size(); i++)
    {
        if (rtf[i] != '\\')
            continue;
        size_t j = i + 1;
        while (j < rtf.size() && isalpha(static_cast<unsigned char>(rtf[j])))
            j++;
        if (j == i + 1)
        {
            i++; // a control symbol: the escaped character is no word
            continue;
        }
        size_t end = j;
        if (end < rtf.size() && rtf[end] == '-')
            end++;
        size_t digits = end;
        while (end < rtf.size() && isdigit(static_cast<unsigned char>(rtf[end])))
            end++;
        bool hasNumber = end > digits;
        if (!hasNumber)
            end = j;
        words.push_back({i, j - i - 1, end, hasNumber});
        i = end - 1;
    }
    return words;
}

// One change of the document, past its "{\rtf1": without that it is no RTF.
Change randomChange(const std::string& rtf, std::mt19937& rng)
{
    size_t body = wordsOf(rtf, 0).front().end;
    std::vector<Word> words = wordsOf(rtf, body);
    std::vector<Word> numbered;
    for (const Word& w : words)
        if (w.hasNumber)
            numbered.push_back(w);
    std::vector<size_t> braces;
    for (size_t i = body; i < rtf.size(); i++)
        if ((rtf[i] == '{' || rtf[i] == '}') && rtf[i - 1] != '\\')
            braces.push_back(i);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    for (;;)
    {
        switch (rng() % 9)
        {
        case 0: case 1: case 2: case 3:
        {
            if (numbered.empty())
                continue;
            static const char* const numbers[] = {"0", "-1", "2147483647", "99999999999999999999"};
            const Word& w = numbered[pick(numbered.size())];
            const char* n = numbers[pick(4)];
            size_t digits = w.at + 1 + w.letters;
            return {digits, w.end - digits, n, rtf.substr(w.at, w.end - w.at) + " -> " + n};
        }
        case 4: case 5: case 6:
        {
            if (words.empty())
                continue;
            const Word& w = words[pick(words.size())];
            std::string word = rtf.substr(w.at, w.end - w.at);
            int how = static_cast<int>(rng() % 3);
            if (how == 0)
                return {w.at, word.size(), "", "dropped " + word};
            if (how == 1)
                return {w.at, word.size(), word + " " + word, "doubled " + word};
            size_t keep = 1 + pick(w.letters);
            return {w.at, word.size(), word.substr(0, 1 + keep), "cut " + word};
        }
        case 7:
        {
            size_t at = body + pick(rtf.size() - body);
            const char* brace = rng() % 2 ? "{" : "}";
            return {at, 0, brace, std::string("added ") + brace};
        }
        default:
            if (braces.empty())
                continue;
            size_t at = braces[pick(braces.size())];
            return {at, 1, "", "removed " + rtf.substr(at, 1)};
        }
    }
}

void textOfTree(const DocTreeItem* bi, std::vector<std::string>* paragraphs)
{
    if (bi->biLevel == DOClevPARA)
    {
        std::string t;
        for (const ParaParticule& tp : bi->biParaParticules)
            t += tp.tpKind == DOCkindTEXT ? bi->biParaString.substr(tp.tpStroff, tp.tpStrlen) : " ";
        paragraphs->push_back(t);
        return;
    }
    for (const DocTreeItem* c : bi->biChildren)
        textOfTree(c, paragraphs);
}

std::vector<std::string> bodyParagraphs(const std::string& rtf)
{
    std::vector<std::string> paragraphs;
    DocBuffer* bd = scriveltest::readRtf(rtf);
    if (bd)
    {
        textOfTree(&bd->bdItem, &paragraphs);
        docDocumentFree(bd);
    }
    return paragraphs;
}

std::string joined(const std::vector<std::string>& paragraphs)
{
    std::string all;
    for (const std::string& p : paragraphs)
        all += scriveltest::withoutBlanks(p);
    return all;
}

// What the changed document lost of the text before the change, with what
// follows it: the text of the document cut at the change, but for the
// paragraph being read there, which the change may end otherwise, must come
// in the changed document's text in its order. Words may join: a word the
// change cuts may take the blank after it.
std::string lostText(const std::string& changed, const std::string& before)
{
    std::vector<std::string> kept = bodyParagraphs(before);
    while (!kept.empty() && scriveltest::withoutBlanks(kept.back()).empty())
        kept.pop_back();
    if (!kept.empty())
        kept.pop_back();
    std::string want = joined(kept), have = joined(bodyParagraphs(changed));
    size_t at = 0;
    for (size_t i = 0; i < want.size(); i++)
    {
        at = have.find(want[i], at);
        if (at == std::string::npos)
            return want.substr(i, 40);
        at++;
    }
    return "";
}

TEST(RandomChanges, BothRoadsTakeEveryChangedDocumentAndKeepTheTextBefore)
{
    const int changesPerDocument = 25;
    fs::path folder = testfolder::FreshTestDir("randomChanges");
    fs::path here = fs::current_path();
    // The HTML road reads html_doc.rtf of the working folder.
    fs::current_path(folder);
    AppDescriptor ad = pstest::printDescriptor();
    std::mt19937 rng(20261218);
    std::vector<std::pair<std::string, std::string>> documents = fixtures();
    ASSERT_GT(documents.size(), 40u);
    int changed = 0;
    for (const auto& [name, rtf] : documents)
        for (int i = 0; i < changesPerDocument; i++)
        {
            Change c = randomChange(rtf, rng);
            std::string text = rtf.substr(0, c.at) + c.with + rtf.substr(c.at + c.length);
            SCOPED_TRACE(name + " at " + std::to_string(c.at) + ": " + c.what);
            scriveltest::writeFile(folder / "html_doc.rtf", text);

            MemoryBuffer mb;
            memoryBufferInit(&mb);
            SioOutputStream* sos = sioMemoryOutputCreate(&mb);
            EXPECT_EQ(convertToHtml(nullptr, sos), 0);
            sioOutputClose(sos);
            EXPECT_GT(mb.mbSize, 0);
            memoryBufferClean(&mb);

            fs::remove(folder / "ps.ps");
            EXPECT_EQ(appConvertToPostScript(&ad, "html_doc.rtf", "ps.ps", nullptr), 0);
            EXPECT_GT(fs::exists(folder / "ps.ps") ? fs::file_size(folder / "ps.ps") : 0, 0u);

            EXPECT_EQ(lostText(text, rtf.substr(0, c.at)), "");
            changed++;
        }
    fs::current_path(here);
    EXPECT_EQ(changed, static_cast<int>(documents.size()) * changesPerDocument);
}
} // namespace
