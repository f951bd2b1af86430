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
        // Where the line's particules and the one after them, their text and
        // the line's positions stand in its paragraph's copies.
        size_t particulesAt, particuleCount;
        size_t textAt, textLength;
        size_t pdAt, pdCount;
    };
    // A paragraph's lines, in the order of their first particules, with one
    // copy for all of them of what each line needs: a paragraph of a few
    // lines is not a few allocations for every line. A line kept again
    // leaves its old copies behind until they outweigh the lines' own.
    struct Paragraph
    {
        std::vector<Line> lines;
        std::vector<ParaParticule> particules;
        std::string text;
        std::vector<ParticuleData> pd;
        size_t left = 0; // particule positions left behind
    };
    static void compact(Paragraph* kept);
    std::unordered_map<const DocTreeItem*, Paragraph> m_paragraphs;
};

// A layout line hook: keeps the line in the DrawingData's kept lines.
int docLayoutKeepLine(const TextLine* tl, DocTreeItem* para, DocBuffer* bd, int part, int count,
                      DrawingData* dd, void* hookData, ParaGeometry* pg, const ParticuleData* pd);
