// The movie trinket's script side: creation by the class name
// "RSmackerMovie", its properties, methods and events, and the summary of
// the library's playback counts.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "omcomponent.h"
#include "omscriptargs.h"
#include "omscriptresult.h"
#include "rsmkmovie.h"

namespace {

// A decimal argument; missing or not a number gives 0.
int32_t argNumber(const char* text)
{
    // strtoll stops at the first character that is no digit, so "12abc" gives 12. Numbers too
    // large for 32 bits are held at the ends: "3000000000" becomes 2147483647 instead of wrapping
    // to a negative.
    const long long value = std::strtoll(text ? text : "", nullptr, 10);
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

bool isEmpty(const char* text)
{
    return !text || !*text;
}

// Arguments: file name, x, y, extra buffer size (empty: -1), use palette
// (empty: 1), collecting ("1": at once).
OMScriptableObject* makeRSmackerMovie()
{
    // Each call to next() takes one more argument, so the calls stay separate statements in the
    // order scripts pass them. As arguments of the constructor call their order of evaluation
    // would not be fixed.
    const char* fileName = OMScriptArgs::next();
    const int32_t x = argNumber(OMScriptArgs::next());
    const int32_t y = argNumber(OMScriptArgs::next());
    const char* extra = OMScriptArgs::next();
    // An explicit "0" and an empty argument differ here: the first passes 0 on, the second -1.
    const int32_t extraBufferSize = isEmpty(extra) ? -1 : argNumber(extra);
    const char* palette = OMScriptArgs::next();
    const int32_t usePalette = isEmpty(palette) ? 1 : argNumber(palette);
    const bool collecting = std::strcmp(OMScriptArgs::next(), "1") == 0;
    auto* movie = new RSmackerMovie(fileName, x, y, nullptr, extraBufferSize, usePalette, 0);
    if (collecting)
        movie->setCollecting(true);
    return movie;
}

// The object's constructor runs during static initialisation and ties the class name to the
// function above; nothing else here calls makeRSmackerMovie.
OMComponentRegistration rsmackerMovieClass("RSmackerMovie", makeRSmackerMovie);

// The summary's texts by index; the indexes 16 and 17 have none.
constexpr const char* kSummaryTexts[] = {
    "Total playback time in milliseconds (not including open time)",
    "Milliseconds*100 per frame (15 frames/sec = 6666)",
    "Time to open the file",
    "Total frames actually played",
    "Frames that were skipped to keep up with the audio",
    "Total number of sound skips",
    "Time necessary to blit to the screen",
    "Time necessary to read from the device",
    "Time necessary to decompress the frames",
    "Time necessary to read from the device during SmackWaits (normally idle time)",
    "Speed of the device in bytes/second (usually around 2x the spin speed)",
    "Time in milliseconds of the slowest frame",
    "Time in milliseconds of the second slowest frame",
    "The number of the slowest frame",
    "The number of the second slowest frame",
    "The size of the average frame in bytes",
    "",
    "",
    "The highest amount of memory used to playback this animation",
    "Total amount of memory allocated for the extra buffer",
    "Highest amount of data used in the extra buffer",
};
// Taken from the array, so it follows any change to the texts: 21 entries now, for the indexes 0
// to 20.
constexpr int32_t kSummaryTextCount = int32_t(sizeof kSummaryTexts / sizeof kSummaryTexts[0]);

void writeUnsigned(OMScriptResult& out, uint32_t value)
{
    // The cast makes the argument match %lu whatever type uint32_t is; a variable argument list
    // converts nothing to fit the format.
    out.format("%lu", static_cast<unsigned long>(value));
}

} // namespace

void RSmackerMovie::declareInterface()
{
    OMTrinket::declareInterface();
    // A null setter leaves a property read-only, so scripts can write just "frame" and
    // "collecting".
    declareProperty("frame", this, &RSmackerMovie::scriptSetFrame, &RSmackerMovie::scriptGetFrame);
    declareProperty("frames", this, nullptr, &RSmackerMovie::scriptGetFrames);
    declareProperty("rate", this, nullptr, &RSmackerMovie::scriptGetRate);
    declareProperty("height", this, nullptr, &RSmackerMovie::scriptGetMovieHeight);
    declareProperty("width", this, nullptr, &RSmackerMovie::scriptGetMovieWidth);
    declareProperty("summary", this, nullptr, &RSmackerMovie::scriptGetSummary);
    declareProperty("summaryText", this, nullptr, &RSmackerMovie::scriptGetSummaryText);
    declareProperty("collecting", this, &RSmackerMovie::scriptSetCollecting, &RSmackerMovie::scriptGetCollecting);
    // The default method and "start" run the same function.
    declareDefaultMethod(this, &RSmackerMovie::start);
    declareMethod("start", this, &RSmackerMovie::start);
    declareMethod("stop", this, &RSmackerMovie::stop);
    declareMethod("release", this, &RSmackerMovie::release);
    declareMethod("addSignals", this, &RSmackerMovie::scriptAddSignals);
    declareMethod("removeSignals", this, &RSmackerMovie::scriptRemoveSignals);
    declareEvent("finished");
    declareEvent("signal");
}

// "frame" counts from 1, so a value read and written back stays put.
void RSmackerMovie::scriptSetFrame(const char* text)
{
    if (!movie_)
        return;
    const int32_t value = argNumber(text);
    // Turns the script's count from 1 into the index from 0: 5 goes to index 4, while 1, 0 and
    // negative numbers go to index 0. The upper end is not checked here.
    movie_->goTo(value > 1 ? uint32_t(value - 1) : 0u);
}

void RSmackerMovie::scriptGetFrame(OMScriptResult& out)
{
    // Without a movie this reads 0, which the first frame, read as 1, cannot be mistaken for.
    writeUnsigned(out, movie_ ? movie_->record().frameNumber + 1 : 0);
}

void RSmackerMovie::scriptGetFrames(OMScriptResult& out)
{
    writeUnsigned(out, movie_ ? movie_->record().frames : 0);
}

void RSmackerMovie::scriptGetRate(OMScriptResult& out)
{
    const uint32_t frameTime = movie_ ? movie_->record().frameTime : 0;
    // A second is 100000 units of frameTime, hundredths of a millisecond, so 6666 gives 15. The
    // division drops the fraction: 3337 gives 29. A frame time of 0 reads as rate 0 instead of
    // dividing by zero.
    writeUnsigned(out, frameTime ? 100000u / frameTime : 0);
}

void RSmackerMovie::scriptGetMovieHeight(OMScriptResult& out)
{
    writeUnsigned(out, movie_ ? movie_->record().height : 0);
}

void RSmackerMovie::scriptGetMovieWidth(OMScriptResult& out)
{
    writeUnsigned(out, movie_ ? movie_->record().width : 0);
}

// Successive reads walk through the counts; an argument chooses the index.
// Without a movie every count reads 0.
void RSmackerMovie::scriptGetSummary(OMScriptResult& out)
{
    // -1 marks that neither summary property has been read yet. The first read of either one
    // starts both indexes at 0; afterwards each advances by itself.
    if (statisticIndex_ == -1)
        statisticIndex_ = textIndex_ = 0;
    const char* argument = OMScriptArgs::next();
    // A chosen index also moves the walk: after a read with "5", the next read without an argument
    // gives index 6.
    if (!isEmpty(argument))
        statisticIndex_ = argNumber(argument);
    uint32_t value = 0;
    if (movie_) {
        // Refills the whole array on every read, so a walk over several reads can mix counts taken
        // at different moments of playback.
        movie_->summary(statistics_);
        const int32_t i = statisticIndex_;
        // The array has no slots for 16 and 17, which read 0, so later indexes shift down by two:
        // 19 reads statistics_[17]. This keeps each value at the index of its text in
        // kSummaryTexts.
        if (i >= 0 && i <= 15)
            value = statistics_[i];
        else if (i >= 18 && i <= 20)
            value = statistics_[i - 2];
    }
    writeUnsigned(out, value);
    // Stops at the largest value because overflow of a signed integer is undefined.
    if (statisticIndex_ < INT32_MAX)
        ++statisticIndex_;
}

void RSmackerMovie::scriptGetSummaryText(OMScriptResult& out)
{
    if (statisticIndex_ == -1)
        statisticIndex_ = textIndex_ = 0;
    const char* argument = OMScriptArgs::next();
    if (!isEmpty(argument))
        textIndex_ = argNumber(argument);
    // The range check comes before the array access, since a script may pass any number; an index
    // outside the table reads as empty text.
    out.set(textIndex_ >= 0 && textIndex_ < kSummaryTextCount ? kSummaryTexts[textIndex_] : "");
    if (textIndex_ < INT32_MAX)
        ++textIndex_;
}

void RSmackerMovie::scriptSetCollecting(const char* text)
{
    // Any number other than 0 turns collecting on, so "2" works here, though creation accepts only
    // "1".
    setCollecting(argNumber(text) != 0);
}

void RSmackerMovie::scriptGetCollecting(OMScriptResult& out)
{
    out.setInt(isCollecting() ? 1 : 0);
}

// Frame numbers from 1 (0 is the first frame too) until an empty argument;
// -1 is every frame, other negative numbers name none.
void RSmackerMovie::scriptAddSignals()
{
    for (const char* text = OMScriptArgs::next(); !isEmpty(text); text = OMScriptArgs::next()) {
        const int32_t n = argNumber(text);
        if (n == -1) {
            // The frame count comes from the movie, so -1 adds nothing while there is none.
            const uint32_t frames = movie_ ? movie_->record().frames : 0;
            // addSignal takes a signed number, hence the second bound, which keeps the cast from
            // going negative.
            for (uint32_t f = 0; f < frames && f <= uint32_t(INT32_MAX); ++f)
                addSignal(int32_t(f));
            // Arguments after -1 are left unread.
            return;
        }
        // Signals are kept by index from 0: "5" adds 4, and both "0" and "1" add 0. A number such
        // as -2 is skipped and the loop goes on.
        if (n >= 0)
            addSignal(n > 0 ? n - 1 : 0);
    }
}

void RSmackerMovie::scriptRemoveSignals()
{
    // Reads its numbers as scriptAddSignals does, so the same list undoes what was added. Its -1
    // needs no frame count and therefore also works without a movie.
    for (const char* text = OMScriptArgs::next(); !isEmpty(text); text = OMScriptArgs::next()) {
        const int32_t n = argNumber(text);
        if (n == -1) {
            removeAllSignals();
            return;
        }
        if (n >= 0)
            removeSignal(n > 0 ? n - 1 : 0);
    }
}
