/*
 * Checks the wildcard matcher and the tree of include and exclude rules in NWildcard. Tables of
 * masks, paths and rules go through CompareWildcardWithName, SplitPathToParts and CCensor, and the
 * matcher is also held against a small recursive model. The tree tests file rules with AddItem,
 * then either look at the pairs, nodes and items this leaves behind or ask CheckPath for a
 * verdict. Verdicts depend on the rules filed so far, so the order of AddItem, ExtendExclude and
 * CheckPath calls within a test matters.
 */
#include "kiln/Censor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace NWildcard;

// Copies the parts into standard strings so that whole lists can be compared and printed by gtest;
// an empty list gives an empty vector.
std::vector<std::wstring> Parts(const CPathParts& parts)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < parts.Size(); i++)
        out.push_back(parts[i].Std());
    return out;
}

// A mask has to cover the whole name: "a*b*c" takes "aXbYc" but not "aXbYcZ", where the Z is left
// over. A star may stand for nothing, a question mark needs exactly one character, and letter case
// is ignored.
TEST(Censor, MaskTest)
{
    const struct
    {
        const wchar_t* mask;
        const wchar_t* name;
        bool match;
    } cases[] = {
        {L"*.TXT", L"a.txt", true}, {L"*.TXT", L".txt", true},    {L"*.TXT", L"a.txt1", false},
        {L"?", L"", false},         {L"?", L"x", true},           {L"?", L"xy", false},
        {L"*", L"", true},          {L"*", L"anything", true},    {L"a*b*c", L"abc", true},
        {L"a*b*c", L"aXbYc", true}, {L"a*b*c", L"aXbYcZ", false}, {L"a*b*c", L"acb", false},
        {L"**", L"", true},         {L"a?c", L"abc", true},       {L"a?c", L"ac", false},
        {L"", L"", true},           {L"", L"a", false},           {L"章*", L"章节一", true},
        {L"Ä*", L"äpfel", true}, // letter case beyond ASCII
    };
    for (const auto& c : cases)
    {
        // EXPECT lets the loop run on after a failed row, so the trace is what names the row.
        SCOPED_TRACE(testing::Message() << c.mask << " / " << c.name);
        EXPECT_EQ(CompareWildcardWithName(c.mask, c.name), c.match);
    }
}

// The plain recursive definition, to hold the matcher against.
bool ReferenceMatch(const std::wstring& mask, size_t m, const std::wstring& name, size_t n)
{
    // Mask and name must end together; leftover name characters mean no match.
    if (m == mask.size())
        return n == name.size();
    // A star either stops here or takes one more character and stays in force. For "*b" and "ab"
    // the first branch fails on b against a, the second takes the a, and then b meets b. The size
    // check stops the second branch at the end of the name.
    if (mask[m] == L'*')
        return ReferenceMatch(mask, m + 1, name, n) ||
               (n < name.size() && ReferenceMatch(mask, m, name, n + 1));
    // Stars were handled above, so whatever mask character is left needs a name character. This
    // also guards the read of name[n] below.
    if (n == name.size())
        return false;
    // The comparison is exact, with no folding of letter case, so the model can stand beside the
    // matcher only for an alphabet in one case, as used below.
    if (mask[m] != L'?' && mask[m] != name[n])
        return false;
    return ReferenceMatch(mask, m + 1, name, n + 1);
}

TEST(Censor, MaskTestAgreesWithTheRecursiveDefinition)
{
    // Every mask of up to 5 characters over {a, b, *, ?} against every name
    // of up to 5 characters over {a, b}.
    auto all = [](const std::wstring& alphabet, size_t maxLength)
    {
        // The list grows while it is walked: each string shorter than maxLength appends its
        // extensions by one letter. Two letters up to length 5 give 1+2+4+8+16+32 = 63 names, and
        // four give 1365 masks. The walk goes by index because push_back may move the elements.
        std::vector<std::wstring> out{L""};
        for (size_t i = 0; i < out.size(); i++)
            if (out[i].size() < maxLength)
                for (wchar_t c : alphabet)
                    out.push_back(out[i] + c);
        return out;
    };
    const auto masks = all(L"ab*?", 5);
    const auto names = all(L"ab", 5);
    // ASSERT stops at the first of the 85995 pairs that disagrees instead of filling the log with
    // them.
    for (const auto& mask : masks)
        for (const auto& name : names)
            ASSERT_EQ(CompareWildcardWithName(mask.c_str(), name.c_str()),
                      ReferenceMatch(mask, 0, name, 0))
                << std::string(mask.begin(), mask.end()) << " / "
                << std::string(name.begin(), name.end());
}

TEST(Censor, ManyStarsDoNotBacktrackWithoutEnd)
{
    // Trying every split of every star takes years on these.
    const std::wstring as(200, L'a');
    EXPECT_FALSE(CompareWildcardWithName(L"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", as.c_str()));
    EXPECT_TRUE(CompareWildcardWithName(L"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*", as.c_str()));
    // The letters of the mask use up the whole name, so the question mark finds no character left.
    EXPECT_FALSE(CompareWildcardWithName(L"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*?", L"aaaaaaaaaaaaaaaa"));
}

// Both slashes separate, and neighbouring ones are not merged: two separators in "\a\" give three
// parts, the outer two empty. The empty path is the exception and gives no part at all.
TEST(Censor, SplitsAtEverySeparator)
{
    const struct
    {
        const wchar_t* path;
        std::vector<std::wstring> parts;
    } cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a\\b/c", {L"a", L"b", L"c"}},
        {L"\\a\\", {L"", L"a", L""}},
        {L"a//b", {L"a", L"", L"b"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.path);
        CPathParts parts;
        // The leftover part shows that SplitPathToParts replaces the old content of the list; if
        // it appended, even the row with the empty path would fail.
        parts.Add(L"stale");
        SplitPathToParts(c.path, parts);
        EXPECT_EQ(Parts(parts), c.parts);
    }
}

// Each rule is checked against paths given relative to where it was filed.
TEST(Censor, RulesOverPaths)
{
    struct Check
    {
        const wchar_t* path;
        // Matters for rules that end in a separator: they take the folder of that name but not a
        // file of that name.
        bool isFile;
        bool included;
    };
    // Without recursion "docs\*.htm" takes files directly in docs; with it, files at any depth
    // below. A closing separator makes a folder rule, which takes the folder and what lies
    // beneath, and recursion then lets that folder sit deeper in the path. A match on a folder
    // carries over to its content: "*.txt" with recursion takes "x\a.txt\b" because of the part
    // a.txt.
    const struct
    {
        const char* name;
        const wchar_t* rule;
        bool recursive;
        std::vector<Check> checks;
    } cases[] = {
        {"folder and mask, not recursive",
         L"docs\\*.htm",
         false,
         {{L"docs\\x.htm", true, true},
          {L"DOCS/X.HTM", true, true},
          {L"docs\\sub\\x.htm", true, false},
          {L"x.htm", true, false},
          {L"docs\\x.txt", true, false}}},
        {"folder and mask, recursive",
         L"docs\\*.htm",
         true,
         {{L"docs\\x.htm", true, true}, {L"docs\\sub\\x.htm", true, true}}},
        {"folder rule, not recursive",
         L"docs\\",
         false,
         {{L"docs", false, true},
          {L"docs", true, false},
          {L"docs\\x.htm", true, true},
          {L"docs\\a\\b\\x.htm", true, true},
          {L"other\\x.htm", true, false}}},
        {"folder rule, recursive",
         L"docs\\",
         true,
         {{L"docs", false, true},
          {L"docs", true, false},
          {L"a\\docs\\x.htm", true, true},
          {L"a\\docs", true, false}}},
        {"file mask, recursive",
         L"*.txt",
         true,
         {{L"a.txt", true, true}, {L"x\\y\\a.txt", true, true}, {L"x\\a.txt\\b", true, true}}},
        {"file mask, not recursive",
         L"*.txt",
         false,
         {{L"a.txt", true, true}, {L"x\\a.txt", true, false}, {L"a.txt", false, true}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new censor for each row, since rules add up and would otherwise leak into the next
        // row.
        CCensor censor;
        censor.AddItem(true, c.rule, c.recursive);
        for (const Check& check : c.checks)
        {
            SCOPED_TRACE(testing::Message() << check.path << (check.isFile ? " file" : " folder"));
            EXPECT_EQ(censor.CheckPath(check.path, check.isFile), check.included);
        }
    }
}

// A rule is cut into a prefix that selects the pair, plain folder names that become nodes, and the
// rest, kept as parts of the item. Node names stop at the first wildcard: "a\*\b" gives node a and
// the parts "*" and "b". With a drive, a leading separator or "..", the plain folders go into the
// prefix instead, as in "C:\data\".
TEST(Censor, FilesRulesUnderPrefixes)
{
    const struct
    {
        const wchar_t* path;
        const wchar_t* prefix;
        std::vector<std::wstring> subNodes; // names from the head down
        std::vector<std::wstring> ruleParts;
        // False for the rules that end in a separator, which name a folder.
        bool forFile;
    } cases[] = {
        {L"C:\\data\\*.txt", L"C:\\data\\", {}, {L"*.txt"}, true},
        {L"\\a\\b", L"\\a\\", {}, {L"b"}, true},
        {L"..\\x", L"..\\", {}, {L"x"}, true},
        {L"a\\..\\x", L"a\\..\\", {}, {L"x"}, true},
        {L"C:\\*\\x", L"C:\\", {}, {L"*", L"x"}, true},
        {L"C:\\", L"C:\\", {}, {}, false},
        {L"a\\*\\b", L"", {L"a"}, {L"*", L"b"}, true},
        {L"a\\b\\c", L"", {L"a", L"b"}, {L"c"}, true},
        {L"a\\b\\", L"", {L"a"}, {L"b"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.path);
        CCensor censor;
        censor.AddItem(true, c.path, false);
        // ASSERT rather than EXPECT, because the next lines index the first pair.
        ASSERT_EQ(censor.m_pairs.Size(), 1);
        EXPECT_EQ(censor.m_pairs[0].m_prefix, c.prefix);
        // Points into the tree and moves down one node per name; the censor is not changed during
        // the walk, so the pointer stays good.
        const CCensorNode* node = &censor.m_pairs[0].m_head;
        for (const std::wstring& name : c.subNodes)
        {
            ASSERT_EQ(node->m_subNodes.Size(), 1);
            node = &node->m_subNodes[0];
            EXPECT_EQ(node->m_name, name.c_str());
        }
        EXPECT_EQ(node->m_subNodes.Size(), 0);
        ASSERT_EQ(node->m_includeItems.Size(), 1);
        EXPECT_EQ(Parts(node->m_includeItems[0].m_pathParts), c.ruleParts);
        EXPECT_EQ(node->m_includeItems[0].m_forFile, c.forFile);
        EXPECT_TRUE(node->m_includeItems[0].m_forDir);
    }

    // An empty rule names nothing and leaves no pair behind, even with recursion on.
    CCensor empty;
    empty.AddItem(true, L"", true);
    EXPECT_EQ(empty.m_pairs.Size(), 0);
}

// A rule under a prefix applies to paths under that prefix, which lose the
// prefix before the pair's rules see them.
TEST(Censor, PathsUnderAPrefixMeetItsRules)
{
    CCensor censor;
    censor.AddItem(true, L"C:\\data\\*.txt", false);
    // With the prefix cut off, "x.txt" is left and meets "*.txt". For "C:\data\sub\x.txt" the rest
    // is "sub\x.txt", which the mask without recursion refuses.
    EXPECT_TRUE(censor.CheckPath(L"C:\\data\\x.txt", true));
    EXPECT_TRUE(censor.CheckPath(L"c:/DATA/x.TXT", true));
    EXPECT_FALSE(censor.CheckPath(L"x.txt", true));
    EXPECT_FALSE(censor.CheckPath(L"D:\\data\\x.txt", true));
    EXPECT_FALSE(censor.CheckPath(L"C:\\data\\sub\\x.txt", true));
    EXPECT_FALSE(censor.CheckPath(L"C:\\data", false));

    censor.AddItem(true, L"\\srv\\share\\", false);
    EXPECT_TRUE(censor.CheckPath(L"\\srv\\share\\a\\b.htm", true));
    EXPECT_FALSE(censor.CheckPath(L"\\srv\\other\\b.htm", true));

    // An exclusion under one prefix wins over an inclusion under another.
    censor.AddItem(true, L"*.txt", true);
    EXPECT_TRUE(censor.CheckPath(L"C:\\data\\keep.txt", true));
    censor.AddItem(false, L"C:\\data\\keep.txt", false);
    EXPECT_FALSE(censor.CheckPath(L"C:\\data\\keep.txt", true));
    EXPECT_TRUE(censor.CheckPath(L"C:\\data\\other.txt", true));
}

TEST(Censor, ExclusionsOutrankInclusions)
{
    CCensor censor;
    censor.AddItem(true, L"*.htm", true);
    censor.AddItem(false, L"*.htm", true); // same node: exclusion wins
    EXPECT_FALSE(censor.CheckPath(L"a.htm", true));

    // The inclusion sits at the head with docs as its part, the exclusion one level down in node
    // docs with old as its part. The check has to take in both levels before it can answer.
    CCensor deeper;
    deeper.AddItem(true, L"docs\\", false);
    deeper.AddItem(false, L"docs\\old\\", false);
    EXPECT_TRUE(deeper.CheckPath(L"docs\\new\\a.htm", true));
    EXPECT_FALSE(deeper.CheckPath(L"docs\\old\\a.htm", true));
    EXPECT_FALSE(deeper.CheckPath(L"Docs\\OLD\\a.htm", true));
}

TEST(Censor, NodesAndTheirQueries)
{
    CCensor censor;
    // Without any pair the answer is false, not true for want of a counterexample.
    EXPECT_FALSE(censor.AllAreRelative());
    censor.AddItem(true, L"Docs\\a.htm", false);
    censor.AddItem(true, L"docs\\b.htm", false);
    EXPECT_TRUE(censor.AllAreRelative());
    const CCensorNode& head = censor.m_pairs[0].m_head;
    ASSERT_EQ(head.m_subNodes.Size(), 1); // Docs and docs are one node
    EXPECT_EQ(head.m_subNodes[0].m_includeItems.Size(), 2);
    // The result is an index into m_subNodes, found without regard to letter case, or -1.
    EXPECT_EQ(head.FindSubNode(L"DOCS"), 0);
    EXPECT_EQ(head.FindSubNode(L"other"), -1);
    EXPECT_TRUE(head.AreThereIncludeItems());
    EXPECT_FALSE(head.NeedCheckSubDirs());
    censor.AddItem(true, L"C:\\x", false);
    EXPECT_FALSE(censor.AllAreRelative());
    censor.AddItem(true, L"c:/y", false); // the same prefix in another letter case
    // One pair has the empty prefix, the other belongs to "C:\".
    EXPECT_EQ(censor.m_pairs.Size(), 2);

    CCensorNode node;
    node.AddItem2(true, L"", false);
    EXPECT_FALSE(node.AreThereIncludeItems());
    node.AddItem2(false, L"tmp/", false);
    EXPECT_FALSE(node.AreThereIncludeItems());
    ASSERT_EQ(node.m_excludeItems.Size(), 1);
    EXPECT_FALSE(node.m_excludeItems[0].m_forFile);
    node.AddItem2(true, L"*.htm", true);
    EXPECT_TRUE(node.NeedCheckSubDirs());
    EXPECT_TRUE(node.m_includeItems[0].m_forFile);
    // The return value says whether a rule applied, and include receives the verdict. It starts as
    // true, so the false seen after the first call must have been written by that call.
    bool include = true;
    EXPECT_TRUE(node.CheckPath(L"tmp\\a.htm", true, include));
    EXPECT_FALSE(include);
    EXPECT_TRUE(node.CheckPath(L"a\\b.htm", true));
    EXPECT_FALSE(node.CheckPath(L"a\\b.txt", true, include));

    // AddItem takes the parts that became sub-nodes off the caller's item.
    CItem item;
    SplitPathToParts(L"x\\y\\z.htm", item.m_pathParts);
    item.m_forFile = item.m_forDir = true;
    node.AddItem(true, item);
    EXPECT_EQ(Parts(item.m_pathParts), (std::vector<std::wstring>{L"z.htm"}));
}

TEST(Censor, CheckPathToRootWalksUp)
{
    CCensorNode head;
    head.AddItem(true, L"a\\b\\*.htm", false, true, true);
    // A reference into the tree: the later AddItem calls reuse a and b or stay at the head, so
    // they add no sub-node.
    const CCensorNode& b = head.m_subNodes[0].m_subNodes[0];
    ASSERT_EQ(b.m_name, L"b");

    CPathParts parts;
    parts.Add(L"x.htm");
    // The matching rule is held by b itself, so the climb ends there and the parts stay as they
    // were.
    EXPECT_TRUE(b.CheckPathToRoot(true, parts, true));
    EXPECT_EQ(Parts(parts), (std::vector<std::wstring>{L"x.htm"}));

    head.AddItem(false, L"a\\b\\x.txt", false, true, true); // filed at b
    head.AddItem(false, L"*\\b\\x.txt", false, true, true); // filed at the head
    CPathParts other;
    other.Add(L"y.txt");
    // No exclusion meets y.txt, so the climb reaches the head and puts each node's name in front
    // on the way: "y.txt", "b\y.txt", "a\b\y.txt".
    EXPECT_FALSE(b.CheckPathToRoot(false, other, true));
    EXPECT_EQ(Parts(other), (std::vector<std::wstring>{L"a", L"b", L"y.txt"}));
}

TEST(Censor, ExtendExcludeSpreadsRelativeExclusions)
{
    CCensor censor;
    censor.ExtendExclude(); // no pair with the empty prefix: nothing happens
    censor.AddItem(true, L"C:\\data\\*", true);
    censor.AddItem(false, L"*.bak", true);
    censor.AddItem(false, L"cache\\*", false);
    // The relative rule sees the whole path.
    EXPECT_FALSE(censor.CheckPath(L"C:\\data\\x.bak", true));
    // The rule "cache\*" is held against the whole path, whose first part is C:, and so does not
    // apply; "*.bak" did, since recursion lets it match at any depth.
    EXPECT_TRUE(censor.CheckPath(L"C:\\data\\cache\\x.htm", true));

    // Brings the relative exclusions into the "C:\data\" pair, where paths arrive without their
    // prefix. "cache\x.htm" now meets the rule for cache.
    censor.ExtendExclude();
    const CCensorNode& head = censor.m_pairs[0].m_head;
    EXPECT_EQ(censor.m_pairs[0].m_prefix, L"C:\\data\\");
    EXPECT_EQ(head.m_excludeItems.Size(), 1);
    ASSERT_EQ(head.FindSubNode(L"cache"), 0);
    // The copied node must point to its new head, or CheckPathToRoot would climb into the wrong
    // tree.
    EXPECT_EQ(head.m_subNodes[0].m_parent, &head);
    EXPECT_FALSE(censor.CheckPath(L"C:\\data\\cache\\x.htm", true));
    EXPECT_TRUE(censor.CheckPath(L"C:\\data\\keep\\x.htm", true));
}

TEST(Censor, CopiesAreDeepAndOwnTheirParents)
{
    CCensor censor;
    censor.AddItem(true, L"a\\b\\c.htm", false);
    CCensor copy(censor);
    // With the source emptied before the copy is examined, a parent pointer still aimed at the
    // source would show up below.
    censor.m_pairs.Clear();
    const CCensorNode& head = copy.m_pairs[0].m_head;
    const CCensorNode& a = head.m_subNodes[0];
    const CCensorNode& b = a.m_subNodes[0];
    EXPECT_EQ(a.m_parent, &head);
    EXPECT_EQ(b.m_parent, &a);
    CPathParts parts;
    parts.Add(L"zzz");
    EXPECT_FALSE(b.CheckPathToRoot(true, parts, true));
    // The added front parts show that the climb went through the copied parents up to the copied
    // head. The parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(Parts(parts), (std::vector<std::wstring>{L"a", L"b", L"zzz"}));
    EXPECT_TRUE(copy.CheckPath(L"a\\b\\c.htm", true));

    CCensorNode assigned;
    assigned = a;
    // The source node had a parent of its own; its child's copy must hang under the new object,
    // not under a.
    EXPECT_EQ(assigned.m_subNodes[0].m_parent, &assigned);
}

} // namespace
