// vorpelix, the two-player worm game.
#pragma once

// Runs the game from its first start until it ends, restarting it at every new level.
void runGame();
