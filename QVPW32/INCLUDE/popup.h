#pragma once
// POPUP: the grown-ups' progress overlay, in the dispatcher's second overlay
// slot (gPopNewProc).

// Draws the open overlay again over the screen it covers (after the quit
// overlay, opened over it, closes).
void RestorePop();

// Opens the overlay (a screen stores it in gPopNewProc on Ctrl+P).
void PopDriver();
