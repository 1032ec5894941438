// Pushing the shared state onto the main panel and drawing the current data block.
#pragma once

int DrawCtrl();
int DrawGraphScreen();
