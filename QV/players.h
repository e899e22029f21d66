#pragma once
// The launcher's players: the list the sign-in screen shows.

// Frees the player list; called when the program ends.
void DisposeGame();
