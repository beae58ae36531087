// The speaker's texts: the sound effects that events of play ask for, and the tunes.
#pragma once

#include <cstdint>
#include <string>

// The sound effects, by the numbers the round keeps in `pendingSound`.
enum SoundEffect : std::int16_t {
    noSound,
    soundFood1, // a worm eats an item of food, one sound for each of the four
    soundFood2,
    soundFood3,
    soundFood4,
    soundPoop, // a worm dies, a worm drops a poop, the item rots into poop
    soundItemBlinks,
    soundHoleAppears,
    soundWormSinks,
    soundHoleBlinks,
    soundHoleDropsPoop,
    soundEffectCount // not a sound: how many there are
};
const std::string& soundEffectText(SoundEffect effect);
extern const std::string setUpMusic; // background, legato, tempo 255: for all that follows
extern const std::string roundEndTune;
