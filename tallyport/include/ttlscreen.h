#pragma once
// The reporter's screen, built once before the message loop.

void buildReporterScreen();
