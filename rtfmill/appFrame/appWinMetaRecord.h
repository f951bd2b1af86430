// One metafile record read whole, with bounds-checked parameter readers: a
// read past the record's end yields 0 and clears mrOk.
#pragma once

#include "appFrame/appWinMeta.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The readers consume mrBytes front to back through mrPos and never set mrOk back to true, so one
// check after several reads covers them all.
struct MetafileRecord
{
    long mrSize; // in 16-bit words, size and function included
    int mrFunction;
    std::vector<unsigned char> mrBytes;
    size_t mrPos;
    bool mrOk;

    int u8()
    {
        if (mrPos + 1 > mrBytes.size())
        {
            mrOk = false;
            return 0;
        }
        return mrBytes[mrPos++];
    }
    // The cast restores the sign: 0xFFEC is read as -20.
    int s16() { return static_cast<int16_t>(u16()); }
    // Low byte first. With a single byte left it fails without consuming that byte.
    int u16()
    {
        if (mrPos + 2 > mrBytes.size())
        {
            mrOk = false;
            return 0;
        }
        int v = mrBytes[mrPos] | (mrBytes[mrPos + 1] << 8);
        mrPos += 2;
        return v;
    }
    // Low word first. The halves are joined unsigned, so a set top bit is not shifted into a
    // signed int.
    int s32()
    {
        int lo = u16();
        int hi = u16();
        return static_cast<int32_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
    }
    // Cannot wrap below zero through the readers, which advance mrPos only after their bounds
    // check.
    size_t left() const { return mrBytes.size() - mrPos; }
};

int mfReadRecord(SioInputStream* sis, MetafileRecord* rec);
int mfSkipHeader(SioInputStream* sis, int* objectCount);
int mfMapX(const MetafileDeviceContext* dc, int x);
int mfMapY(const MetafileDeviceContext* dc, int y);
double mfScaleX(const MetafileDeviceContext* dc, double w);
double mfScaleY(const MetafileDeviceContext* dc, double h);
int appMetafileDrawRecord(MetafileDeviceContext* dc, MetafileRecord* rec);
