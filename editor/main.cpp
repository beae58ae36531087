#include "platform.h"
#include "vorpedit.h"

int main(int argc, char** argv) {
    platformStart(argc, argv, "vorpedit");
    return runProgram(startEditor);
}
