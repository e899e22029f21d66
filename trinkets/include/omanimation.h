#pragma once
// OMAnimation: the trinket that plays an ASEQ block (formats/aseq.h) on the
// stage. It selects a sequence, steps through its records on the world's
// tick, moves and resizes itself to each picture, plays the sounds the
// records name, stops at pause points and loop ends, and reports through
// four links and the script events "paused", "special" and "frameNotify".
// Copies share the block, its image canvases and the sound entries; a
// sequence is copied privately only when an edit must grow it.
//
// Program data comes through class-wide hooks: the source hook serves ASEQ
// blocks by id, the sound hook WAVE data by sound id, the palette hook
// palettes by id. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "omlink.h"
#include "omlist.h"
#include "omrect.h"
#include "omtrinket.h"

class OMCanvas;
class OMColor;
class OMIStream;
class OMMemCanvas;
class OMPalette;
class OMResource;
class OMTrinketWorld;
class OMWaveSound;

// One record of a sequence, as it lies in a (converted) block.
struct SequenceStruct {
    int16_t DeltaX;
    int16_t DeltaY;
    int16_t Frame;   // image index, or a command code when negative
    int16_t Pad;     // duration, sound id or 0
};
static_assert(sizeof(SequenceStruct) == 8);

// A sound an animation played or preloaded: shared by the copies of the
// animation, deleted by its last user.
class OMAnimationItem {
public:
    // Takes both.
    OMAnimationItem(OMWaveSound* sound, OMIStream* stream, int16_t id);
    ~OMAnimationItem();
    OMAnimationItem(const OMAnimationItem&) = delete;
    OMAnimationItem& operator=(const OMAnimationItem&) = delete;

    OMWaveSound* sound;
    OMIStream* stream;
    int16_t id;
    // How often the sound started without stopping since.
    int32_t waits = 0;
};

// Hooks: a new stream over the data of that id, or null.
typedef OMIStream* (*OMAnimationStreamHook)(int16_t id);

class OMAnimation : public OMTrinket {
public:
    // Record command codes.
    static constexpr int16_t kEnd = -1;
    static constexpr int16_t kLoop = -2;
    static constexpr int16_t kPausePoint = -4;
    static constexpr int16_t kSound = -101;
    static constexpr int16_t kSpecialLimit = -500;   // this and below

    // States.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kStopped = 2;
    static constexpr int32_t kResuming = 3;

    // x or y of 11111: the stored placement (or 0 without stored positions).
    static constexpr int32_t kStoredPosition = 11111;

    // From a whole-mode stream over a block (taken: deleted by the last
    // animation sharing it) or a resource (taken likewise). A block that
    // fails the checks gives the empty animation: no images, one end
    // record, empty bounds, idle and hidden (isEmpty).
    OMAnimation(OMIStream* stream, int32_t x, int32_t y, OMTrinketWorld* world);
    OMAnimation(OMResource* resource, int32_t x, int32_t y, OMTrinketWorld* world);
    OMAnimation(const OMAnimation& other);
    OMAnimation& operator=(const OMAnimation&) = delete;

    // Trinket operations replaced, in the base's slot order.
    ~OMAnimation() override;
    OMScriptableObject* clone() override;
    void stateString(OMScriptResult& out) override;
    void declareInterface() override;
    int32_t getFrameRate() override;
    void invalidateRect(const OMRegion& region) override;
    void erase() override;
    void tick() override;

    // The animation's own virtual operations, in slot order.
    virtual void showFrame(bool forced);
    virtual void notifyEnd();

    // ---- Drawing, hit testing, colour changes and stamping --------------
    // Direction bits: 1 mirrors left-right, 2 top-bottom, 4 exchanges width
    // and height; above 7 nothing is drawn. Image arguments are addresses
    // of image headers inside the block.
    void draw() override;
    bool hitTest(const OMPoint& point) override;
    void stamp() override;
    void unstamp() override;
    virtual bool hitTestPixel(int32_t x, int32_t y);
    virtual void drawImageClipped(int32_t x, int32_t y, const uint8_t* image, const OMRect& clip,
                                  int32_t direction);
    virtual void drawImage(int32_t x, int32_t y, const uint8_t* image, int32_t direction);
    virtual void drawImageAt(int32_t x, int32_t y, OMCanvas* canvas);
    virtual void drawCurrent();
    virtual void drawCurrent(const OMPoint& point);
    virtual void drawCurrent(const OMRect& clip);
    virtual void drawCurrent(const OMPoint& point, const OMRect& clip);
    virtual void drawImageTo(int32_t index, int32_t x, int32_t y, OMCanvas* canvas, const OMRect& clip);
    virtual void drawImageTo(int32_t index, int32_t x, int32_t y, OMCanvas* canvas);
    void setRectHitTest(int32_t flag) { rectHit_ = flag; }
    int32_t getRectHitTest() const { return rectHit_; }
    // Colour changes of the 8-bit run data in place (every copy sharing the
    // block sees them). Selector -2 every image, -1 the image of the record
    // at the position, else an image index.
    void replaceColor(uint8_t from, uint8_t to, int32_t selector);
    void remapColors(const uint8_t* table, int32_t selector);
    void swapColors(uint8_t a, uint8_t b, int32_t selector);
    void replaceColors(int32_t count, const uint8_t* fromList, const uint8_t* toList, int32_t selector);
    // Deep stages keep one pre-drawn canvas per image and direction, keyed
    // with a pixel value no palette entry of the animation gives, and copy
    // it onto the stage. prepareImageCanvas makes the canvas image's for
    // the current direction unless it exists.
    void prepareImageCanvas();
    // That canvas of an image (made when missing); null on 8-bit stages, for
    // an image out of range or a direction above 7.
    OMMemCanvas* getImageCanvas(int32_t index);
    // Slots of the image canvas array per image.
    static constexpr int32_t kImageCanvasSlots = 8;

private:
    // Passes the selected images' drawn pixels through the table.
    void recolor(const uint8_t* table, int32_t selector);

public:
    // ---- end of drawing --------------------------------------------------

    virtual void play();
    virtual void rewind();
    virtual void resume();
    virtual void stop();
    virtual void pause();
    virtual void continuePlay();
    virtual void setDrawDirection(int32_t direction);
    virtual void addSequence(const SequenceStruct* records);
    virtual void removeSequence(int32_t n);
    virtual void showVisibleFrame(int32_t n, bool forced);
    virtual void removeFrame(int32_t pos);
    virtual void setFrameRecord(int16_t image, int16_t dx, int16_t dy, int16_t pad, int32_t pos);
    virtual void setFrameRecord(const SequenceStruct& record, int32_t pos);
    virtual void insertFrame(int16_t image, int16_t dx, int16_t dy, int16_t pad, int32_t pos);
    virtual void insertFrame(const SequenceStruct& record, int32_t pos);
    virtual void addSoundRecord(int16_t id, int32_t n);
    virtual void setStopPosition(int32_t n) { stopPosition_ = n; }
    virtual void setRepeatCount(int32_t n) { repeatCount_ = n; }
    virtual void preloadSounds(int32_t n);
    virtual void releaseSequenceSounds(int32_t n);
    virtual void preloadAllSounds();
    virtual void releaseSounds();
    virtual int32_t isModified() { return modified_; }

    // Selection.
    void setSequence(int32_t n, bool forced);
    void setFrame(int32_t n, bool forced);
    // setFrame(0, forced), then play: from position 0 even where rewind
    // would pass a leading sound record.
    void playFromStart();

    // Queries. getPosition() is the record position; the trinket's
    // getPosition(x, y) stays.
    using OMTrinket::getPosition;
    int32_t getSequence() const { return sequence_; }
    int32_t getNumberOfSequences() const { return numberOfSequences_; }
    int32_t getPosition() const { return position_; }
    int32_t getFrame() const { return position_; }
    int32_t getLastSeqPos() const { return lastSeqPos_; }
    int32_t getLastShown() const { return lastShown_; }
    int32_t getImage() const { return records_[position_].Frame; }
    int32_t getDeltaX() const { return records_[position_].DeltaX; }
    int32_t getDeltaY() const { return records_[position_].DeltaY; }
    int32_t getPad() const { return records_[position_].Pad; }
    // The record at pos (-1: the position); null outside 0..lastSeqPos.
    const SequenceStruct* getFrameRecord(int32_t pos = -1) const;
    int32_t getImageCount() const { return imageCount_; }
    int32_t getFramesPerSecond() const { return framesPerSecond_; }
    // The rate word (0 to 255; 0: each picture's own duration).
    void setFramesPerSecond(int32_t fps)
    {
        framesPerSecond_ = uint8_t(fps < 0 ? 0 : fps > 255 ? 255 : fps);
        frameDuration_ = -1;
    }
    // 0 for an index out of range.
    int32_t getImageWidth(int32_t index) const;
    int32_t getImageHeight(int32_t index) const;
    // The header of an image; null for an index out of range.
    const uint8_t* getImageHeader(int32_t index) const;
    const uint8_t* getCurrentImage() const { return currentImage_; }
    // Picture records from position 0 to the position, inclusive.
    int32_t getVisibleFrame() const;
    int32_t countVisibleFrames() const;
    int32_t getState() const { return state_; }
    int32_t getRepeatCount() const { return repeatCount_; }
    int32_t getStopPosition() const { return stopPosition_; }
    int32_t getDrawDirection() const { return drawDirection_; }
    int32_t getStoredX() const { return storedX_; }
    int32_t getStoredY() const { return storedY_; }
    int32_t getStoredZ() const { return storedZ_; }
    int32_t getFrameDuration() const;
    int32_t getSoundLatency() const { return soundLatency_; }
    void setSoundLatency(int32_t ms) { soundLatency_ = ms; }
    uint32_t getDueTime() const { return dueTime_; }
    void setKeepRhythm(int32_t on) { keepRhythm_ = on; }
    int32_t getId() const { return id_; }
    void setId(int16_t id) { id_ = id; }
    // The block failed its checks: nothing to show or play.
    bool isEmpty() const { return empty_; }
    bool isStopped(bool* stopped = nullptr, bool* soundsDone = nullptr) const;
    bool isPlaying(bool* playing = nullptr, bool* soundsBusy = nullptr) const;
    OMPalette* getPalette() const { return palette_; }

    // Sounds.
    OMWaveSound* getSound(int16_t id);
    OMWaveSound* findFirstSoundRecord(int16_t* id, int32_t* frame);
    OMWaveSound* findNextSoundRecord(int16_t* id, int32_t* frame);
    void setSoundOn(int32_t flag);
    int32_t getSoundOn() const { return soundOn_; }
    void setSoundSync(int32_t flag) { soundSync_ = flag; }
    int32_t getSoundSync() const { return soundSync_; }
    OMList<OMAnimationItem>& getSounds() { return sounds_; }
    int32_t getPlayingSounds() const { return playingSounds_; }

    // Links: each holder keeps a clone (null removes it). The special link
    // is fired with the record's code.
    void setLoopLink(const OMLink* link) { OMInstallLink(loopLink_, link); }
    void setEndLink(const OMLink* link, int32_t afterSounds = 0);
    void setFrameLink(const OMLink* link) { OMInstallLink(frameLink_, link); }
    // The sound link: fired with the frame link on each step, but only while
    // sound is on.
    void setSoundURL(const OMLink* link) { OMInstallLink(soundLink_, link); }
    void setSpecialLink(const OMLink* link) { OMInstallLink(specialLink_, link); }
    OMLink* getLoopLink() const { return loopLink_; }
    OMLink* getEndLink() const { return endLink_; }
    OMLink* getFrameLink() const { return frameLink_; }
    OMLink* getSpecialLink() const { return specialLink_; }
    OMLink* getSoundURL() const { return soundLink_; }
    // The programs' name for the repeat count.
    void setForever(int32_t count) { setRepeatCount(count); }

    // Class-wide hooks and switches.
    static void setSourceHook(OMAnimationStreamHook hook) { sSourceHook_ = hook; }
    static OMAnimationStreamHook getSourceHook() { return sSourceHook_; }
    static void setSoundHook(OMAnimationStreamHook hook) { sSoundHook_ = hook; }
    static OMAnimationStreamHook getSoundHook() { return sSoundHook_; }
    static OMAnimationStreamHook getWaveSourceHook() { return sSoundHook_; }
    static void setPaletteHook(OMAnimationStreamHook hook) { sPaletteHook_ = hook; }
    static OMAnimationStreamHook getPaletteHook() { return sPaletteHook_; }
    static void setUseASEQPosition(int32_t on) { sUseStoredPosition_ = on; }
    static int32_t getUseASEQPosition() { return sUseStoredPosition_; }
    // Copied into each new animation; while the sound-on default is 0 a new
    // animation loads no sounds.
    static void setDefaultSoundOn(int32_t on) { sDefaultSoundOn_ = on; }
    static int32_t getDefaultSoundOn() { return sDefaultSoundOn_; }
    static void setDefaultSoundSync(int32_t on) { sDefaultSoundSync_ = on; }
    static int32_t getDefaultSoundSync() { return sDefaultSoundSync_; }
    // Every animation alive, in order of construction.
    static OMList<OMAnimation>& getAnimations();
    // The animation whose tick or sound callback runs; cleared when it dies.
    static OMAnimation* getCurrentAnimation() { return sCurrent_; }

    // The script factory: creation text "X Y ID".
    static OMScriptableObject* create();

    // A one-picture block of the canvas's top-left width x height pixels
    // (the rectangle gives only the size; empty: the whole canvas), key the
    // transparent index. Null and size 0 unless the canvas is 8 bits deep.
    static uint8_t* pack(int32_t& size, OMCanvas* canvas, const OMRect& rect, uint8_t key);

protected:
    // Sound callbacks, fired by the sounds' started and stopped links.
    void soundStarted(OMLinkArgument id);
    void soundStartedSync(OMLinkArgument id);
    void soundStopped(OMLinkArgument id);

private:
    void init(int32_t x, int32_t y, uint8_t* block, size_t size);
    bool parseASEQ(uint8_t* block, size_t size);
    void makeEmpty();
    void placeAt(int32_t x, int32_t y);
    void findLastSeqPos();
    // The position of the n-th picture record (from 1), or lastSeqPos.
    int32_t findPicture(int32_t n) const;
    // Fires the frame link; then, still alive and advancing, moves on.
    // False when the animation was destroyed.
    bool step(bool advance);
    // One command record of the tick; false when the tick must return.
    bool runCommand(bool& advancing);
    // The sequence index n means (-1: the current one).
    int32_t resolveSequence(int32_t n) const { return n == -1 ? sequence_ : n; }
    bool isLastUser() const;
    void releaseSource();
    // The entry of that id, or null.
    OMAnimationItem* findItem(int16_t id) const;
    // Clears the started and stopped links of every entry that calls here.
    void disconnectSounds();
    void fireEventGuarded(const char* name);

    // Script face.
    void scriptGetFrame(OMScriptResult& out);
    void scriptSetFrame(const char* text);
    void scriptGetSequence(OMScriptResult& out);
    void scriptSetSequence(const char* text);
    void scriptGetDrawDirection(OMScriptResult& out);
    void scriptSetDrawDirection(const char* text);
    void scriptGetParam(OMScriptResult& out);
    void scriptSetParam(const char* text);
    void scriptGetSoundOn(OMScriptResult& out);
    void scriptSetSoundOn(const char* text);
    void scriptGetFrameNotification(OMScriptResult& out);
    void scriptSetFrameNotification(const char* text);
    void scriptResume();
    void scriptForever();
    void scriptStamp();
    void scriptUnstamp();
    void fireFrameNotify();

    OMPalette* palette_ = nullptr;
    // Deep stages: one canvas per image, shared with copies.
    OMMemCanvas** imageCanvases_ = nullptr;
    int32_t canvasImage_ = -1;
    int32_t storedX_ = 0;
    int32_t storedY_ = 0;
    int32_t storedZ_ = 0;
    mutable int32_t frameDuration_ = -1;
    int32_t useStoredPosition_ = 1;
    int32_t soundOn_ = 1;
    int32_t soundSync_ = 1;
    int32_t playingSounds_ = 0;
    int32_t endDeferred_ = 0;
    int32_t frameNotification_ = 0;
    int32_t rectHit_ = 0;
    int32_t repeatCount_ = 0;
    int32_t soundLatency_ = 5;
    SequenceStruct* records_ = nullptr;
    OMResource* sourceResource_ = nullptr;
    OMIStream* sourceStream_ = nullptr;
    // The block and where its parts lie.
    uint8_t* block_ = nullptr;
    size_t blockSize_ = 0;
    int32_t numberOfSequences_ = 0;
    int32_t imageCount_ = 0;
    uint8_t framesPerSecond_ = 0;
    uint8_t* imageArea_ = nullptr;
    const uint8_t* imageOffsets_ = nullptr;
    // Per image: its header, checked against the block at parse.
    std::vector<uint8_t*> images_;
    std::vector<SequenceStruct*> sequenceTable_;
    // Records held by each sequence (block or private copy).
    std::vector<int32_t> sequenceLength_;
    std::vector<uint8_t> owned_;
    uint32_t dueTime_ = 0;
    int32_t keepRhythm_ = 1;
    int32_t state_ = kPlaying;
    const uint8_t* currentImage_ = nullptr;
    int32_t position_ = 0;
    int32_t sequence_ = 0;
    int32_t lastShown_ = 0;
    int32_t areaErase_ = 1;
    OMLink* loopLink_ = nullptr;
    OMLink* endLink_ = nullptr;
    int32_t endAfterSounds_ = 0;
    OMLink* frameLink_ = nullptr;
    OMLink* specialLink_ = nullptr;
    OMLink* soundLink_ = nullptr;
    uint8_t drawDirection_ = 0;
    int32_t modified_ = 0;
    int32_t lastSeqPos_ = 0;
    int32_t stopPosition_ = -1;
    int16_t id_ = 0;
    // Entries shared with copies; walked by const queries too.
    mutable OMList<OMAnimationItem> sounds_;
    bool empty_ = false;
    // The empty animation's single end record.
    SequenceStruct emptyRecord_{0, 0, kEnd, 0};

    inline static OMAnimationStreamHook sSourceHook_ = nullptr;
    inline static OMAnimationStreamHook sSoundHook_ = nullptr;
    inline static OMAnimationStreamHook sPaletteHook_ = nullptr;
    inline static int32_t sUseStoredPosition_ = 1;
    inline static int32_t sDefaultSoundOn_ = 1;
    inline static int32_t sDefaultSoundSync_ = 1;
    inline static OMAnimation* sCurrent_ = nullptr;
    // The sound-record walk of findFirstSoundRecord and findNextSoundRecord.
    inline static int32_t sSoundCursor_ = -1;
};

// ---- Drawing an ASEQ picture as a background, palette tables -------------
// The first picture of a one-sequence block of size bytes at (0, 0),
// clipped to the canvas; nothing when the block does not hold it.
void drawASEQPicture(OMCanvas* canvas, uint8_t* block, size_t size, int32_t direction);
// The same from a whole stream (deleted) or a resource (deleted).
void drawASEQPictureFromStream(OMCanvas* canvas, OMIStream* stream, int32_t direction);
void drawASEQPictureFromResource(OMCanvas* canvas, OMResource* resource, int32_t direction);
// 256 entries of three 16-bit components to 256 colours.
void convertPaletteEntries(const uint8_t* entries, OMColor* table);
// Reads 256 entries into table (the stream or resource is deleted); on
// deep stages a palette made from them joins the palette cache.
void loadPaletteTable(OMIStream* stream, OMColor* table);
void loadPaletteTableFromResource(OMResource* resource, OMColor* table);
// ---- end of drawing ---------------------------------------------------------

// The first image header of a one-sequence block, the first byte after
// sequence 0's records; a big-endian block has its counts, sequence 0's
// record count and that image's header words converted in place and its
// flag cleared, so drawing it again finds it converted. Null when the block
// does not hold them.
uint8_t* aseqFirstPicture(uint8_t* block, size_t size);
