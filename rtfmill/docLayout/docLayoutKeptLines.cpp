#include "docLayout/docLayoutKeptLines.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
// The line as the layout leaves it, without what the paragraph layout notes
// on it after its line hooks have run.
TextLine comparable(const TextLine* tl)
{
    TextLine line;
    memset(&line, 0, sizeof line);
    line.tlStroff = tl->tlStroff;
    line.tlFirstParticule = tl->tlFirstParticule;
    line.tlStrlen = tl->tlStrlen;
    line.tlParticuleCount = tl->tlParticuleCount;
    line.tlWordCount = tl->tlWordCount;
    line.tlTopPosition = tl->tlTopPosition;
    line.tlLineAscentTwips = tl->tlLineAscentTwips;
    line.tlLineHeightTwips = tl->tlLineHeightTwips;
    line.tlLineStride = tl->tlLineStride;
    line.tlHasPageBreak = tl->tlHasPageBreak;
    line.tlHasInkInside = tl->tlHasInkInside;
    line.tlFrameX0Twips = tl->tlFrameX0Twips;
    line.tlFrameX1Twips = tl->tlFrameX1Twips;
    return line;
}

// The line's particules with the one after it, and the bytes of their text,
// as they stand in the paragraph.
struct LineContent
{
    const ParaParticule* particules;
    size_t count;
    std::string_view text;
};

LineContent lineContent(const DocTreeItem* para, int part, int count)
{
    const auto& all = para->biParaParticules;
    const size_t end = std::min(all.size(), static_cast<size_t>(part) + count + 1);
    LineContent lc{all.data() + part, end - part, {}};
    if (lc.count == 0)
        return lc;
    const ParaParticule& last = lc.particules[lc.count - 1];
    const size_t from = static_cast<size_t>(std::max(0, lc.particules[0].tpStroff));
    const size_t to = std::min(para->biParaString.size(),
                               static_cast<size_t>(std::max(0, last.tpStroff + last.tpStrlen)));
    if (from < to)
        lc.text = std::string_view(para->biParaString).substr(from, to - from);
    return lc;
}

bool sameParticules(const std::vector<ParaParticule>& a, const LineContent& b)
{
    if (a.size() != b.count)
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].tpStroff != b.particules[i].tpStroff ||
            a[i].tpStrlen != b.particules[i].tpStrlen || a[i].tpKind != b.particules[i].tpKind ||
            a[i].tpTextAttrNr != b.particules[i].tpTextAttrNr ||
            a[i].tpObjectNumber != b.particules[i].tpObjectNumber)
            return false;
    return true;
}
} // namespace

void DocLayoutKeptLines::keep(const TextLine* tl, const DocTreeItem* para, int part, int count,
                              const ParaGeometry* pg, const ParticuleData* pd)
{
    std::vector<Line>& lines = m_lines[para];
    auto at = std::lower_bound(lines.begin(), lines.end(), part,
                               [](const Line& l, int p) { return l.part < p; });
    if (at == lines.end() || at->part != part)
        at = lines.insert(at, Line{});
    Line& line = *at;
    line.part = part;
    line.tl = comparable(tl);
    line.pg = *pg;
    line.paraParticules = para->biParaParticules.size();
    line.paraBytes = para->biParaString.size();
    const LineContent lc = lineContent(para, part, count);
    line.particules.assign(lc.particules, lc.particules + lc.count);
    line.text.assign(lc.text);
    line.pd.assign(pd + part, pd + part + count);
}

int DocLayoutKeptLines::find(const TextLine* tl, const DocTreeItem* para, const ParaGeometry* pg,
                             ParticuleData* pd) const
{
    auto lines = m_lines.find(para);
    if (lines == m_lines.end())
        return 0;
    const int part = tl->tlFirstParticule;
    auto found = std::lower_bound(lines->second.begin(), lines->second.end(), part,
                                  [](const Line& l, int p) { return l.part < p; });
    if (found == lines->second.end() || found->part != part)
        return 0;
    const Line& line = *found;
    const TextLine now = comparable(tl);
    if (memcmp(&line.tl, &now, sizeof now) || memcmp(&line.pg, pg, sizeof *pg) ||
        line.paraParticules != para->biParaParticules.size() ||
        line.paraBytes != para->biParaString.size())
        return 0;
    // Compared where they stand, without copies.
    const LineContent lc = lineContent(para, part, static_cast<int>(line.pd.size()));
    if (!sameParticules(line.particules, lc) || lc.text != line.text)
        return 0;
    std::copy(line.pd.begin(), line.pd.end(), pd + tl->tlFirstParticule);
    return static_cast<int>(line.pd.size());
}

int docLayoutKeepLine(const TextLine* tl, DocTreeItem* para, DocBuffer*, int part, int count,
                      DrawingData* dd, void*, ParaGeometry* pg, const ParticuleData* pd)
{
    if (dd && dd->ddKeptLines)
        dd->ddKeptLines->keep(tl, para, part, count, pg, pd);
    return 0;
}
