#pragma once
// ASEQUTIL: loaded animations. An "ASEQ" resource (or "AFRM" for a negative
// number, loaded with its absolute value) holds RLE cels and sequences of
// steps that say which cel to show where. Loaded animations live in a pool
// of records shared by use count; a resource is checked whole and converted
// in place once, on its first load (byte order, colour remap), and a record
// keeps the locations of its sequences and cels beside the block (a slot of
// the block is 4 bytes, too small for a pointer).
#include <cstdint>
#include <vector>

// A step of a sequence: the cel's offset from the object's position, the
// cel or a control code (< 0), and a word the program may use.
struct SequenceStruct {
    int16_t DeltaX;
    int16_t DeltaY;
    int16_t Frame;
    int16_t Pad;
};

// Where a sequence's steps lie in the block, and how many there are.
struct SEQLOC {
    const SequenceStruct* Steps = nullptr;
    int16_t Count = 0;
};

// Where a cel lies in the block, and its bytes (header and runs).
struct CELLOC {
    uint8_t* Data = nullptr;
    uint32_t Size = 0;
};

struct AnimatingDataStruct {
    int16_t NumberOfSequences = 0;
    int16_t NumberOfFrames = 0;
    int16_t FramesPerSecond = 0;
    int16_t InvisibleColor = 0;
    int16_t NumberOfRects = 0;
    // The cel area and the cel offset table (little-endian 32-bit offsets
    // from the cel area) in the converted block.
    uint8_t* BasePtr = nullptr;
    const uint8_t* FrameOffsets = nullptr;
    std::vector<SEQLOC> Seqs;
    std::vector<CELLOC> Cels;
};

// A loaded animation.
struct A {
    int16_t ResourceId = 0;   // the number asked for; negative for "AFRM"
    int16_t UsageCount = 0;
    AnimatingDataStruct Data;
    // The sequence in use, one of Data.Seqs; sequence 0 at load.
    const SEQLOC* CurrentSeq = nullptr;
};

// The pool: gAoBuff holds the records (the build's animPoolSize of them),
// gAoList points at them; those in use are the first gAoCount pointers.
extern A* gAoBuff;
extern A** gAoList;
extern int16_t gAoCount;

void InitAnim();
void CloseAnim();
// The record of animation number, loaded on its first use; none when it
// cannot be had, fails the checks, or the pool is full (its cache use is
// then given back).
A* LoadAnimatingObject(int16_t number);
void UnloadAnimatingObject(A* record);
// False when no open data file holds animation number (the program's
// search says so); true when it may be loaded.
bool AnimHeld(int16_t number);
// Words 1 and 2 of the cel's header; 0 for a cel the record does not have.
int16_t GetFrameWidth(const A* record, int16_t cel);
int16_t GetFrameHeight(const A* record, int16_t cel);
// The largest cel width and the largest cel height.
void GetAOInfo(const A* record, int16_t* width, int16_t* height);
void SwapNWords(void* words, int32_t n);
void SwapN32s(void* values, int32_t n);
