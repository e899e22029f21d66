#pragma once
// RSmackerMovie: the movie trinket. It plays a movie file through host/'s
// movie library in one of two ways:
// - direct: frames are decoded straight into the world's canvas and each
//   changed rectangle goes to the stage window at once, while the world's
//   clock is paused, the cursor hidden and an idle task of its own advances
//   the movie;
// - collecting: frames are decoded into a picture of the movie's size that
//   the trinket draws, centred, during the world's normal update.
// It fires "finished" whenever playing stops (or calls its finish link
// instead) and "signal" when chosen frames are shown. While any movie
// trinket exists the engine's own wave output stays closed: the movie's
// soundtrack has the device.
//
// Deeper canvases than 8 bits get the movie's colours: the decoded indexes
// are converted through the movie's palette.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/media/movie.h"
#include "omcolor.h"
#include "omtrinket.h"

class OMIdleHook;
class OMMemCanvas;

// Called with every new movie palette (256 colours, 0) before it is applied.
typedef void (*RSmackerPaletteHook)(OMColor* colors, int32_t reserved);

class RSmackerMovie : public OMTrinket {
public:
    static constexpr uint32_t kOpenFlags = 0x400;
    static constexpr uint32_t kTrackFlags = 0xFE000;
    static constexpr uint32_t kPreloadFlag = 0x200;
    static constexpr int32_t kStatisticWords = host::kMovieSummaryWords;

    // x and y are not used: the trinket covers the stage from its top-left
    // corner. A file that cannot be found or opened makes a trinket without
    // a movie, and the finish link (cloned; null for none) fires at once.
    RSmackerMovie(const char* fileName, int32_t x, int32_t y, const OMLink* finishLink, int32_t extraBufferSize,
                  int32_t usePalette, int32_t preload);
    ~RSmackerMovie() override;

    // Movies are not copied.
    OMScriptableObject* clone() override { return nullptr; }
    // "name left top extra usePalette collecting".
    void stateString(OMScriptResult& out) override;
    void declareInterface() override;
    void showDragCursor() override;
    void showFlyCursor() override;
    // One frame step.
    void tick() override;
    // The picture, while collecting.
    void draw() override;

    void start();
    void stop();
    // stop, then the movie is closed for good.
    void release();
    // Switches between collecting and direct playback.
    void setCollecting(bool on);
    // Frames counted from 0; addSignal keeps the list ascending without
    // duplicates, removeSignal moves the cursor off the frame it removes.
    void addSignal(int32_t frame);
    void removeSignal(int32_t frame);
    void removeAllSignals();

    bool hasMovie() const { return movie_ != nullptr; }
    bool isPlaying() const { return playing_ != 0; }
    bool isCollecting() const { return picture_ != nullptr; }
    const std::vector<int32_t>& getSignalFrames() const { return signals_; }
    void setRestorePalette(int32_t on) { restorePalette_ = on; }
    // The library's movie (null without one).
    host::Movie* getMovie() const { return movie_.get(); }

    // Module state.
    static RSmackerMovie* getCurrentMovie() { return sCurrent_; }
    static int32_t getMovieCount() { return sCount_; }
    static void setPaletteHook(RSmackerPaletteHook hook) { sPaletteHook_ = hook; }
    static void setHideCursor(int32_t on) { sHideCursor_ = on; }
    static void setOpenSwitch(int32_t on) { sOpenSwitch_ = on; }

    // The movie record's palette (256 entries in its format word) as
    // colours of 16-bit components; entries the bytes cannot hold are black.
    static void convertPalette(const host::MovieRecord& record, OMColor* colors);

private:
    void enterCollecting();
    void leaveCollecting();
    // The direct mode's idle task, replacing any earlier one.
    void addIdleTask();
    void removeIdleTask();
    // The decoding step of the tick, and each changed rectangle after it.
    void decodeFrame(OMMemCanvas* target, int32_t left, int32_t top);
    void showChangedRect(OMMemCanvas* target, const host::MovieRect& rect);
    // Fires "signal" for each signal frame up to the current one that the
    // cursor has not passed; false when a handler deleted the trinket.
    bool fireSignals(uint32_t frame);
    void fireFinished();
    void centringOffset(int32_t& dx, int32_t& dy);

    // The script interface's binders.
    void scriptSetFrame(const char* text);
    void scriptGetFrame(OMScriptResult& out);
    void scriptGetFrames(OMScriptResult& out);
    void scriptGetRate(OMScriptResult& out);
    void scriptGetMovieHeight(OMScriptResult& out);
    void scriptGetMovieWidth(OMScriptResult& out);
    void scriptGetSummary(OMScriptResult& out);
    void scriptGetSummaryText(OMScriptResult& out);
    void scriptSetCollecting(const char* text);
    void scriptGetCollecting(OMScriptResult& out);
    void scriptAddSignals();
    void scriptRemoveSignals();

    OMIdleHook* idleTask_ = nullptr;
    // Ascending frame numbers, and the position of the next one to fire.
    std::vector<int32_t> signals_;
    size_t signalCursor_ = 0;
    int32_t preload_;
    int32_t playing_ = 0;
    int32_t restorePalette_ = 1;
    int32_t usePalette_;
    std::unique_ptr<OMMemCanvas> picture_;
    OMLink* finishLink_ = nullptr;
    std::unique_ptr<host::Movie> movie_;
    uint32_t statistics_[kStatisticWords] = {};
    int32_t statisticIndex_ = -1;
    int32_t textIndex_ = -1;
    int32_t extraBufferSize_;
    std::string fileName_;
    // The movie's colours, for canvases deeper than 8 bits, and the indexes
    // decoded for them.
    OMColor colors_[256];
    std::vector<uint8_t> indexes_;
    int32_t indexPitch_ = 0;
    // Cleared when the trinket is destroyed, so that a step that fired an
    // event knows whether the handler deleted it.
    std::shared_ptr<bool> alive_;

    inline static RSmackerMovie* sCurrent_ = nullptr;
    inline static int32_t sCount_ = 0;
    inline static OMColor sSavedPalette_[256];
    inline static RSmackerPaletteHook sPaletteHook_ = nullptr;
    inline static int32_t sHideCursor_ = 1;
    inline static int32_t sOpenSwitch_ = 1;
};
