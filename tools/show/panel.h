// What epd-show sends the panel, through the driver alone. Each show_ call sets up the board
// link, then puts: initialises the panel, refreshes and puts the panel into deep sleep. A
// program that shows many pictures sets the link up once and puts each.
#pragma once

#include "tools/image/image.h"
#include "tools/show/show.h"

namespace epdshow {

// The board library's set-up: what wiringPiSetup returns, negative for a failure.
int board_setup();

// A whole picture: with the full initialisation laid as the base map, or with the fast
// initialisation and the fast refresh.
void show_planes(const epdimg::Planes& planes, bool fast);
void put_planes(const epdimg::Planes& planes, bool fast);

// A partial window onto what the panel holds, after the full initialisation.
void show_window(const PanelWindow& window);
void put_window(const PanelWindow& window);

}  // namespace epdshow
