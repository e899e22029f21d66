// The activities' talk walker: codes go to the activity's hook on the frame
// they are read, pauses take their frames, and the list holds while the
// hook says an animation it started still runs.
#include "hosttalk.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int16_t>> seen;
int frame;
int busyUntil;

int16_t code(int16_t entry)
{
    seen.emplace_back(frame, entry);
    if (entry >= 2 && entry <= 10)
        busyUntil = frame + 3;
    return 0;
}

bool waiting()
{
    return frame <= busyUntil;
}

void mouth(int16_t) {}

TEST(ActivityTalkTest, CodesPausesAndWaitsTakeTheirFrames)
{
    const int16_t list[] = {1, -2, 5, 100, 0};
    HostTalk talk;
    talk.list = list;
    seen.clear();
    busyUntil = -1;
    const ActivityTalkHook hook{code, waiting};
    for (frame = 0; frame < 20 && talk.list; ++frame)
        StepActivityTalk(talk, mouth, hook);
    // 1 at once; the pause read on frame 1 holds frames 2 and 3; 5 starts
    // an animation that holds frames 5 to 7; then 100, and the end.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int16_t>>{{0, 1}, {4, 5}, {8, 100}}));
    EXPECT_EQ(frame, 10);
    EXPECT_EQ(talk.list, nullptr);
}

} // namespace
