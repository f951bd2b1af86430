#include "docLayout/docLayoutKeptLines.h"

#include <algorithm>
#include <cstring>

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

// The line's particules with the one after it, and the bytes of their text.
void lineContent(std::vector<ParaParticule>* particules, std::string* text,
                 const DocTreeItem* para, int part, int count)
{
    const auto& all = para->biParaParticules;
    const size_t end = std::min(all.size(), static_cast<size_t>(part) + count + 1);
    particules->assign(all.begin() + part, all.begin() + end);
    text->clear();
    if (particules->empty())
        return;
    const size_t from = static_cast<size_t>(std::max(0, particules->front().tpStroff));
    const size_t to = std::min(para->biParaString.size(),
                               static_cast<size_t>(std::max(0, particules->back().tpStroff +
                                                                   particules->back().tpStrlen)));
    if (from < to)
        text->assign(para->biParaString, from, to - from);
}

bool sameParticules(const std::vector<ParaParticule>& a, const std::vector<ParaParticule>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].tpStroff != b[i].tpStroff || a[i].tpStrlen != b[i].tpStrlen ||
            a[i].tpKind != b[i].tpKind || a[i].tpTextAttrNr != b[i].tpTextAttrNr ||
            a[i].tpObjectNumber != b[i].tpObjectNumber)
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
    lineContent(&line.particules, &line.text, para, part, count);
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
    std::vector<ParaParticule> particules;
    std::string text;
    lineContent(&particules, &text, para, tl->tlFirstParticule, static_cast<int>(line.pd.size()));
    if (!sameParticules(particules, line.particules) || text != line.text)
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
