// The shape game's tables: the problems, the category icons and help, and
// the sounds that name objects and categories.
#include "shipshape.h"

#include <iterator>

namespace ship {

const uint16_t mask[4] = {0x8000, 0x4000, 0x2000, 0x1000};

// First, Second, then the two groups of three objects.
const int16_t shapesData[kRows][kRowValues] = {
    {1, 1, 27, 27, 27, 11, 11, 11}, // 0: level 0 pattern 0
    {1, 1, 33, 33, 33, 17, 17, 17}, // 1: level 0 pattern 1
    {3, 3, 16, 16, 16, 21, 21, 21}, // 2: level 0 pattern 2
    {3, 3, 20, 20, 20, 18, 18, 18}, // 3: level 0 pattern 3
    {2, 2, 41, 41, 41, 46, 46, 46}, // 4: level 0 pattern 4
    {2, 2, 32, 32, 32, 4, 4, 4}, // 5: level 0 pattern 5
    {0, 0, 34, 34, 34, 44, 44, 44}, // 6: level 0 pattern 6
    {0, 0, 36, 36, 36, 9, 9, 9}, // 7: level 0 pattern 7
    {0, 0, 40, 40, 40, 29, 29, 29}, // 8: level 0 pattern 8
    {0, 0, 9, 9, 9, 14, 14, 14}, // 9: level 0 pattern 9
    {0, 0, 30, 30, 30, 13, 13, 13}, // 10: level 0 pattern 10
    {0, 0, 45, 45, 45, 40, 40, 40}, // 11: level 0 pattern 11
    {8, 8, 22, 22, 22, 0, 0, 0}, // 12: level 0 pattern 12
    {8, 8, 15, 15, 15, 22, 22, 22}, // 13: level 0 pattern 13
    {9, 9, 24, 24, 24, 28, 28, 28}, // 14: level 0 pattern 14
    {9, 9, 10, 10, 10, 1, 1, 1}, // 15: level 0 pattern 15
    {10, 10, 26, 26, 26, 25, 25, 25}, // 16: level 0 pattern 16
    {5, 5, 2, 2, 2, 23, 23, 23}, // 17: level 0 pattern 17
    {6, 6, 3, 3, 3, 32, 32, 32}, // 18: level 0 pattern 18
    {1, -1, 27, 11, 17, 34, 23, 46}, // 19: level 1 pattern 0
    {2, -1, 32, 41, 46, 24, 2, 11}, // 20: level 1 pattern 1
    {3, -1, 21, 16, 20, 39, 2, 15}, // 21: level 1 pattern 2
    {8, -1, 0, 22, 15, 10, 16, 28}, // 22: level 1 pattern 3
    {8, -1, 36, 0, 37, 43, 13, 26}, // 23: level 1 pattern 4
    {9, -1, 1, 10, 24, 0, 42, 3}, // 24: level 1 pattern 5
    {10, -1, 26, 25, 44, 1, 22, 16}, // 25: level 1 pattern 6
    {6, -1, 32, 17, 3, 27, 25, 4}, // 26: level 1 pattern 7
    {13, 256, 0x0109, 0x0106, 0x0108, 0x0206, 0x0122, 0x030E}, // 27: level 1 pattern 8
    {14, 512, 0x0225, 0x0224, 0x0222, 0x0324, 0x0425, 0x0206}, // 28: level 1 pattern 9
    {15, 768, 0x032D, 0x032C, 0x032B, 0x0328, 0x022C, 0x022C}, // 29: level 1 pattern 10
    {16, 1024, 0x041E, 0x041D, 0x041F, 0x011F, 0x031D, 0x021E}, // 30: level 1 pattern 11
    {17, -1, 36, 36, 36, 34, 8, 7}, // 31: level 1 pattern 12
    {18, -1, 9, 9, 9, 14, 36, 6}, // 32: level 1 pattern 13
    {19, -1, 43, 43, 43, 44, 26, 13}, // 33: level 1 pattern 14
    {20, -1, 12, 12, 12, 14, 34, 1}, // 34: level 1 pattern 15
    {21, -1, 40, 40, 40, 39, 9, 38}, // 35: level 1 pattern 16
    {5, -1, 23, 11, 27, 33, 13, 17}, // 36: level 1 pattern 17
    {6, -1, 17, 3, 33, 41, 46, 4}, // 37: level 1 pattern 18
    {-1, -1, 27, 11, 17, 32, 46, 41}, // 38: level 2 pattern 0
    {-1, -1, 33, 27, 11, 4, 32, 46}, // 39: level 2 pattern 1
    {-1, -1, 0, 22, 15, 24, 1, 28}, // 40: level 2 pattern 2
    {-1, -1, 25, 26, 25, 0, 0, 22}, // 41: level 2 pattern 3
    {-1, -1, 0x041D, 0x041F, 0x041E, 0x0201, 0x020A, 0x021C}, // 42: level 2 pattern 4
    {-1, -1, 2, 27, 41, 3, 17, 32}, // 43: level 2 pattern 5
    {-1, -1, 2, 27, 41, 3, 17, 32}, // 44: level 2 pattern 6
    {-1, -1, 16, 20, 21, 15, 0, 22}, // 45: level 2 pattern 7
    {-1, -1, 18, 16, 21, 26, 25, 26}, // 46: level 2 pattern 8
    {-2, -1, int16_t(0x9007), int16_t(0x9007), int16_t(0xA009), 0x500D, 0x600E, 0x600E}, // 47: level 2 pattern 9
    {-2, -1, int16_t(0x9008), int16_t(0x9008), int16_t(0xA009), 0x5024, 0x6025, 0x6025}, // 48: level 2 pattern 10
    {-2, -1, int16_t(0x9028), int16_t(0x9028), int16_t(0xA026), 0x6022, 0x6022, 0x5025}, // 49: level 2 pattern 11
    {-2, -1, int16_t(0x930E), int16_t(0x930C), int16_t(0xA40C), 0x6409, 0x5307, 0x6407}, // 50: level 2 pattern 12
    {-2, -1, int16_t(0xA021), int16_t(0xA011), int16_t(0x901B), 0x6020, 0x5029, 0x502E}, // 51: level 2 pattern 13
    {-2, -1, int16_t(0xA123), int16_t(0xA122), int16_t(0x9224), 0x612D, 0x522C, 0x522B}, // 52: level 2 pattern 14
    {-3, -1, int16_t(0xA017), int16_t(0xA002), int16_t(0x9020), 0x5021, 0x5011, 0x600B}, // 53: level 2 pattern 15
    {-2, -1, int16_t(0x9308), int16_t(0x9307), int16_t(0xA30C), 0x5509, 0x650E, 0x650D}, // 54: level 2 pattern 16
    {-2, -1, int16_t(0xA007), int16_t(0xA007), int16_t(0x9027), 0x6009, 0x5028, 0x5028}, // 55: level 3 pattern 0
    {-2, -1, int16_t(0xA02C), int16_t(0xA02C), int16_t(0x9024), 0x602A, 0x5022, 0x5022}, // 56: level 3 pattern 1
    {-2, -1, int16_t(0x961F), int16_t(0x961E), int16_t(0xA21D), 0x622D, 0x622A, 0x562C}, // 57: level 3 pattern 2
    {-2, -1, int16_t(0xA828), int16_t(0xA827), int16_t(0x9C26), 0x6825, 0x5C22, 0x5C24}, // 58: level 3 pattern 3
    {-2, -1, int16_t(0x911F), int16_t(0xA106), int16_t(0xA107), 0x531F, 0x531D, 0x6309}, // 59: level 3 pattern 4
    {-2, -1, int16_t(0x9021), int16_t(0x9011), int16_t(0xA01B), 0x5020, 0x6029, 0x602E}, // 60: level 3 pattern 5
    {-3, -1, int16_t(0x9421), int16_t(0x9511), 0x551B, int16_t(0xA420), 0x6529, 0x642E}, // 61: level 3 pattern 6
    {-2, -1, int16_t(0xA71C), int16_t(0xA701), int16_t(0x980A), 0x581A, 0x6719, 0x581A}, // 62: level 3 pattern 7
    {-2, -1, int16_t(0x9017), int16_t(0x9002), int16_t(0xA020), 0x6021, 0x6011, 0x500B}, // 63: level 3 pattern 8
    {-2, -1, int16_t(0x9C1D), int16_t(0x9C1E), int16_t(0xAB1D), 0x5C00, 0x6B00, 0x6B0F}, // 64: level 3 pattern 9
    {-3, -1, int16_t(0xA12C), 0x622A, int16_t(0x9224), 0x5222, int16_t(0xA12C), 0x5122}, // 65: level 3 pattern 10
    {-3, -1, int16_t(0xA42B), int16_t(0x9323), int16_t(0x9423), 0x642C, 0x632C, 0x5324}, // 66: level 3 pattern 11
    {-3, -1, int16_t(0xA321), int16_t(0x930B), int16_t(0xA303), 0x6020, 0x5029, 0x502E}, // 67: level 3 pattern 12
};

const int16_t count[kLevels] = {0, 19, 38, 55};
const int16_t maxpp[kLevels] = {19, 19, 17, 13};
const int16_t choice[9][2] = {{5, 12}, {4, 12}, {3, 12}, {6, 6}, {5, 6}, {4, 6}, {2, 4}, {2, 2}, {2, 0}};

const int16_t categoryIcon[kCategoryRows][4] = {
    {1, 2, 0, 0}, // 0: level 2 pattern 0
    {1, 2, 0, 0}, // 1: level 2 pattern 1
    {8, 9, 0, 0}, // 2: level 2 pattern 2
    {10, 8, 0, 0}, // 3: level 2 pattern 3
    {16, 7, 0, 0}, // 4: level 2 pattern 4
    {5, 6, 0, 0}, // 5: level 2 pattern 5
    {5, 6, 0, 0}, // 6: level 2 pattern 6
    {3, 8, 0, 0}, // 7: level 2 pattern 7
    {3, 10, 0, 0}, // 8: level 2 pattern 8
    {28, 29, 27, 25}, // 9: level 2 pattern 9
    {28, 30, 27, 26}, // 10: level 2 pattern 10
    {31, 30, 24, 27}, // 11: level 2 pattern 11
    {29, 28, 7, 7}, // 12: level 2 pattern 12
    {1, 2, 6, 5}, // 13: level 2 pattern 13
    {30, 32, 7, 7}, // 14: level 2 pattern 14
    {4, 1, 5, 6}, // 15: level 2 pattern 15
    {7, 7, 29, 28}, // 16: level 2 pattern 16
    {25, 27, 28, 31}, // 17: level 3 pattern 0
    {26, 24, 32, 30}, // 18: level 3 pattern 1
    {22, 32, 7, 7}, // 19: level 3 pattern 2
    {31, 30, 7, 7}, // 20: level 3 pattern 3
    {7, 7, 28, 22}, // 21: level 3 pattern 4
    {1, 2, 5, 6}, // 22: level 3 pattern 5
    {6, 5, 2, 1}, // 23: level 3 pattern 6
    {9, 10, 7, 7}, // 24: level 3 pattern 7
    {4, 1, 6, 5}, // 25: level 3 pattern 8
    {22, 8, 7, 7}, // 26: level 3 pattern 9
    {26, 24, 32, 30}, // 27: level 3 pattern 10
    {25, 26, 32, 30}, // 28: level 3 pattern 11
    {1, 2, 6, 5}, // 29: level 3 pattern 12
};
const int16_t categoryHelp[kCategoryRows] = {
    24198, 24198, 24189, 24189, 24191, 24192, 24192, 24189, 24189, 24190, 24190, 24190, 24191, 24192, 24191,
    24192, 24191, 24189, 24189, 24191, 24191, 24191, 24192, 24191, 24191, 24192, 24191, 24191, 24191, 24192};

const int16_t iconPos[kIcons][2] = {
    {122, 82}, {109, 62}, {101, 68}, {94, 69}, {132, 80}, {106, 64}, {106, 60}, {132, 80},
    {125, 76}, {122, 82}, {127, 76}, {119, 80}, {123, 76}, {117, 73}, {116, 71}, {111, 71},
    {114, 78}, {120, 78}, {120, 76}, {123, 75}, {119, 78}, {123, 76}, {116, 78}, {119, 80},
    {120, 78}, {120, 78}, {120, 78}, {120, 78}, {122, 82}, {119, 80}, {125, 76}, {123, 76},
    {127, 76}};
const int16_t sndCategory[kIcons] = {
    24149, 24147, 24121, 24239, 24100, 24148, 24267, 24116, 24260, 24115, 24245, 24284, 24262, 24228, 24228,
    24228, 24228, 24251, 24283, 24156, 24107, 24287, 24246, 24119, 24105, 24150, 24247, 24282, 24114, 24118,
    24261, 24262, 24265};
const int16_t sndShape[5] = {24114, 24261, 24265, 24246, 24118};

const int16_t sndObject[] = {
    4502, 4500, 4501, 3400, 4505, 4507, 0, 0, 0, 0, 4506, 4517, 0, 0, 0, 4508, 4510, 4534, 4536, 4507, 4512,
    4514, 4515, 4516, 4519, 4513, 4520, 4535, 4509, 0, 0, 0, 4531, 4507, 0, 0, 0, 0, 0, 0, 0, 4530, 0, 0, 0,
    0, 4532};
const int16_t sndObjectName[] = {
    24104, 24101, 24102, 24103, 24112, 24146, 24106, 24151, 24248, 24283, 24113, 24117, 24107, 24152, 24284,
    24120, 24145, 24146, 24281, 24146, 24158, 24202, 24226, 24227, 24240, 24241, 24242, 24243, 24244, 24108,
    24153, 24250, 24264, 24259, 24109, 24154, 24251, 24286, 24110, 24155, 24287, 24263, 24111, 24156, 24253,
    24288, 24266};
const int16_t sndGeneric[] = {
    3026, 3027, 3028, 3029, 3030, 4516, 4507, 4517, 4510, 4512, 4513, 4518, 4501, 4516};
static_assert(std::size(sndObject) == kObjects && std::size(sndObjectName) == kObjects);
static_assert(std::size(sndGeneric) == kSubCategories);

} // namespace ship
