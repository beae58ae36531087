/*
 * Starts the platform, sets the window icon, then lets runProgram run the game and returns its
 * result as the exit status.
 */
#include "icon.h"
#include "platform.h"
#include "vorpelix.h"

int main(int argc, char** argv) {
    platformStart(argc, argv, "vorpelix");
    setWindowIcon(iconImage(gameIcon, windowIconSize));
    return runProgram(runGame);
}
