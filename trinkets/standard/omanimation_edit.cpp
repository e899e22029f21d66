// OMAnimation: editing sequences while the animation runs. Records that lie
// in the shared block are changed in place (every copy sees the change);
// a sequence that must grow first becomes a private copy.
#include "omanimation.h"

#include <cstring>

void OMAnimation::addSequence(const SequenceStruct* records)
{
    // The count includes the end record: two pictures and kEnd give 3. Without records the new
    // sequence is a lone end record.
    int32_t count = 1;
    if (records)
        while (records[count - 1].Frame != kEnd)
            ++count;
    auto* copy = new SequenceStruct[size_t(count)];
    if (records)
        std::memcpy(copy, records, sizeof(SequenceStruct) * size_t(count));
    else
        copy[0] = SequenceStruct{0, 0, kEnd, 0};
    sequenceTable_.push_back(copy);
    sequenceLength_.push_back(count);
    owned_.push_back(1);
    ++numberOfSequences_;
    records_ = sequenceTable_[size_t(sequence_)];
    modified_ = 1;
}

void OMAnimation::removeSequence(int32_t n)
{
    n = resolveSequence(n);
    // The last remaining sequence stays: an animation always has one.
    if (n < 0 || n >= numberOfSequences_ || numberOfSequences_ <= 1)
        return;
    // Only private copies are freed; other sequences lie in the shared block.
    if (owned_[size_t(n)])
        delete[] sequenceTable_[size_t(n)];
    sequenceTable_.erase(sequenceTable_.begin() + n);
    sequenceLength_.erase(sequenceLength_.begin() + n);
    owned_.erase(owned_.begin() + n);
    --numberOfSequences_;
    // Selects the sequence that moved into the freed number, or the new last one: removing 2 of 0
    // to 2 selects 1.
    setSequence(n < numberOfSequences_ ? n : n - 1, true);
    modified_ = 1;
}

void OMAnimation::setFrameRecord(const SequenceStruct& record, int32_t pos)
{
    if (pos == -1)
        pos = position_;
    // The record at lastSeqPos_ is the end record and cannot be overwritten, since loops such as
    // the one in addSequence stop only there.
    if (pos < 0 || pos >= lastSeqPos_)
        return;
    records_[pos] = record;
    modified_ = 1;
}

void OMAnimation::setFrameRecord(int16_t image, int16_t dx, int16_t dy, int16_t pad, int32_t pos)
{
    setFrameRecord(SequenceStruct{dx, dy, image, pad}, pos);
}

void OMAnimation::insertFrame(const SequenceStruct& record, int32_t pos)
{
    if (pos == -1)
        pos = position_;
    if (pos < 0 || pos > lastSeqPos_)
        return;
    const size_t s = size_t(sequence_);
    // The records up to and including the end record, with room for one more.
    auto* grown = new SequenceStruct[size_t(lastSeqPos_) + 2];
    // The old records are copied before they are freed, because records_ may be that very array.
    std::memcpy(grown, records_, sizeof(SequenceStruct) * (size_t(lastSeqPos_) + 1));
    if (owned_[s])
        delete[] sequenceTable_[s];
    owned_[s] = 1;
    sequenceTable_[s] = grown;
    sequenceLength_[s] = lastSeqPos_ + 2;
    records_ = grown;
    ++lastSeqPos_;
    // With A B C End and pos 1, lastSeqPos_ is now 4 and three records move up, End included,
    // giving A, the new record, B C End. The positions below shift too, so they still name the
    // same records.
    std::memmove(records_ + pos + 1, records_ + pos, sizeof(SequenceStruct) * size_t(lastSeqPos_ - pos));
    records_[pos] = record;
    if (lastShown_ >= pos)
        ++lastShown_;
    if (position_ >= pos)
        ++position_;
    modified_ = 1;
}

void OMAnimation::insertFrame(int16_t image, int16_t dx, int16_t dy, int16_t pad, int32_t pos)
{
    insertFrame(SequenceStruct{dx, dy, image, pad}, pos);
}

void OMAnimation::removeFrame(int32_t pos)
{
    if (pos == -1)
        pos = position_;
    if (pos < 0 || pos >= lastSeqPos_)
        return;
    // Leaves the record while the old numbering still holds. If setFrame lands on 2 after pos 1,
    // the decrement below makes it 1, where that record ends up after the move.
    if (pos == position_)
        setFrame(pos + 1, false);
    if (position_ > pos)
        --position_;
    if (lastShown_ > pos)
        --lastShown_;
    std::memmove(records_ + pos, records_ + pos + 1, sizeof(SequenceStruct) * size_t(lastSeqPos_ - pos));
    --lastSeqPos_;
    modified_ = 1;
}

void OMAnimation::addSoundRecord(int16_t id, int32_t n)
{
    if (n == -1)
        n = getVisibleFrame();
    if (n <= 0)
        return;
    // The sound goes in front of the picture's record, with its id in the last field; picture
    // numbers start at 1.
    insertFrame(SequenceStruct{0, 0, kSound, id}, findPicture(n));
}
