#include "platform.h"
#include "vorpelix.h"

int main(int argc, char** argv) {
    platformStart(argc, argv, "vorpelix");
    return runProgram(runGame);
}
