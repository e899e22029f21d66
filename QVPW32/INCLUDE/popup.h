#pragma once
// POPUP: the grown-ups' progress overlay, in the dispatcher's second overlay
// slot. A screen stores PopDriver in gPopNewProc on Ctrl+P; the overlay then
// shows a panel with a host and twelve buttons over the frozen screen: two
// paged texts (educational focus, movement), the levels page, the progress
// picture and board, the four options of the player's record, and the ways
// back to the map, to the creative program or to the quit overlay. It
// closes by clearing gPopNewProc; its dispose shows the screen again.
#include <cstddef>
#include <cstdint>

// Pages (gPopFlag).
enum : int16_t {
    kPopMain = 0,
    kPopProgress = 1,
    kPopFocus = 2,
    kPopLevels = 3,
    kPopMovement = 4,
    kPopBoard = 5,
};

// The page shown, the pending action code (0 none), the pressed button
// (slot + 1, 0 none), 1 on the second frame of a press, and the sound the
// press plays.
extern int16_t gPopFlag;
extern int16_t gNextScreen;
extern int16_t gKeySelected;
extern int16_t gKeyDown;
extern int16_t gNextSound;
// The page text of pages 2 and 4 (an owned copy, 0-terminated) and its
// resource number; its page table; the section read; the page range of the
// section and the page shown.
extern char* gEdFocus;
extern int16_t gEdFocusID;
extern int16_t gEdPages[4];
extern int16_t gEdItem;
extern int16_t gFirstPage;
extern int16_t gLastPage;
extern int16_t gCurrPage;
// 1: the next redraw first blanks the screen and restores the palette.
extern int16_t gNeedToRestore;

// The overlay's start function.
void PopDriver();
// Draws the open overlay again over the screen it covers (after the quit
// overlay, opened over it, closes).
void RestorePop();

// Copies the characters of code 32 and above up to the first below 32 (at
// most size - 1 of them; the rest of a longer line is passed over) and ends
// the copy with a 0. Returns the address of the stopping character.
const char* CopyStr(const char* source, char* destination, size_t size);
// Draws page `page` of a page text in the overlay's 12-point font (the
// text language: "&0," page table, "&n" page marks, "&T," blocks, "&G,",
// "|" colour switches). Reading the page table sets gEdPages.
void drawText(const char* text, int16_t page);
// The font drawText uses (kNoFont: none).
void SetPopTextFont(int16_t font);
