#pragma once
// The instruction set of compiled scripts, in the order of the executor's
// switch, and the compile tokens of the keywords that differ from them.
#include <cstdint>

enum ROpcode : int32_t {
    kOpEnd = 0x00,        // ends every script; the thread stays on it
    kOpCall = 0x06,
    kOpProcedure = 0x07,  // procedure header
    kOpLoopStart = 0x08,
    kOpLoopStep = 0x09,
    kOpJumpIfFalse = 0x0a,
    kOpJump = 0x0b,
    kOpCondition = 0x0c,
    kOpEndMarker = 0x0d,
    kOpSay = 0x0e,
    kOpReturn = 0x0f,
    kOpElse = 0x11,       // else marker, rewritten when its body ends
    kOpAssign = 0x12,
    kOpDrop = 0x13,
    kOpRunTimeCall = 0x15,
    kOpWait = 0x16,
    kOpIdle = 0x17,
    kOpSchedule = 0x18,
    kOpExit = 0x19,
    kOpSuspend = 0x1a,
    kOpResume = 0x1b,
    kOpPause = 0x1c,
    kOpDebug = 0x1d,
    kOpSet = 0x23,
    kOpGet = 0x24,
    kOpYield = 0x25,
    kOpPlay = 0x28,
    kOpRelay = 0x2d,
    kOpQuit = 0x2e,
};

// Keyword tokens that are not opcodes.
enum RToken : int32_t {
    kTokenIf = 1,
    kTokenFor = 2,
    kTokenBreak = 3,
    kTokenProcedure = 4,
    kTokenContinue = 5,
};

// True for the opcodes a compiled script may hold.
bool RIsOpcode(int32_t opcode);
// Opcodes whose operand is a jump target or nothing, not an operand list.
inline bool RHasOperandList(int32_t opcode)
{
    return opcode != kOpEnd && opcode != kOpJumpIfFalse && opcode != kOpJump && opcode != kOpEndMarker &&
           opcode != kOpReturn;
}
