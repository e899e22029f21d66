#pragma once
// The new-player screen, which a new player reaches from the sign-in
// screen's go.
void newUserDriver();
