// vorpedit, the level editor of vorpelix.
#pragma once

// The editor's entry; it ends through exitProgram().
void startEditor();
