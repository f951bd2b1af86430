// The particule positions the layout found for each line of a document, kept
// for drawing it once (printing): the drawing then takes a line's positions
// from here instead of laying the line out again, as long as the line, its
// text and particules (and the one after them, which decided where the line
// ends) and its paragraph geometry are what they were when it was kept. A
// header's page number, set again for every page, so comes out as laid out.
//
// A long document keeps a few bytes for each particule: what the line was
// laid out from is kept as a check value, the positions in a compact form,
// in large blocks shared by all paragraphs; a paragraph that was drawn lets
// go of its lines, and a block with no line left is freed.
#pragma once

#include "docLayout/docLayout.h"

#include <cstdint>
#include <memory>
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
    // The paragraph was drawn: what was kept for its lines goes. Drawing it
    // again lays its lines out again.
    void release(const DocTreeItem* para);

private:
    struct Line
    {
        int part;
        int count;
        uint64_t check; // of the line, its geometry and what it was laid out from
        size_t at;      // where its positions begin in the blocks
        size_t bytes;
    };
    // A paragraph's lines, in the order of their first particules.
    struct Paragraph
    {
        std::vector<Line> lines;
    };
    struct Block
    {
        std::unique_ptr<unsigned char[]> bytes;
        size_t live = 0; // bytes of lines still kept
    };
    static constexpr size_t kBlockBytes = size_t{1} << 20;

    static uint64_t checkOf(const TextLine* tl, const DocTreeItem* para, int part, int count,
                            const ParaGeometry* pg);
    // The positions of a line as a few bytes each: what most particules
    // share with the one before them is left out.
    void encode(const ParticuleData* pd, int count);
    void decode(ParticuleData* pd, int count, const unsigned char* bytes) const;
    // Room for the encoded line in one block: where, or SIZE_MAX.
    size_t place(size_t bytes);
    void forget(const Line& line);

    std::unordered_map<const DocTreeItem*, Paragraph> m_paragraphs;
    std::vector<Block> m_blocks;
    size_t m_used = 0; // positions handed out from the last block
    std::vector<const AfmFontInfo*> m_faces;
    std::unordered_map<const AfmFontInfo*, size_t> m_faceNumbers;
    std::vector<unsigned char> m_scratch;
};

// A layout line hook: keeps the line in the DrawingData's kept lines.
int docLayoutKeepLine(const TextLine* tl, DocTreeItem* para, DocBuffer* bd, int part, int count,
                      DrawingData* dd, void* hookData, ParaGeometry* pg, const ParticuleData* pd);
