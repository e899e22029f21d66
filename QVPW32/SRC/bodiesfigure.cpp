// The mix-and-match figure: the position tables, their lookup, the layout
// with its fit to the floor, the selector cycles and the pick of the
// character to ask for.
#include "bodies.h"

#include "dispatch.h"

namespace bodies {

namespace {

// Each character's own table N(c): feet, head pair, arms, legs, torso,
// head. In the demo's pictures the parts of one kind share one size, so a
// character's table also fits every other character's parts: row r of
// bodyParts is N(r) at all eight columns.
const AOINFO kOwn[kCharacters][kParts] = {
    // fiz
    {{507, 390, 4109}, {552, 390, 4110}, {529, 154, 4102}, {561, 177, 4103}, {500, 265, 4105},
     {566, 263, 4106}, {531, 336, 4107}, {553, 338, 4108}, {530, 258, 4104}, {532, 201, 4101}},
    // jov
    {{504, 392, 4209}, {543, 392, 4210}, {523, 158, 4202}, {555, 181, 4203}, {494, 267, 4205},
     {560, 265, 4206}, {525, 338, 4207}, {547, 340, 4208}, {524, 258, 4204}, {526, 205, 4201}},
    // wyn
    {{509, 388, 4309}, {558, 388, 4310}, {533, 156, 4302}, {565, 179, 4303}, {504, 263, 4305},
     {570, 261, 4306}, {535, 334, 4307}, {557, 336, 4308}, {534, 258, 4304}, {536, 203, 4301}},
    // qv
    {{507, 390, 4409}, {552, 390, 4410}, {529, 158, 4402}, {561, 181, 4403}, {500, 263, 4405},
     {566, 261, 4406}, {531, 336, 4407}, {553, 338, 4408}, {530, 258, 4404}, {532, 205, 4401}},
    // el
    {{503, 393, 4509}, {550, 393, 4510}, {526, 160, 4502}, {558, 183, 4503}, {497, 260, 4505},
     {563, 258, 4506}, {528, 339, 4507}, {550, 341, 4508}, {527, 258, 4504}, {529, 207, 4501}},
    // kez
    {{511, 389, 4609}, {552, 389, 4610}, {531, 152, 4602}, {563, 175, 4603}, {502, 264, 4605},
     {568, 262, 4606}, {533, 335, 4607}, {555, 337, 4608}, {532, 258, 4604}, {534, 199, 4601}},
    // robot
    {{500, 392, 4709}, {551, 392, 4710}, {525, 161, 4702}, {557, 184, 4703}, {496, 265, 4705},
     {562, 263, 4706}, {527, 338, 4707}, {549, 340, 4708}, {526, 258, 4704}, {528, 208, 4701}},
    // trex
    {{509, 394, 4809}, {562, 394, 4810}, {535, 155, 4802}, {567, 178, 4803}, {506, 261, 4805},
     {572, 259, 4806}, {537, 340, 4807}, {559, 342, 4808}, {536, 258, 4804}, {538, 202, 4801}},
};

} // namespace

#define BODY_ROW(r) kOwn[r], kOwn[r], kOwn[r], kOwn[r], kOwn[r], kOwn[r], kOwn[r], kOwn[r]
const AOINFO* const bodyParts[kCharacters * kCharacters] = {BODY_ROW(0), BODY_ROW(1), BODY_ROW(2), BODY_ROW(3),
                                                            BODY_ROW(4), BODY_ROW(5), BODY_ROW(6), BODY_ROW(7)};
#undef BODY_ROW

namespace {

constexpr int16_t kStandIn = 4;
constexpr int16_t kFloor = 407;
constexpr int16_t kTallFeet = 8;
constexpr int16_t kTallFeetDrop = 15;
constexpr int16_t kShiftLeft = 10;

// Slots of the parts.
enum : int16_t {
    kFoot = 0,
    kPair = 2,
    kArm = 4,
    kLeg = 6,
    kTorsoSlot = 8,
    kHeadSlot = 9,
};

int16_t standIn(int16_t c)
{
    return c >= 1 && c <= kCharacters ? c : kStandIn;
}

int16_t code(int16_t c, int16_t part)
{
    return int16_t(4000 + 100 * c + part);
}

} // namespace

const AOINFO* PositionTable(int16_t r, int16_t k)
{
    return bodyParts[kCharacters * (standIn(r) - 1) + (standIn(k) - 1)];
}

const AOINFO* OwnTable(int16_t c)
{
    return PositionTable(c, c);
}

void LayoutFigure(const int16_t type[kGroups], PartHeight height, PartPlace out[kParts])
{
    for (int s = 0; s < kParts; ++s)
        out[s] = PartPlace{};
    int16_t a[kGroups];
    for (int g = 0; g < kGroups; ++g)
        a[g] = type[g] >= 1 && type[g] <= kCharacters ? type[g] : 0;
    auto place = [&](int16_t s, int16_t x, int16_t y, int16_t c) { out[s] = PartPlace{true, x, y, c}; };

    if (a[kHead]) {
        const AOINFO& r = PositionTable(a[kTorso], a[kHead])[kHeadSlot];
        place(kHeadSlot, r.x, r.y, code(a[kHead], 1));
    }
    if (a[kTorso]) {
        const AOINFO& r = OwnTable(a[kTorso])[kTorsoSlot];
        place(kTorsoSlot, r.x, r.y, code(a[kTorso], 4));
    }
    // Without arms the table is not looked at.
    if (a[kArms]) {
        const AOINFO* t = PositionTable(a[kTorso], a[kArms]);
        for (int16_t i = 0; i < 2; ++i)
            place(int16_t(kArm + i), t[kArm + i].x, t[kArm + i].y, code(a[kArms], int16_t(5 + i)));
    }
    if (a[kLegs]) {
        const AOINFO* t = PositionTable(a[kTorso], a[kLegs]);
        for (int16_t i = 0; i < 2; ++i)
            place(int16_t(kLeg + i), t[kLeg + i].x, t[kLeg + i].y, code(a[kLegs], int16_t(7 + i)));
    }
    // The head pair sits against the head where it is, or would be.
    if (a[kHeadPair]) {
        const AOINFO* t = PositionTable(a[kHeadPair], a[kHead]);
        const AOINFO& head = PositionTable(a[kTorso], a[kHead])[kHeadSlot];
        for (int16_t i = 0; i < 2; ++i)
            place(int16_t(kPair + i), int16_t(t[kPair + i].x - t[kHeadSlot].x + head.x),
                  int16_t(t[kPair + i].y - t[kHeadSlot].y + head.y), OwnTable(a[kHeadPair])[kPair + i].code);
    }
    // The feet sit against the legs where they are, or would be.
    if (a[kFeet]) {
        const AOINFO* t = PositionTable(a[kFeet], a[kLegs]);
        const AOINFO* legs = PositionTable(a[kTorso], a[kLegs]);
        for (int16_t i = 0; i < 2; ++i)
            place(int16_t(kFoot + i), int16_t(t[kFoot + i].x - t[kLeg + i].x + legs[kLeg + i].x),
                  int16_t(t[kFoot + i].y - t[kLeg + i].y + legs[kLeg + i].y), OwnTable(a[kFeet])[kFoot + i].code);
    }

    // The fit: the first foot's bottom, else the first leg's, on the floor.
    int16_t dy = 0;
    const PartPlace* ground = out[kFoot].shown ? &out[kFoot] : out[kLeg].shown ? &out[kLeg] : nullptr;
    if (ground) {
        dy = int16_t(kFloor - (ground->y + height(ground->code)));
        if (a[kFeet] == kTallFeet)
            dy = int16_t(dy + kTallFeetDrop);
    }
    for (int s = 0; s < kParts; ++s) {
        if (!out[s].shown)
            continue;
        out[s].x = int16_t(out[s].x - kShiftLeft);
        out[s].y = int16_t(out[s].y + dy);
    }
}

void ShuffleCycles(int16_t avail[kGroups][kCharacters + 1])
{
    for (int g = 0; g < kGroups; ++g) {
        for (int16_t j = 1; j <= kCharacters; ++j)
            avail[g][j] = j;
        for (int j = 1; j <= kCharacters; ++j) {
            const int k = 1 + xRandom(kCharacters);
            const int16_t t = avail[g][j];
            avail[g][j] = avail[g][k];
            avail[g][k] = t;
        }
        avail[g][0] = 0;
    }
}

int16_t CycleNext(const int16_t cycle[kCharacters + 1])
{
    const int16_t pos = cycle[0] >= 0 && cycle[0] < kCharacters ? cycle[0] : 0;
    return cycle[1 + pos];
}

int16_t CycleTake(int16_t cycle[kCharacters + 1])
{
    const int16_t c = CycleNext(cycle);
    cycle[0] = int16_t(cycle[0] >= 0 && cycle[0] < kCharacters - 1 ? cycle[0] + 1 : 0);
    return c;
}

int16_t PickSearch(int16_t completed[kCharacters], int16_t previous)
{
    const int16_t start = xRandom(kCharacters);
    for (int16_t i = 0; i < kCharacters; ++i) {
        const int16_t c = int16_t((start + i) % kCharacters);
        if (!completed[c])
            return int16_t(c + 1);
    }
    for (int16_t c = 0; c < kCharacters; ++c)
        completed[c] = 0;
    int16_t c = int16_t(1 + xRandom(kCharacters - 1));
    if (c >= previous && previous >= 1)
        ++c;
    return c;
}

} // namespace bodies
