// The particule positions the layout found for each line of a document, kept
// for drawing it once (printing): the drawing then takes a line's positions
// from here instead of laying the line out again, as long as the line, its
// text and particules (and the one after them, which decided where the line
// ends) and its paragraph geometry are what they were when it was kept. A
// header's page number, set again for every page, so comes out as laid out.
#pragma once

#include "docLayout/docLayout.h"

#include <string>
#include <unordered_map>
#include <vector>

class DocLayoutKeptLines
{
public:
    void keep(const TextLine* tl, const DocTreeItem* para, int part, int count,
              const ParaGeometry* pg, const ParticuleData* pd);
    // Copies the positions of the line into pd (indexed by particule, as the
    // layout fills it) and gives the number of particules it holds; 0 when
    // the line was not kept as it stands.
    int find(const TextLine* tl, const DocTreeItem* para, const ParaGeometry* pg,
             ParticuleData* pd) const;

private:
    struct Line
    {
        int part;
        TextLine tl;
        ParaGeometry pg;
        size_t paraParticules, paraBytes;
        std::vector<ParaParticule> particules; // the line's and the next
        std::string text; // theirs
        std::vector<ParticuleData> pd;
    };
    // By paragraph, in the order of their first particules.
    std::unordered_map<const DocTreeItem*, std::vector<Line>> m_lines;
};

// A layout line hook: keeps the line in the DrawingData's kept lines.
int docLayoutKeepLine(const TextLine* tl, DocTreeItem* para, DocBuffer* bd, int part, int count,
                      DrawingData* dd, void* hookData, ParaGeometry* pg, const ParticuleData* pd);
