#include "vorpedit.h"

#include "platform.h"

void startEditor() {
    setGraphicsMode();
    exitProgram();
}
