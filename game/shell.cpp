/*
 * Switches to graphics mode and then ends the program.
 */
#include "vorpelix.h"

#include "platform.h"

void runGame() {
    setGraphicsMode();
    exitProgram();
}
