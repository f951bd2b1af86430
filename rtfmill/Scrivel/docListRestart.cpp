// Lists that start again under the override of a list before them. The
// office suite writes the lists of a document that share a list style under
// one override and tells where one starts again only in the label it writes
// (\listtext "1." where counting on would give "9."): such a paragraph and
// those after it number as a list of their own, as the office suite shows
// them.
#include "Scrivel/docListRestart.h"

#include "Scrivel/docFieldCalculate.h"

#include "appUtil/appLog.h"

#include <string>
#include <vector>

namespace
{

std::string trimmed(const std::string& s)
{
    size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos)
        return std::string();
    return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

// Whether the label the paragraph came with is the first one of the first
// level of its list, where that level shows a number.
bool labelStartsList(DocTreeItem* para, DocBuffer* bd)
{
    ListOverride* lo;
    DocumentList* dl;
    const ListLevel* level;
    int startAt[DLmaxLEVELS], style[DLmaxLEVELS];
    if (docListOverrideLookup(&lo, &dl, bd, para->biParaProperties.ppListOverride) ||
        docListEffectiveLevel(startAt, style, &level, 0, dl, lo))
        return false;
    std::string first, second;
    int numbers[DLmaxLEVELS];
    for (int i = 0; i < DLmaxLEVELS; i++)
        numbers[i] = startAt[i];
    if (docListLevelFormatText(first, 0, numbers, style, level))
        return false;
    numbers[0]++;
    if (docListLevelFormatText(second, 0, numbers, style, level) || first == second)
        return false;
    int field, partBegin, partEnd, begin, end;
    if (docFindParaLeadingField(&field, &partBegin, &partEnd, &begin, &end, para, bd) != 0)
        return false;
    return trimmed(para->biParaString.substr(begin, end - begin)) == trimmed(first);
}

struct Restarts
{
    std::vector<int> current; // by the override a paragraph names: the one it numbers in
    std::vector<char> counted; // by override: a paragraph of the first level numbered in it
};

int restartIn(Restarts* r, DocTreeItem* bi, DocBuffer* bd)
{
    if (bi->biLevel != DOClevPARA)
    {
        for (DocTreeItem* child : bi->biChildren)
            if (restartIn(r, child, bd))
                return -1;
        return 0;
    }
    ParaProperties* pp = &bi->biParaProperties;
    int named = pp->ppListOverride;
    if (named <= 0 || named >= static_cast<int>(r->current.size()))
        return 0;
    int ls = r->current[named];
    if (pp->ppListLevel == 0)
    {
        // Past the most lists a document may hold, the list counts on: the
        // labels come out other than the office suite's, the text is kept.
        if (r->counted[ls] && bd->bdListOverrides.size() < DOC_MAX_LISTS &&
            labelStartsList(bi, bd))
        {
            ListOverride copy = bd->bdListOverrides[named];
            bd->bdListOverrides.push_back(copy);
            r->counted.push_back(0);
            ls = r->current[named] = static_cast<int>(bd->bdListOverrides.size()) - 1;
        }
        r->counted[ls] = 1;
    }
    pp->ppListOverride = ls;
    return 0;
}

} // namespace

int docListRestartWhereLabelsSay(DocBuffer* bd)
{
    Restarts r;
    try
    {
        for (size_t i = 0; i < bd->bdListOverrides.size(); i++)
            r.current.push_back(static_cast<int>(i));
        r.counted.assign(bd->bdListOverrides.size(), 0);
        return restartIn(&r, &bd->bdItem, bd);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(bd->bdListOverrides.size());
        return -1;
    }
}
