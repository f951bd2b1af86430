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

bool sameParticules(const ParaParticule* a, const LineContent& b)
{
    for (size_t i = 0; i < b.count; i++)
        if (a[i].tpStroff != b.particules[i].tpStroff ||
            a[i].tpStrlen != b.particules[i].tpStrlen || a[i].tpKind != b.particules[i].tpKind ||
            a[i].tpTextAttrNr != b.particules[i].tpTextAttrNr ||
            a[i].tpObjectNumber != b.particules[i].tpObjectNumber)
            return false;
    return true;
}
} // namespace

void DocLayoutKeptLines::compact(Paragraph* kept)
{
    Paragraph fresh;
    fresh.lines = std::move(kept->lines);
    for (Line& line : fresh.lines)
    {
        fresh.particules.insert(fresh.particules.end(),
                                kept->particules.begin() + line.particulesAt,
                                kept->particules.begin() + line.particulesAt + line.particuleCount);
        line.particulesAt = fresh.particules.size() - line.particuleCount;
        fresh.text.append(kept->text, line.textAt, line.textLength);
        line.textAt = fresh.text.size() - line.textLength;
        fresh.pd.insert(fresh.pd.end(), kept->pd.begin() + line.pdAt,
                        kept->pd.begin() + line.pdAt + line.pdCount);
        line.pdAt = fresh.pd.size() - line.pdCount;
    }
    *kept = std::move(fresh);
}

void DocLayoutKeptLines::keep(const TextLine* tl, const DocTreeItem* para, int part, int count,
                              const ParaGeometry* pg, const ParticuleData* pd)
{
    Paragraph& kept = m_paragraphs[para];
    if (kept.lines.empty())
    {
        // The lines of a paragraph hold its particules and text between them,
        // and the particule after each line once more.
        const size_t particules = para->biParaParticules.size();
        kept.particules.reserve(particules + particules / 4 + 8);
        kept.pd.reserve(particules);
        kept.text.reserve(para->biParaString.size() + para->biParaString.size() / 4 + 64);
    }
    std::vector<Line>& lines = kept.lines;
    auto at = std::lower_bound(lines.begin(), lines.end(), part,
                               [](const Line& l, int p) { return l.part < p; });
    if (at == lines.end() || at->part != part)
        at = lines.insert(at, Line{});
    else
        kept.left += at->pdCount;
    Line& line = *at;
    line.part = part;
    line.tl = comparable(tl);
    line.pg = *pg;
    line.paraParticules = para->biParaParticules.size();
    line.paraBytes = para->biParaString.size();
    const LineContent lc = lineContent(para, part, count);
    line.particulesAt = kept.particules.size();
    line.particuleCount = lc.count;
    kept.particules.insert(kept.particules.end(), lc.particules, lc.particules + lc.count);
    line.textAt = kept.text.size();
    line.textLength = lc.text.size();
    kept.text.append(lc.text);
    line.pdAt = kept.pd.size();
    line.pdCount = static_cast<size_t>(count);
    kept.pd.insert(kept.pd.end(), pd + part, pd + part + count);
    if (kept.left > kept.pd.size() / 2)
        compact(&kept);
}

int DocLayoutKeptLines::find(const TextLine* tl, const DocTreeItem* para, const ParaGeometry* pg,
                             ParticuleData* pd) const
{
    auto paragraph = m_paragraphs.find(para);
    if (paragraph == m_paragraphs.end())
        return 0;
    const Paragraph& kept = paragraph->second;
    const int part = tl->tlFirstParticule;
    auto found = std::lower_bound(kept.lines.begin(), kept.lines.end(), part,
                                  [](const Line& l, int p) { return l.part < p; });
    if (found == kept.lines.end() || found->part != part)
        return 0;
    const Line& line = *found;
    const TextLine now = comparable(tl);
    if (memcmp(&line.tl, &now, sizeof now) || memcmp(&line.pg, pg, sizeof *pg) ||
        line.paraParticules != para->biParaParticules.size() ||
        line.paraBytes != para->biParaString.size())
        return 0;
    // Compared where they stand, without copies.
    const LineContent lc = lineContent(para, part, static_cast<int>(line.pdCount));
    if (lc.count != line.particuleCount ||
        !sameParticules(kept.particules.data() + line.particulesAt, lc) ||
        lc.text != std::string_view(kept.text).substr(line.textAt, line.textLength))
        return 0;
    std::copy(kept.pd.begin() + line.pdAt, kept.pd.begin() + line.pdAt + line.pdCount,
              pd + part);
    return static_cast<int>(line.pdCount);
}

int docLayoutKeepLine(const TextLine* tl, DocTreeItem* para, DocBuffer*, int part, int count,
                      DrawingData* dd, void*, ParaGeometry* pg, const ParticuleData* pd)
{
    if (dd && dd->ddKeptLines)
        dd->ddKeptLines->keep(tl, para, part, count, pg, pd);
    return 0;
}
