// The music macro language of the speaker, turned into a list of notes before anything sounds.
#pragma once

#include <string>
#include <vector>

namespace music {
struct Note {
    double frequency = 0;    // Hz; 0 for a rest
    double seconds = 0;      // the note's whole length
    double soundSeconds = 0; // how much of it sounds (legato: all; normal 7/8; staccato 3/4)
};

// The state that one playMusic call leaves for the next.
struct Settings {
    int tempo = 120;
    int length = 4;
    int octave = 4;
    double articulation = 7.0 / 8.0;
    bool background = false;
};

// Parses `text` from `settings`, updating them. Unknown characters are skipped.
std::vector<Note> parse(const std::string& text, Settings& settings);
// Equal temperament from a = 440 Hz in octave 3; octave 3 starts at middle C.
double pitch(int octave, int semitone);
double totalSeconds(const std::vector<Note>& notes);
// Every text playMusic is given goes into `log` from now on (nullptr: none is kept).
void logTextsInto(std::vector<std::string>* log);
} // namespace music
