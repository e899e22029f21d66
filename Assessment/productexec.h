#pragma once
// Starting the product program at the end of the pre-assessment: the
// built-in function "exec" and the lookup of the program to start.
#include <string>

// What the pre-assessment says when levels it had recorded were not kept
// for the product program.
inline constexpr const char* kNotKeptText = "The levels were not kept.";

// The command line of the product program: the default value of the
// registry key SOFTWARE\Quillmoor\<WinExeNamePath>\MainExe when the
// descriptor has WinExeNamePath and the value reads (at most 255
// characters), else the descriptor's WinExeName; empty when neither gives
// one.
std::string productProgram();

// "exec" (switch): stops every sound, closes the wave output and stops the
// script thread; unless the switch is exactly "false", starts the product
// program (the alert "Unable to launch %s." when it cannot start); in every
// case the message loop then ends. Null is no switch: the product starts.
// Results the confirmation kept for a program that does not start are
// emptied again, and the alert adds "The levels were not kept.".
void execProduct(const char* argument);
